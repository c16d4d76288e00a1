// Hexadecimal colours, the UTC span text and the saved curve record.
#include <gtest/gtest.h>

#include <limits>

#include "i18n/i18n.h"
#include "session/layout/curve_config.h"
#include "session/media/utc_span_text.h"
#include "session/openf1/hex_colour.h"
#include "testing/scoped_lang.h"

namespace vexo {
namespace {

// Surrounding white space and any leading # signs are ignored, then exactly six hexadecimal digits
// must remain; everything else falls back to grey. "+3671C" and "0x3671" are six characters long
// but are refused, so a sign or a prefix does not count as digits.
TEST(HexColour, Cases) {
  const fw::Color team = fw::opaque(0x36, 0x71, 0xC6);
  const fw::Color grey = fw::opaque(0xA0, 0xA0, 0xA0);
  struct Case {
    const char* text;
    fw::Color expected;
  };
  const Case cases[] = {
      {"3671C6", team},
      {"#3671c6", team},
      {"##3671C6", team},
      {"  3671C6\t", team},
      {"\u00a03671C6 ", team},  // Unicode white space
      {"FFF", grey},
      {"3671C", grey},
      {"3671C6F", grey},
      {"#3671CG", grey},
      {"", grey},
      {"#", grey},
      {"36 71C6", grey},
      {"+3671C", grey},
      {"0x3671", grey},
      {"000000", fw::opaque(0, 0, 0)},
      {"ffffff", fw::opaque(255, 255, 255)},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_hex_colour(c.text), c.expected) << c.text;
}

TEST(UtcSpanText, Cases) {
  ScopedLang lang(Lang::Fr);
  EXPECT_EQ(utc_time_text(std::nullopt), "(pas d'horloge UTC)");
  lang.set(Lang::En);
  EXPECT_EQ(utc_time_text(std::nullopt), "(no UTC clock)");
  lang.set(Lang::Fr);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double start, end;
    const char* expected;
  };
  // The date is written for the start only. Fractions are cut towards zero: 90061.5 is one day
  // plus 3661 s, hence 01:01:01, and -1.5 becomes -1, hence 23:59:59. NaN reads as 0.
  const Case cases[] = {
      {86400.9, 90061.5, "02/01/1970 00:00:00 → 01:01:01 UTC"},
      {-1.5, 0.0, "31/12/1969 23:59:59 → 00:00:00 UTC"},
      {nan, nan, "01/01/1970 00:00:00 → 00:00:00 UTC"},
      {1700000000.0, 1600000000.0, "14/11/2023 22:13:20 → 12:26:40 UTC"},  // end earlier, other day
      {1e300, -1e300, " →  UTC"},  // beyond the calendar: empty texts
  };
  for (const Case& c : cases)
    EXPECT_EQ(utc_time_text(UtcSpan{c.start, c.end}), c.expected) << c.start;
}

// Every field gets a distinctive value, so that a setting left out or swapped with another shows
// up in the comparison.
TEST(CurveRecord, NamesTheChannelAndCopiesEverySetting) {
  std::vector<Channel> channels(2);
  channels[0].name = "rpm";
  channels[1].name = "speed";
  PlotCurve curve;
  curve.channel = 1;
  curve.color = CurveColor{1, 2, 3, 255};
  curve.filter = FilterLowPass{5.0};
  curve.y_mode = CurveYModeAutoVisible{};
  curve.ref_lines = {RefLineMax{}, RefLineCustom{2.5}};
  curve.shift_x = -0.25;
  curve.area = 2;
  curve.x_axis = 1;
  curve.man_top = 0.1f;
  curve.man_bottom = 0.6f;
  curve.best_fit = 3u;
  curve.hidden = true;
  curve.display_values = std::make_shared<const DisplayedValues>();  // a cache, not saved

  const CurveConfig saved = curve_config_of(curve, channels);
  // The fields are given by position, so this list depends on the declaration order of
  // CurveConfig. The curve's index 1 becomes the name "speed", which is how the record refers to
  // its channel.
  const CurveConfig expected{"speed",         curve.color, curve.filter, curve.y_mode, true, -0.25,
                             curve.ref_lines, 2,           0.1f,         0.6f,         3u,   1};
  EXPECT_EQ(saved, expected);

  // Index 7 is past the two channels: the name must come back empty, without reading out of range,
  // and the other settings must survive.
  curve.channel = 7;  // a file with fewer channels was opened since
  CurveConfig orphan = expected;
  orphan.channel.clear();
  EXPECT_EQ(curve_config_of(curve, channels), orphan);
}

}  // namespace
}  // namespace vexo
