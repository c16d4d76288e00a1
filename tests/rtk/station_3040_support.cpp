/*
 * Feeds the RTK tests their input: observation text is read whole, then cut by epoch and by
 * column, navigation text is passed on as stored, and text can be packed as gzip in memory.
 */
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "rtk/station_3040.h"

namespace vexo::testing {

std::string realdata_text(const std::string& relative_path) {
  // A file that cannot be opened gives an empty string, not an error.
  std::ifstream in(std::filesystem::path(VEXO_REALDATA_DIR) / relative_path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string station_3040_observations(int epochs, int p2_epochs) {
  std::istringstream in(realdata_text("rinex/rtklib_30400920.05o"));
  std::string out;
  std::string line;
  bool in_header = true;
  int epoch = -1;
  while (std::getline(in, line)) {
    if (in_header) {
      out += line + "\n";
      in_header = line.find("END OF HEADER") == std::string::npos;
      continue;
    }
    // The hour's epochs are followed by an event record, whose line starts with blanks.
    if (line.starts_with(std::string(28, ' '))) break;
    // The count starts at -1, so the first epoch line makes it 0; with epochs = 2 the third such
    // line ends the loop unwritten.
    if (line.starts_with(" 05  4  2")) {
      if (++epoch >= epochs) break;
    } else if (epoch >= p2_epochs && line.size() > 48) {
      line.resize(48);  // L1, C1 and L2 stay; P2 goes
    }
    out += line + "\n";
  }
  return out;
}

std::string station_3040_navigation() {
  std::ifstream in(std::filesystem::path(VEXO_FIXTURES_DIR) / "rtklib_nav3" / "brdc_3040_0920.rnx",
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> gzip_bytes(const std::string& text) {
  z_stream z{};
  // Adding 16 to the 15 window bits selects the gzip wrapper. deflateBound needs this set-up
  // stream, and its worst-case size lets one Z_FINISH call write everything.
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::vector<std::uint8_t> out(deflateBound(&z, text.size()) + 32);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace vexo::testing
