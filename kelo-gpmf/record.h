#pragma once
// A GPMF KLV record (a view into the caller's bytes) and the cursor of a record walk.

#include <cstdint>

#include "kelo-mp4/bytes.h"

namespace kelo::gpmf {

using kelo::mp4::Bytes;
using kelo::mp4::FourCC;
using kelo::mp4::fourcc;

struct KlvRecord {
  FourCC fourcc{};
  std::uint8_t type_char = 0;  // 0: the payload is itself a sequence of records
  std::uint8_t struct_size = 0;
  std::uint16_t repeat = 0;
  Bytes payload;  // struct size × repeat bytes, padding excluded
};

struct KlvCursor {
  Bytes range;
  std::uint64_t pos = 0;
};

}  // namespace kelo::gpmf
