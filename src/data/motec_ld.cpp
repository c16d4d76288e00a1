#include "data/motec_ld.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <unordered_map>

#include "base/parallel_for.h"
#include "base/platform.h"
#include "base/unicode.h"
#include "data/file_bytes.h"
#include "data/le_bytes.h"
#include "data/logger_text.h"
#include "data/translated_format.h"
#include "i18n/i18n.h"

namespace vexo {

namespace {

constexpr std::size_t kRecordSize = 104;
constexpr std::size_t kNameWindow = 4200;
constexpr std::size_t kMaxFullName = 256;

using Bytes = std::span<const std::uint8_t>;

std::string hex(std::uint64_t v) {
  return fmt::format("0x{:x}", v);
}

// The bytes of a field up to its first NUL (all of it when there is none), as Latin-1.
std::string field_text(Bytes b, std::size_t off, std::size_t width) {
  const auto* p = reinterpret_cast<const char*>(b.data() + off);
  std::string_view raw(p, width);
  raw = raw.substr(0, raw.find('\0'));
  return unicode::latin1_to_utf8(raw);
}

// The full name that may follow a record whose 32-byte name field holds no NUL.
std::optional<std::string> full_name_after(Bytes b, std::size_t rec, std::uint32_t next,
                                           std::uint32_t data_area) {
  const std::uint64_t start = rec + kRecordSize;
  const std::uint64_t limit = next > rec && next <= b.size() ? next : data_area;
  const std::uint64_t end = std::min<std::uint64_t>(rec + kNameWindow, limit);
  if (end > b.size() || end < start || end - start < 32) return std::nullopt;
  const auto first = b.begin() + static_cast<std::ptrdiff_t>(start);
  const auto last = b.begin() + static_cast<std::ptrdiff_t>(end);
  const auto head = b.subspan(rec + 32, 32);
  const auto at =
      std::search(first, last, std::boyer_moore_horspool_searcher(head.begin(), head.end()));
  if (at == last) return std::nullopt;
  const auto nul = std::find(at, last, std::uint8_t{0});
  if (nul == last || nul - at > static_cast<std::ptrdiff_t>(kMaxFullName)) return std::nullopt;
  return unicode::latin1_to_utf8(
      std::string_view(reinterpret_cast<const char*>(&*at), static_cast<std::size_t>(nul - at)));
}

Result<std::vector<MotecChannelRecord>> walk_chain(Bytes b, std::uint32_t first,
                                                   std::uint32_t data_area) {
  std::vector<MotecChannelRecord> records;
  std::uint64_t cur = first;
  std::uint32_t expected_prev = 0;
  while (cur != 0) {
    if (!bytes::fits(b, cur, kRecordSize)) {
      return Err(tr("Enregistrement de canal hors du fichier (offset {}).",
                    "Channel record lies outside the file (offset {}).", hex(cur)));
    }
    const std::uint32_t prev = bytes::u32le(b, cur);
    if (prev != expected_prev) {
      return Err(tr("Chaînage des canaux incohérent à {} (retour {}, attendu {}).",
                    "Inconsistent channel chain at {} (back-pointer {}, expected {}).", hex(cur),
                    hex(prev), hex(expected_prev)));
    }
    const std::uint32_t next = bytes::u32le(b, cur + 4);
    MotecChannelRecord r;
    r.data_offset = bytes::u32le(b, cur + 8);
    r.sample_count = bytes::u32le(b, cur + 12);
    r.sample_size = bytes::u16le(b, cur + 20);
    r.rate = bytes::u16le(b, cur + 22);
    r.shift = bytes::i16le(b, cur + 24);
    r.multiplier = bytes::i16le(b, cur + 26);
    r.divisor = bytes::i16le(b, cur + 28);
    r.decimal_places = bytes::i16le(b, cur + 30);
    r.sample_type = b[cur + 101];
    r.name = field_text(b, cur + 32, 32);
    if (r.sample_type == 1 || r.sample_type == 3) {
      r.unit = field_text(b, cur + 64, 16);
    } else {
      r.type_word = bytes::u16le(b, cur + 18);
      r.unit = field_text(b, cur + 72, 12);
    }
    if (std::find(b.begin() + static_cast<std::ptrdiff_t>(cur + 32),
                  b.begin() + static_cast<std::ptrdiff_t>(cur + 64),
                  std::uint8_t{0}) == b.begin() + static_cast<std::ptrdiff_t>(cur + 64)) {
      if (auto full = full_name_after(b, static_cast<std::size_t>(cur), next, data_area))
        r.name = std::move(*full);
    }
    records.push_back(std::move(r));
    if (next != 0 && next <= cur) {
      return Err(tr("Chaînage des canaux non croissant à {} (suivant {}).",
                    "Channel chain does not advance at {} (next {}).", hex(cur), hex(next)));
    }
    expected_prev = static_cast<std::uint32_t>(cur);
    cur = next;
  }
  return records;
}

// Scaling is applied as the samples are decoded: one pass, one write of each value.
struct Scaling {
  bool identity = true;
  double factor = 1.0, shift = 0.0, multiplier = 1.0;
};

// Appends the decoded samples of `data` to `out`, whose room was reserved.
template <class T>
void append_decoded(Bytes data, const Scaling& s, Samples& out) {
  const std::size_t n = data.size() / sizeof(T);
  const std::uint8_t* p = data.data();
  if (s.identity) {
    for (std::size_t i = 0; i < n; ++i)
      out.push_back(static_cast<double>(bytes::load_le<T>(p + i * sizeof(T))));
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      const double v = static_cast<double>(bytes::load_le<T>(p + i * sizeof(T)));
      out.push_back((v * s.factor + s.shift) * s.multiplier);
    }
  }
}

template <class T>
Samples decode(Bytes data, const Scaling& s = {}) {
  Samples out = fresh_sample_room(data.size() / sizeof(T));
  append_decoded<T>(data, s, out);
  return out;
}

void append_as(MotecEncoding e, Bytes data, const Scaling& s, Samples& out) {
  switch (e) {
    case MotecEncoding::I16:
      return append_decoded<std::int16_t>(data, s, out);
    case MotecEncoding::I32:
      return append_decoded<std::int32_t>(data, s, out);
    case MotecEncoding::F32:
      return append_decoded<float>(data, s, out);
  }
}

// Where the sample blocks come from: the whole file in memory, or the open file read a piece
// at a time so that no copy of the file sits beside the decoded channels.
struct SampleSource {
  Bytes whole;                       // the file when it is in memory
  const FileReader* file = nullptr;  // else the open file
};

// Pieces of a block read from the file at a time: large enough that a read costs little
// beside decoding it, small enough to stay in the cache.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

// A channel checked and ready to decode.
struct DecodePlan {
  std::size_t record = 0;
  MotecEncoding encoding = MotecEncoding::I16;
  Scaling scaling;
  std::size_t time_base = 0;  // index in the shared time bases
};

// One or two digits, the whole of a field.
bool take_number(std::string_view& s, std::size_t min_digits, std::size_t max_digits,
                 unsigned& out) {
  std::size_t n = 0;
  while (n < s.size() && n < max_digits && s[n] >= '0' && s[n] <= '9') ++n;
  if (n < min_digits) return false;
  std::from_chars(s.data(), s.data() + n, out);
  s.remove_prefix(n);
  return true;
}

bool take_char(std::string_view& s, char c) {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}

// "a/b/YYYY" where a and b are day and month in the order given.
std::optional<std::int64_t> parse_date(std::string_view s, bool day_first) {
  unsigned a = 0, b = 0, y = 0;
  if (!take_number(s, 1, 2, a) || !take_char(s, '/') || !take_number(s, 1, 2, b) ||
      !take_char(s, '/') || !take_number(s, 4, 4, y) || !s.empty()) {
    return std::nullopt;
  }
  const unsigned day = day_first ? a : b;
  const unsigned month = day_first ? b : a;
  if (!is_valid_date(static_cast<int>(y), month, day)) return std::nullopt;
  return utc_seconds(static_cast<int>(y), month, day, 0, 0, 0);
}

std::optional<std::int64_t> parse_time(std::string_view s) {
  unsigned h = 0, m = 0, sec = 0;
  if (!take_number(s, 1, 2, h) || !take_char(s, ':') || !take_number(s, 1, 2, m) ||
      !take_char(s, ':') || !take_number(s, 1, 2, sec) || !s.empty() || h > 23 || m > 59 ||
      sec > 60) {
    return std::nullopt;
  }
  return std::int64_t{h} * 3600 + m * 60 + sec;
}

}  // namespace

