#pragma once
// The committed golden files of the stored records (tests/fixtures/golden/), and the check
// that a record chosen to show every member set really has each member off its default.
//
// The golden files are made once by each golden test's disabled generator
// (--gtest_also_run_disabled_tests --gtest_filter='*WriteGoldenFiles'); the tests read the
// committed bytes, so a change to what is stored shows as a failing test, never as a new file.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/json_reader.h"

namespace vexo::testing {

inline std::filesystem::path golden_path(std::string_view name) {
  return std::filesystem::path(VEXO_SOURCE_DIR) / "tests" / "fixtures" / "golden" / name;
}

inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void put_file_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The members of one JSON object as written: key and raw value text; empty when the text is
// not an object.
inline std::vector<std::pair<std::string, std::string_view>> object_members(std::string_view text) {
  std::vector<std::pair<std::string, std::string_view>> out;
  json::Reader r(text);
  if (r.peek() != json::Token::Object || !r.enter()) return {};
  bool first = true;
  std::string_view key;
  while (true) {
    auto more = r.next_member(first, key);
    if (!more) return {};
    if (!*more) break;
    std::string name(key);
    r.peek();
    const std::size_t start = r.offset();
    if (!r.skip_value()) return {};
    out.emplace_back(std::move(name), text.substr(start, r.offset() - start));
  }
  return out;
}

// Where `set` (a record with every member chosen) still writes what `fresh` (the same kind
// of record, default-constructed) writes, as "path.to.member" lines. Both are the compact
// texts of the record's own writer, so every stored member is seen; members that are
// objects on both sides are compared member by member, anything else by its text. Members
// `set` has and `fresh` lacks (written only when set) count as off their default.
inline void same_as_default_into(std::string_view set, std::string_view fresh,
                                 const std::set<std::string>& exempt, const std::string& at,
                                 std::vector<std::string>& out) {
  const auto set_members = object_members(set);
  for (const auto& [key, fresh_value] : object_members(fresh)) {
    if (exempt.count(key)) continue;
    const std::string path = at.empty() ? key : at + "." + key;
    const auto found = std::find_if(set_members.begin(), set_members.end(),
                                    [&](const auto& m) { return m.first == key; });
    if (found == set_members.end()) {
      out.push_back(path + " (absent)");
    } else if (fresh_value.starts_with('{') && found->second.starts_with('{')) {
      same_as_default_into(found->second, fresh_value, {}, path, out);
    } else if (found->second == fresh_value) {
      out.push_back(path);
    }
  }
}

inline std::vector<std::string> members_at_default(std::string_view set, std::string_view fresh,
                                                   const std::set<std::string>& exempt = {}) {
  std::vector<std::string> out;
  same_as_default_into(set, fresh, exempt, "", out);
  return out;
}

}  // namespace vexo::testing
