// Records, tuples, sequences and enumerations over the pull reader. The error texts are
// those of the common Rust derive conventions ("missing field `x`", "invalid length 1,
// expected struct TriggerConfig with 3 elements", "unknown variant `x`, expected …").

#include "json/json_record.h"

#include <fmt/format.h>

#include <bitset>
#include <cstdint>

#include "json/reader_access.h"

namespace vexo::json {
namespace {

// Fills caller-bound fields from JSON values by walking a pull reader, with no intermediate tree.
// The record, tuple, sequence and variant readers first peek at the next token, then enter the
// container, walk it and leave it, so the internal helpers rely on the bracket having been seen
// already. Values go straight into their targets as they are met, so a failure midway leaves
// earlier fields overwritten and the caller must discard or reset them. Keys and variant names are
// views borrowed from the reader, so they are matched before anything further is read.
constexpr std::size_t kMaxMembers = 128;

Result<void> read_record_members(Reader& r, std::span<const Member> members) {
  if (auto ok = r.enter(); !ok) return ok;
  std::bitset<kMaxMembers> seen;
  bool first = true;
  std::string_view key;
  while (true) {
    auto more = r.next_member(first, key);
    if (!more) return std::move(more).take_error();
    if (!*more) break;
    // members.size() stands for "no such member"; an unknown key is skipped below without entering
    // `seen`, so repeating it is not an error.
    std::size_t index = members.size();
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (members[i].name == key) {
        index = i;
        break;
      }
    }
    if (index == members.size()) {
      if (auto ok = r.skip_value(); !ok) return ok;
      continue;
    }
    if (seen[index]) return r.error(fmt::format("duplicate field `{}`", members[index].name));
    seen[index] = true;
    if (auto ok = members[index].read(r, members[index].target); !ok) return ok;
  }
  if (auto ok = r.leave_object(); !ok) return ok;
  // Runs only after the closing brace is consumed, because keys may come in any order; the error
  // position therefore lies just past the object.
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (!seen[i] && members[i].presence == Presence::Required) {
      return r.error(fmt::format("missing field `{}`", members[i].name));
    }
  }
  return Ok();
}

// The array form: values in member order; `allow_defaults` lets missing trailing values
// keep their defaults (records) or not (tuples).
Result<void> read_positional(Reader& r, std::span<const Member> members, bool allow_defaults,
                             FunctionRef<std::string()> expecting) {
  if (auto ok = r.enter(); !ok) return ok;
  bool first = true;
  for (std::size_t i = 0; i < members.size(); ++i) {
    auto more = r.next_element(first);
    if (!more) return std::move(more).take_error();
    if (*more) {
      if (auto ok = members[i].read(r, members[i].target); !ok) return ok;
      continue;
    }
    if (auto ok = r.leave_array(); !ok) return ok;
    // The length reported is the index of the first member that cannot be defaulted, not always
    // the number of values read. With three members where only the second has a default, [1] stops
    // at i = 1, passes over j = 1 and fails with length 2. For a tuple the loop fails at once with
    // j = i, the true count.
    for (std::size_t j = i; j < members.size(); ++j) {
      if (!allow_defaults || members[j].presence == Presence::Required) {
        return r.invalid_length(j, expecting());
      }
    }
    return Ok();
  }
  // Reached only when every member got a value (at once for an empty table), so the array must end
  // here.
  return ReaderAccess::end_sequence(r);
}

std::string names_text(std::span<const Variant> variants) {
  switch (variants.size()) {
    case 0:
      return "nothing";
    case 1:
      return fmt::format("`{}`", variants[0].name);
    case 2:
      return fmt::format("`{}` or `{}`", variants[0].name, variants[1].name);
    default: {
      std::string out = "one of ";
      for (std::size_t i = 0; i < variants.size(); ++i) {
        if (i > 0) out += ", ";
        out += fmt::format("`{}`", variants[i].name);
      }
      return out;
    }
  }
}

Result<std::size_t> find_variant(Reader& r, std::span<const Variant> variants,
                                 std::string_view name) {
  for (std::size_t i = 0; i < variants.size(); ++i) {
    if (variants[i].name == name) return i;
  }
  return r.error(fmt::format("unknown variant `{}`, expected {}", name, names_text(variants)));
}

}  // namespace

Result<void> read_record(Reader& r, std::string_view description, std::span<const Member> members) {
  // Must come before the object form, which indexes a bitset of kMaxMembers flags by member
  // position.
  if (members.size() > kMaxMembers) return r.error("record of more than 128 members");
  switch (r.peek()) {
    case Token::Object:
      return read_record_members(r, members);
    case Token::Array:
      // The description is built by a callback, so its text is formatted only when a length error
      // needs it.
      return read_positional(r, members, true, [&] {
        return fmt::format("{} with {} element{}", description, members.size(),
                           members.size() == 1 ? "" : "s");
      });
    // Handled apart from the default case because invalid_type reads the value it describes, and
    // here there is none.
    case Token::End:
      return r.peek_error("EOF while parsing a value");
    default:
      return r.invalid_type(description);
  }
}

