#include "data/csv_import.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "base/numbers.h"
#include "base/parallel_for.h"
#include "base/platform.h"
#include "base/read_cancelled.h"
#include "data/csv_blocks.h"
#include "data/csv_cells.h"
#include "data/csv_clock.h"
#include "data/csv_tokenizer.h"
#include "data/mapped_file.h"
#include "i18n/i18n.h"

namespace vexo {

namespace {

// Line number (from 1) of a byte offset; CR, LF and CR LF each end a line.
std::size_t line_of(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  const std::size_t end = std::min(offset, text.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
      ++line;
  }
  return line;
}

Error header_error(const std::string& why) {
  return Err(
      fmt::format(fmt::runtime(translate("En-tête illisible : {}", "Unreadable header: {}")), why));
}

Error row_error(const std::string& why) {
  return Err(
      fmt::format(fmt::runtime(translate("Ligne illisible : {}", "Unreadable row: {}")), why));
}

std::string invalid_utf8_text(std::string_view text, std::size_t offset) {
  return fmt::format(fmt::runtime(translate("texte UTF-8 invalide à la ligne {}",
                                            "invalid UTF-8 text on line {}")),
                     line_of(text, offset));
}

std::string open_quote_text(std::string_view text, std::size_t record_begin) {
  return fmt::format(fmt::runtime(translate("guillemet ouvert et jamais fermé depuis la ligne {}",
                                            "quote opened and never closed since line {}")),
                     line_of(text, record_begin));
}

std::string too_many_cells_text(std::string_view text, std::size_t record_begin) {
  return fmt::format(
      fmt::runtime(translate("trop de valeurs manquantes pour la taille du fichier, ligne {}",
                             "too many missing values for the size of the file, line {}")),
      line_of(text, record_begin));
}

std::string unread_time_column_text(std::string_view name) {
  return fmt::format(
      fmt::runtime(translate("La colonne temps « {} » ne contient ni dates-heures "
                             "(AAAA-MM-JJ hh:mm:ss) ni secondes : les lignes sont placées à une "
                             "seconde d'intervalle.",
                             "The time column “{}” holds neither date-times (YYYY-MM-DD "
                             "hh:mm:ss) nor seconds: the rows are placed one second apart.")),
      name);
}

// Short rows give NaN for their missing cells, so a tiny hostile file (a wide header, then
// thousands of one-byte rows) could ask for gigabytes. A full row spends at least a byte per
// cell; allow sixteen cells per byte of the file, and four million cells whatever its size.
std::size_t cell_budget(std::size_t bytes) {
  constexpr std::size_t kFloor = std::size_t{1} << 22;
  constexpr std::size_t kPerByte = 16;
  if (bytes > std::numeric_limits<std::size_t>::max() / kPerByte)
    return std::numeric_limits<std::size_t>::max();
  return std::max(kFloor, bytes * kPerByte);
}

// The columns and row times read from the data rows, before the clock is built. A time
// cell that is no stamp is kept as a number of seconds too (NaN when it is neither), for a
// file whose time column holds no stamp at all.
struct CsvRows {
  std::vector<Samples> columns;
  std::vector<std::int64_t> stamps;
  std::vector<double> seconds;
};

// The stamp of a row's time cell, and the cell as seconds when it is no stamp.
void read_time_cell(std::string_view field, std::int64_t& stamp, double& seconds) {
  stamp = parse_cell_stamp(field);
  seconds = stamp == kNoStamp ? parse_cell_seconds(field) : kNaN;
}

// Rows read in order between two looks at the stop request.
constexpr std::size_t kRowsBetweenStopChecks = 4096;

// Reads the rows after the header in file order: the reader for rows that hold quotes or
// bytes outside UTF-8, whose errors it words at the row where they stand.
Result<CsvRows> read_rows_in_order(std::string_view bytes, CsvTokenizer& tok,
                                   std::size_t channel_count, std::size_t max_rows,
                                   const std::stop_token& stop) {
  const std::size_t bad_utf8 = first_invalid_utf8(bytes);
  // About one row per line feed; files with CR alone grow their columns as they go.
  const auto line_feeds = static_cast<std::size_t>(
      std::count(bytes.begin() + static_cast<std::ptrdiff_t>(tok.position()), bytes.end(), '\n'));
  const std::size_t reserve_rows = std::min(line_feeds + 1, max_rows);
  CsvRows out;
  out.columns.resize(channel_count);
  for (auto& col : out.columns) col.reserve(reserve_rows);
  out.stamps.reserve(reserve_rows);
  out.seconds.reserve(reserve_rows);
  std::string_view field;
  while (tok.next_record()) {
    if (out.stamps.size() % kRowsBetweenStopChecks == 0 && stop.stop_requested())
      return read_cancelled();
    if (out.stamps.size() >= max_rows)
      return row_error(too_many_cells_text(bytes, tok.record_begin()));
    std::int64_t stamp = kNoStamp;
    double seconds = kNaN;
    if (tok.next_field(field)) read_time_cell(field, stamp, seconds);
    std::size_t k = 0;
    while (k < channel_count && tok.next_field(field))
      out.columns[k++].push_back(parse_cell_number(field));
    while (tok.next_field(field)) {
    }  // cells beyond the last channel are ignored
    if (tok.failed()) return row_error(open_quote_text(bytes, tok.record_begin()));
    if (bad_utf8 != std::string_view::npos && bad_utf8 < tok.position())
      return row_error(invalid_utf8_text(bytes, bad_utf8));
    for (; k < channel_count; ++k) out.columns[k].push_back(kNaN);
    out.stamps.push_back(stamp);
    out.seconds.push_back(seconds);
  }
  return out;
}

// Parses the blocks of the plan in parallel, each into its own rows of the outputs. Every
// output is sized first, one per task, the columns without being written: each cell is then
// written once, by the worker whose block holds it.
Result<CsvRows> read_rows_in_blocks(std::string_view bytes, const CsvBlockPlan& plan,
                                    std::size_t channel_count, const std::stop_token& stop) {
  CsvRows out;
  out.columns.resize(channel_count);
  const auto sized = parallel_for(channel_count + 2, [&](std::size_t k) {
    if (k < channel_count) {
      out.columns[k] = fresh_samples(plan.rows);
    } else if (k == channel_count) {
      out.stamps.resize(plan.rows);
    } else {
      out.seconds.resize(plan.rows);
    }
  });
  if (!sized) return row_error(translate("mémoire insuffisante", "out of memory"));
  std::vector<double*> columns(channel_count);
  for (std::size_t k = 0; k < channel_count; ++k) columns[k] = out.columns[k].data();
  std::int64_t* const stamps = out.stamps.data();
  double* const seconds = out.seconds.data();

  const auto parsed = parallel_for(plan.blocks.size(), [&](std::size_t i) {
    if (stop.stop_requested()) return;  // blocks of a megabyte: checked once each
    const CsvBlock& block = plan.blocks[i];
    CsvTokenizer tok(bytes.substr(block.begin, block.end - block.begin));
    std::string_view field;
    for (std::size_t row = block.first_row; tok.next_record(); ++row) {
      std::int64_t stamp = kNoStamp;
      double row_seconds = kNaN;
      if (tok.next_field(field)) read_time_cell(field, stamp, row_seconds);
      std::size_t k = 0;
      while (k < channel_count && tok.next_field(field))
        columns[k++][row] = parse_cell_number(field);
      while (tok.next_field(field)) {
      }  // cells beyond the last channel are ignored
      for (; k < channel_count; ++k) columns[k][row] = kNaN;
      stamps[row] = stamp;
      seconds[row] = row_seconds;
    }
  });
  if (!parsed) return row_error(translate("mémoire insuffisante", "out of memory"));
  if (stop.stop_requested()) return read_cancelled();
  return out;
}

// Rows of the blocks a parallel parse takes by default: large enough that a block's setup is
// nothing against its parse, small enough that a file of a few megabytes spreads over the
// cores.
constexpr std::size_t kDefaultBlockBytes = std::size_t{1} << 20;

}  // namespace

Result<Dataset> import_csv_bytes(std::string_view bytes, std::string source) {
  return import_csv_bytes(bytes, std::move(source), kDefaultBlockBytes);
}

Result<Dataset> import_csv_bytes(std::string_view bytes, std::string source,
                                 std::size_t block_bytes, std::stop_token stop) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  CsvTokenizer tok(bytes);
  std::string_view field;

