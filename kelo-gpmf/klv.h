#pragma once
// The GPMF record walk, the byte-wise scan for device records and the decoding of one
// device (DEVC) with its streams (STRM) and properties.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "kelo-gpmf/record.h"
#include "kelo-gpmf/value.h"

namespace kelo::gpmf {

// The decoded samples of a stream, one row of numbers per element, kept in one flat list so
// that an hour of 200 Hz data is not millions of small allocations.
class SampleRows {
 public:
  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::span<const double> operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return {values_.data() + begin, ends_[i] - begin};
  }
  std::span<const double> front() const { return (*this)[0]; }
  void push_back(std::span<const double> row) {
    values_.insert(values_.end(), row.begin(), row.end());
    ends_.push_back(values_.size());
  }
  // Row building in place: values appended with `add`, closed with `end_row`; `truncate`
  // drops rows (and their values) back to a count, for a record that fails half-way.
  void add(double v) { values_.push_back(v); }
  void end_row() { ends_.push_back(values_.size()); }
  void truncate(std::size_t rows) {
    ends_.resize(rows);
    values_.resize(rows == 0 ? 0 : ends_.back());
  }
  void reserve(std::size_t rows, std::size_t values) {
    ends_.reserve(ends_.size() + rows);
    values_.reserve(values_.size() + values);
  }

 private:
  std::vector<double> values_;
  std::vector<std::size_t> ends_;
};

struct GpmfStream {
  std::string name;
  FourCC data_fourcc{};
  std::uint8_t data_type = 0;
  SampleRows samples;
  std::uint64_t max_elements = 0;
  std::vector<std::string> units;
  bool units_are_si = false;
  std::optional<std::uint32_t> total_samples;
  std::optional<std::uint64_t> stream_time;
  std::optional<double> temperature_c;
  std::uint32_t empty_count = 0;
  std::optional<std::string> orientation_in;
  std::vector<std::pair<FourCC, std::string>> text_properties;
  // The GPS receiver's state for the payload, as numbers: GPSF fix type, GPSP precision
  // (dilution of precision × 100) and GPSU UTC time (Unix seconds). GPS5 cameras give their
  // fix quality only here.
  std::optional<double> gps_fix;
  std::optional<double> gps_precision;
  std::optional<double> gps_utc;
};

struct GpmfProperty {
  FourCC fourcc{};
  std::uint8_t type_char = 0;
  std::vector<double> values;
  std::optional<std::string> text;
};

struct GpmfDevice {
  std::string name;
  std::uint32_t device_id = 0;
  std::optional<FourCC> device_fourcc;
  std::vector<GpmfStream> streams;
  std::vector<GpmfProperty> properties;
};

std::optional<KlvRecord> next_klv_record(KlvCursor& cursor);
std::vector<std::uint64_t> find_devc_offsets(Bytes bytes);
std::optional<GpmfDevice> parse_gpmf_device(const KlvRecord& record);

// What parse_gpmf_device makes of a stream record, the samples handed to `data` record by
// record instead of kept: data(record, columns) for each record of the stream's data key that
// decodes, in order; `samples` stays empty. None for a record that is no stream, or that holds
// no data record.
using DataRecordSink = std::function<void(const KlvRecord&, std::span<const RecordColumn>)>;
std::optional<GpmfStream> read_gpmf_stream(const KlvRecord& strm, const DataRecordSink& data);

// What read_gpmf_stream finds of a stream that places and reads its samples, without the
// texts it builds: a long track has thousands of streams, read twice by the extraction.
struct StreamLayout {
  FourCC data_fourcc{};
  std::optional<KlvRecord> type;  // the last TYPE, read only by the records of type '?'
  ScaleList scales;               // of the last SCAL
  std::optional<std::uint64_t> stream_time;
  std::optional<double> gps_fix;
  std::optional<double> gps_precision;
  std::optional<double> gps_utc;
};
// The layout into `out` (reused from stream to stream: it is large); false where
// read_gpmf_stream gives none.
bool read_stream_layout(const KlvRecord& strm, StreamLayout& out);
// Which data records for_each_data_record hands on.
enum class DataRecords {
  kAll,
  kWithRows,  // those of no row only set a stream's data type
};
// The data records of the stream that decode, in order, as read_gpmf_stream hands them:
// data(record, columns), the columns held in `columns` until the next record.
template <class Sink>
void for_each_data_record(const KlvRecord& strm, const StreamLayout& layout, DataRecords which,
                          ColumnList& columns, Sink&& data) {
  std::optional<std::string> type_text;
  bool type_read = false;
  for (KlvCursor c{strm.payload}; auto r = next_klv_record(c);) {
    if (r->fourcc != layout.data_fourcc) continue;
    if (which == DataRecords::kWithRows && r->repeat == 0) continue;
    if (r->type_char == '?' && !type_read) {
      if (layout.type) type_text = gpmf_record_text(*layout.type);
      type_read = true;
    }
    if (!record_columns_into(*r, type_text, layout.scales, columns)) continue;
    data(*r, columns.view());
  }
}

// The name (last DVNM) of a record that parse_gpmf_device makes a device of; none for the
// others. Its streams are then its STRM children that read_gpmf_stream accepts.
std::optional<std::string> gpmf_device_name(const KlvRecord& record);
// gpmf_device_name before its text is made: the last DVNM record, an empty one where there
// is none.
std::optional<KlvRecord> gpmf_device_name_record(const KlvRecord& record);

// The decompressed payloads of the DISP records of type '#' from the cursor on.
std::vector<std::vector<std::uint8_t>> decompress_disp_records(KlvCursor cursor);

// A GPSU text "yymmddhhmmss.sss" as Unix seconds.
std::optional<double> parse_gpsu_time(std::string_view text);

}  // namespace kelo::gpmf