Samples motec_i16_samples(Bytes data) {
  return decode<std::int16_t>(data);
}
Samples motec_i32_samples(Bytes data) {
  return decode<std::int32_t>(data);
}
Samples motec_f32_samples(Bytes data) {
  return decode<float>(data);
}

std::optional<MotecEncoding> motec_encoding(const MotecChannelRecord& r) {
  bool integer = false, real = false;
  if (r.type_word) {
    integer = *r.type_word == 0 || *r.type_word == 3 || *r.type_word == 5;
    real = *r.type_word == 7;
  } else {
    integer = r.sample_type == 1;
    real = r.sample_type == 3;
  }
  if (integer && r.sample_size == 2) return MotecEncoding::I16;
  if (integer && r.sample_size == 4) return MotecEncoding::I32;
  if (real && r.sample_size == 4) return MotecEncoding::F32;
  return std::nullopt;
}

Samples uniform_sample_times(double step, std::size_t n) {
  Samples t = fresh_sample_room(n);
  for (std::size_t i = 0; i < n; ++i) t.push_back(static_cast<double>(i) * step);
  return t;
}

std::optional<double> motec_header_clock(std::string_view date, std::string_view time) {
  auto day = parse_date(date, true);
  if (!day) day = parse_date(date, false);
  const auto tod = parse_time(time);
  if (!day || !tod) return std::nullopt;
  return static_cast<double>(*day + *tod);
}