  std::vector<std::string> names;
  if (tok.next_record()) {
    while (tok.next_field(field)) names.emplace_back(field);
  }
  if (tok.failed()) return header_error(open_quote_text(bytes, tok.record_begin()));
  // The header ends at a line end or the text's end, so no sequence crosses its end.
  if (const std::size_t bad = first_invalid_utf8(bytes.substr(0, tok.position()));
      bad != std::string_view::npos)
    return header_error(invalid_utf8_text(bytes, bad));
  if (names.size() < 2) {
    return Err(translate("Le CSV doit contenir une colonne temps et au moins un canal.",
                         "The CSV needs a time column and at least one channel."));
  }

  const std::size_t channel_count = names.size() - 1;
  const std::size_t max_rows = cell_budget(bytes.size()) / channel_count;
  std::optional<CsvBlockPlan> plan;
  if (block_bytes != 0) plan = plan_csv_blocks(bytes, tok.position(), block_bytes);
  auto rows = plan && plan->rows <= max_rows
                  ? read_rows_in_blocks(bytes, *plan, channel_count, stop)
                  : read_rows_in_order(bytes, tok, channel_count, max_rows, stop);
  if (!rows) return std::move(rows).take_error();
  if (rows->stamps.empty()) {
    return Err(
        translate("Aucune donnée exploitable dans le fichier.", "No usable data in the file."));
  }

