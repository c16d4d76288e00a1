#pragma once
// The record layer: each persisted record has one member table, used both to read and to
// write its JSON. The table is one function, generic over constness, binding every member
// to its field with its key, its presence and its codec (the codecs below):
//
//   template <class Self>
//   auto trigger_config_table(Self& v) {
//     return json::table(json::required<json::Text>("channel", v.channel),
//                        json::required<json::NullAsNan<json::F64>>("threshold", v.threshold),
//                        json::with_default<TriggerEdgeCodec>("edge", v.edge));
//   }
//   void write_trigger_config(Writer& w, const TriggerConfig& v) {
//     json::write_record(w, trigger_config_table(v));
//   }
//   Result<TriggerConfig> read_trigger_config(Reader& r) {
//     return json::read_with<TriggerConfig>(r, "struct TriggerConfig",
//                                           trigger_config_table<TriggerConfig>);
//   }
//
// write_record writes the object's members in table order. A record written inside another
// object, as a flat group of its keys, splices its table into its parent's with
// std::tuple_cat. A member "with default" keeps the value the record held before reading
// when its key is absent, so the defaults are the record's own initial values.
//
// Records read from an object (keys in any order, exact byte comparison; an unknown key's
// value is checked well-formed and dropped; a repeated key fails with "duplicate field `k`";
// an absent required member fails with "missing field `k`", the first in declaration
// order) or from an array of the member values in declaration order (missing trailing
// values take their defaults, a missing required one fails with "invalid length n,
// expected struct X with N elements"; an extra value fails with "trailing characters").
// Anything else fails with "invalid type: …, expected struct X".
//
// Readers that fill one reused record from many rows (the OpenF1 answers) bind a table of
// type-erased `Member`s once, with the `required<ReadFn>` / `with_default<ReadFn>` forms.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/result.h"
#include "json/function_ref.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

