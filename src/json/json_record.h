#pragma once
// Helpers that make each persisted record's reader a short function.
//
// A record reader declares its members in declaration order, each bound to the field it
// fills, and hands the table to read_record():
//
//   Result<TriggerConfig> read_trigger_config(Reader& r) {
//     TriggerConfig v;
//     const Member members[] = {
//         required<read_text>("channel", v.channel),
//         required<read_f64>("threshold", v.threshold),
//         with_default<read_trigger_edge>("edge", v.edge),
//     };
//     return value_or_error(read_record(r, "struct TriggerConfig", members), std::move(v));
//   }
//
// A member "with default" keeps the value the record held before reading when its key is
// absent, so the defaults are the record's own initial values (or set before the call).
//
// Records read from an object (keys in any order, exact byte comparison; an unknown key's
// value is checked well-formed and dropped; a repeated key fails with "duplicate field `k`";
// an absent required member fails with "missing field `k`", the first in declaration
// order) or from an array of the member values in declaration order (missing trailing
// values take their defaults, a missing required one fails with "invalid length n,
// expected struct X with N elements"; an extra value fails with "trailing characters").
// Anything else fails with "invalid type: …, expected struct X".

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/result.h"
#include "json/function_ref.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

namespace vexo::json {

// The value type T of a reader `Result<T> f(Reader&)`.
template <auto ReadFn>
using read_type_t = std::remove_cvref_t<
    decltype(std::declval<decltype(ReadFn(std::declval<Reader&>()))&>().value())>;

enum class Presence : std::uint8_t { Required, Default };

// One member of a record: its key, whether it may be absent, and how to read its value
// into the field it is bound to.
struct Member {
  std::string_view name;
  Presence presence = Presence::Required;
  void* target = nullptr;
  Result<void> (*read)(Reader&, void* target) = nullptr;
};

// Reads the member's value with ReadFn (a `Result<T> f(Reader&)`) into `field`.
template <auto ReadFn, class T>
Member member(std::string_view name, Presence presence, T& field) {
  static_assert(std::is_same_v<read_type_t<ReadFn>, T>, "reader and field types differ");
  return Member{name, presence, &field, [](Reader& r, void* target) -> Result<void> {
                  auto v = ReadFn(r);
                  if (!v) return std::move(v).take_error();
                  *static_cast<T*>(target) = std::move(v).value();
                  return Ok();
                }};
}
template <auto ReadFn, class T>
Member required(std::string_view name, T& field) {
  return member<ReadFn>(name, Presence::Required, field);
}
template <auto ReadFn, class T>
Member with_default(std::string_view name, T& field) {
  return member<ReadFn>(name, Presence::Default, field);
}

// A number member whose null keeps the member's default. The writers give a non-finite
// value as null; reading it back as the default keeps one odd value from voiding the whole
// document.
template <auto ReadFn, class T>
Member null_as_default(std::string_view name, T& field) {
  static_assert(std::is_same_v<read_type_t<ReadFn>, T>, "reader and field types differ");
  return Member{name, Presence::Default, &field, [](Reader& r, void* target) -> Result<void> {
                  auto null = r.read_null_if_present();
                  if (!null) return std::move(null).take_error();
                  if (*null) return Ok();
                  auto v = ReadFn(r);
                  if (!v) return std::move(v).take_error();
                  *static_cast<T*>(target) = std::move(v).value();
                  return Ok();
                }};
}

// A required number member whose null reads as NaN: the value the writers wrote as null.
template <auto ReadFn, class T>
Member required_null_as_nan(std::string_view name, T& field) {
  static_assert(std::is_floating_point_v<T>, "only float members read null as NaN");
  static_assert(std::is_same_v<read_type_t<ReadFn>, T>, "reader and field types differ");
  return Member{name, Presence::Required, &field, [](Reader& r, void* target) -> Result<void> {
                  auto null = r.read_null_if_present();
                  if (!null) return std::move(null).take_error();
                  if (*null) {
                    *static_cast<T*>(target) = std::numeric_limits<T>::quiet_NaN();
                    return Ok();
                  }
                  auto v = ReadFn(r);
                  if (!v) return std::move(v).take_error();
                  *static_cast<T*>(target) = std::move(v).value();
                  return Ok();
                }};
}

// A number element of a fixed group (a lever arm, a rectangle) whose null reads as NaN: the
// writers give a non-finite element as null, and the group then reads back whole.
template <auto ReadFn>
Result<read_type_t<ReadFn>> read_null_as_nan(Reader& r) {
  using T = read_type_t<ReadFn>;
  static_assert(std::is_floating_point_v<T>, "only float elements read null as NaN");
  auto null = r.read_null_if_present();
  if (!null) return std::move(null).take_error();
  if (*null) return std::numeric_limits<T>::quiet_NaN();
  return ReadFn(r);
}

// Reads a record given as an object or as an array (rules above). `description` is the
// record as error texts name it: "struct TriggerConfig", or for the fields of an
// enumeration variant "struct variant Filter::LowPass". At most 128 members.
Result<void> read_record(Reader& r, std::string_view description, std::span<const Member> members);

// Reads an array of exactly members.size() values into the members, in order (a tuple such
// as a time segment). Fewer fail with "invalid length n, expected <expecting>" (e.g.
// "a tuple of size 3"), more with "trailing characters", anything else than an array with
// "invalid type: …, expected <expecting>". Member names and presences are not used.
Result<void> read_tuple(Reader& r, std::string_view expecting, std::span<const Member> elements);

// The record after a successful read_record, or its error: no partly read record escapes.
template <class T>
Result<T> value_or_error(Result<void> status, T&& value) {
  if (!status) return std::move(status).take_error();
  return std::forward<T>(value);
}

// [SECTION] Optional values, lists, fixed arrays

// null → absent; anything else is read by ReadFn.
template <auto ReadFn>
Result<std::optional<read_type_t<ReadFn>>> read_optional(Reader& r) {
  auto null = r.read_null_if_present();
  if (!null) return std::move(null).take_error();
  if (*null) return std::optional<read_type_t<ReadFn>>{};
  auto v = ReadFn(r);
  if (!v) return std::move(v).take_error();
  return std::optional<read_type_t<ReadFn>>{std::move(v).value()};
}

// Walks an array, calling `element(index)` for each element; "invalid type: …, expected
// <expecting>" when the value is not an array. The building block of the readers below.
Result<void> read_sequence(Reader& r, std::string_view expecting,
                           FunctionRef<Result<void>(std::size_t)> element);

// A list of any length ("expected a sequence"); the first failing element fails it all.
template <auto ReadFn>
Result<std::vector<read_type_t<ReadFn>>> read_list(Reader& r) {
  std::vector<read_type_t<ReadFn>> out;
  auto status = read_sequence(r, "a sequence", [&](std::size_t) -> Result<void> {
    auto v = ReadFn(r);
    if (!v) return std::move(v).take_error();
    out.push_back(std::move(v).value());
    return Ok();
  });
  if (!status) return std::move(status).take_error();
  return out;
}

// Text of "an array of length N", the description of a fixed array in error texts.
std::string array_of_length(std::size_t n);

// Exactly N elements: fewer fail with "invalid length n, expected an array of length N",
// more with "trailing characters".
template <auto ReadFn, std::size_t N>
Result<std::array<read_type_t<ReadFn>, N>> read_array(Reader& r) {
  std::array<read_type_t<ReadFn>, N> out{};
  std::array<Member, N> elements;
  for (std::size_t i = 0; i < N; ++i) elements[i] = member<ReadFn>({}, Presence::Required, out[i]);
  auto status = read_tuple(r, array_of_length(N), elements);
  if (!status) return std::move(status).take_error();
  return out;
}

// [SECTION] Enumerations, stored by variant name.
//
// A unit-only enumeration is one names table used both ways:
//   constexpr std::array<std::string_view, 3> kEdgeNames = {"Rising", "Falling", "Both"};
//   write_unit_enum(w, kEdgeNames, edge);   read_unit_enum<TriggerEdge>(r, kEdgeNames);
// An enumeration with payloads lists its variants with their kinds and reads the payload
// of the variant found (data/filter_json.cpp is the model):
//   constexpr Variant kVariants[] = {{"None"}, {"LowPass", VariantKind::Struct}};
//   auto index = read_variant(r, kVariants, [&](std::size_t i) -> Result<void> {
//     const Member fields[] = {required<read_f64>("cutoff_hz", cutoff)};
//     return read_record(r, "struct variant Filter::LowPass", fields);
//   });
// and writes it with Writer::unit_variant or begin_variant … end_variant.

enum class VariantKind : std::uint8_t {
  Unit,     // written "Name"; also read as {"Name":null}
  Newtype,  // written {"Name":value}
  Struct,   // written {"Name":{fields…}}; its fields are read with read_record
};

struct Variant {
  std::string_view name;
  VariantKind kind = VariantKind::Unit;
};

// Reads an enumeration value and returns the index of its variant in `variants`
// (declaration order). A string must name a unit variant; an object must hold exactly one
// key naming a variant: a unit variant's value must be null, a payload variant's value is
// read by `payload(index)`, positioned at that value. Unknown names fail with
// "unknown variant `x`, expected `A` or `B`" / "…, expected one of `A`, `B`, `C`".
Result<std::size_t> read_variant(Reader& r, std::span<const Variant> variants,
                                 FunctionRef<Result<void>(std::size_t)> payload);

// An enumeration whose variants are all unit variants, listed by name in declaration order
// (the enumerators' values 0, 1, 2 …).
Result<std::size_t> read_unit_variant(Reader& r, std::span<const std::string_view> names);

template <class E, std::size_t N>
Result<E> read_unit_enum(Reader& r, const std::array<std::string_view, N>& names) {
  auto index = read_unit_variant(r, names);
  if (!index) return std::move(index).take_error();
  return static_cast<E>(*index);
}

template <class E, std::size_t N>
void write_unit_enum(Writer& w, const std::array<std::string_view, N>& names, E value) {
  const auto index = static_cast<std::size_t>(value);
  w.unit_variant(index < N ? names[index] : names[0]);
}

}  // namespace vexo::json
