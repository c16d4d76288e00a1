#pragma once
// A tiny scanner for the flat XML files that loggers write beside their data (WinTAX
// RunLapHeader.xml, Session.xml, Car.xml). Elements are found by plain, case-sensitive text
// search of "<Tag>" and "</Tag>": no parser, no entities, and an element written with
// attributes does not match. Every result is a view into the text given; the scan is
// linear in the text's length and allocates nothing but the list of blocks.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace vexo {

// Where one element lies in the text: its content is [content_begin, content_end) and the
// closing tag ends at `end`.
struct XmlElementSpan {
  std::size_t content_begin = 0;
  std::size_t content_end = 0;
  std::size_t end = 0;
};

// The first "<tag>" at or after `from` and the first "</tag>" after it; nullopt when either
// is missing.
std::optional<XmlElementSpan> xml_find_element(std::string_view text, std::string_view tag,
                                               std::size_t from = 0);

// The contents of the successive "<tag>" … "</tag>" elements in text order (untrimmed). The
// search resumes after each closing tag and ends at the first opening tag without one.
std::vector<std::string_view> xml_element_blocks(std::string_view text, std::string_view tag);

// The content of the first "<tag>" … "</tag>", stripped of white space at both ends; empty
// when either tag is missing.
std::string_view xml_tag_text(std::string_view text, std::string_view tag);

// The value of a named entry written as "<Name>name</Name>" followed, after optional white
// space, by "<Data>value</Data>": the value stripped of white space at both ends. Only the
// first "<Name>name</Name>" is looked at; empty when it is missing or not followed by a
// plain "<Data>" element.
std::string_view xml_entry_data(std::string_view text, std::string_view name);

}  // namespace vexo
