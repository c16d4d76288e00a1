#include "kelo-vbo/lib.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>

#include "kelo-mp4/text.h"
#include "kelo-mp4/worker_pool.h"
#include "kelo-vbo/fresh_pages.h"

namespace kelo::vbo {

namespace {

using kelo::mp4::next_scalar;
using kelo::mp4::trim_unicode;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// Calls `f` with each word of `s` (runs of White_Space separate words).
template <class F>
void for_each_word(std::string_view s, F&& f) {
  std::size_t pos = 0, start = std::string_view::npos;
  while (pos < s.size()) {
    const auto b = static_cast<unsigned char>(s[pos]);
    std::size_t next = pos + 1;
    bool space;
    if (b < 0x80) {
      space = b == ' ' || (b >= 0x09 && b <= 0x0D);
    } else {
      space = kelo::mp4::is_unicode_space(next_scalar(s, next));
    }
    if (space) {
      if (start != std::string_view::npos) {
        if (!f(s.substr(start, pos - start))) return;
        start = std::string_view::npos;
      }
    } else if (start == std::string_view::npos) {
      start = pos;
    }
    pos = next;
  }
  if (start != std::string_view::npos) f(s.substr(start));
}

std::vector<std::string_view> words_of(std::string_view s) {
  std::vector<std::string_view> out;
  for_each_word(s, [&](std::string_view w) {
    out.push_back(w);
    return true;
  });
  return out;
}

struct Section {
  std::string name;
  std::vector<std::string_view> lines;
};

struct Sections {
  std::string title;
  std::vector<Section> list;  // in order of first appearance
  const Section* find(std::string_view name) const {
    for (const Section& s : list) {
      if (s.name == name) return &s;
    }
    return nullptr;
  }
};

Sections split_sections(std::string_view text) {
  Sections out;
  Section* current = nullptr;
  // Blank lines of the units section seen since its last unit: a channel without a unit has
  // a blank line of its own there, so they count once another unit follows them, while those
  // that only close the section are dropped like blank lines everywhere else.
  std::size_t blank_units = 0;
  std::size_t pos = 0;
  bool first = true;
  while (pos < text.size() || first) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    const std::string_view trimmed = trim_unicode(line);
    const bool is_first = first;
    first = false;
    if (trimmed.empty()) {
      if (current != nullptr && current->name == "channel units") ++blank_units;
      if (pos > text.size()) break;
      continue;
    }
    if (trimmed.front() == '[' && trimmed.size() >= 2 && trimmed.back() == ']') {
      blank_units = 0;
      const std::string name = lower_ascii(trimmed.substr(1, trimmed.size() - 2));
      current = nullptr;
      for (Section& s : out.list) {
        if (s.name == name) current = &s;
      }
      if (current == nullptr) {
        out.list.push_back(Section{name, {}});
        current = &out.list.back();
      }
    } else if (is_first) {
      if (trimmed.front() != '[') out.title = std::string(trimmed);
    } else if (current != nullptr) {
      current->lines.insert(current->lines.end(), blank_units, std::string_view());
      blank_units = 0;
      current->lines.push_back(line);
    }
    if (pos > text.size()) break;
  }
  return out;
}

bool is_ascii(std::string_view s) {
  std::uint64_t acc = 0;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    acc |= w;
  }
  for (; i < s.size(); ++i) acc |= static_cast<std::uint8_t>(s[i]);
  return (acc & 0x8080808080808080ull) == 0;
}

