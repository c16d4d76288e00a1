#pragma once
// How a V3D file stores one array: the writer's choice of the narrowest value encoding that
// reproduces the values and of runs of equal time steps, and the byte coding both ways.
// Pure functions over data.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "data/v3d_format.h"

namespace vexo {

// Runs of equal steps when there are at most one per five times, else `TimeArray`. A time
// base holding NaN or an infinity is always `TimeArray`: a segment could not bring it back.
TimeAxis split_time_segments(std::span<const double> times);

// The narrowest encoding that reproduces the values: an integer code on a grid whose
// read-back error stays far below one grid step, else F32 when every value survives a
// 4-byte float, else F64.
ValEnc choose_value_encoding(std::span<const double> values);

// Appends the values coded by `enc`, little-endian. Integer codes are rounded halves away
// from zero and clamped to the code range; NaN and a scale that is not positive give 0.
void encode_values(std::span<const double> values, const ValEnc& enc,
                   std::vector<std::uint8_t>& out);

// Decodes `out.size()` values from `bytes`, which must hold at least that many.
void decode_values(std::span<const std::uint8_t> bytes, const ValEnc& enc, std::span<double> out);

// A new array of the values decoded from `bytes`, which must hold at least n of them; built
// in one pass, without first filling it with zeros.
std::vector<double> decoded_values(std::span<const std::uint8_t> bytes, const ValEnc& enc,
                                   std::size_t n);

// Decodes the n = `values.size()` codes that fill the last n × value_width(enc) bytes of
// `values`' own storage over themselves, front to back: value i never lands on a code not yet
// read. So a blob inflates straight into the array it becomes, without a second buffer.
void decode_values_in_place(std::span<double> values, const ValEnc& enc);

// Appends the 8-byte floats of `bytes` (a final group of fewer than 8 bytes is dropped).
void decode_f64_array(std::span<const std::uint8_t> bytes, std::vector<double>& out);

}  // namespace vexo