namespace vexo::json {

enum class Presence : std::uint8_t { Required, Default };

// One member of a record as the reader walks it: its key, whether it may be absent, and how
// to read its value into the field it is bound to.
struct Member {
  std::string_view name;
  Presence presence = Presence::Required;
  void* target = nullptr;
  Result<void> (*read)(Reader&, void* target) = nullptr;
};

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

// Walks an array, calling `element(index)` for each element; "invalid type: …, expected
// <expecting>" when the value is not an array. The building block of the list readers.
Result<void> read_sequence(Reader& r, std::string_view expecting,
                           FunctionRef<Result<void>(std::size_t)> element);

// Text of "an array of length N", the description of a fixed array in error texts.
std::string array_of_length(std::size_t n);

// An enumeration whose variants are all unit variants, listed by name in declaration order
// (the enumerators' values 0, 1, 2 …). See the enumerations section below.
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

// [SECTION] Codecs: how one stored value is read and written.
//
// A codec is a type with
//   using value_type = T;
//   static Result<void> read(Reader&, T&);   // reads into the field, in place
//   static void write(Writer&, const T&);    // absent for a value that is only read
// and, optionally, `static bool omitted(const T&)` (the member is left out of the written
// object while it holds that value) or `kWritten = false` (the member is never written).
// Codecs hold nothing: a table member costs its key, its presence and a field pointer.

// The value type T of a reader `Result<T> f(Reader&)`.
template <auto ReadFn>
using read_type_t = std::remove_cvref_t<
    decltype(std::declval<decltype(ReadFn(std::declval<Reader&>()))&>().value())>;

// A value read by ReadFn (`Result<T> f(Reader&)`) and written by WriteFn
// (`void f(Writer&, const T&)`); without WriteFn the value is only read.
template <auto ReadFn, auto WriteFn = nullptr>
struct Codec {
  using value_type = read_type_t<ReadFn>;
  static Result<void> read(Reader& r, value_type& out) {
    auto v = ReadFn(r);
    if (!v) return std::move(v).take_error();
    out = std::move(v).value();
    return Ok();
  }
  static void write(Writer& w,
                    const value_type& v) requires(!std::is_null_pointer_v<decltype(WriteFn)>) {
    WriteFn(w, v);
  }
};

using Bool = Codec<read_bool, write_bool>;
using U8 = Codec<read_u8, write_u8>;
using U32 = Codec<read_u32, write_u32>;
using U64 = Codec<read_u64, write_u64>;
using F32 = Codec<read_f32, write_f32>;  // a non-finite value is written as null
using F64 = Codec<read_f64, write_f64>;  // a non-finite value is written as null
using Text = Codec<read_text, write_string>;

// The codec's value read into a fresh value: `Result<T> f(Reader&)`, the form element
// readers and public readers take.
template <class C>
Result<typename C::value_type> read_value(Reader& r) {
  typename C::value_type v{};
  if (auto ok = C::read(r, v); !ok) return std::move(ok).take_error();
  return v;
}

// A number whose null keeps the field's default. The writers give a non-finite value as
// null; reading it back as the default keeps one odd value from voiding the whole document.
template <class C>
struct NullAsDefault {
  using value_type = typename C::value_type;
  static Result<void> read(Reader& r, value_type& out) {
    auto null = r.read_null_if_present();
    if (!null) return std::move(null).take_error();
    if (*null) return Ok();
    return C::read(r, out);
  }
  static void write(Writer& w, const value_type& v) { C::write(w, v); }
};

// A number whose null reads as NaN: the value the writers wrote as null.
template <class C>
struct NullAsNan {
  using value_type = typename C::value_type;
  static_assert(std::is_floating_point_v<value_type>, "only floats read null as NaN");
  static Result<void> read(Reader& r, value_type& out) {
    auto null = r.read_null_if_present();
    if (!null) return std::move(null).take_error();
    if (*null) {
      out = std::numeric_limits<value_type>::quiet_NaN();
      return Ok();
    }
    return C::read(r, out);
  }
  static void write(Writer& w, const value_type& v) { C::write(w, v); }
};

// null when absent, else the value.
template <class C>
struct Optional {
  using value_type = std::optional<typename C::value_type>;
  static Result<void> read(Reader& r, value_type& out) {
    auto null = r.read_null_if_present();
    if (!null) return std::move(null).take_error();
    if (*null) {
      out.reset();
      return Ok();
    }
    return C::read(r, out.emplace());
  }
  static void write(Writer& w, const value_type& v) {
    if (v) {
      C::write(w, *v);
    } else {
      w.null();
    }
  }
};

// An optional value that reads as absent when it is well-formed JSON but not a value of C:
// one feature's stored record that breaks its rules then costs that record alone, not the
// document around it. A value that is not even well-formed JSON still fails the document.
template <class C>
struct AbsentWhenUnreadable {
  using value_type = typename C::value_type;
  static Result<void> read(Reader& r, value_type& out) {
    Reader trial = r;
    if (auto ok = C::read(trial, out); ok) {
      r = std::move(trial);
      return Ok();
    }
    out.reset();
    return r.skip_value();
  }
  static void write(Writer& w, const value_type& v) { C::write(w, v); }
};

// The elements of a list or a fixed array, written [e0, e1, …] ([] when empty).
template <class C, class Range>
void write_elements(Writer& w, const Range& values) {
  w.begin_array();
  for (const auto& v : values) C::write(w, v);
  w.end_array();
}

// A list of any length ("expected a sequence"); the first failing element fails it all.
template <class C>
struct List {
  using value_type = std::vector<typename C::value_type>;
  static Result<void> read(Reader& r, value_type& out) {
    out.clear();
    return read_sequence(r, "a sequence",
                         [&](std::size_t) { return C::read(r, out.emplace_back()); });
  }
  static void write(Writer& w, const value_type& v) { write_elements<C>(w, v); }
};

// Exactly N elements: fewer fail with "invalid length n, expected an array of length N",
// more with "trailing characters".
template <class C, std::size_t N>
struct Array {
  using value_type = std::array<typename C::value_type, N>;
  static Result<void> read(Reader& r, value_type& out) {
    std::array<Member, N> elements;
    for (std::size_t i = 0; i < N; ++i) {
      elements[i] = Member{{}, Presence::Required, &out[i], [](Reader& in, void* target) {
                             return C::read(in, *static_cast<typename C::value_type*>(target));
                           }};
    }
    return read_tuple(r, array_of_length(N), elements);
  }
  static void write(Writer& w, const value_type& v) { write_elements<C>(w, v); }
};

// A unit-only enumeration stored by the names of its enumerators, in declaration order:
//   constexpr std::array<std::string_view, 3> kEdgeNames = {"Rising", "Falling", "Both"};
//   using EdgeCodec = json::UnitEnum<TriggerEdge, kEdgeNames>;
template <class E, const auto& Names>
struct UnitEnum {
  using value_type = E;
  static Result<void> read(Reader& r, E& out) {
    auto v = read_unit_enum<E>(r, Names);
    if (!v) return std::move(v).take_error();
    out = *v;
    return Ok();
  }
  static void write(Writer& w, E v) { write_unit_enum(w, Names, v); }
};

// A member only read: a legacy key that older files carry and this program no longer writes.
template <class C>
struct ReadOnly {
  using value_type = typename C::value_type;
  static constexpr bool kWritten = false;
  static Result<void> read(Reader& r, value_type& out) { return C::read(r, out); }
};

// A member read as usual but always written empty, whatever the field holds.
template <class C>
struct WrittenEmpty {
  using value_type = typename C::value_type;
  static Result<void> read(Reader& r, value_type& out) { return C::read(r, out); }
  static void write(Writer& w, const value_type&) { C::write(w, value_type{}); }
};

// A member left out of the written object while it holds its empty value (an absent
// optional, false), so that files which never had it keep their exact text.
template <class C>
struct OmittedWhenEmpty {
  using value_type = typename C::value_type;
  static bool omitted(const value_type& v) { return v == value_type{}; }
  static Result<void> read(Reader& r, value_type& out) { return C::read(r, out); }
  static void write(Writer& w, const value_type& v) { C::write(w, v); }
};

// [SECTION] Member tables

// One member of a table: its key, its presence, its codec and the field it is bound to;
// T is const in a table built over a record being written.
template <class C, class T>
struct Field {
  static_assert(std::is_same_v<std::remove_const_t<T>, typename C::value_type>,
                "codec and field types differ");
  std::string_view name;
  Presence presence;
  T* value;
};

template <class C, class T>
Field<C, T> required(std::string_view name, T& field) {
  return {name, Presence::Required, &field};
}
template <class C, class T>
Field<C, T> with_default(std::string_view name, T& field) {
  return {name, Presence::Default, &field};
}

// The members of a record, in the order they are written (and given in the array form).
template <class... Fs>
std::tuple<Fs...> table(Fs... fields) {
  return {fields...};
}

template <class C, class T>
Member reading_member(const Field<C, T>& f) {
  static_assert(!std::is_const_v<T>, "a table over a const record is only written");
  return Member{f.name, f.presence, f.value, [](Reader& r, void* target) -> Result<void> {
                  return C::read(r, *static_cast<T*>(target));
                }};
}

// Reads the record bound by `members` (rules above).
template <class... Fs>
Result<void> read_record(Reader& r, std::string_view description,
                         const std::tuple<Fs...>& members) {
  const auto erased = std::apply(
      [](const auto&... f) { return std::array<Member, sizeof...(Fs)>{reading_member(f)...}; },
      members);
  return read_record(r, description, std::span<const Member>(erased));
}

// A fresh record read through its table function `table_of(T&)`; no partly read record
// escapes.
template <class T, class TableFn>
Result<T> read_with(Reader& r, std::string_view description, TableFn table_of) {
  T v{};
  auto status = read_record(r, description, table_of(v));
  return value_or_error(std::move(status), std::move(v));
}

template <class C, class T>
void write_member(Writer& w, const Field<C, T>& f) {
  if constexpr (requires { C::kWritten; }) {
    static_assert(!C::kWritten);
  } else {
    if constexpr (requires(const T& v) { C::omitted(v); }) {
      if (C::omitted(*f.value)) return;
    }
    w.key(f.name);
    C::write(w, *f.value);
  }
}

// The record as an object of its members in table order.
template <class... Fs>
void write_record(Writer& w, const std::tuple<Fs...>& members) {
  w.begin_object();
  std::apply([&](const auto&... f) { (write_member(w, f), ...); }, members);
  w.end_object();
}

// The payload of an enumeration's struct variant: {"Name":{fields…}}.
template <class... Fs>
void write_struct_variant(Writer& w, std::string_view name, const std::tuple<Fs...>& fields) {
  w.begin_variant(name);
  write_record(w, fields);
  w.end_variant();
}

// [SECTION] Type-erased members of reused records, and readers as functions

// Reads the member's value with ReadFn (a `Result<T> f(Reader&)`) into `field`.
template <auto ReadFn, class T>
Member member(std::string_view name, Presence presence, T& field) {
  return reading_member(Field<Codec<ReadFn>, T>{name, presence, &field});
}
template <auto ReadFn, class T>
Member required(std::string_view name, T& field) {
  return member<ReadFn>(name, Presence::Required, field);
}
template <auto ReadFn, class T>
Member with_default(std::string_view name, T& field) {
  return member<ReadFn>(name, Presence::Default, field);
}
template <auto ReadFn, class T>
Member null_as_default(std::string_view name, T& field) {
  return reading_member(Field<NullAsDefault<Codec<ReadFn>>, T>{name, Presence::Default, &field});
}
template <auto ReadFn, class T>
Member required_null_as_nan(std::string_view name, T& field) {
  return reading_member(Field<NullAsNan<Codec<ReadFn>>, T>{name, Presence::Required, &field});
}

// A number element of a fixed group (a lever arm, a rectangle) whose null reads as NaN: the
// writers give a non-finite element as null, and the group then reads back whole.
template <auto ReadFn>
Result<read_type_t<ReadFn>> read_null_as_nan(Reader& r) {
  return read_value<NullAsNan<Codec<ReadFn>>>(r);
}

// null → absent; anything else is read by ReadFn.
template <auto ReadFn>
Result<std::optional<read_type_t<ReadFn>>> read_optional(Reader& r) {
  return read_value<Optional<Codec<ReadFn>>>(r);
}

template <auto ReadFn>
Result<std::vector<read_type_t<ReadFn>>> read_list(Reader& r) {
  return read_value<List<Codec<ReadFn>>>(r);
}

template <auto ReadFn, std::size_t N>
Result<std::array<read_type_t<ReadFn>, N>> read_array(Reader& r) {
  return read_value<Array<Codec<ReadFn>, N>>(r);
}

// [SECTION] Enumerations, stored by variant name.
//
// A unit-only enumeration is one names table used both ways (UnitEnum above, or):
//   write_unit_enum(w, kEdgeNames, edge);   read_unit_enum<TriggerEdge>(r, kEdgeNames);
// An enumeration with payloads lists its variants with their kinds and reads the payload
// of the variant found (data/filter_json.cpp is the model):
//   constexpr Variant kVariants[] = {{"None"}, {"LowPass", VariantKind::Struct}};
//   auto index = read_variant(r, kVariants, [&](std::size_t i) -> Result<void> {
//     return read_record(r, "struct variant Filter::LowPass", low_pass_table(low_pass));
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

}  // namespace vexo::json
