// GPMF on arbitrary bytes: the device scan, the record walk, devices with their streams,
// camera metadata and the series built from them.
#include <cstddef>
#include <cstdint>

#include "kelo-gpmf/gopro.h"
#include "kelo-gpmf/lib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace gpmf = kelo::gpmf;
  const gpmf::Bytes bytes(data, size);
  std::vector<gpmf::GpmfPayload> payloads;
  std::vector<gpmf::TimedEntry> entries;
  std::string name;
  gpmf::decode_gpmf_sample(bytes, 0.0, 1.0, payloads, entries, name);
  gpmf::decode_gpmf_sample(bytes, 1.0, 1.0, payloads, entries, name);
  gpmf::GpmfTelemetry t;
  t.series = gpmf::build_gpmf_series(payloads);
  (void)gpmf::gpmf_gps_fixes(t);
  (void)gpmf::timed_entry_at(entries, 0.5);
  (void)gpmf::read_gopro_device_metadata(bytes);
  return 0;
}