// The column names of the names line. Its words are the names, except where that gives a
// count other than the values of a data row: a logger writes a channel such as "battery vo"
// with its space in both the names line and the header, and each header line, in column
// order, then tells which run of words is one name. The joined names are kept only when they
// account for the values exactly; any other disagreement leaves the words as they are.
std::vector<std::string> column_names(std::string_view line, const Section* header,
                                      std::size_t values_per_row) {
  const std::vector<std::string_view> words = words_of(line);
  std::vector<std::string> plain(words.begin(), words.end());
  if (header == nullptr || words.size() <= values_per_row) return plain;
  std::vector<std::string> joined;
  std::size_t i = 0;
  for (std::size_t k = 0; i < words.size(); ++k) {
    std::size_t n = 1;
    if (k < header->lines.size()) {
      const std::vector<std::string_view> described = words_of(header->lines[k]);
      const bool same = described.size() >= 2 && i + described.size() <= words.size() &&
                        std::equal(described.begin(), described.end(), words.begin() + i, iequals);
      if (same) n = described.size();
    }
    const char* begin = words[i].data();
    const char* end = words[i + n - 1].data() + words[i + n - 1].size();
    joined.emplace_back(begin, static_cast<std::size_t>(end - begin));
    i += n;
  }
  return joined.size() == values_per_row ? joined : plain;
}

// is_ascii over a large text in slices on the pool, since the rest of the reading waits on it.
bool is_ascii_text(std::string_view s) {
  constexpr std::size_t kSlice = std::size_t{1} << 20;
  if (s.size() < 4 * kSlice) return is_ascii(s);
  const std::size_t slices = (s.size() + kSlice - 1) / kSlice;
  std::atomic<bool> plain{true};
  const auto check = [&](std::size_t i) {
    if (plain.load(std::memory_order_relaxed) && !is_ascii(s.substr(i * kSlice, kSlice)))
      plain.store(false, std::memory_order_relaxed);
  };
  // Should the pool fail, the text is checked here instead.
  if (kelo::mp4::parallel_for(slices, check)) return is_ascii(s);
  return plain.load();
}

