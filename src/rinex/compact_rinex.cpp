#include "rinex/compact_rinex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <map>
#include <optional>
#include <system_error>

#include "i18n/i18n.h"
#include "rinex/rinex_fields.h"

namespace vexo::rinex {
namespace {

// The expansion of a hostile file could otherwise grow far beyond any real day of data.
constexpr std::size_t kCrxOutputCap = std::size_t{256} << 20;
// No constellation has more observation types than this; a larger header count would only
// write blank columns for every satellite line.
constexpr std::size_t kCrxTypeCountCap = 99;
// Seven systems of at most 99 numbers each; every new identifier costs a list of arcs, and
// trimmed blank records cost the output almost nothing, so the output cap alone would let a
// hostile file allocate gigabytes of arcs.
constexpr std::size_t kCrxSatelliteCap = 1000;
// A value of 64-bit thousandths takes at most 21 characters, and two flag bytes follow it.
constexpr std::size_t kCrxFieldBytes = 23;
// Blanks are stored 16 at a time, up to 15 bytes past the record.
constexpr std::size_t kCrxRecordBytes =
    3 + kCrxTypeCountCap * kCrxFieldBytes + kCrxTypeCountCap / 5 + 2 + 16;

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
    const char* begin = text_.data() + pos_;
    const std::size_t left = text_.size() - pos_;
    const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', left));
    std::size_t length = lf ? static_cast<std::size_t>(lf - begin) : left;
    pos_ += lf ? length + 1 : left;
    if (length > 0 && begin[length - 1] == '\r') --length;
    return {begin, length};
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

constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The digits of `m` written backwards ending at `q`, none for 0 (no zero before the point).
// Returns where they start.
char* put_integer_part(char* q, std::uint64_t m) {
  while (m >= 100) {
    q -= 2;
    std::memcpy(q, &kDigitPairs[2 * (m % 100)], 2);
    m /= 100;
  }
  if (m >= 10) {
    q -= 2;
    std::memcpy(q, &kDigitPairs[2 * m], 2);
  } else if (m > 0) {
    *--q = static_cast<char>('0' + m);
  }
  return q;
}

// value ÷ 10^decimals the way the reference decompressor writes it: no zero before the point
// ("-.251", ".000"), right-aligned in `width`, wider when it does not fit. Returns the end.
char* put_fixed(char* p, std::int64_t value, int decimals, int width) {
  std::array<char, 32> text;
  char* const end = text.data() + text.size();
  char* q = end;
  const bool negative = value < 0;
  std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  for (int d = decimals; d >= 2; d -= 2) {
    q -= 2;
    std::memcpy(q, &kDigitPairs[2 * (magnitude % 100)], 2);
    magnitude /= 100;
  }
  if (decimals % 2 == 1) {
    *--q = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  *--q = '.';
  q = put_integer_part(q, magnitude);
  if (negative) *--q = '-';
  const auto length = static_cast<int>(end - q);
  if (length < width) {
    std::memset(p, ' ', static_cast<std::size_t>(width - length));
    p += width - length;
  }
  std::memcpy(p, q, static_cast<std::size_t>(length));
  return p + length;
}

Error output_too_large() {
  return Err(is_english() ? "Compact RINEX expansion larger than 256 MiB."
                          : "Expansion Compact RINEX au-delà de 256 Mio.");
}

Error too_many_satellites() {
  return Err(is_english() ? "Compact RINEX with more than 1000 satellites."
                          : "Compact RINEX de plus de 1000 satellites.");
}

// The next value of an initialised arc from its highest-order difference.
std::int64_t add_difference(ArcState& arc, std::int64_t d) {
  // Past `order` differences the count no longer matters; holding it there keeps it from
  // wrapping on an endless arc.
  if (arc.count < arc.order) ++arc.count;
  const unsigned k = arc.count;
  std::int64_t* const diffs = arc.differences.data();
  diffs[k] = d;
  for (unsigned j = k - 1; j >= 1; --j) diffs[j] = wrapping_add(diffs[j], diffs[j + 1]);
  arc.value = wrapping_add(arc.value, diffs[1]);
  return arc.value;
}

constexpr char kSixteenBlanks[17] = "                ";

// `blanks` blanks, then a value of thousandths right-aligned in 14 as put_fixed writes it,
// the common widths stored straight into place. Returns the end of the value.
char* put_value(char* p, std::size_t blanks, std::int64_t value) {
  const std::uint64_t magnitude =
      value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  // Up to 10 integer digits and a sign fit in 14 characters.
  if (magnitude >= 1'000'000'000'000 || (value < 0 && magnitude >= 100'000'000'000)) {
    std::memset(p, ' ', blanks);
    return put_fixed(p + blanks, value, 3, 14);
  }
  char* const field = p + blanks;
  for (char* b = p; b < field + 14; b += 16) std::memcpy(b, kSixteenBlanks, 16);
  char* q = field + 14;
  std::uint64_t m = magnitude;
  const auto frac = static_cast<unsigned>(m % 1000);
  m /= 1000;
  q -= 3;
  q[0] = static_cast<char>('0' + frac / 100);
  std::memcpy(q + 1, &kDigitPairs[2 * (frac % 100)], 2);
  *--q = '.';
  q = put_integer_part(q, m);
  if (value < 0) *--q = '-';
  return field + 14;
}

// Where the two versions put things in their epoch lines.
struct CrxLayout {
  bool rinex3 = false;
  std::size_t flag_at = 28;
  std::size_t ids_at = 32;
  std::size_t epoch_width = 32;  // date, flag and count
  std::size_t clock_at = 68;
  int clock_decimals = 9;
  int clock_width = 12;
};

constexpr CrxLayout kCrx1Layout{};
constexpr CrxLayout kCrx3Layout{true, 31, 41, 35, 41, 12, 15};

// One satellite's arcs, one per observation type, and its loss-of-lock and signal-strength
// flags, two bytes per type, carried from record to record as text differences.
struct CrxSatellite {
  std::vector<ArcState> arcs;
  std::string flags;
  std::size_t last_epoch = 0;  // serial of the last epoch that listed it, 0 for none
};

// The satellites of one call. Consecutive epochs nearly always list the same satellites in
// the same order, so the previous epoch's list answers most lookups before the map does.
class CrxSatellites {
 public:
  // The satellite for identifier `id` at position `i` of the current epoch; nullptr once
  // the number of distinct satellites would pass the cap.
  CrxSatellite* find(std::string_view id, std::size_t i) {
    const std::uint32_t key = pack(id);
    if (i < previous_.size() && previous_[i].first == key) {
      current_.push_back(previous_[i]);
      return &satellites_[previous_[i].second];
    }
    auto it = index_.find(key);
    if (it == index_.end()) {
      if (satellites_.size() >= kCrxSatelliteCap) return nullptr;
      it = index_.emplace(key, satellites_.size()).first;
      satellites_.emplace_back();
    }
    current_.emplace_back(key, it->second);
    return &satellites_[it->second];
  }
  // Makes the current epoch's list the previous one.
  void end_epoch() {
    previous_.swap(current_);
    current_.clear();
  }

 private:
  static std::uint32_t pack(std::string_view id) {
    std::uint32_t key = 0;
    for (const char c : id) key = key << 8 | static_cast<unsigned char>(c);
    return key;
  }
  std::vector<CrxSatellite> satellites_;
  std::map<std::uint32_t, std::size_t> index_;
  std::vector<std::pair<std::uint32_t, std::size_t>> previous_, current_;
};

// Reads the decimal digits at `q`, eight at a time where the line holds eight more bytes,
// into `value`; stops after 18 digits, before any overflow. Returns the end of the digits.
const char* scan_digits(const char* q, const char* end, std::uint64_t& value) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  static constexpr std::uint64_t kPowers[] = {1,      10,      100,      1000,     10000,
                                              100000, 1000000, 10000000, 100000000};
  const char* const start = q;
  while (end - q >= 8 && q - start <= 10) {
    std::uint64_t w = 0;
    std::memcpy(&w, q, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    // The first byte that is not a digit ends the run.
    const std::uint64_t not_digit = not_digit_bytes(w);
    const int run = not_digit ? __builtin_ctzll(not_digit) / 8 : 8;
    if (run == 0) return q;
    // The run's digit values in the high bytes, leading zeros below, then one integer.
    const std::uint64_t keep = run == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * run)) - 1;
    value =
        value * kPowers[run] + eight_digits(((w & keep) - (kOnes * '0' & keep)) << (8 * (8 - run)));
    q += run;
    if (run < 8) return q;
  }
  while (q < end && static_cast<unsigned>(*q - '0') < 10 && q - start < 18) {
    value = value * 10 + static_cast<unsigned>(*q - '0');
    ++q;
  }
  return q;
}

// Decodes one satellite's data line into its arcs and flags and writes its record: in
// version 1 five values to a line, in version 3 one line after the identifier. Each value is
// 14 characters and the type's two flag bytes; each line loses its trailing blanks.
char* expand_satellite(std::string_view data_line, CrxSatellite& sat, std::size_t n,
                       const CrxLayout& layout, std::string_view id, char* p) {
  // Left uninitialised: only the first n are written, then read.
  std::array<std::int64_t, kCrxTypeCountCap> values;
  std::array<bool, kCrxTypeCountCap> present;
  const char* const line_end = data_line.data() + data_line.size();
  const char* q = data_line.data();
  // An ended text gives an empty line with no storage behind it: nothing to scan.
  bool line_left = !data_line.empty();
  for (std::size_t i = 0; i < n; ++i) {
    present[i] = false;
    if (!line_left) continue;
    // Most fields are a bare difference, read here as the field is scanned; any other form
    // goes to the full decoding.
    const char* const field = q;
    const bool negative = q < line_end && *q == '-';
    q += negative;
    std::uint64_t magnitude = 0;
    const char* const digits = q;
    q = scan_digits(q, line_end, magnitude);
    if (q > digits && (q == line_end || *q == ' ')) {
      const auto d = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
      if (sat.arcs[i].initialised) {
        values[i] = add_difference(sat.arcs[i], d);
        present[i] = true;
      }
    } else {
      const auto* blank =
          static_cast<const char*>(std::memchr(q, ' ', static_cast<std::size_t>(line_end - q)));
      q = blank ? blank : line_end;
      const HatanakaValue v =
          decode_hatanaka_field(sat.arcs[i], {field, static_cast<std::size_t>(q - field)});
      values[i] = v.value;
      present[i] = v.present;
    }
    line_left = q < line_end;
    q += line_left;
  }
  const std::size_t pos = static_cast<std::size_t>(q - data_line.data());
  // Whatever follows the last value is the difference of the flags.
  if (line_left) apply_text_diff(sat.flags, data_line.substr(pos));

  // Blanks are written only once something follows them on the line, so that a line ends
  // without them at no cost.
  std::size_t blanks = 0;
  if (layout.rinex3) {
    std::memcpy(p, id.data(), id.size());
    p += id.size();
  }
  const std::string_view flags = sat.flags;
  for (std::size_t i = 0; i < n; ++i) {
    // An absent value keeps its flags for a later value but shows none.
    if (present[i]) {
      p = put_value(p, blanks, values[i]);
      blanks = 0;
      const char lli = 2 * i < flags.size() ? flags[2 * i] : ' ';
      const char ssi = 2 * i + 1 < flags.size() ? flags[2 * i + 1] : ' ';
      if (ssi != ' ') {
        p[0] = lli;
        p[1] = ssi;
        p += 2;
      } else if (lli != ' ') {
        *p++ = lli;
        blanks = 1;
      } else {
        blanks = 2;
      }
    } else {
      blanks += 16;
    }
    if (!layout.rinex3 && (i % 5 == 4 || i + 1 == n)) {
      *p++ = '\n';
      blanks = 0;
    }
  }
  if (layout.rinex3) *p++ = '\n';
  return p;
}

// The epoch's own line (date, flag, count, identifiers, receiver clock) as RINEX writes it:
// version 1 puts 12 identifiers on a line and the clock after the twelfth; version 3 keeps
// the identifiers for the records and puts the clock after six reserved blanks.
void write_epoch(std::string& out, std::string_view epoch, const std::vector<std::string_view>& ids,
                 const HatanakaValue& clock, const CrxLayout& layout) {
  const std::size_t start = out.size();
  out += epoch.substr(0, layout.epoch_width);
  if (!layout.rinex3) {
    for (std::size_t i = 0; i < std::min<std::size_t>(ids.size(), 12); ++i) out += ids[i];
  }
  if (clock.present) {
    if (out.size() - start < layout.clock_at)
      out.append(layout.clock_at - (out.size() - start), ' ');
    std::array<char, 32> text;
    const char* end =
        put_fixed(text.data(), clock.value, layout.clock_decimals, layout.clock_width);
    out.append(text.data(), static_cast<std::size_t>(end - text.data()));
  }
  out += '\n';
  if (layout.rinex3) return;
  for (std::size_t i = 12; i < ids.size(); i += 12) {
    out.append(32, ' ');
    for (std::size_t j = i; j < std::min(i + 12, ids.size()); ++j) out += ids[j];
    out += '\n';
  }
}

Result<std::string> expand(std::string_view text, const CrxLayout& layout) {
  CrxLines lines(text);
  if (lines.done()) return Err(is_english() ? "Empty CRINEX." : "CRINEX vide.");
  const std::string_view first = lines.next();
  if (first.find("COMPACT RINEX") == std::string_view::npos) {
    return Err(is_english() ? "Not a Compact RINEX file." : "Pas un fichier Compact RINEX.");
  }
  const auto version_slice = crx_slice(first, 0, 4);
  const double crx_version =
      version_slice ? parse_whole<double>(*version_slice).value_or(0.0) : 0.0;
  if (!layout.rinex3 && !(crx_version >= 1.0 && crx_version < 2.0)) {
    const auto v = shortest_decimal(crx_version);
    return Err(is_english() ? "Compact RINEX v" + v + " unsupported here (v1 expected)."
                            : "Compact RINEX v" + v + " non géré ici (v1 attendu).");
  }
  if (layout.rinex3 && !(crx_version >= 3.0 && crx_version < 4.0)) {
    const auto v = shortest_decimal(crx_version);
    return Err(is_english() ? "Compact RINEX v" + v + " unsupported (v3 expected)."
                            : "Compact RINEX v" + v + " non géré (v3 attendu).");
  }
  lines.next();  // compression program and date

  // A day of 30 s data expands to about four and a half times its size; reserving a little
  // more avoids growing the text, and pages never written cost nothing.
  std::string out;
  out.reserve(std::min(text.size() * 6, kCrxOutputCap));
  std::size_t type_count = 0;                // version 1
  std::map<char, std::size_t> system_types;  // version 3
  while (!lines.done()) {
    const std::string_view line = lines.next();
    out += line;
    out += '\n';
    const auto label_slice = crx_slice(line, 60, line.size());
    const std::string_view label = label_slice ? crx_trim(*label_slice) : std::string_view{};
    if (!layout.rinex3 && label == "# / TYPES OF OBSERV") {
      const auto n = unsigned_or_zero(crx_slice(line, 0, 6));
      if (n != 0) type_count = std::min(n, kCrxTypeCountCap);
    } else if (layout.rinex3 && label == "SYS / # / OBS TYPES" && !line.empty() && line[0] != ' ') {
      system_types[line[0]] = std::min(unsigned_or_zero(crx_slice(line, 3, 6)), kCrxTypeCountCap);
    }
    if (label == "END OF HEADER") break;
  }
  if (!layout.rinex3 && type_count == 0) {
    return Err(is_english() ? "RINEX v2 header without “# / TYPES OF OBSERV”."
                            : "En-tête RINEX v2 sans « # / TYPES OF OBSERV ».");
  }
  if (out.size() > kCrxOutputCap) return output_too_large();
  std::array<std::size_t, 256> types_of_system{};
  for (const auto& [system, n] : system_types)
    types_of_system[static_cast<unsigned char>(system)] = n;

  std::string epoch;
  bool have_epoch = false;
  ArcState clock;
  CrxSatellites satellites;
  std::size_t epoch_serial = 0;
  std::vector<std::string_view> ids;
  std::vector<char> record(kCrxRecordBytes);
  while (!lines.done()) {
    const std::string_view line = lines.next();
    if (!layout.rinex3 && !line.empty() && line[0] == '&') {
      epoch.assign(1, ' ');
      epoch += line.substr(1);
      have_epoch = true;
    } else if (layout.rinex3 && !line.empty() && line[0] == '>') {
      epoch.assign(line);
      have_epoch = true;
    } else if (!have_epoch) {
      continue;
    } else {
      apply_text_diff(epoch, line);
    }

    const auto flag_slice = crx_slice(epoch, layout.flag_at, layout.flag_at + 1);
    const std::string_view flag = flag_slice ? *flag_slice : (layout.rinex3 ? "0" : "9");
    const std::size_t count =
        unsigned_or_zero(crx_slice(epoch, layout.flag_at + 1, layout.flag_at + 4));
    const auto flag_value = parse_whole<unsigned>(flag);
    const bool special =
        layout.rinex3 ? (flag_value && *flag_value > 1) : (!flag_value || *flag_value > 1);
    if (special) {
      out += layout.rinex3 ? std::string_view(epoch).substr(0, layout.epoch_width) : epoch;
      out += '\n';
      // Each blank difference line repeats the event's line whole, however long it grew.
      if (out.size() > kCrxOutputCap) return output_too_large();
      for (std::size_t i = 0; i < count && !lines.done(); ++i) {
        out += lines.next();
        out += '\n';
        if (out.size() > kCrxOutputCap) return output_too_large();
      }
      continue;
    }
    // The compressor writes no clock line after an event's epoch line, so it is read only
    // here: reading it first would take the event's first record for the clock.
    const HatanakaValue clock_value = decode_hatanaka_field(clock, lines.next());

    ids.clear();
    for (std::size_t i = 0; i < count; ++i) {
      const auto id = crx_slice(epoch, layout.ids_at + 3 * i, layout.ids_at + 3 * i + 3);
      if (!id) break;
      ids.push_back(*id);
    }
    // The views in `ids` point into `epoch`, which stays unchanged until the next epoch.
    // An epoch announcing satellites none of which can be named writes nothing in version
    // 1, so that its count never announces records that do not follow.
    if (layout.rinex3 || !ids.empty() || count == 0)
      write_epoch(out, epoch, ids, clock_value, layout);

    ++epoch_serial;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const std::string_view data_line = lines.next();
      const std::string_view id = ids[i];
      const std::size_t n =
          layout.rinex3 ? types_of_system[static_cast<unsigned char>(id[0])] : type_count;
      CrxSatellite* sat = satellites.find(id, i);
      if (!sat) return too_many_satellites();
      if (sat->arcs.size() < n) sat->arcs.resize(n);
      // A satellite missing from the previous epoch starts its flags afresh: the compressor
      // writes them against blanks.
      if (sat->last_epoch + 1 != epoch_serial) sat->flags.clear();
      sat->last_epoch = epoch_serial;
      char* const begin = record.data();
      const char* const end = expand_satellite(data_line, *sat, n, layout, id, begin);
      out.append(begin, static_cast<std::size_t>(end - begin));
      if (out.size() > kCrxOutputCap) return output_too_large();
    }
    satellites.end_epoch();
  }
  return out;
}

}  // namespace

