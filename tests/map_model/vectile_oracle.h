/*
 * Control runs from the outside in: oracle_tile finds the layers, hands feature messages to
 * oracle_feature and value messages to oracle_value, and oracle_feature gathers the command
 * integers before oracle_geometry turns them into parts. Results come back by value in nested
 * vectors, and no state is shared between calls. Values of every type end up as text, so they can
 * be compared directly with the decoder's strings.
 */
#pragma once
// An independent reading of a vector tile for the tests: protozero walks the wire format and
// the geometry commands are applied here in their plainest form. Only for well-formed
// tiles; protozero throws on anything else.

#include <array>
#include <charconv>
#include <cstdint>
#include <protozero/pbf_reader.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "map_model/vectile.h"

namespace vexo::mvt_oracle {

// The records in their plainest shape, each part its own list, so that the comparison also
// checks the decoder's ranges into its shared buffers.
struct OracleFeature {
  std::vector<std::vector<TilePoint>> parts;
  std::vector<TileTag> tags;
  std::uint8_t geom_type = kGeomUnknown;
};

struct OracleLayer {
  std::string name;
  std::vector<OracleFeature> features;
  std::vector<std::string> keys;
  std::vector<std::string> values;
  std::uint32_t extent = 4096;
};

// std::to_chars gives the shortest text that reads back to the same value, so 1.5f becomes "1.5".
// 32 characters hold any 64-bit integer or shortest double, which is why only the end pointer is
// used.
template <class T>
std::string oracle_number(T v) {
  std::array<char, 32> buf{};
  return std::string(buf.data(), std::to_chars(buf.data(), buf.data() + buf.size(), v).ptr);
}

inline std::vector<std::vector<TilePoint>> oracle_geometry(const std::vector<std::uint32_t>& cmds) {
  std::vector<std::vector<TilePoint>> parts;
  std::vector<TilePoint> part;
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::size_t i = 0;
  while (i < cmds.size()) {
    // The low three bits are the command, the rest its repeat count: 9 is one MoveTo, 18 two
    // LineTo points, 15 one ClosePath.
    const std::uint32_t id = cmds[i] & 7;
    const std::uint32_t count = cmds[i] >> 3;
    ++i;
    if (id == 7) continue;
    // The break still keeps the part in progress, unlike the return for a pair cut short below.
    if (id != 1 && id != 2) break;
    for (std::uint32_t c = 0; c < count; ++c) {
      // Tested for each point, so a MoveTo with count 2 yields two one-point parts.
      if (id == 1 && !part.empty()) {
        parts.push_back(part);
        part.clear();
      }
      // Returns without the part in progress: {9, 2, 2, 9, 4, 4, 18, 2} leaves only (1, 1). i
      // never passes the size, so the subtraction can't wrap.
      if (cmds.size() - i < 2) return parts;
      x += protozero::decode_zigzag32(cmds[i]);
      y += protozero::decode_zigzag32(cmds[i + 1]);
      i += 2;
      part.push_back(TilePoint{static_cast<float>(x), static_cast<float>(y)});
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

inline std::string oracle_value(protozero::pbf_reader value) {
  std::string text;
  while (value.next()) {
    switch (value.tag()) {
      case 1:
        text = value.get_string();
        break;
      case 2:
        text = oracle_number(value.get_float());
        break;
      case 3:
        text = oracle_number(value.get_double());
        break;
      case 4:
        text = oracle_number(value.get_int64());
        break;
      case 5:
        text = oracle_number(value.get_uint64());
        break;
      case 6:
        text = oracle_number(value.get_sint64());
        break;
      case 7:
        text = value.get_bool() ? "true" : "false";
        break;
      default:
        value.skip();
    }
  }
  return text;
}

inline OracleFeature oracle_feature(protozero::pbf_reader feature) {
  OracleFeature out;
  std::vector<std::uint32_t> cmds;
  while (feature.next()) {
    if (feature.tag() == 2) {
      std::vector<std::uint32_t> t;
      for (const std::uint32_t v : feature.get_packed_uint32()) t.push_back(v);
      // Pairs are formed within one field, and an odd last integer is dropped.
      for (std::size_t i = 0; i + 1 < t.size(); i += 2) out.tags.push_back(TileTag{t[i], t[i + 1]});
    } else if (feature.tag() == 3) {
      out.geom_type = static_cast<std::uint8_t>(feature.get_uint32());
    } else if (feature.tag() == 4) {
      // Appended across fields, because one command may be split between two of them; the list is
      // interpreted only after the loop.
      for (const std::uint32_t v : feature.get_packed_uint32()) cmds.push_back(v);
    } else {
      feature.skip();
    }
  }
  out.parts = oracle_geometry(cmds);
  return out;
}

inline std::vector<OracleLayer> oracle_tile(std::string_view bytes) {
  std::vector<OracleLayer> layers;
  protozero::pbf_reader tile(bytes.data(), bytes.size());
  while (tile.next(3, protozero::pbf_wire_type::length_delimited)) {
    protozero::pbf_reader layer = tile.get_message();
    OracleLayer& l = layers.emplace_back();
    while (layer.next()) {
      switch (layer.tag()) {
        case 1:
          l.name = layer.get_string();
          break;
        case 2:
          l.features.push_back(oracle_feature(layer.get_message()));
          break;
        case 3:
          l.keys.push_back(layer.get_string());
          break;
        case 4:
          l.values.push_back(oracle_value(layer.get_message()));
          break;
        case 5:
          l.extent = layer.get_uint32();
          break;
        default:
          layer.skip();
      }
    }
  }
  return layers;
}

}  // namespace vexo::mvt_oracle
