#pragma once
// A plausible sample session: a car doing about three flying laps of a small closed circuit,
// logged at 20 Hz (GPS, engine, pedals, accelerations) with one 100 Hz suspension channel on
// its own time base, and lap settings with a GPS gate across the start line. Used to try the
// program without a logger at hand.

#include "data/dataset.h"
#include "data/lap_config.h"

namespace vexo {

struct SampleSession {
  Dataset dataset;
  LapConfig laps;  // the gate across the start line, a minimum lap of 20 s
  double track_length_m = 0.0;
};

SampleSession make_sample_session();

}  // namespace vexo