HatanakaValue decode_hatanaka_field(ArcState& arc, std::string_view field) {
  std::int64_t d = 0;
  const char* const end = field.data() + field.size();
  const auto [ptr, ec] = std::from_chars(field.data(), end, d);
  if (field.empty() || ec != std::errc{} || ptr != end) {
    // Not a bare difference: a blank, an initialisation "order&value" or an unreadable field.
    field = crx_trim(field);
    if (field.empty()) return {};
    const auto amp = field.find('&');
    if (amp == std::string_view::npos) {
      const auto difference = parse_whole<std::int64_t>(field);
      if (!difference) return {};
      d = *difference;
    } else {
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
  }
  if (!arc.initialised) return {};
  return {true, add_difference(arc, d)};
}

void apply_text_diff(std::string& line, std::string_view diff) {
  for (std::size_t i = 0; i < diff.size(); ++i) {
    const char c = diff[i];
    if (c == ' ') continue;
    if (i >= line.size()) line.resize(i + 1, ' ');
    line[i] = c == '&' ? ' ' : c;
  }
}

Result<std::string> read_compact_rinex(std::string_view text) {
  return expand(text, kCrx1Layout);
}

Result<std::string> read_compact_rinex3(std::string_view text) {
  return expand(text, kCrx3Layout);
}

}  // namespace vexo::rinex
