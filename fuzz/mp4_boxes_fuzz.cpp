// The movie-box decoding on arbitrary bytes: the box walk, tracks with their sample tables,
// sample descriptions and user data.
#include <cstddef>
#include <cstdint>

#include "kelo-mp4/boxes.h"
#include "kelo-mp4/sample_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace mp4 = kelo::mp4;
  const mp4::Bytes bytes(data, size);
  mp4::Mp4BoxCursor c{bytes};
  while (auto box = mp4::next_mp4_box(c)) {
    if (box->fourcc == mp4::fourcc("trak")) (void)mp4::parse_trak_box(box->payload, size);
    if (box->fourcc == mp4::fourcc("udta")) (void)mp4::parse_udta_box(box->payload);
    if (box->fourcc == mp4::fourcc("stbl")) {
      (void)mp4::parse_sample_tables(box->payload, size);
      (void)mp4::parse_sample_description(box->payload);
    }
    if (box->fourcc == mp4::fourcc("elst")) (void)mp4::first_edit_media_time(box->payload);
  }
  (void)mp4::decode_handler_name(bytes);
  return 0;
}