// Has no limit of 128 elements, since the positional walk keeps no `seen` flags.
Result<void> read_tuple(Reader& r, std::string_view expecting, std::span<const Member> elements) {
  switch (r.peek()) {
    case Token::Array:
      return read_positional(r, elements, false, [&] { return std::string(expecting); });
    case Token::End:
      return r.peek_error("EOF while parsing a value");
    default:
      return r.invalid_type(expecting);
  }
}

// The callback must consume exactly one value per call, as the next step expects a comma or the
// closing bracket.
Result<void> read_sequence(Reader& r, std::string_view expecting,
                           FunctionRef<Result<void>(std::size_t)> element) {
  switch (r.peek()) {
    case Token::Array:
      break;
    case Token::End:
      return r.peek_error("EOF while parsing a value");
    default:
      return r.invalid_type(expecting);
  }
  if (auto ok = r.enter(); !ok) return ok;
  bool first = true;
  for (std::size_t i = 0;; ++i) {
    auto more = r.next_element(first);
    if (!more) return std::move(more).take_error();
    if (!*more) break;
    if (auto ok = element(i); !ok) return ok;
  }
  return r.leave_array();
}

std::string array_of_length(std::size_t n) {
  return fmt::format("an array of length {}", n);
}

Result<std::size_t> read_variant(Reader& r, std::span<const Variant> variants,
                                 FunctionRef<Result<void>(std::size_t)> payload) {
  switch (r.peek()) {
    case Token::End:
      return r.peek_error("EOF while parsing a value");
    case Token::String: {
      auto name = r.read_string("variant identifier");
      if (!name) return std::move(name).take_error();
      auto index = find_variant(r, variants, *name);
      if (!index) return index;
      // A bare string carries no payload, so `payload` is not called here: naming a struct variant
      // this way fails with "invalid type: unit variant, expected struct variant".
      switch (variants[*index].kind) {
        case VariantKind::Unit:
          return index;
        case VariantKind::Newtype:
          return r.invalid_type_of("unit variant", "newtype variant");
        case VariantKind::Struct:
          return r.invalid_type_of("unit variant", "struct variant");
      }
      return index;
    }
    case Token::Object:
      break;
    default:
      return r.peek_error("expected value");
  }
  if (auto ok = r.enter(); !ok) return std::move(ok).take_error();
  // The single key is parsed by hand rather than with next_member, which would accept an empty
  // object as a normal end.
  const int b = ReaderAccess::peek_byte(r);
  if (b == '}') return r.peek_error("expected value");
  if (b == -1) return r.peek_error("EOF while parsing an object");
  if (b != '"') return r.peek_error("key must be a string");
  // Consumes the opening quote, so parse_string starts at the key's first character.
  ReaderAccess::eat(r);
  auto name = ReaderAccess::parse_string(r);
  if (!name) return std::move(name).take_error();
  auto index = find_variant(r, variants, *name);
  if (!index) return index;
  if (auto ok = ReaderAccess::parse_colon(r); !ok) return std::move(ok).take_error();
  if (variants[*index].kind == VariantKind::Unit) {
    auto null = r.read_null_if_present();
    if (!null) return std::move(null).take_error();
    if (!*null) return r.invalid_type("unit");
  } else if (auto ok = payload(*index); !ok) {
    return std::move(ok).take_error();
  }
  // Only the closing brace may follow the payload, so {"A":null,"B":null} fails at the comma even
  // if both names are known.
  const int end = ReaderAccess::peek_byte(r);
  if (end == -1) return r.error("EOF while parsing an object");
  if (end != '}') return r.error("expected value");
  ReaderAccess::eat(r);
  // Gives back the nesting level taken by enter(), since this path does not go through
  // leave_object().
  ReaderAccess::ascend(r);
  return index;
}

Result<std::size_t> read_unit_variant(Reader& r, std::span<const std::string_view> names) {
  // Entries start as VariantKind::Unit and only their names are filled in, so read_variant never
  // calls the payload callback passed below.
  std::array<Variant, kMaxMembers> variants{};
  if (names.size() > variants.size()) return r.error("enumeration of more than 128 variants");
  const std::size_t n = names.size();
  for (std::size_t i = 0; i < n; ++i) variants[i].name = names[i];
  return read_variant(r, std::span<const Variant>(variants.data(), n),
                      [](std::size_t) -> Result<void> { return Ok(); });
}

}  // namespace vexo::json