namespace {

Result<Dataset> not_motec() {
  return Err(tr("Pas un fichier MoTeC .ld (marqueur ou pointeurs invalides).",
                "Not a MoTeC .ld file (bad marker or pointers)."));
}

// `b` holds the file from its start, at least up to its data area and everything the chain
// walk reads; `file_size` is the whole file's size; the samples come from `source`.
Result<Dataset> read_ld(std::string_view path_text, Bytes b, std::uint64_t file_size,
                        const SampleSource& source) {
  if (b.size() < 16 || bytes::u32le(b, 0) != 0x40) return not_motec();
  const std::uint32_t first = bytes::u32le(b, 8);
  const std::uint32_t data_area = bytes::u32le(b, 12);
  if (first < kRecordSize || first >= data_area || data_area > file_size) return not_motec();

  auto walked = walk_chain(b, first, data_area);
  if (!walked) return std::move(walked).take_error();
  std::vector<MotecChannelRecord>& records = *walked;
  if (records.empty())
    return Err(tr("Aucun canal dans ce fichier MoTeC.", "No channel in this MoTeC file."));

  Dataset ds;
  ds.source = std::string(path_text);
  // The header is long enough for the count whenever a record follows it.
  const std::uint16_t declared = bytes::u16le(b, 86);
  if (declared != 0 && declared != records.size()) {
    ds.notes.push_back(tr("L'en-tête annonce {} canaux, {} lus — fichier possiblement altéré.",
                          "Header declares {} channels, {} read — the file may be damaged.",
                          declared, records.size()));
  }

  // Sample blocks of a sound file never overlap, so together they fit in the file; a chain
  // whose blocks claim more than that is hostile and would make us decode far more than the
  // file holds.
  std::uint64_t budget = file_size;
  double longest = 0.0;
  std::vector<DecodePlan> plans;
  // Channels of one rate and length share one time base: (rate, count) → its index.
  std::map<std::pair<std::uint16_t, std::uint32_t>, std::size_t> time_keys;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const MotecChannelRecord& r = records[i];
    if (r.sample_count == 0) continue;
    if (r.rate == 0)
      return Err(tr("Canal « {} » : cadence nulle.", "Channel “{}”: zero sample rate.", r.name));
    const std::uint64_t len = std::uint64_t{r.sample_count} * r.sample_size;
    const std::uint64_t end = std::uint64_t{r.data_offset} + len;
    if (end > file_size) {
      return Err(tr("Canal « {} » : données hors du fichier (fin attendue {}).",
                    "Channel “{}”: data lies outside the file (expected end {}).", r.name,
                    hex(end)));
    }
    const auto encoding = motec_encoding(r);
    if (!encoding) {
      return Err(tr("Canal « {} » : type d'échantillon inconnu (taille {}, type {}).",
                    "Channel “{}”: unknown sample type (size {}, type {}).", r.name, r.sample_size,
                    r.type_word ? *r.type_word : std::uint16_t{r.sample_type}));
    }
    const bool identity =
        r.shift == 0 && r.multiplier == 1 && r.divisor == 1 && r.decimal_places == 0;
    if (!identity && r.divisor == 0) {
      return Err(
          tr("Canal « {} » : facteur d'échelle nul.", "Channel “{}”: zero scale factor.", r.name));
    }
    if (len > budget) {
      return Err(
          tr("Canal « {} » : données qui chevauchent celles d'autres canaux — fichier altéré.",
             "Channel “{}”: data overlaps other channels' data — the file is damaged.", r.name));
    }
    budget -= len;

    DecodePlan plan{i, *encoding, {}, 0};
    if (!identity) {
      plan.scaling = {false, std::pow(10.0, -static_cast<double>(r.decimal_places)) / r.divisor,
                      static_cast<double>(r.shift), static_cast<double>(r.multiplier)};
    }
    plan.time_base =
        time_keys.try_emplace({r.rate, r.sample_count}, time_keys.size()).first->second;
    const double step = 1.0 / r.rate;
    longest = std::max(longest, static_cast<double>(r.sample_count - 1) * step);
    plans.push_back(plan);
  }

