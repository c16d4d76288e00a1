#pragma once
// Expansion of a track's sample table (stsz/stz2, stco/co64, stsc, stts, stss) into one
// record per sample.

#include <cstdint>
#include <variant>
#include <vector>

#include "kelo-mp4/boxes.h"

namespace kelo::mp4 {

// `byte_limit` is the file length: a uniform sample size never declares more samples than
// the file could hold, so a hostile count cannot make the per-sample arrays unbounded.
std::variant<std::vector<Mp4Sample>, Mp4Error> parse_sample_tables(
    Bytes stbl, std::uint64_t byte_limit = UINT64_MAX);
std::variant<std::vector<bool>, Mp4Error> read_sync_samples(Bytes stbl, std::uint32_t sample_count);

}  // namespace kelo::mp4
