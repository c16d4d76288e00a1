// The service's RFC 3339 time stamps: the forms read, the offset turned into UTC, the fraction
// cut at the microsecond, and the texts and impossible dates refused. Expected values are
// Python's datetime.fromisoformat of the same texts.

#include "f1/openf1_date.h"

#include <gtest/gtest.h>

#include <optional>

namespace vexo {
namespace {

constexpr std::int64_t kOpenF1DateFirstSample = 1742710152528000;  // 2025-03-23T06:09:12.528Z

TEST(OpenF1Date, ReadsEveryFormToUtcMicroseconds) {
  const struct {
    const char* text;
    std::int64_t micros;
  } cases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"2025-03-23T06:09:12.528000+00:00", kOpenF1DateFirstSample},
      {"2025-03-23t06:09:12.528z", kOpenF1DateFirstSample},
      {"2025-03-23 06:09:12.528Z", kOpenF1DateFirstSample},
      {"2025-03-23T08:09:12.528+02:00", kOpenF1DateFirstSample},
      {"2025-03-23T01:09:12.528-05:00", kOpenF1DateFirstSample},
      {"2025-03-23T06:39:12.528+00:30", kOpenF1DateFirstSample},
      // Digits past the microsecond are dropped, never rounded.
      {"2025-03-23T06:09:12.528000999Z", kOpenF1DateFirstSample},
      {"2024-02-29T23:59:59.9999999+00:00", 1709251199999999},
      {"2025-03-23T06:09:12.5Z", 1742710152500000},
      // An offset can move the date across a day, a year, or before 1970.
      {"2000-01-01T00:30:00+01:00", 946683000000000},
      {"1969-12-31T23:59:59.5Z", -500000},
      {"0001-01-01T00:00:00Z", -62135596800000000},
      {"9999-12-31T23:59:59.999999Z", 253402300799999999},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_rfc3339_micros(c.text), c.micros) << c.text;
    // Seconds are the microseconds divided, so that both agree to the bit.
    EXPECT_EQ(parse_rfc3339_seconds(c.text), static_cast<double>(c.micros) / 1e6) << c.text;
  }
}

TEST(OpenF1Date, RefusesMalformedTextsAndImpossibleDates) {
  const char* const cases[] = {
      "",
      "2025-03-23",
      "2025-03-23T06:09:12",    // no zone
      "2025-03-23T06:09:12.Z",  // empty fraction
      "2025-03-23T06:09Z",      // no seconds
      "2025-03-23X06:09:12Z",   // no separator
      "2025/03/23T06:09:12Z",
      "25-03-23T06:09:12Z",
      "2025-3-23T06:09:12Z",
      "2025-03-23T6:09:12Z",
      "+2025-03-23T06:09:12Z",
      "2025-03-23T06:09:12+0200",  // offset without colon
      "2025-03-23T06:09:12+02",
      "2025-03-23T06:09:12+02:0",
      "2025-03-23T06:09:12+24:00",
      "2025-03-23T06:09:12+02:60",
      "2025-03-23T06:09:12ZZ",  // anything after the zone
      "2025-03-23T06:09:12Z ",
      "2025-03-23T06:09:12.5 Z",
      "2025-13-01T00:00:00Z",
      "2025-00-10T00:00:00Z",
      "2025-01-00T00:00:00Z",
      "2025-04-31T00:00:00Z",
      "2023-02-29T00:00:00Z",  // no leap day that year
      "1900-02-29T00:00:00Z",
      "2025-03-23T24:00:00Z",
      "2025-03-23T12:60:00Z",
      "2016-12-31T23:59:60Z",  // leap second
      "2025-03-23T06:0a:12Z",
      "2025-03-23T06:09:12.52x8Z",
  };
  for (const char* text : cases) {
    EXPECT_EQ(parse_rfc3339_micros(text), std::nullopt) << text;
    EXPECT_EQ(parse_rfc3339_seconds(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace vexo
