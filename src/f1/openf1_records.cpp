// The OpenF1 answers read with the strict pull reader. Each record kind is one table of
// members bound once to a record that every element of the array is read into, so the long
// car-data and location answers are walked without building anything per row; the lists are
// copies of that record taken element by element.

#include "f1/openf1_records.h"

#include <fmt/format.h>

#include <array>

#include "i18n/i18n.h"
#include "json/json_reader.h"
#include "json/json_record.h"

namespace vexo {
namespace {

using json::Member;
using json::Presence;
using json::Reader;

// A text read into the record's own string: assigning keeps the string's memory, where
// read_text would hand over a new string for each row.
Member text_member(std::string_view name, Presence presence, std::string& field) {
  // The lambda captures nothing: the field's address travels in the Member as an untyped pointer
  // and comes back as `target`. The cast therefore holds only for a std::string, and the field
  // must outlive the Member.
  return Member{name, presence, &field, [](Reader& r, void* target) -> Result<void> {
                  auto text = r.read_string("a string");
                  if (!text) return std::move(text).take_error();
                  static_cast<std::string*>(target)->assign(*text);
                  return Ok();
                }};
}

// An absent key and an explicit null both end as an empty optional, while a number written as a
// string fails the answer.
Member optional_number(std::string_view name, std::optional<double>& field) {
  return json::with_default<json::read_optional<json::read_f64>>(name, field);
}

// Per record kind: how error texts name it, its members in declared order (the order an
// element written as an array gives its values in), and how a reused record goes back to
// its absent values before the next element.
template <class T>
struct RecordShape;

// Only the key is required. An element written as [7,"A"] gives meeting_key 7 and meeting_name "A"
// and leaves the other texts empty, so reordering the table changes what such an element means.
template <>
struct RecordShape<Meeting> {
  static constexpr std::string_view kName = "struct Meeting";
  static std::array<Member, 5> members(Meeting& v) {
    return {json::required<json::read_i64>("meeting_key", v.meeting_key),
            text_member("meeting_name", Presence::Default, v.meeting_name),
            text_member("circuit_short_name", Presence::Default, v.circuit_short_name),
            text_member("country_name", Presence::Default, v.country_name),
            text_member("date_start", Presence::Default, v.date_start)};
  }
  // Assigning a whole new value changes the fields but not their addresses, so the members bound
  // to the record stay valid. Giving up the strings' memory matters little here, since this kind
  // is only decoded into lists, which copy each record anyway.
  static void reset(Meeting& v) { v = Meeting{}; }
};

// An absent year reads as 0, but a null one fails the answer, because the integer reader is not
// wrapped in read_optional. The same goes for a null text.
template <>
struct RecordShape<Session> {
  static constexpr std::string_view kName = "struct Session";
  static std::array<Member, 7> members(Session& v) {
    return {json::required<json::read_i64>("session_key", v.session_key),
            text_member("session_name", Presence::Default, v.session_name),
            text_member("session_type", Presence::Default, v.session_type),
            text_member("circuit_short_name", Presence::Default, v.circuit_short_name),
            text_member("country_name", Presence::Default, v.country_name),
            text_member("date_start", Presence::Default, v.date_start),
            json::with_default<json::read_i64>("year", v.year)};
  }
  static void reset(Session& v) { v = Session{}; }
};

template <>
struct RecordShape<Driver> {
  static constexpr std::string_view kName = "struct Driver";
  static std::array<Member, 5> members(Driver& v) {
    return {json::required<json::read_i64>("driver_number", v.driver_number),
            text_member("full_name", Presence::Default, v.full_name),
            text_member("name_acronym", Presence::Default, v.name_acronym),
            text_member("team_name", Presence::Default, v.team_name),
            text_member("team_colour", Presence::Default, v.team_colour)};
  }
  static void reset(Driver& v) { v = Driver{}; }
};

// A row without a date fails the whole answer. A date that is present but malformed passes here as
// plain text and is only judged when it is parsed.
template <>
struct RecordShape<CarData> {
  static constexpr std::string_view kName = "struct CarData";
  static std::array<Member, 7> members(CarData& v) {
    return {text_member("date", Presence::Required, v.date),
            optional_number("speed", v.speed),
            optional_number("throttle", v.throttle),
            optional_number("brake", v.brake),
            optional_number("drs", v.drs),
            optional_number("n_gear", v.n_gear),
            optional_number("rpm", v.rpm)};
  }
  // Field by field rather than by assigning a new record, so that `date` keeps its buffer from row
  // to row. A field added to the record needs its line here too, or a row that omits it could show
  // the previous row's value.
  static void reset(CarData& v) {
    v.date.clear();
    v.speed.reset();
    v.throttle.reset();
    v.brake.reset();
    v.drs.reset();
    v.n_gear.reset();
    v.rpm.reset();
  }
};

template <>
struct RecordShape<LocRow> {
  static constexpr std::string_view kName = "struct LocRow";
  static std::array<Member, 4> members(LocRow& v) {
    return {text_member("date", Presence::Required, v.date), optional_number("x", v.x),
            optional_number("y", v.y), optional_number("z", v.z)};
  }
  static void reset(LocRow& v) {
    v.date.clear();
    v.x.reset();
    v.y.reset();
    v.z.reset();
  }
};

// Nothing is required, so {} is a valid lap row; build_openf1_laps later skips the rows without a
// date_start.
template <>
struct RecordShape<LapRow> {
  static constexpr std::string_view kName = "struct LapRow";
  static std::array<Member, 3> members(LapRow& v) {
    return {json::with_default<json::read_optional<json::read_i64>>("lap_number", v.lap_number),
            optional_number("lap_duration", v.lap_duration),
            json::with_default<json::read_optional<json::read_text>>("date_start", v.date_start)};
  }
  static void reset(LapRow& v) { v = LapRow{}; }
};

// The format is chosen by language at run time, so fmt cannot check it when compiling: both texts
// must keep exactly one placeholder. Braces inside `fault` are harmless, as it is an argument and
// not part of the format.
Error unreadable(std::string_view fault) {
  return Err(fmt::format(
      fmt::runtime(translate("Réponse OpenF1 illisible : {}", "Unreadable OpenF1 response: {}")),
      fault));
}

template <class T>
Result<void> walk_openf1_answer(std::string_view body, json::FunctionRef<void(const T&)> row) {
  // `members` points into `record`, so the record is declared first and must stay in place for the
  // whole walk.
  T record;
  const auto members = RecordShape<T>::members(record);
  auto status = json::read_document(body, [&](Reader& r) {
    return json::read_sequence(r, "a sequence", [&](std::size_t) -> Result<void> {
      // The reset comes before the read, since a key missing from this element must not leave the
      // last element's value behind.
      RecordShape<T>::reset(record);
      if (auto ok = json::read_record(r, RecordShape<T>::kName, members); !ok) return ok;
      row(record);
      return Ok();
    });
  });
  // The fault may lie after the last element: [{"date":"a"}] x hands over one row and then fails
  // on the x.
  if (!status) return unreadable(status.error());
  return Ok();
}

}  // namespace

template <class T>
Result<std::vector<T>> decode_openf1_list(std::string_view body) {
  // On failure the records gathered so far are dropped with `out`, so a caller gets the whole list
  // or an error.
  std::vector<T> out;
  auto status = walk_openf1_answer<T>(body, [&](const T& v) { out.push_back(v); });
  if (!status) return std::move(status).take_error();
  return out;
}

template <class T>
Result<void> for_each_openf1_row(std::string_view body, json::FunctionRef<void(const T&)> row) {
  return walk_openf1_answer<T>(body, row);
}

// The template bodies live in this source file, so other files can link only against the kinds
// instantiated here. A new record kind needs its RecordShape and a line below.
template Result<std::vector<Meeting>> decode_openf1_list<Meeting>(std::string_view);
template Result<std::vector<Session>> decode_openf1_list<Session>(std::string_view);
template Result<std::vector<Driver>> decode_openf1_list<Driver>(std::string_view);
template Result<std::vector<CarData>> decode_openf1_list<CarData>(std::string_view);
template Result<std::vector<LocRow>> decode_openf1_list<LocRow>(std::string_view);
template Result<std::vector<LapRow>> decode_openf1_list<LapRow>(std::string_view);
template Result<void> for_each_openf1_row<CarData>(std::string_view,
                                                   json::FunctionRef<void(const CarData&)>);
template Result<void> for_each_openf1_row<LocRow>(std::string_view,
                                                  json::FunctionRef<void(const LocRow&)>);

}  // namespace vexo
