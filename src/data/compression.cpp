#include "data/compression.h"

#include <libdeflate.h>

#include <memory>

namespace vexo {

namespace {

struct DecompressorDeleter {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// One decompressor per thread: allocation is cheap but not free, and blobs are decoded on
// several threads at once.
libdeflate_decompressor* thread_decompressor() {
  thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> d(libdeflate_alloc_decompressor());
  return d.get();
}

template <class Fn>
InflateResult inflate_with(Fn fn, std::span<const std::uint8_t> input, std::size_t declared_len) {
  InflateResult out;
  if (declared_len > max_inflated_size(input.size())) {
    out.error = InflateError::SizeMismatch;
    return out;
  }
  out.bytes.resize(declared_len);
  std::size_t actual = 0;
  const libdeflate_result r = fn(thread_decompressor(), input.data(), input.size(), out.bytes.data(),
                                 out.bytes.size(), &actual);
  if (r == LIBDEFLATE_SUCCESS && actual == declared_len) return out;
  out.bytes.clear();
  out.bytes.shrink_to_fit();
  out.error = (r == LIBDEFLATE_BAD_DATA) ? InflateError::BadData : InflateError::SizeMismatch;
  return out;
}

}  // namespace

std::uint64_t max_inflated_size(std::uint64_t compressed) {
  // A deflate block can code 258 bytes in as little as one bit: 258 * 8 = 2064 per byte,
  // but the shortest real streams stay near 1032:1. Allow the looser bound plus a margin.
  return compressed * 2064 + 1024;
}

InflateResult inflate_zlib(std::span<const std::uint8_t> input, std::size_t declared_len) {
  return inflate_with(libdeflate_zlib_decompress, input, declared_len);
}

std::optional<InflateError> inflate_zlib_into(std::span<const std::uint8_t> input, std::span<std::uint8_t> out) {
  if (out.size() > max_inflated_size(input.size())) return InflateError::SizeMismatch;
  std::size_t actual = 0;
  const libdeflate_result r = libdeflate_zlib_decompress(thread_decompressor(), input.data(), input.size(),
                                                         out.data(), out.size(), &actual);
  if (r == LIBDEFLATE_SUCCESS && actual == out.size()) return std::nullopt;
  return r == LIBDEFLATE_BAD_DATA ? InflateError::BadData : InflateError::SizeMismatch;
}

InflateResult inflate_raw(std::span<const std::uint8_t> input, std::size_t declared_len) {
  return inflate_with(libdeflate_deflate_decompress, input, declared_len);
}

std::vector<std::uint8_t> deflate_zlib(std::span<const std::uint8_t> input, int level) {
  std::unique_ptr<libdeflate_compressor, CompressorDeleter> c(libdeflate_alloc_compressor(level));
  std::vector<std::uint8_t> out(libdeflate_zlib_compress_bound(c.get(), input.size()));
  const std::size_t n = libdeflate_zlib_compress(c.get(), input.data(), input.size(), out.data(), out.size());
  out.resize(n);
  return out;
}

}  // namespace vexo
