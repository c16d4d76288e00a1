#pragma once
// The records read from the OpenF1 service's answers. Every answer is a JSON array of flat
// objects; each kind of answer is read into one record kind, strictly:
//   - keys compared exactly; unknown keys skipped with their (well-formed) value;
//   - a field given twice fails ("duplicate field `k`"), a required field absent fails
//     ("missing field `k`"), an absent optional field or text takes its empty value;
//   - a value of the wrong kind fails: a number as a string, null outside an optional field,
//     a fraction or an exponent in an integer field, an integer beyond the signed 64-bit range;
//   - after the array only white space.
// An element written as an array instead of an object gives the fields' values in their
// declared order (missing trailing values take their absent values, save a required one).
// A failure gives "Réponse OpenF1 illisible : {}" / "Unreadable OpenF1 response: {}" with the
// JSON reader's description (ending " at line L column C"); nothing of that answer survives.
// Dates stay texts here (see openf1_date.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "json/function_ref.h"

namespace vexo {

struct Meeting {
  std::int64_t meeting_key = 0;  // required
  std::string meeting_name;
  std::string circuit_short_name;
  std::string country_name;
  std::string date_start;
  bool operator==(const Meeting&) const = default;
};

struct Session {
  std::int64_t session_key = 0;  // required
  std::string session_name;
  std::string session_type;
  std::string circuit_short_name;
  std::string country_name;
  std::string date_start;
  std::int64_t year = 0;
  bool operator==(const Session&) const = default;
};

struct Driver {
  std::int64_t driver_number = 0;  // required
  std::string full_name;
  std::string name_acronym;
  std::string team_name;
  std::string team_colour;  // six hexadecimal digits, red green blue
  bool operator==(const Driver&) const = default;
};

// One sample of the car's own sensors.
struct CarData {
  std::string date;  // required, RFC 3339
  std::optional<double> speed;
  std::optional<double> throttle;
  std::optional<double> brake;
  std::optional<double> drs;
  std::optional<double> n_gear;
  std::optional<double> rpm;
  bool operator==(const CarData&) const = default;
};

// One position sample in the service's track coordinates.
struct LocRow {
  std::string date;  // required, RFC 3339
  std::optional<double> x;
  std::optional<double> y;
  std::optional<double> z;
  bool operator==(const LocRow&) const = default;
};

// One official lap.
struct LapRow {
  std::optional<std::int64_t> lap_number;
  std::optional<double> lap_duration;
  std::optional<std::string> date_start;
  bool operator==(const LapRow&) const = default;
};

// The records of one answer, in the order of the array, or the unreadable-answer text in
// the current language. T is one of the six records above.
template <class T>
Result<std::vector<T>> decode_openf1_list(std::string_view body);

// The same rules, one record at a time and without keeping them: `row` is called for each
// element as soon as it is read, with a record that is reused for the next element (its
// texts keep their memory, so a long answer allocates nothing per row). A failure stops the
// walk and gives the unreadable-answer text; the rows already handed over stay handed over.
// T is CarData or LocRow.
template <class T>
Result<void> for_each_openf1_row(std::string_view body, json::FunctionRef<void(const T&)> row);

}  // namespace vexo
