#include "rinex/compact_rinex.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <optional>
#include <system_error>

#include "i18n/i18n.h"

namespace vexo::rinex {
namespace {

// The expansion of a hostile file could otherwise grow far beyond any real day of data.
constexpr std::size_t kCrxOutputCap = std::size_t{256} << 20;
// No constellation has more observation types than this; a larger header count would only
// write blank columns, 16 bytes per type for every satellite line.
constexpr std::size_t kCrxTypeCountCap = 99;

bool is_utf8_continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Bytes [begin, end) of the line; absent when the slice runs past the end or cuts a
// multi-byte character.
std::optional<std::string_view> crx_slice(std::string_view line, std::size_t begin,
                                          std::size_t end) {
  if (end > line.size() || begin > end) return std::nullopt;
  if (begin < line.size() && is_utf8_continuation(line[begin])) return std::nullopt;
  if (end < line.size() && is_utf8_continuation(line[end])) return std::nullopt;
  return line.substr(begin, end - begin);
}

std::string_view crx_trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

template <class T>
std::optional<T> parse_whole(std::string_view text) {
  text = crx_trim(text);
  T value{};
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

std::size_t unsigned_or_zero(std::optional<std::string_view> slice) {
  if (!slice) return 0;
  return parse_whole<std::size_t>(*slice).value_or(0);
}

// Sums wrap as the compressor's own 64-bit arithmetic does; signed overflow would be undefined.
std::int64_t wrapping_add(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

// Splits at LF, one trailing CR removed; a final LF ends the last line rather than starting one.
class CrxLines {
 public:
  explicit CrxLines(std::string_view text) : text_(text) {}
  bool done() const { return pos_ >= text_.size(); }
  // The next line, or an empty one once the text has ended.
  std::string_view next() {
    if (done()) return {};
    const auto lf = text_.find('\n', pos_);
    const auto end = lf == std::string_view::npos ? text_.size() : lf;
    std::string_view line = text_.substr(pos_, end - pos_);
    pos_ = lf == std::string_view::npos ? text_.size() : lf + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

std::string shortest_decimal(double v) {
  std::array<char, 64> buf{};
  const auto [ptr, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  return ec == std::errc{} ? std::string(buf.data(), ptr) : std::string("0");
}

// value ÷ 1000, 3 decimals, right-aligned in 14, then two blanks. Integer digits keep every
// thousandth exact whatever the magnitude.
void append_value(std::string& out, std::int64_t value) {
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  std::array<char, 32> digits{};
  const auto [ptr, ec] =
      std::to_chars(digits.data(), digits.data() + digits.size(), magnitude / 1000);
  std::string text;
  if (negative) text += '-';
  text.append(digits.data(), ptr);
  const auto frac = static_cast<unsigned>(magnitude % 1000);
  text += '.';
  text += static_cast<char>('0' + frac / 100);
  text += static_cast<char>('0' + frac / 10 % 10);
  text += static_cast<char>('0' + frac % 10);
  if (text.size() < 14) out.append(14 - text.size(), ' ');
  out += text;
  out += "  ";
}

void append_field(std::string& out, const HatanakaValue& v) {
  if (v.present) {
    append_value(out, v.value);
  } else {
    out.append(16, ' ');
  }
}

Error output_too_large() {
  return Err(is_english() ? "Compact RINEX expansion larger than 256 MiB."
                          : "Expansion Compact RINEX au-delà de 256 Mio.");
}

struct CrxVersion {
  bool rinex3 = false;
};

// Decodes one satellite's data line into its arcs and writes the values.
void expand_satellite(std::string_view data_line, std::vector<ArcState>& arcs, std::size_t n,
                      bool rinex3, std::string_view id, std::string& out) {
  if (rinex3) out += id;
  std::size_t pos = 0;
  bool line_left = true;
  for (std::size_t i = 0; i < n; ++i) {
    HatanakaValue v;
    if (line_left) {
      const auto blank = data_line.find(' ', pos);
      const auto end = blank == std::string_view::npos ? data_line.size() : blank;
      v = decode_hatanaka_field(arcs[i], data_line.substr(pos, end - pos));
      if (blank == std::string_view::npos) {
        line_left = false;
      } else {
        pos = blank + 1;
      }
    }
    append_field(out, v);
    if (!rinex3 && (i % 5 == 4 || i + 1 == n)) out += '\n';
  }
  if (rinex3) out += '\n';
}

Result<std::string> expand(std::string_view text, CrxVersion version) {
  CrxLines lines(text);
  if (lines.done()) return Err(is_english() ? "Empty CRINEX." : "CRINEX vide.");
  const std::string_view first = lines.next();
  if (first.find("COMPACT RINEX") == std::string_view::npos) {
    return Err(is_english() ? "Not a Compact RINEX file." : "Pas un fichier Compact RINEX.");
  }
  const auto version_slice = crx_slice(first, 0, 4);
  const double crx_version =
      version_slice ? parse_whole<double>(*version_slice).value_or(0.0) : 0.0;
  if (!version.rinex3 && !(crx_version >= 1.0 && crx_version < 2.0)) {
    const auto v = shortest_decimal(crx_version);
    return Err(is_english() ? "Compact RINEX v" + v + " unsupported here (v1 expected)."
                            : "Compact RINEX v" + v + " non géré ici (v1 attendu).");
  }
  if (version.rinex3 && !(crx_version >= 3.0 && crx_version < 4.0)) {
    const auto v = shortest_decimal(crx_version);
    return Err(is_english() ? "Compact RINEX v" + v + " unsupported (v3 expected)."
                            : "Compact RINEX v" + v + " non géré (v3 attendu).");
  }
  lines.next();  // compression program and date

  std::string out;
  out.reserve(std::min(text.size() * 3, kCrxOutputCap));
  std::size_t type_count = 0;                // version 1
  std::map<char, std::size_t> system_types;  // version 3
  while (!lines.done()) {
    const std::string_view line = lines.next();
    out += line;
    out += '\n';
    const auto label_slice = crx_slice(line, 60, line.size());
    const std::string_view label = label_slice ? crx_trim(*label_slice) : std::string_view{};
    if (!version.rinex3 && label == "# / TYPES OF OBSERV") {
      const auto n = unsigned_or_zero(crx_slice(line, 0, 6));
      if (n != 0) type_count = std::min(n, kCrxTypeCountCap);
    } else if (version.rinex3 && label == "SYS / # / OBS TYPES" && !line.empty() &&
               line[0] != ' ') {
      system_types[line[0]] = std::min(unsigned_or_zero(crx_slice(line, 3, 6)), kCrxTypeCountCap);
    }
    if (label == "END OF HEADER") break;
  }
  if (!version.rinex3 && type_count == 0) {
    return Err(is_english() ? "RINEX v2 header without “# / TYPES OF OBSERV”."
                            : "En-tête RINEX v2 sans « # / TYPES OF OBSERV ».");
  }
  if (out.size() > kCrxOutputCap) return output_too_large();

  const std::size_t flag_at = version.rinex3 ? 31 : 28;
  const std::size_t ids_at = version.rinex3 ? 41 : 32;
  const std::size_t epoch_width = version.rinex3 ? 35 : 32;
  std::string epoch;
  bool have_epoch = false;
  ArcState clock;
  std::map<std::string, std::vector<ArcState>, std::less<>> arcs;
  std::vector<std::string_view> ids;
  while (!lines.done()) {
    const std::string_view line = lines.next();
    if (!version.rinex3 && !line.empty() && line[0] == '&') {
      epoch.assign(1, ' ');
      epoch += line.substr(1);
      have_epoch = true;
    } else if (version.rinex3 && !line.empty() && line[0] == '>') {
      epoch.assign(line);
      have_epoch = true;
    } else if (!have_epoch) {
      continue;
    } else if (!line.empty()) {
      epoch = apply_text_diff(epoch, line);
    }

    const auto flag_slice = crx_slice(epoch, flag_at, flag_at + 1);
    const std::string_view flag = flag_slice ? *flag_slice : (version.rinex3 ? "0" : "9");
    const std::size_t count = unsigned_or_zero(crx_slice(epoch, flag_at + 1, flag_at + 4));
    const auto flag_value = parse_whole<unsigned>(flag);
    const bool special =
        version.rinex3 ? (flag_value && *flag_value > 1) : (!flag_value || *flag_value > 1);
    if (special) {
      out += version.rinex3 ? std::string_view(epoch).substr(0, epoch_width) : epoch;
      out += '\n';
      for (std::size_t i = 0; i < count && !lines.done(); ++i) {
        out += lines.next();
        out += '\n';
        if (out.size() > kCrxOutputCap) return output_too_large();
      }
      continue;
    }
    // The compressor writes no clock line after an event's epoch line, so it is read only
    // here: reading it first would take the event's first record for the clock.
    (void)decode_hatanaka_field(clock, lines.next());

    ids.clear();
    for (std::size_t i = 0; i < count; ++i) {
      const auto id = crx_slice(epoch, ids_at + 3 * i, ids_at + 3 * i + 3);
      if (!id) break;
      ids.push_back(*id);
    }
    // The views in `ids` point into `epoch`, which stays unchanged until the next epoch.
    out += std::string_view(epoch).substr(0, epoch_width);
    if (!version.rinex3) {
      for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0 && i % 12 == 0) {
          out += '\n';
          out.append(32, ' ');
        }
        out += ids[i];
      }
      if (!ids.empty()) out += '\n';
    } else {
      out += '\n';
    }

    for (const std::string_view id : ids) {
      const std::string_view data_line = lines.next();
      std::size_t n = type_count;
      if (version.rinex3) {
        const auto it = system_types.find(id[0]);
        n = it == system_types.end() ? 0 : it->second;
      }
      auto found = arcs.find(id);
      if (found == arcs.end())
        found = arcs.emplace(std::string(id), std::vector<ArcState>(n)).first;
      if (found->second.size() < n) found->second.resize(n);
      expand_satellite(data_line, found->second, n, version.rinex3, id, out);
      if (out.size() > kCrxOutputCap) return output_too_large();
    }
  }
  return out;
}

}  // namespace

HatanakaValue decode_hatanaka_field(ArcState& arc, std::string_view field) {
  field = crx_trim(field);
  if (field.empty()) return {};
  if (const auto amp = field.find('&'); amp != std::string_view::npos) {
    const auto value = parse_whole<std::int64_t>(field.substr(amp + 1));
    if (!value) return {};
    unsigned order = 3;
    if (const auto read = parse_whole<unsigned>(field.substr(0, amp))) {
      order = std::clamp(*read, 1u, 9u);
    }
    arc.order = order;
    arc.differences.assign(order + 1, 0);
    arc.value = *value;
    arc.count = 0;
    arc.initialised = true;
    return {true, arc.value};
  }
  const auto d = parse_whole<std::int64_t>(field);
  if (!d || !arc.initialised) return {};
  ++arc.count;
  const unsigned k = std::min(arc.order, arc.count);
  arc.differences[k] = *d;
  for (unsigned j = k - 1; j >= 1; --j) {
    arc.differences[j] = wrapping_add(arc.differences[j], arc.differences[j + 1]);
  }
  arc.value = wrapping_add(arc.value, arc.differences[1]);
  return {true, arc.value};
}

std::string apply_text_diff(std::string_view previous, std::string_view diff) {
  std::string line(previous);
  for (std::size_t i = 0; i < diff.size(); ++i) {
    const char c = diff[i];
    if (c == ' ') continue;
    if (i >= line.size()) line.resize(i + 1, ' ');
    line[i] = c == '&' ? ' ' : c;
  }
  return line;
}

Result<std::string> read_compact_rinex(std::string_view text) {
  return expand(text, CrxVersion{false});
}

Result<std::string> read_compact_rinex3(std::string_view text) {
  return expand(text, CrxVersion{true});
}

}  // namespace vexo::rinex