std::optional<std::size_t> column_named(const std::vector<VboChannel>& cols,
                                        std::string_view name) {
  for (std::size_t i = 0; i < cols.size(); ++i) {
    if (iequals(cols[i].name, name)) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> column_named(const std::vector<VboChannel>& cols, std::string_view a,
                                        std::string_view b) {
  if (auto i = column_named(cols, a)) return i;
  return column_named(cols, b);
}

// Seconds of the UTC day of a time written hhmmss.ss; NaN when it is not a finite number.
double seconds_of_day(double v) {
  if (!std::isfinite(v)) return kNaN;
  const double hh = std::floor(v / 10000.0);
  const double mm = std::floor((v - 10000.0 * hh) / 100.0);
  const double ss = v - 10000.0 * hh - 100.0 * mm;
  return 3600.0 * hh + 60.0 * mm + ss;
}

// Seconds of the day in row order become seconds since the first day: a step back of more
// than a second is a midnight crossed.
void add_days(std::vector<double>& t) {
  double offset = 0.0, previous = kNaN;
  for (double& s : t) {
    if (std::isnan(s)) continue;
    if (std::isfinite(previous) && previous - 1.0 > offset + s) offset += 86400.0;
    s += offset;
    previous = s;
  }
}

// The time between rows of a log without a time of day.
double sample_period(const std::vector<VboChannel>& cols) {
  if (auto ts = column_named(cols, "tsample")) {
    const double first = cols[*ts].values.empty() ? kNaN : cols[*ts].values[0];
    if (std::isfinite(first) && first > 0) return first;
  }
  return 0.1;
}

std::string file_name_only(std::string_view name) {
  const std::size_t cut = name.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

}  // namespace

std::string vbo_error_text(const VboError& e) {
  struct Visitor {
    std::string operator()(const err::Io& v) const { return v.text; }
    std::string operator()(const err::NoData&) const {
      return "no [data] section: this is not a VBO log";
    }
    std::string operator()(const err::NoColumns&) const {
      return "no [column names] or [header] section to name the columns";
    }
    std::string operator()(const err::NoRows&) const {
      return "the [data] section holds no usable rows";
    }
    std::string operator()(const err::NoTime&) const {
      return "the time column holds no usable time";
    }
    std::string operator()(const err::TooManyValues&) const {
      return "the [data] section has more rows and columns than the file can hold";
    }
  };
  return std::visit(Visitor{}, e);
}

namespace {

// Clinger's fast path: a decimal of at most 15 digits (2^53 > 10^15) times a power of ten up
// to 10^22 is one correctly rounded IEEE operation on exact operands. Reads from `p` as far as
// such a number goes and returns where it stopped, with the value in `out`; nullptr when what
// is there is not one (anything else goes to std::from_chars).
const char* scan_simple_decimal(const char* p, const char* end, double& out) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const auto digit = [&] { return p < end && *p >= '0' && *p <= '9'; };
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  std::uint64_t mantissa = 0;
  int digits = 0, exp10 = 0;
  bool any = false;
  for (; digit(); ++p, any = true) {
    if (mantissa == 0 && *p == '0') continue;  // leading zeros
    mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    ++digits;
  }
  if (p < end && *p == '.') {
    for (++p; digit(); ++p, any = true) {
      if (mantissa == 0 && *p == '0') {
        --exp10;
        continue;
      }
      mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
      ++digits;
      --exp10;
    }
  }
  if (!any || digits > 15) return nullptr;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool exp_negative = false;
    if (p < end && (*p == '-' || *p == '+')) exp_negative = *p++ == '-';
    int e = 0;
    bool exp_digits = false;
    for (; digit(); ++p, exp_digits = true) {
      if (e < 1000) e = e * 10 + (*p - '0');
    }
    if (!exp_digits) return nullptr;
    exp10 += exp_negative ? -e : e;
  }
  if (exp10 < -22 || exp10 > 22) return nullptr;
  double v = static_cast<double>(mantissa);
  v = exp10 < 0 ? v / kPow10[-exp10] : v * kPow10[exp10];
  out = negative ? -v : v;
  return p;
}

std::optional<double> parse_simple_decimal(std::string_view t) {
  double v = 0.0;
  const char* end = t.data() + t.size();
  const char* stop = scan_simple_decimal(t.data(), end, v);
  if (stop == nullptr || stop != end) return std::nullopt;
  return v;
}

std::optional<double> parse_number(std::string_view token) {
  if (auto fast = parse_simple_decimal(token)) return fast;
  if (!token.empty() && token.front() == '+') {
    token.remove_prefix(1);
    if (!token.empty() && (token.front() == '-' || token.front() == '+')) return std::nullopt;
  }
  if (token.empty()) return std::nullopt;
  double v = kNaN;
  const auto r =
      std::from_chars(token.data(), token.data() + token.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Out of range: the sign of the token decides the infinity, or the underflow gives 0.
    bool has_exp_minus =
        token.find("e-") != std::string_view::npos || token.find("E-") != std::string_view::npos;
    if (has_exp_minus) return token.front() == '-' ? -0.0 : 0.0;
    return token.front() == '-' ? -std::numeric_limits<double>::infinity()
                                : std::numeric_limits<double>::infinity();
  }
  if (r.ec != std::errc() || r.ptr != token.data() + token.size()) return std::nullopt;
  return v;
}
}  // namespace

double parse_vbo_number(std::string_view token) {
  return parse_number(token).value_or(kNaN);
}

