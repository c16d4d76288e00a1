// Feeds arbitrary bytes to the OpenF1 answer decoder as each of its six records, and to the
// time-stamp parser. Every decode must end in a list or an error, never a crash or a hang;
// the streamed walk must hand over exactly the rows the list holds, or fail with the same
// text; every date the records carry goes through the time-stamp parser too.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "f1/openf1_date.h"
#include "f1/openf1_records.h"

namespace {

template <class T>
void same_as_list(std::string_view body) {
  auto list = vexo::decode_openf1_list<T>(body);
  std::vector<T> streamed;
  auto status = vexo::for_each_openf1_row<T>(body, [&](const T& row) {
    streamed.push_back(row);
    (void)vexo::parse_rfc3339_micros(row.date);
  });
  if (list.ok() != status.ok()) std::abort();
  if (list.ok() && streamed != *list) std::abort();
  if (!list.ok() && list.error() != status.error()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  (void)vexo::decode_openf1_list<vexo::Meeting>(body);
  (void)vexo::decode_openf1_list<vexo::Session>(body);
  (void)vexo::decode_openf1_list<vexo::Driver>(body);
  if (auto laps = vexo::decode_openf1_list<vexo::LapRow>(body); laps.ok()) {
    for (const auto& lap : *laps) {
      if (lap.date_start) (void)vexo::parse_rfc3339_seconds(*lap.date_start);
    }
  }
  same_as_list<vexo::CarData>(body);
  same_as_list<vexo::LocRow>(body);
  (void)vexo::parse_rfc3339_micros(body);
  return 0;
}
