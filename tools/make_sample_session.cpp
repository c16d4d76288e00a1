// Writes the sample session to the V3D file named by its argument, with its lap settings in
// the header, so that the program opens it already cut into laps.
//
//   vexo_make_sample OUT.v3d

#include <fmt/core.h>

#include <filesystem>

#include "data/v3d_writer.h"
#include "tools/sample_session.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fmt::print(stderr, "usage: vexo_make_sample OUT.v3d\n");
    return 2;
  }
  const vexo::SampleSession sample = vexo::make_sample_session();
  const std::filesystem::path out(argv[1]);
  if (auto r = vexo::write_v3d_file(out, sample.dataset, sample.laps, {}); !r) {
    fmt::print(stderr, "{}\n", r.error());
    return 1;
  }
  fmt::print("{}: {} samples at 20 Hz, {} channels, circuit of {:.0f} m\n", out.string(),
             sample.dataset.time.size(), sample.dataset.channels.size(), sample.track_length_m);
  return 0;
}