namespace {

bool ascii_space(char c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

// The first `cols` words of a row of ASCII text as numbers, store(column, value) for each:
// the same words and values as for_each_word and parse_vbo_number, but a word that the fast
// path takes whole is parsed where it stands, in one pass over its characters.
template <class Store>
void parse_ascii_row(std::string_view line, std::size_t cols, const Store& store) {
  const char* p = line.data();
  const char* const end = p + line.size();
  for (std::size_t k = 0; k < cols; ++k) {
    while (p < end && ascii_space(*p)) ++p;
    if (p == end) return;
    const char* const start = p;
    double v = 0.0;
    const char* stop = scan_simple_decimal(p, end, v);
    if (stop != nullptr && (stop == end || ascii_space(*stop))) {
      p = stop;
    } else {
      while (p < end && !ascii_space(*p)) ++p;
      v = parse_vbo_number(std::string_view(start, static_cast<std::size_t>(p - start)));
    }
    store(k, v);
  }
}

}  // namespace

std::string vbo_unit_for_column(std::string_view name) {
  const std::string n = lower_ascii(name);
  if (n == "lat" || n == "long" || n == "heading") return "°";
  if (n == "time" || n == "tsample" || n == "sampleperiod") return "s";
  if (n == "avitime") return "ms";
  if (n == "height") return "m";
  if (n == "velocity") return "km/h";
  if (n == "vert-vel") return "m/s";
  return {};
}

std::optional<VboGate> parse_laptiming_line(std::string_view line) {
  std::string_view head = line, name;
  if (auto cut = line.find("\xC2\xAC"); cut != std::string_view::npos) {
    head = line.substr(0, cut);
    name = trim_unicode(line.substr(cut + 2));
  }
  const auto words = words_of(head);
  if (words.empty()) return std::nullopt;
  double n[4];
  std::size_t found = 0;
  for (std::size_t i = 1; i < words.size() && found < 4; ++i) {
    if (auto v = parse_number(words[i])) n[found++] = *v;
  }
  if (found < 4) return std::nullopt;
  VboGate g;
  g.lon1 = n[0] / -60.0;
  g.lat1 = n[1] / 60.0;
  g.lon2 = n[2] / -60.0;
  g.lat2 = n[3] / 60.0;
  g.label = std::string(name.empty() ? words[0] : name);
  return g;
}

std::variant<VboLog, VboError> parse_vbo(std::string_view raw, const std::filesystem::path& path) {
  // A plain ASCII log (the usual case) is read in place; others are decoded with replacement.
  std::string decoded;
  std::string_view text = raw;
  const bool ascii = is_ascii_text(raw);
  if (!ascii) {
    decoded = kelo::mp4::utf8_lossy(raw);
    text = decoded;
  }
  const Sections sec = split_sections(text);
  const Section* data = sec.find("data");
  if (data == nullptr) return err::NoData{};

  VboLog log;
  log.path = path;
  log.title = sec.title;
  const Section* names = sec.find("column names");
  const Section* header = sec.find("header");
  if (names != nullptr && !names->lines.empty()) {
    const std::size_t values_per_row = data->lines.empty() ? 0 : words_of(data->lines[0]).size();
    for (std::string& name : column_names(names->lines.front(), header, values_per_row))
      log.channels.push_back(VboChannel{std::move(name), {}, {}, {}});
  } else if (header != nullptr && !header->lines.empty()) {
    for (std::string_view l : header->lines)
      log.channels.push_back(VboChannel{std::string(trim_unicode(l)), {}, {}, {}});
  }
  if (log.channels.empty()) return err::NoColumns{};
  const std::size_t rows = data->lines.size();
  if (rows == 0) return err::NoRows{};
  const std::size_t cols = log.channels.size();
  // Every value of a real row takes at least a character and a separator.
  if (static_cast<double>(rows) * static_cast<double>(cols) >
      static_cast<double>(raw.size()) * 2.0 + 65536.0) {
    return err::TooManyValues{};
  }

  // Rows are independent: large logs are parsed on the worker pool in blocks of rows, each
  // writing only its rows' cells. Blocks, not one share per thread, so a thread the system
  // holds back does not hold up the others; and every output is first touched there too,
  // since touching fresh pages costs as much as a good part of the parsing.
  constexpr std::size_t kRowsPerTask = 2048;
  const std::size_t tasks = (rows + kRowsPerTask - 1) / kRowsPerTask;
  const std::size_t threads = rows * cols < 200'000 ? 1 : 0;
  const auto time_col = column_named(log.channels, "time");
  const auto lat = column_named(log.channels, "lat", "latitude");
  const auto lon = column_named(log.channels, "long", "longitude");
  const bool with_fixes = lat && lon;
  const auto fill = [&](auto& out, const auto& value) {
    out.reserve(rows);
    prepare_fresh_pages(out.data(), rows * sizeof(value));
    out.assign(rows, value);
  };
  const auto fill_output = [&](std::size_t k) {
    if (k < cols) {
      fill(log.channels[k].values, kNaN);
    } else if (k == cols) {
      fill(log.time_abs, kNaN);
    } else if (k == cols + 1) {
      fill(log.time_rel, kNaN);
    } else if (with_fixes) {
      fill(log.fixes, GpsFix{});
    }
  };
  const auto parse_rows = [&](std::size_t task) {
    const std::size_t first = task * kRowsPerTask, last = std::min(rows, first + kRowsPerTask);
    for (std::size_t r = first; r < last; ++r) {
      if (ascii) {
        parse_ascii_row(data->lines[r], cols,
                        [&](std::size_t k, double v) { log.channels[k].values[r] = v; });
        continue;
      }
      std::size_t k = 0;
      for_each_word(data->lines[r], [&](std::string_view w) {
        if (k >= cols) return false;
        log.channels[k++].values[r] = parse_vbo_number(w);
        return true;
      });
    }
    if (time_col) {
      const std::vector<double>& v = log.channels[*time_col].values;
      for (std::size_t r = first; r < last; ++r) log.time_abs[r] = seconds_of_day(v[r]);
    }
  };
  auto failed = kelo::mp4::parallel_for(cols + 3, fill_output, threads);
  if (!failed) failed = kelo::mp4::parallel_for(tasks, parse_rows, threads);
  if (failed) return err::Io{std::move(failed->text)};

  if (time_col) {
    add_days(log.time_abs);
  } else {
    const double p = sample_period(log.channels);
    for (std::size_t i = 0; i < rows; ++i) log.time_abs[i] = static_cast<double>(i) * p;
  }
  // Time counts from the first row with a time: a log whose clock starts late still lines up.
  std::optional<double> t0;
  for (double t : log.time_abs) {
    if (std::isfinite(t)) {
      t0 = t;
      break;
    }
  }
  if (!t0) return err::NoTime{};

  const auto column_or_none = [&](std::optional<std::size_t> c) {
    return c ? log.channels[*c].values.data() : nullptr;
  };
  const double* const lat_v = column_or_none(lat);
  const double* const lon_v = column_or_none(lon);
  const double* const vel = column_or_none(column_named(log.channels, "velocity"));
  const double* const height = column_or_none(column_named(log.channels, "height"));
  const double* const vert = column_or_none(column_named(log.channels, "vert-vel"));
  const double* const sats = column_or_none(column_named(log.channels, "sats", "satellites"));
  const auto relative_times_and_fixes = [&](std::size_t task) {
    const std::size_t first = task * kRowsPerTask, last = std::min(rows, first + kRowsPerTask);
    for (std::size_t i = first; i < last; ++i) log.time_rel[i] = log.time_abs[i] - *t0;
    if (!with_fixes) return;
    const auto at = [](const double* c, std::size_t i) { return c != nullptr ? c[i] : kNaN; };
    for (std::size_t i = first; i < last; ++i) {
      GpsFix& f = log.fixes[i];
      f.time = log.time_rel[i];
      f.lat = lat_v[i] / 60.0;
      f.lon = lon_v[i] / -60.0;
      f.alt = at(height, i);
      const double v = at(vel, i);
      f.speed_2d = std::isfinite(v) ? v / 3.6 : 0.0;
      const double vv = at(vert, i);
      f.speed_3d = std::sqrt(f.speed_2d * f.speed_2d + (std::isfinite(vv) ? vv * vv : 0.0));
      const double s = at(sats, i);
      f.fix = std::isfinite(s) && s >= 4 ? 3 : 0;
      f.dop = 0.0;
    }
  };
  failed = kelo::mp4::parallel_for(tasks, relative_times_and_fixes, threads);
  if (failed) return err::Io{std::move(failed->text)};

  const Section* units = sec.find("channel units");
  const std::size_t u = units != nullptr ? units->lines.size() : 0;
  for (std::size_t k = 0; k < cols; ++k) {
    VboChannel& c = log.channels[k];
    c.label = header != nullptr && k < header->lines.size()
                  ? std::string(trim_unicode(header->lines[k]))
                  : c.name;
    if (iequals(c.name, "avitime")) {
      c.unit = "ms";
    } else if (u >= cols) {
      c.unit = std::string(trim_unicode(units->lines[k]));
    } else if (k >= cols - u) {
      c.unit = std::string(trim_unicode(units->lines[k - (cols - u)]));
    } else {
      c.unit = vbo_unit_for_column(c.name);
    }
  }

  if (const Section* lt = sec.find("laptiming")) {
    for (std::string_view l : lt->lines) {
      if (auto g = parse_laptiming_line(l)) log.gates.push_back(std::move(*g));
    }
  }
  if (const Section* c = sec.find("comments")) {
    for (std::string_view l : c->lines) log.comments.emplace_back(l);
  }

  const Section* avi = sec.find("avi");
  const auto avitime = column_named(log.channels, "avitime");
  if (avi != nullptr && !avi->lines.empty() && avitime) {
    VboVideo v;
    v.name = std::string(trim_unicode(avi->lines[0]));
    if (avi->lines.size() >= 2) {
      std::string_view ext = trim_unicode(avi->lines[1]);
      while (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
      v.extension = std::string(ext);
    } else {
      v.extension = "avi";
    }
    const auto index_col = column_named(log.channels, "avifileindex");
    v.file_index.reserve(rows);
    v.video_time.reserve(rows);
    for (std::size_t i = 0; i < rows; ++i) {
      const double x = index_col ? log.channels[*index_col].values[i] : kNaN;
      std::uint32_t idx = 1;
      if (std::isfinite(x))
        idx = x <= 0 ? 0 : (x >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(x));
      v.file_index.push_back(idx);
      v.video_time.push_back(log.channels[*avitime].values[i] / 1000.0);
    }
    log.video = std::move(v);
  }
  return log;
}

std::variant<VboLog, VboError> read_vbo_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return err::Io{std::error_code(errno != 0 ? errno : ENOENT, std::generic_category()).message()};
  std::string text;
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  if (size < 0) return err::Io{"cannot tell the size of the file"};
  text.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (!in)
    return err::Io{std::error_code(errno != 0 ? errno : EIO, std::generic_category()).message()};
  return parse_vbo(text, path);
}

std::optional<std::filesystem::path> vbo_video_path(const VboLog& log) {
  if (!log.video || log.video->file_index.empty()) return std::nullopt;
  const VboVideo& v = *log.video;
  // The log names a file beside itself: any folder part of the name is dropped, so a log
  // cannot point outside its own folder.
  const std::string name =
      file_name_only(fmt::format("{}{:04}.{}", v.name, v.file_index[0], v.extension));
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  if (!log.path.has_parent_path()) return std::nullopt;
  std::filesystem::path p = log.path.parent_path() / name;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
  return p;
}

std::optional<double> vbo_video_offset(const VboLog& log) {
  if (!log.video) return std::nullopt;
  const auto& vt = log.video->video_time;
  const std::size_t n = std::min(vt.size(), log.time_rel.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isfinite(vt[i]) && std::isfinite(log.time_rel[i])) return vt[i] - log.time_rel[i];
  }
  return std::nullopt;
}

}  // namespace kelo::vbo
