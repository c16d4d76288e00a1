/*
 * Loads a recorded run from a folder, a ZIP or a lone segment archive into one Dataset. The
 * header's blocks become segments, which are sorted by Abs and placed on the timeline by summing
 * their durations; each one present then appends its channels to a shared WintaxChannelSet.
 * RunSource carries the choice between folder and ZIP, so the same loop serves both. A missing
 * segment keeps its slot and yields a warning, whereas a malformed header or an unreadable segment
 * ends the import with an error.
 */
#include "data/wintax_run.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <system_error>

#include "base/atomic_file.h"
#include "base/platform.h"
#include "base/unicode.h"
#include "data/logger_text.h"
#include "data/translated_format.h"
#include "data/wintax_archive.h"
#include "data/xml_scan.h"
#include "data/zip_archive.h"
#include "i18n/i18n.h"

namespace vexo {

namespace {

constexpr std::string_view kHeader = "RunLapHeader.xml";
constexpr std::string_view kArchive = "cableData.ztx";

Error not_a_run() {
  return Err(tr("Aucun {} : ce n'est pas un run WinTAX.", "No {} found: this is not a WinTAX run.",
                kHeader));
}

bool ends_with_header_ignoring_case(std::string_view name) {
  if (name.size() < kHeader.size()) return false;
  const std::string_view tail = name.substr(name.size() - kHeader.size());
  if ((static_cast<unsigned char>(tail.front()) & 0xC0) == 0x80) return false;  // mid-character
  return std::equal(tail.begin(), tail.end(), kHeader.begin(), [](char a, char b) {
    const auto low = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return low(a) == low(b);
  });
}

// A segment folder from the header names a place inside the run: relative, without a drive,
// without "." or ".." components, so that a hostile header cannot make us read elsewhere.
bool folder_stays_inside(std::string_view folder) {
  // Only '/' needs testing because parse_header has already turned backslashes into slashes.
  if (folder.empty() || folder.front() == '/' || folder.find(':') != std::string_view::npos)
    return false;
  std::size_t pos = 0;
  // The <= lets the loop reach the empty part after a trailing slash: "a/" yields "a", then "" at
  // pos 2, and is refused. "a/b" leaves pos at 4, past its size of 3, and passes.
  while (pos <= folder.size()) {
    const std::size_t cut = std::min(folder.find('/', pos), folder.size());
    const std::string_view part = folder.substr(pos, cut - pos);
    if (part.empty() || part == "." || part == "..") return false;
    pos = cut + 1;
  }
  return true;
}

// "Lap_12_x" and "Lap_12" both give 12. No digits, stray characters or a number beyond 32 bits
// give nullopt.
std::optional<std::uint32_t> lap_number_in_folder(std::string_view folder) {
  if (!folder.starts_with("Lap_")) return std::nullopt;
  std::string_view digits = folder.substr(4);
  digits = digits.substr(0, digits.find('_'));
  std::uint32_t v = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc{} || end != digits.data() + digits.size() || digits.empty())
    return std::nullopt;
  return v;
}

bool is_regular(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

// An archive whose directory cannot be listed counts as not holding the entry.
bool entry_listed(const RunZip& z, const std::string& name) {
  auto entries = zip_list_entries(z.archive);
  if (!entries) return false;
  return std::any_of(entries->begin(), entries->end(),
                     [&](const ZipEntry& e) { return e.name == name; });
}

struct ParsedSegment {
  WintaxSegment seg;
  std::string archive;  // folder/cableData.ztx
};

// One bad block fails the whole header, so callers never get a partial list. Path, CronoTime and
// both frame counters are required; the other fields have fallbacks. Segments come back in text
// order, and sorting is left to the caller.
Result<std::vector<ParsedSegment>> parse_header(std::string_view text) {
  std::vector<ParsedSegment> out;
  for (const std::string_view block : xml_element_blocks(text, "Lap")) {
    const LapFields f = lap_block_fields(block);
    const std::size_t position = out.size();
    std::string path(xml_tag_text(block, "Path"));
    std::replace(path.begin(), path.end(), '\\', '/');
    // The last path component is dropped: "Lap_3\x.ztx" gives the folder "Lap_3". A path without
    // any slash names no folder and is an error.
    const auto slash = path.rfind('/');
    if (path.empty() || slash == std::string::npos) {
      return Err(tr("{} : bloc <Lap> sans <Path>.", "{}: <Lap> block without <Path>.", kHeader));
    }
    ParsedSegment p;
    WintaxSegment& s = p.seg;
    s.folder = path.substr(0, slash);
    if (!folder_stays_inside(s.folder)) {
      return Err(tr("{} : chemin de segment « {} » hors du dossier du run.",
                    "{}: segment path “{}” lies outside the run folder.", kHeader, s.folder));
    }
    const auto crono = lap_field_number(f, "CronoTime");
    // Written as a negated comparison so that NaN is refused along with zero and negative
    // durations.
    if (!crono || !(*crono > 0)) {
      return Err(tr("{} : segment « {} » sans CronoTime exploitable.",
                    "{}: segment “{}” has no usable CronoTime.", kHeader, s.folder));
    }
    const auto first = lap_field_number(f, "AbsFreeCountStart");
    const auto last = lap_field_number(f, "AbsFreeCountEnd");
    if (!first || !last) {
      return Err(tr("{} : segment « {} » sans compteur de trames (AbsFreeCount*).",
                    "{}: segment “{}” has no frame counter (AbsFreeCount*).", kHeader, s.folder));
    }
    s.crono_time = *crono;
    s.first_frame = clamp_to_u32(*first);
    s.last_frame = clamp_to_u32(*last);
    if (const auto abs = lap_field_number(f, "Abs")) {
      s.abs = clamp_to_u32(*abs);
    } else {
      // Abs decides the order of the segments, so a block without it takes the number in its
      // folder name, or else its zero-based position in the header.
      s.abs = lap_number_in_folder(s.folder).value_or(static_cast<std::uint32_t>(position));
    }
    const auto lap = lap_field_number(f, "Lap");
    s.lap = lap ? clamp_to_u32(*lap) : static_cast<std::uint32_t>(position + 1);
    if (const auto m = f.find("LapMarker"); m != f.end()) s.marker = m->second;
    s.start_time = lap_field_number(f, "StartTime").value_or(0.0);
    s.start_time_ns = lap_field_number(f, "StartTimeNs").value_or(0.0);
    s.lap_size = clamp_to_u64(lap_field_number(f, "LapSize").value_or(0.0));
    // The file name given in <Path> is not used; the archive name is fixed.
    p.archive = fmt::format("{}/{}", s.folder, kArchive);
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace

// Pairs each <Name> with a <Data> that follows it after optional white space. An entry without one
// is skipped and the scan goes on; an unclosed <Name> ends it.
LapFields lap_block_fields(std::string_view block) {
  LapFields fields;
  constexpr std::string_view kName = "<Name>", kNameEnd = "</Name>";
  std::size_t pos = 0;
  while (true) {
    const auto open = block.find(kName, pos);
    if (open == std::string_view::npos) break;
    const auto close = block.find(kNameEnd, open + kName.size());
    if (close == std::string_view::npos) break;
    const std::string_view key = block.substr(open + kName.size(), close - open - kName.size());
    // Moved past the name before the data is examined, so that each continue below makes progress.
    pos = close + kNameEnd.size();
    std::size_t d = pos;
    while (d < block.size() && unicode::is_white_space(static_cast<unsigned char>(block[d]))) ++d;
    // The tag is matched without its '>' so that attributes and the self-closing form are accepted
    // too.
    if (block.substr(d, 5) != "<Data") continue;
    const auto gt = block.find('>', d + 5);
    if (gt == std::string_view::npos) continue;
    std::string_view value;
    // A self-closing element has an empty value. Searching for "</Data>" here would find a later
    // entry's closing tag and swallow the entries between.
    if (block[gt - 1] == '/') {
      pos = gt + 1;
    } else {
      const auto end = block.find("</Data>", gt + 1);
      if (end == std::string_view::npos) continue;
      value = unicode::trim(block.substr(gt + 1, end - gt - 1));
      pos = end + 7;
    }
    fields.try_emplace(std::string(key), std::string(value));
  }
  return fields;
}

// The whole text must be a number: "12.5" gives 12.5, while "12.5 s" and "" give nullopt. A
// leading '+' is removed first because std::from_chars does not accept one.
std::optional<double> lap_field_number(const LapFields& fields, std::string_view key) {
  const auto it = fields.find(key);
  if (it == fields.end()) return std::nullopt;
  std::string_view s = it->second;
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0.0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

Result<std::optional<std::vector<std::uint8_t>>> read_run_file(const RunSource& source,
                                                               std::string_view relative) {
  // ZIP entries are looked up by full name, such as "Run01/" followed by "Lap_3/cableData.ztx".
  if (const auto* z = std::get_if<RunZip>(&source)) {
    return zip_read_entry_by_name(z->archive, z->prefix + std::string(relative));
  }
  const auto& folder = std::get<RunFolder>(source).path;
  const std::filesystem::path full = folder / std::filesystem::u8path(relative);
  if (!is_regular(full)) return std::optional<std::vector<std::uint8_t>>();
  // A link inside the run folder could still lead out of it.
  std::error_code ec_real, ec_root;
  // Both paths are resolved through their links before being compared. A file that turns out to
  // lie outside the root is reported as absent, not as an error. The empty test must precede the
  // look at the first component.
  const auto real = std::filesystem::weakly_canonical(full, ec_real);
  const auto root = std::filesystem::weakly_canonical(folder, ec_root);
  const auto rel = real.lexically_relative(root);
  if (ec_real || ec_root || rel.empty() || *rel.begin() == "..")
    return std::optional<std::vector<std::uint8_t>>();
  auto bytes = read_file_bytes(full);
  if (!bytes) return Err(fmt::format("{} : {}", platform::path_display(full), bytes.error()));
  return std::optional(std::move(*bytes));
}

Result<Dataset> read_wintax_laps(const RunSource& source, std::string_view path_text) {
  auto header = read_run_file(source, kHeader);
  if (!header) return std::move(header).take_error();
  if (!*header) return not_a_run();
  const std::string text = unicode::to_utf8_lossy(
      std::string_view(reinterpret_cast<const char*>((*header)->data()), (*header)->size()));
  auto parsed = parse_header(text);
  if (!parsed) return std::move(parsed).take_error();
  std::vector<ParsedSegment>& segs = *parsed;
  if (segs.empty())
    return Err(tr("{} : aucun segment déclaré.", "{}: no segment declared.", kHeader));
  // Sorting must come before the start times are computed, as both lists share an index. Segments
  // with equal Abs keep their header order.
  std::stable_sort(segs.begin(), segs.end(), [](const ParsedSegment& a, const ParsedSegment& b) {
    return a.seg.abs < b.seg.abs;
  });

  std::vector<double> starts(segs.size());
  double total = 0.0;
  // Missing segments count too, so later ones are not pulled forward. Durations of 60, 75 and 70 s
  // give starts of 0, 60 and 135 and a total of 205.
  for (std::size_t i = 0; i < segs.size(); ++i) {
    starts[i] = total;
    total += segs[i].seg.crono_time;
  }
  const RunZip* zip = std::get_if<RunZip>(&source);
  for (ParsedSegment& p : segs) {
    p.seg.present =
        zip ? entry_listed(*zip, zip->prefix + p.archive)
            : is_regular(std::get<RunFolder>(source).path / std::filesystem::u8path(p.archive));
  }

  WintaxChannelSet set;
  std::vector<std::string> warnings;
  double duration = 0.0;
  std::optional<double> clock;
  // Only the first segment present is asked for the clock; if it has no start time, later ones are
  // not consulted.
  bool clock_taken = false;
  for (std::size_t i = 0; i < segs.size(); ++i) {
    const WintaxSegment& s = segs[i].seg;
    if (!s.present) {
      const std::string marker =
          s.marker.empty() ? std::string() : fmt::format(", « {} »", s.marker);
      const double pct = total > 0 ? s.crono_time * 100.0 / total : 0.0;
      warnings.push_back(
          tr("Segment absent de l'archive : {} (segment {}, Abs {}{}) — {} s et {} Mo "
             "manquants, soit {} % du run.",
             "Segment missing from the archive: {} (segment {}, Abs {}{}) — {} s and {} MB "
             "missing, i.e. {}% of the run.",
             s.folder, s.lap, s.abs, marker, localize_numbers(fmt::format("{:.3f}", s.crono_time)),
             localize_numbers(fmt::format("{:.1f}", s.lap_size / 1048576.0)),
             localize_numbers(fmt::format("{:.1f}", pct))));
      continue;
    }
    auto bytes = read_run_file(source, segs[i].archive);
    if (!bytes) return std::move(bytes).take_error();
    // The presence test follows links but read_run_file refuses those leading outside, so a
    // segment can pass the first and still be absent here.
    if (!*bytes) return Err(tr("{} absent du {}.", "{} missing from {}.", s.folder, kArchive));
    if (auto read = read_wintax_segment_archive(**bytes, s, starts[i], set); !read) {
      return std::move(read).take_error();
    }
    // The end of the last segment present sets the duration; missing ones after it do not lengthen
    // the run.
    duration = std::max(duration, starts[i] + s.crono_time);
    if (!clock_taken) {
      clock_taken = true;
      // The clock is the UTC time of the timeline's zero, hence the subtraction: a segment
      // starting at 60 s with a start time of 1000 gives 940.
      if (s.start_time > 0) clock = s.start_time + s.start_time_ns * 1e-9 - starts[i];
    }
  }
  return build_wintax_dataset(path_text, std::move(set), duration, clock, std::move(warnings));
}

Result<Dataset> import_wintax_zip(std::string_view path_text,
                                  std::span<const std::uint8_t> archive) {
  auto entries = zip_list_entries(archive);
  if (!entries) return std::move(entries).take_error();
  const auto it = std::find_if(entries->begin(), entries->end(), [](const ZipEntry& e) {
    return ends_with_header_ignoring_case(e.name);
  });
  if (it == entries->end()) return not_a_run();
  // "Run01/RunLapHeader.xml" gives the prefix "Run01/"; a header at the archive's root gives an
  // empty one.
  const std::string prefix = it->name.substr(0, it->name.size() - kHeader.size());
  return read_wintax_laps(RunZip{archive, prefix}, path_text);
}

Result<Dataset> import_wintax_run(const std::filesystem::path& path) {
  const std::string text = platform::path_display(path);
  std::error_code ec;
  // If this test itself fails, the path is treated as a file and the read below reports the error.
  if (std::filesystem::is_directory(path, ec)) return read_wintax_laps(RunFolder{path}, text);
  // The importers receive views of this buffer, so it must live until they return.
  auto bytes = read_file_bytes(path);
  if (!bytes) return Err(cannot_open_error(bytes.error()));
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  if (ext == ".ztx") return import_wintax_ztx(text, *bytes);
  return import_wintax_zip(text, *bytes);
}

}  // namespace vexo
