#pragma once
// The text of the function reference: nine fixed sections documenting the formula language,
// and the search rule that narrows them. Both languages are searched whatever the interface
// language, so a word remembered in either finds its entry.

#include <span>
#include <string>
#include <string_view>

namespace vexo {

struct FormulaReferenceEntry {
  std::string_view syntax;  // the same in both languages
  std::string_view description_fr;
  std::string_view description_en;
  std::string_view example;  // empty for the recipes
};

struct FormulaReferenceSection {
  std::string_view title_fr;
  std::string_view title_en;
  std::span<const FormulaReferenceEntry> entries;
};

std::span<const FormulaReferenceSection> formula_reference_sections();

// The query as matched: trimmed of white space and lower-cased (full Unicode).
std::string reference_match_query(std::string_view query);

// Whether the entry's syntax or either description, lower-cased, holds `query` (as made by
// reference_match_query); an empty query keeps every entry.
bool reference_entry_matches(const FormulaReferenceEntry& entry, std::string_view query);

}  // namespace vexo
