/*
 * Finds elements in flat XML by text search and returns views, so the caller's text must outlive
 * the results. xml_find_element pairs an opening tag with the next closing one, and the block and
 * tag-text functions build on it. xml_entry_data searches by itself because it must match a name's
 * content, not only a tag.
 */
#include "data/xml_scan.h"

#include "base/unicode.h"

namespace vexo {

namespace {

// The first "<tag>" (or "</tag>" when `closing`) at or after `from`, found without building
// the tag text.
std::optional<std::size_t> find_tag(std::string_view text, std::string_view tag, bool closing,
                                    std::size_t from) {
  const std::size_t lead = closing ? 2 : 1;
  for (std::size_t p = text.find('<', from); p != std::string_view::npos;
       p = text.find('<', p + 1)) {
    if (closing && (p + 1 >= text.size() || text[p + 1] != '/')) continue;
    const std::string_view rest = text.substr(p + lead);
    // The '>' must follow at once, so "Lap" does not match "<LapMarker>". The strict size test
    // keeps the index in range.
    if (rest.size() > tag.size() && rest.starts_with(tag) && rest[tag.size()] == '>') return p;
  }
  return std::nullopt;
}

// Works on whole decoded characters, so multi-byte white space is skipped too.
std::size_t skip_white_space(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    std::size_t next = pos;
    if (!unicode::is_white_space(unicode::decode_utf8(text, next))) break;
    pos = next;
  }
  return pos;
}

}  // namespace

std::optional<XmlElementSpan> xml_find_element(std::string_view text, std::string_view tag,
                                               std::size_t from) {
  const auto open = find_tag(text, tag, false, from);
  if (!open) return std::nullopt;
  // The 2 covers "<" and ">", the 3 below "</" and ">". For "<Lap>x</Lap>" the content is [5, 6)
  // and the end is 12.
  const std::size_t content_begin = *open + tag.size() + 2;
  const auto close = find_tag(text, tag, true, content_begin);
  if (!close) return std::nullopt;
  return XmlElementSpan{content_begin, *close, *close + tag.size() + 3};
}

std::vector<std::string_view> xml_element_blocks(std::string_view text, std::string_view tag) {
  std::vector<std::string_view> blocks;
  std::size_t from = 0;
  while (const auto e = xml_find_element(text, tag, from)) {
    blocks.push_back(text.substr(e->content_begin, e->content_end - e->content_begin));
    // Resuming after the closing tag keeps an element from being found twice.
    from = e->end;
  }
  return blocks;
}

std::string_view xml_tag_text(std::string_view text, std::string_view tag) {
  const auto e = xml_find_element(text, tag);
  if (!e) return {};
  return unicode::trim(text.substr(e->content_begin, e->content_end - e->content_begin));
}

std::string_view xml_entry_data(std::string_view text, std::string_view name) {
  constexpr std::string_view kNameOpen = "<Name>";
  constexpr std::string_view kNameClose = "</Name>";
  constexpr std::string_view kDataOpen = "<Data>";
  constexpr std::string_view kDataClose = "</Data>";
  // The first "<Name>name</Name>" is the first "<Name>" whose content is exactly the name.
  std::size_t after = std::string_view::npos;
  // Names with other content are passed over; the first exact match ends the search, whatever
  // follows it.
  for (std::size_t p = text.find(kNameOpen); p != std::string_view::npos;
       p = text.find(kNameOpen, p + 1)) {
    const std::string_view rest = text.substr(p + kNameOpen.size());
    if (rest.starts_with(name) && rest.substr(name.size()).starts_with(kNameClose)) {
      after = p + kNameOpen.size() + name.size() + kNameClose.size();
      break;
    }
  }
  if (after == std::string_view::npos) return {};
  const std::size_t data = skip_white_space(text, after);
  if (!text.substr(data).starts_with(kDataOpen)) return {};
  const std::size_t value = data + kDataOpen.size();
  const std::size_t end = text.find(kDataClose, value);
  if (end == std::string_view::npos) return {};
  return unicode::trim(text.substr(value, end - value));
}

}  // namespace vexo
