// The five palettes' colours, every slot by name, exactly as the program ships them.
#include "VexoFramework/palette.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace vexo::fw {
namespace {

// A row's index in kRows is its slot number, so the order of the rows matters as much as their
// colours.
struct SlotRow {
  // A pointer to member cannot name one element of an array member, so the series rows hold null
  // and are found by their index instead.
  Color Palette::*member;                         // null for the series colours
  // The test indexes this with the same number as kPalettes, so the columns must keep that table's
  // order. Each value reads 0xRRGGBBAA.
  std::array<std::uint32_t, kPaletteCount> rgba;  // Paper, Night, Oscilloscope, Lab, Draft
};

// In slot order: the eight series colours, then the named slots.
constexpr SlotRow kRows[] = {
    // clang-format off
    {nullptr, {0x1E3A8AFF, 0x6CA8FFFF, 0x3DFF6EFF, 0x123F8CFF, 0x2C4A7AFF}},
    {nullptr, {0x137A4EFF, 0x53E08AFF, 0xFFE14AFF, 0x0B6F57FF, 0x744628FF}},
    {nullptr, {0xC98A00FF, 0xF5C242FF, 0x4AD9FFFF, 0x9C4508FF, 0x446636FF}},
    {nullptr, {0x3B62C4FF, 0x5AD6E8FF, 0xFF6AD5FF, 0x5E36A4FF, 0x84364EFF}},
    {nullptr, {0x9E2820FF, 0xFF8A82FF, 0xB6FF3AFF, 0x0A647CFF, 0x514C76FF}},
    {nullptr, {0x3E8860FF, 0xB99BF5FF, 0xFF9F45FF, 0x276B27FF, 0x396872FF}},
    {nullptr, {0x3A3F4EFF, 0xC6CEE0FF, 0x7EE8FFFF, 0x9C243EFF, 0x84661CFF}},
    {nullptr, {0x6C8BDAFF, 0xFFA55AFF, 0xD0FF8AFF, 0x606810FF, 0x664574FF}},
    {&Palette::panel_fill, {0xFDFCFAFF, 0x0C0E14FF, 0x07110BFF, 0xEDF2EAFF, 0xEFE8D8FF}},
    {&Palette::bar_fill, {0xF7F5F0FF, 0x12141CFF, 0x0B1810FF, 0xE3EBE1FF, 0xE7DFCBFF}},
    {&Palette::window_fill, {0xFDFCFAFF, 0x0C0E14FF, 0x102217FF, 0xFBFDF8FF, 0xF9F5EAFF}},
    {&Palette::field_fill, {0xF6F7FAFF, 0x10121AFF, 0x040D08FF, 0xF5F9F3FF, 0xFBF8EFFF}},
    {&Palette::faint_fill, {0xFAFBFCFF, 0x0E1017FF, 0x091409FF, 0xF3F7F1FF, 0xF4EFE2FF}},
    {&Palette::hover_fill, {0xF1F3F7FF, 0x171923FF, 0x173021FF, 0xDBE6DAFF, 0xE1D7BEFF}},
    {&Palette::spare_14, {0xE9ECF2FF, 0x262A36FF, 0x1F4A30FF, 0xCDDCD0FF, 0xD8CCB2FF}},
    {&Palette::border_faint, {0xE9ECF2FF, 0x171923FF, 0x143322FF, 0xCDDCD0FF, 0xD8CCB2FF}},
    {&Palette::border, {0xDDE1EBFF, 0x1E212BFF, 0x1F5136FF, 0xA9C2AFFF, 0xB8A98BFF}},
    {&Palette::border_strong, {0xA4AAB8FF, 0x3A3F4EFF, 0x2F6B48FF, 0x7DA086FF, 0x9A8B6EFF}},
    {&Palette::spare_18, {0x7D8394FF, 0x5A6072FF, 0x4F9E6AFF, 0x7DA086FF, 0xB0A288FF}},
    {&Palette::text, {0x0C0E14FF, 0xF1F3F7FF, 0xBCF5C9FF, 0x1B2A1EFF, 0x24303FFF}},
    {&Palette::icon, {0x3A3F4EFF, 0xC9CEDAFF, 0x8FD4A2FF, 0x3A4A3DFF, 0x4A4F58FF}},
    {&Palette::text_muted, {0x5A6072FF, 0x7D8394FF, 0x5CA876FF, 0x536357FF, 0x6B6255FF}},
    {&Palette::spare_22, {0xA4AAB8FF, 0x3A3F4EFF, 0x2F5C40FF, 0xA9C2AFFF, 0xB8A98BFF}},
    {&Palette::accent, {0x1E3A8AFF, 0x5B84E8FF, 0x2FD866FF, 0x1A6E52FF, 0x3F5A8FFF}},
    {&Palette::spare_24, {0x152E6BFF, 0x7398EEFF, 0x5AE887FF, 0x12573FFF, 0x2F4777FF}},
    {&Palette::spare_25, {0x3B62C4FF, 0x6C8BDAFF, 0x3DFF6EFF, 0x2A8A68FF, 0x5A74A8FF}},
    {&Palette::accent_tint, {0xEDF1FAFF, 0x16203AFF, 0x102A1AFF, 0xD7E8DFFF, 0xDDE2EFFF}},
    {&Palette::spare_27, {0xD9E1F5FF, 0x1D2C50FF, 0x1F5136FF, 0xB5D3C3FF, 0xC3CCE2FF}},
    {&Palette::spare_28, {0xFDFCFAFF, 0x0C0E14FF, 0x031409FF, 0xFFFFFFFF, 0xF9F5EAFF}},
    {&Palette::danger, {0xC8322AFF, 0xE85147FF, 0xFF5A4AFF, 0xB0301FFF, 0xB83628FF}},
    {&Palette::danger_tint, {0xFBEEECFF, 0x2B1715FF, 0x2A100CFF, 0xF6E1DCFF, 0xF3DCD4FF}},
    {&Palette::spare_31, {0xF8D9D6FF, 0x4F2420FF, 0x5A2018FF, 0xECC2B8FF, 0xE6B9AEFF}},
    {&Palette::spare_32, {0xFFF3F1FF, 0xFFF3F1FF, 0x031409FF, 0xFFFFFFFF, 0xF9F5EAFF}},
    {&Palette::success, {0x137A4EFF, 0x3FB07CFF, 0x3DFF6EFF, 0x276B27FF, 0x446636FF}},
    {&Palette::success_tint, {0xD3EBDDFF, 0x12291EFF, 0x102A1AFF, 0xDCEBD9FF, 0xE0E8D4FF}},
    {&Palette::warning, {0xC98A00FF, 0xE5A93BFF, 0xFFD24AFF, 0x9C6A08FF, 0x84661CFF}},
    {&Palette::warning_tint, {0xFBF3DEFF, 0x2A2113FF, 0x2A2410FF, 0xF6EDD6FF, 0xF2E8CCFF}},
    {&Palette::spare_37, {0xF7E7BBFF, 0x4A3A1BFF, 0x5A4A18FF, 0xEAD7A8FF, 0xE0CF9CFF}},
    {&Palette::shadow, {0x0203051A, 0x00000078, 0x0000008C, 0x0203051A, 0x0203051A}},
    {&Palette::plot_fill, {0xFDFCFAFF, 0x0C0E14FF, 0x040D08FF, 0xFCFDF8FF, 0xF7F2E6FF}},
    {&Palette::plot_text, {0x5A6072FF, 0xA4AAB8FF, 0x4F9E6AFF, 0x536357FF, 0x6B6255FF}},
    {&Palette::title_text, {0x0C0E14FF, 0xE9ECF2FF, 0xC8FFD4FF, 0x1B2A1EFF, 0x24303FFF}},
    {&Palette::cursor, {0xC8322AFF, 0xDA4C43FF, 0xFFD24AFF, 0xB03A00FF, 0xB83628FF}},
    {&Palette::grid_major, {0xC9CEDAFF, 0x3A3F4EFF, 0x1F6B3EFF, 0x7DA086FF, 0xB0A288FF}},
    {&Palette::grid_minor, {0xE9ECF2FF, 0x1A1D27FF, 0x113A24FF, 0xC6DCCBFF, 0xDDD2BAFF}},
    {&Palette::zero_line, {0xA4AAB8FF, 0x3A3F4EFF, 0x1A5833FF, 0x8FB097FF, 0xC0B39AFF}},
    {&Palette::gain, {0x0F763CFF, 0x53E08AFF, 0x3DFF6EFF, 0x0F763CFF, 0x0F763CFF}},
    {&Palette::loss, {0xC02822FF, 0xFF8A82FF, 0xFF6A5AFF, 0xC02822FF, 0xC02822FF}},
    // clang-format on
};

// Red is in the top byte and alpha in the lowest; each cast drops the bits above its own byte.
// 0x1E3A8AFF gives 30, 58, 138, 255, and the shadow value 0x0203051A gives 2, 3, 5 with an alpha
// of 26.
Color from_rgba(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// Returns a reference into the palette itself, not a copy, because the test compares addresses as
// well as colours. The palette must therefore outlive the result.
const Color& named(const Palette& p, std::size_t slot) {
  const SlotRow& row = kRows[slot];
  // For a null member the slot number doubles as the index into series. This holds only while the
  // series rows come first, as slots 0 to 7: a null row placed further down would read past the
  // eight series colours.
  return row.member ? p.*row.member : p.series[slot];
}

TEST(PaletteTable, EveryNamedSlotOfEveryPalette) {
  // Adding or removing a slot without doing the same to its row stops the build here. The check
  // covers the count only; rows in the wrong order are left to the address comparison in the loop.
  static_assert(std::size(kRows) == kSlotCount);
  // The one number p picks both the palette and the column of expected colours.
  for (int p = 0; p < kPaletteCount; ++p) {
    for (std::size_t s = 0; s < std::size(kRows); ++s) {
      const Palette& palette = kPalettes[p];
      // For palette 1 and slot 8, named follows panel_fill and the expected value 0x0C0E14FF
      // unpacks to 12, 14, 20, 255. A mismatch does not end the loops, so one run reports every
      // wrong colour with its palette and slot. Two swapped rows of named slots would still pass
      // this comparison, since each carries its own member and colours; the address check after it
      // catches them, because slot() goes by number.
      EXPECT_EQ(named(palette, s), from_rgba(kRows[s].rgba[p])) << "palette " << p << " slot " << s;
      // Walking the table by number reaches the same colour as the name.
      EXPECT_EQ(&palette.slot(static_cast<Slot>(s)), &named(palette, s)) << "slot " << s;
    }
  }
}

}  // namespace
}  // namespace vexo::fw
