#pragma once
// A camera recording whose GPS clock shares no instant with the open file's: held while the
// "Recordings do not overlap" window asks what to do with it.

#include <string>

#include "data/video_telemetry.h"
#include "session/media/utc_span_text.h"

namespace vexo {

struct DisjointVideoState {
  TelemetryImport import;
  UtcSpan session_span;
  UtcSpan camera_span;
  std::string camera_name;
  std::string session_name;
  double gap_s = 0.0;     // between the two spans, positive
  double offset_h = 0.0;  // the correction proposed, then edited
  bool is_vbox = false;
  bool remember = false;
  double remembered_h = 0.0;  // the remembered VBOX offset this log was already moved by
};

}  // namespace vexo
