// The plain-text element search used on the loggers' small XML files.
#include "data/xml_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexo {
namespace {

TEST(XmlScanTest, TagText) {
  struct Case {
    const char* text;
    const char* tag;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"<Session><Track> Spa-Francorchamps\n</Track></Session>", "Track", "Spa-Francorchamps"},
      {"<Car><Name>A</Name><Name>B</Name></Car>", "Name", "A"},  // the first one
      {"<Track>Monza", "Track", ""},                             // no closing tag
      {"Monza</Track>", "Track", ""},                            // no opening tag
      {"<Track id=\"1\">Monza</Track>", "Track", ""},            // attributes do not match
      {"<TrackName>Imola</TrackName><Track>Monza</Track>", "Track",
       "Monza"},  // a longer tag is another tag
      {"<Track></Track>", "Track", ""},
      {"<Track>\xC2\xA0Mugello\xE2\x80\x83</Track>", "Track", "Mugello"},  // Unicode white space
      {"<Name>x</Name>", "name", ""},                                      // case-sensitive
  };
  for (const Case& c : cases) EXPECT_EQ(xml_tag_text(c.text, c.tag), c.want) << c.text;
}

TEST(XmlScanTest, EntryData) {
  const std::string header =
      "<RunLapHeader>\n"
      "  <Item><Name>Runner</Name><Data>7</Data></Item>\n"
      "  <Item><Name>Run</Name>\n\t <Data> 12 </Data></Item>\n"
      "  <Item><Name>Run</Name><Data>99</Data></Item>\n"
      "  <Item><Name>LapDate</Name><Data>2024-05-01 10:00</Data></Item>\n"
      "  <Item><Name>Driver</Name><Other/><Data>x</Data></Item>\n"
      "  <Item><Name>Team</Name><Data kind=\"t\">Vexo</Data></Item>\n"
      "  <Item><Name>Open</Name><Data>never closed\n"
      "</RunLapHeader>\n";
  EXPECT_EQ(xml_entry_data(header, "Run"), "12");  // the first entry, after white space
  EXPECT_EQ(xml_entry_data(header, "Runner"), "7");
  EXPECT_EQ(xml_entry_data(header, "LapDate"), "2024-05-01 10:00");
  EXPECT_EQ(xml_entry_data(header, "Driver"), "");  // something else before <Data>
  EXPECT_EQ(xml_entry_data(header, "Team"), "");    // <Data> with attributes
  EXPECT_EQ(xml_entry_data(header, "Open"), "");    // no </Data>
  EXPECT_EQ(xml_entry_data(header, "Missing"), "");
  EXPECT_EQ(xml_entry_data("", "Run"), "");
}

TEST(XmlScanTest, ElementBlocks) {
  const std::string text =
      "<Laps><Lap><Path>a</Path></Lap><Lap attr=\"1\"><Path>skip</Path></Lap>"
      "<Lap><Path>b</Path></Lap><Lap><Path>unclosed</Path>";
  // The block with attributes is not a block start; the unclosed one ends the search.
  const std::vector<std::string_view> want = {"<Path>a</Path>", "<Path>b</Path>"};
  EXPECT_EQ(xml_element_blocks(text, "Lap"), want);
  EXPECT_TRUE(xml_element_blocks("", "Lap").empty());
  const auto span = xml_find_element(text, "Path", 20);
  ASSERT_TRUE(span.has_value());
  EXPECT_EQ(text.substr(span->content_begin, span->content_end - span->content_begin), "skip");
  EXPECT_EQ(text.substr(span->end - 7, 7), "</Path>");
}

}  // namespace
}  // namespace vexo
