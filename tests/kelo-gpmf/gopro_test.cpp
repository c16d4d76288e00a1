// Camera metadata of the user-data GPMF block: key lookup across devices, number texts,
// projection kinds, geometry and lenses.

#include "kelo-gpmf/gopro.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "klv_builder.h"

namespace kelo::gpmf {
namespace {

using namespace test;

// Takes the float's raw bits as an integer so that be32s can write them high byte first: 1.5f has
// the bits 0x3FC00000 and becomes 3F C0 00 00.
Buf f32(float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, 4);
  return be32s({u});
}

// Each case wraps one PRJT record in a device of its own, so the projection must come from that
// record alone. The expected code is always four characters: "EAC" gains a trailing space and
// "EQUIRECT" is cut to "EQUI". The numeric PRJT holds no text, yet it still gives a projection,
// with kind Other and a blank code.
TEST(GoproMetadata, ProjectionKinds) {
  struct Case {
    Buf prjt;
    ProjectionKind kind;
    const char* code;
  } cases[] = {
      {text("PRJT", "EAC"), ProjectionKind::Eac, "EAC "},
      {text("PRJT", "EACO"), ProjectionKind::Eaco, "EACO"},
      {text("PRJT", "ERP"), ProjectionKind::Equirect, "ERP "},
      {text("PRJT", "FSFB"), ProjectionKind::Fisheye, "FSFB"},
      {text("PRJT", "EQUIRECT"), ProjectionKind::Equirect, "EQUI"},
      {text("PRJT", "GEOD"), ProjectionKind::Other, "GEOD"},
      {klv("PRJT", 'L', 4, 1, be32s({7})), ProjectionKind::Other, "    "},
  };
  for (const Case& c : cases) {
    const GoproDeviceInfo info = read_gopro_device_metadata(nest("DEVC", {c.prjt}));
    ASSERT_TRUE(info.projection.has_value());
    EXPECT_EQ(info.projection->kind, c.kind) << c.code;
    EXPECT_EQ(std::string(info.projection->code.begin(), info.projection->code.end()), c.code);
    // No case has a VFPS record, so this is the default denominator; 1 keeps a rate quotient
    // defined.
    EXPECT_EQ(info.projection->vfps_den, 1u);
  }
}

// The keys are split over two devices: FMWR is in both, so the first must win, while CASN and PRJT
// are found in the second alone.
TEST(GoproMetadata, NumbersTextsAndKeyLookup) {
  const Buf block =
      cat({Buf{1, 2, 3},  // garbage before the first device
           nest("DEVC", {text("FMWR", "H19.03"), klv("MINF", 'L', 4, 1, be32s({11})),
                         klv("PMOD", 'L', 4, 2, be32s({4, 5})), klv("VFPS", 'L', 4, 1, be32s({30})),
                         klv("VRES", 'l', 4, 2, be32s({-5, 100})), text("A360", "Y")}),
           nest("DEVC", {text("FMWR", "second"), klv("CASN", 'L', 4, 2, be32s({1, 2})),
                         text("PRJT", "EAC")})});
  const GoproDeviceInfo info = read_gopro_device_metadata(block);
  EXPECT_EQ(info.devices.size(), 2u);
  EXPECT_EQ(info.fmwr, "H19.03");  // the first device holding the key
  EXPECT_EQ(info.minf, "11");
  // Several numbers print as a bracketed list with a decimal part, whereas the single MINF value
  // above prints as plain "11".
  EXPECT_EQ(info.casn, "[1.0, 2.0]");
  EXPECT_TRUE(info.is_360);
  ASSERT_TRUE(info.projection.has_value());
  // PMOD carries two values here; the remaining two slots stay zero.
  EXPECT_EQ(info.projection->pmod, (std::array<std::uint32_t, 4>{4, 5, 0, 0}));
  EXPECT_EQ(info.projection->vfps_num, 30u);
  EXPECT_EQ(info.projection->vfps_den, 1u);
  EXPECT_EQ(info.projection->vres_width, 0u);  // negative saturates to 0
  EXPECT_FALSE(info.geometry.has_value());

  for (const char* a360 : {"y", "Yes", "YN"}) {
    // Three bytes of text, NUL-padded: "y" alone is shorter than that.
    std::string text(a360);
    text.resize(3, '\0');
    // The record declares four bytes but is handed three; the zero that klv adds as padding
    // completes it. None of these texts is exactly "Y", so none may set the flag.
    EXPECT_FALSE(read_gopro_device_metadata(
                     nest("DEVC", {klv("A360", 'c', 4, 1, Buf(text.begin(), text.end()))}))
                     .is_360)
        << a360;
  }
  EXPECT_EQ(format_property_numbers({2.0}), "2");
  EXPECT_EQ(format_property_numbers({0.25}), "0.25");
  EXPECT_EQ(format_property_numbers({1e20}), "100000000000000000000");
  // Inside a list, very small and very large numbers take an exponent, while a lone 1e20 is
  // written out in full.
  EXPECT_EQ(format_property_numbers({0.00001, 1e16, 3}), "[1e-5, 1e16, 3.0]");
  EXPECT_EQ(format_property_numbers({}), "[]");
}

// BACK and FRNT become lenses in the order they are stored, and GEOC supplies the geometry without
// adding a lens. The floats are exact in binary, so they can be compared for equality after
// widening to double.
TEST(GoproMetadata, GeometryAndLensesInDeviceOrder) {
  const Buf block = cat(
      {nest("DEVC", {klv("DVID", 'F', 4, 1, Buf{'B', 'A', 'C', 'K'}), text("DVNM", "Back"),
                     klv("KLNS", 'f', 4, 2, cat({f32(1.5f), f32(2.5f)}))}),
       nest("DEVC", {klv("DVID", 'F', 4, 1, Buf{'F', 'R', 'N', 'T'}), text("DVNM", "Front"),
                     klv("SFTR", 'f', 4, 1, f32(0.5f))}),
       nest("DEVC", {klv("DVID", 'F', 4, 1, Buf{'G', 'E', 'O', 'C'}),
                     klv("CALW", 'L', 4, 1, be32s({4000})), klv("ANGX", 'f', 4, 1, f32(0.25f))})});
  const GoproDeviceInfo info = read_gopro_device_metadata(block);
  ASSERT_EQ(info.lenses.size(), 2u);
  EXPECT_EQ(info.lenses[0].name, "Back");
  EXPECT_EQ(info.lenses[0].klns, (std::vector<double>{1.5, 2.5}));
  // The first lens has no SFTR record, so it keeps the default of 1.0.
  EXPECT_EQ(info.lenses[0].sftr, 1.0);
  EXPECT_EQ(info.lenses[1].sftr, 0.5);
  ASSERT_TRUE(info.geometry.has_value());
  EXPECT_EQ(info.geometry->calib_width, 4000u);
  EXPECT_EQ(info.geometry->angle_x, 0.25);
  EXPECT_EQ(info.geometry->scale_h, 1.0);
  EXPECT_FALSE(info.projection.has_value());
}

}  // namespace
}  // namespace kelo::gpmf
