/*
 * Keeps the language in one atomic that the lookups read, and rewrites number marks for French.
 * localize_numbers decodes the text to code points, since its choices need whole neighbouring
 * characters, then encodes it back one by one.
 */
#include "i18n/i18n.h"

#include <atomic>
#include <vector>

#include "base/unicode.h"

namespace vexo {

namespace {
// Relaxed is enough: readers only need some recent value and nothing else hangs on it.
std::atomic<std::uint8_t> g_language{0};

bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_ascii_alnum(char32_t c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
}  // namespace

void set_language(Lang lang) { g_language.store(static_cast<std::uint8_t>(lang), std::memory_order_relaxed); }

Lang current_language() { return is_english() ? Lang::En : Lang::Fr; }

// Values other than 1 count as French, including the initial 0.
bool is_english() { return g_language.load(std::memory_order_relaxed) == 1; }

std::string localize_numbers(std::string text) {
  if (is_english()) return text;
  // Fast path: nothing to change without a '-' or a '.'.
  if (text.find_first_of("-.") == std::string::npos) return text;

  std::vector<char32_t> chars;
  chars.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) chars.push_back(unicode::decode_utf8(text, pos));

  std::string out;
  // U+2212 takes three bytes where '-' took one, so 4 spare bytes cover two minus signs.
  out.reserve(text.size() + 4);
  const std::size_t n = chars.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t c = chars[i];
    const bool has_prev = i > 0;
    const char32_t prev = has_prev ? chars[i - 1] : 0;
    const bool has_next = i + 1 < n;
    const char32_t next = has_next ? chars[i + 1] : 0;
    if (c == U'-') {
      const bool number_follows =
          has_next && (is_ascii_digit(next) || (next == U'.' && i + 2 < n && is_ascii_digit(chars[i + 2])));
      // After a letter, digit, '-', '.' or '_' the mark is no sign: "A-5" and "2-3" keep it, while
      // "(-3.5)" becomes "(−3,5)".
      const bool free_standing = !has_prev || (!(is_ascii_alnum(prev) || unicode::is_alphanumeric(prev)) &&
                                               prev != U'-' && prev != U'.' && prev != U'_');
      if (number_follows && free_standing) {
        unicode::append_utf8(out, U'\u2212');
        continue;
      }
    } else if (c == U'.') {
      // Neighbours come from the input, not from `out`; "-.5" keeps its point because '-' is not a
      // digit.
      if (has_prev && has_next && is_ascii_digit(prev) && is_ascii_digit(next)) {
        out.push_back(',');
        continue;
      }
    }
    unicode::append_utf8(out, c);
  }
  return out;
}

}  // namespace vexo