  // A column of date-times keeps their rule; one without a single stamp is read as seconds
  // when it holds numbers, and said to be neither when it holds none.
  const bool stamped = std::any_of(rows->stamps.begin(), rows->stamps.end(),
                                   [](std::int64_t s) { return s != kNoStamp; });
  const bool numbered = !stamped && std::any_of(rows->seconds.begin(), rows->seconds.end(),
                                                [](double s) { return !std::isnan(s); });
  CsvTimeBase clock =
      stamped ? build_csv_time_base(std::move(rows->stamps)) : seconds_time_base(rows->seconds);
  Dataset ds;
  if (!stamped && !numbered) ds.notes.push_back(unread_time_column_text(names.front()));
  ds.source = std::move(source);
  ds.time = std::move(clock.time);
  ds.epoch_utc = clock.epoch_utc;
  ds.channels.reserve(channel_count);
  for (std::size_t k = 0; k < channel_count; ++k) {
    Channel ch;
    ch.name = std::move(names[k + 1]);
    ch.values = std::move(rows->columns[k]);
    ds.channels.push_back(std::move(ch));
  }
  return ds;
}

Result<Dataset> import_csv(const std::filesystem::path& path, std::stop_token stop) {
  auto file = MappedFile::open(path);
  if (!file) {
    return Err(
        fmt::format(fmt::runtime(translate("Ouverture impossible : {}", "Cannot open file: {}")),
                    file.error()));
  }
  auto ds = import_csv_bytes(file->text(), platform::path_display(path), kDefaultBlockBytes,
                             std::move(stop));
  if (!ds && is_read_cancelled(ds.error())) return ds;
  if (file->cut_short()) {
    return Err(
        fmt::format(fmt::runtime(translate("Ouverture impossible : {}", "Cannot open file: {}")),
                    translate("le fichier a été raccourci pendant sa lecture",
                              "the file was cut short while it was read")));
  }
  return ds;
}

}  // namespace vexo