  // The time bases, then the values, each array written once into fresh advised pages; the
  // channels are independent, so they are decoded side by side.
  std::vector<std::pair<std::uint16_t, std::uint32_t>> time_specs(time_keys.size());
  for (const auto& [key, index] : time_keys) time_specs[index] = key;
  std::vector<SharedTime> times(time_specs.size());
  std::vector<Samples> values(plans.size());
  std::vector<std::string> failures(plans.size());
  auto decoded = parallel_for(plans.size() + time_specs.size(), [&](std::size_t task) {
    if (task < plans.size()) {
      const DecodePlan& p = plans[task];
      const MotecChannelRecord& r = records[p.record];
      const auto len = static_cast<std::size_t>(std::uint64_t{r.sample_count} * r.sample_size);
      Samples& out = values[task];
      out = fresh_sample_room(r.sample_count);
      if (!source.file) {
        append_as(p.encoding, source.whole.subspan(r.data_offset, len), p.scaling, out);
        return;
      }
      std::vector<std::uint8_t> piece(std::min(len, kPieceBytes / r.sample_size * r.sample_size));
      for (std::size_t at = 0; at < len; at += piece.size()) {
        const std::span<std::uint8_t> part(piece.data(), std::min(piece.size(), len - at));
        auto read = source.file->read_at(r.data_offset + at, part);
        if (!read) {
          failures[task] = cannot_open_error(read.error());
          return;
        }
        append_as(p.encoding, part, p.scaling, out);
      }
      return;
    }
    const auto [rate, count] = time_specs[task - plans.size()];
    times[task - plans.size()] = SharedTime(uniform_sample_times(1.0 / rate, count));
  });
  if (!decoded) return std::move(decoded).take_error();
  for (std::string& failure : failures) {
    if (!failure.empty()) return Err(std::move(failure));
  }
  for (std::size_t i = 0; i < plans.size(); ++i) {
    const MotecChannelRecord& r = records[plans[i].record];
    Channel ch;
    ch.values = std::move(values[i]);
    ch.time = times[plans[i].time_base];
    ch.name = r.name;
    if (!r.unit.empty()) ch.cal = ChannelCal{1.0, 0.0, r.unit};
    ds.channels.push_back(std::move(ch));
  }
  if (ds.channels.empty()) {
    return Err(tr("Aucun canal exploitable dans ce fichier MoTeC.",
                  "No usable channel in this MoTeC file."));
  }

  std::unordered_map<std::string, unsigned> seen;
  for (Channel& ch : ds.channels) {
    const unsigned k = ++seen[ch.name];
    if (k < 2) continue;
    ds.notes.push_back(tr("Deux canaux nommés « {} » : le doublon devient « {} ({}) ».",
                          "Two channels named “{}”: the duplicate becomes “{} ({})”.", ch.name,
                          ch.name, k));
    ch.name = fmt::format("{} ({})", ch.name, k);
  }

  ds.time = {0.0, std::max(longest, 1e-6)};
  if (b.size() >= 142) {
    ds.epoch_hint_utc = motec_header_clock(field_text(b, 94, 16), field_text(b, 126, 16));
  }
  return ds;
}

}  // namespace

Result<Dataset> read_motec_ld(std::string_view path_text, Bytes b) {
  return read_ld(path_text, b, b.size(), SampleSource{b, nullptr});
}

Result<Dataset> read_motec_file(const std::filesystem::path& path) {
  const std::string text = platform::path_display(path);
  auto file = FileReader::open(path);
  if (!file) return Err(cannot_open_error(file.error()));
  const auto whole_file = [&]() -> Result<Dataset> {
    auto all = FileBytes::read(path);
    if (!all) return Err(cannot_open_error(all.error()));
    return read_motec_ld(text, all->bytes());
  };
  // The records lie before the data area in every file we know of; only then are the
  // samples read a piece at a time. Anything else is read whole, so that it fails or opens
  // exactly as it would from memory.
  std::vector<std::uint8_t> head(
      static_cast<std::size_t>(std::min<std::uint64_t>(file->size(), 16)));
  if (!file->is_regular() || head.size() < 16 || !file->read_at(0, head)) return whole_file();
  const std::uint64_t data_area = bytes::u32le(head, 12);
  if (data_area > file->size() || data_area > (std::uint64_t{64} << 20)) return whole_file();
  head.resize(static_cast<std::size_t>(
      std::min<std::uint64_t>(file->size(), std::max<std::uint64_t>(data_area, 142))));
  if (!file->read_at(0, head)) return whole_file();
  auto ds = read_ld(text, head, file->size(), SampleSource{{}, &*file});
  if (!ds && head.size() < file->size()) return whole_file();
  return ds;
}

}  // namespace vexo
