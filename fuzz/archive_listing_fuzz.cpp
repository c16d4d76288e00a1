// Any bytes as an archive's directory listing and as a downloaded gzip file. A name found is
// always a long station name ahead of the suffix; the gzip reader keeps to its cap.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rtk/base_downloads.h"

namespace {

bool ascii_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first line is the station asked for, the rest the listing.
  const std::size_t eol = bytes.find('\n');
  const std::string_view id = eol == std::string_view::npos ? "WTZR" : bytes.substr(0, eol);
  const std::string_view listing = eol == std::string_view::npos ? bytes : bytes.substr(eol + 1);
  constexpr std::string_view kSuffix = "_20190010000_01D_30S_MO.crx.gz";
  if (const auto name = vexo::rtk::find_listing_file_name(listing, id, kSuffix)) {
    if (name->size() != 11 + kSuffix.size() || !name->ends_with(kSuffix)) __builtin_trap();
    for (std::size_t i = 0; i < 9; ++i)
      if (!ascii_alnum((*name)[i])) __builtin_trap();
    if (listing.find(*name) == std::string_view::npos) __builtin_trap();
  }

  constexpr std::size_t kCap = 1u << 20;
  const vexo::rtk::Bytes gz(data, data + size);
  const auto out = vexo::rtk::gunzip_bytes(gz, kCap);
  if (out.ok() && out->size() > kCap) __builtin_trap();
  return 0;
}
