#include "data/compression.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <new>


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
  thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> d(
      libdeflate_alloc_decompressor());
  return d.get();
}

// One compressor per thread and level: setting one up costs more than a small array's
// compression, and every blob of a save is compressed at the same level.
libdeflate_compressor* thread_compressor(int level) {
  constexpr int kLevels = 13;
  thread_local std::array<std::unique_ptr<libdeflate_compressor, CompressorDeleter>, kLevels> c;
  auto& slot = c[static_cast<std::size_t>(std::clamp(level, 0, kLevels - 1))];
  if (!slot) slot.reset(libdeflate_alloc_compressor(level));
  if (!slot) throw std::bad_alloc();
  return slot.get();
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
  const libdeflate_result r = fn(thread_decompressor(), input.data(), input.size(),
                                 out.bytes.data(), out.bytes.size(), &actual);
  if (r == LIBDEFLATE_SUCCESS && actual == declared_len) return out;
  out.bytes.clear();
  out.bytes.shrink_to_fit();
  out.error = (r == LIBDEFLATE_BAD_DATA) ? InflateError::BadData : InflateError::SizeMismatch;
  return out;
}

// A zlib stream decoded piece by piece, for outputs that are not one buffer of the whole
// length (the whole-buffer inflater cannot stop part way and go on elsewhere).
class StreamInflater {
 public:
  explicit StreamInflater(std::span<const std::uint8_t> input) : rest_(input) {
    ok_ = inflateInit(&z_) == Z_OK;
  }
  ~StreamInflater() {
    if (ok_) inflateEnd(&z_);
  }
  StreamInflater(const StreamInflater&) = delete;
  StreamInflater& operator=(const StreamInflater&) = delete;

  // Fills `out` whole; false, with `error()` set, when the stream ends first or is bad.
  bool fill(std::span<std::uint8_t> out) {
    while (!out.empty()) {
      const std::size_t piece = std::min(out.size(), kPiece);
      const Step s = step(out.first(piece));
      out = out.subspan(piece - z_.avail_out);
      if (s == Step::Bad) return fail(InflateError::BadData);
      if (s == Step::End && !out.empty()) return fail(InflateError::SizeMismatch);
    }
    return true;
  }

  // Decodes the rest through a bounded buffer; it must come to exactly `expected` bytes.
  // Stops as soon as the stream gives more, so a stream longer than declared costs nothing.
  bool drain(std::uint64_t expected) {
    std::array<std::uint8_t, 64 * 1024> buffer;
    std::uint64_t drained = 0;
    for (;;) {
      const Step s = step(buffer);
      drained += buffer.size() - z_.avail_out;
      if (drained > expected) return fail(InflateError::SizeMismatch);
      if (s == Step::Bad) return fail(InflateError::BadData);
      if (s == Step::End) return drained == expected || fail(InflateError::SizeMismatch);
    }
  }

  InflateError error() const { return error_; }

 private:
  // The library's counts are 32-bit: input and output go to it in pieces.
  static constexpr std::size_t kPiece = std::size_t{1} << 30;
  enum class Step { More, End, Bad };

  Step step(std::span<std::uint8_t> out) {
    z_.next_out = out.data();
    z_.avail_out = static_cast<uInt>(out.size());
    if (!ok_) return Step::Bad;
    if (ended_) return Step::End;
    if (z_.avail_in == 0 && !rest_.empty()) {
      const std::size_t piece = std::min(rest_.size(), kPiece);
      z_.next_in = const_cast<Bytef*>(rest_.data());
      z_.avail_in = static_cast<uInt>(piece);
      rest_ = rest_.subspan(piece);
    }
    const int r = inflate(&z_, Z_NO_FLUSH);
    if (r == Z_STREAM_END) ended_ = true;
    if (r == Z_STREAM_END) return Step::End;
    // Anything else, Z_BUF_ERROR included (the input ran out before the stream's end with
    // room left for output), is a stream we cannot decode.
    return r == Z_OK ? Step::More : Step::Bad;
  }
  bool fail(InflateError e) {
    error_ = e;
    return false;
  }

  z_stream z_{};
  std::span<const std::uint8_t> rest_;
  bool ok_ = false;
  bool ended_ = false;
  InflateError error_ = InflateError::BadData;
};

}  // namespace

std::uint64_t max_inflated_size(std::uint64_t compressed) {
  // A deflate block can code 258 bytes in as little as one bit: 258 * 8 = 2064 per byte,
  // but the shortest real streams stay near 1032:1. Allow the looser bound plus a margin.
  return compressed * 2064 + 1024;
}

InflateResult inflate_zlib(std::span<const std::uint8_t> input, std::size_t declared_len) {
  return inflate_with(libdeflate_zlib_decompress, input, declared_len);
}

std::optional<InflateError> inflate_zlib_into(std::span<const std::uint8_t> input,
                                              std::span<std::uint8_t> out) {
  if (out.size() > max_inflated_size(input.size())) return InflateError::SizeMismatch;
  std::size_t actual = 0;
  const libdeflate_result r = libdeflate_zlib_decompress(
      thread_decompressor(), input.data(), input.size(), out.data(), out.size(), &actual);
  if (r == LIBDEFLATE_SUCCESS && actual == out.size()) return std::nullopt;
  return r == LIBDEFLATE_BAD_DATA ? InflateError::BadData : InflateError::SizeMismatch;
}

std::optional<InflateError> inflate_zlib_parts(std::span<const std::uint8_t> input,
                                               std::span<const std::span<std::uint8_t>> parts,
                                               std::uint64_t declared_len) {
  if (declared_len > max_inflated_size(input.size())) return InflateError::SizeMismatch;
  std::uint64_t kept = 0;
  for (const auto& part : parts) kept += part.size();
  if (kept > declared_len) return InflateError::SizeMismatch;
  // The common case, one part of the whole length, goes through the faster inflater.
  if (parts.size() == 1 && kept == declared_len) return inflate_zlib_into(input, parts[0]);
  StreamInflater z(input);
  for (const auto& part : parts) {
    if (!z.fill(part)) return z.error();
  }
  if (!z.drain(declared_len - kept)) return z.error();
  return std::nullopt;
}

InflateResult inflate_raw(std::span<const std::uint8_t> input, std::size_t declared_len) {
  return inflate_with(libdeflate_deflate_decompress, input, declared_len);
}

std::vector<std::uint8_t> deflate_zlib(std::span<const std::uint8_t> input, int level) {
  const DeflatedBytes z = deflate_zlib_untrimmed(input, level);
  return std::vector<std::uint8_t>(z.data.get(), z.data.get() + z.size);
}

DeflatedBytes deflate_zlib_untrimmed(std::span<const std::uint8_t> input, int level) {
  libdeflate_compressor* c = thread_compressor(level);
  const std::size_t bound = libdeflate_zlib_compress_bound(c, input.size());
  DeflatedBytes out{make_block(bound), 0};
  out.size = libdeflate_zlib_compress(c, input.data(), input.size(), out.data.get(), bound);
  return out;
}

}  // namespace vexo
