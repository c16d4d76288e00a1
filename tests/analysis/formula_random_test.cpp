// Random formulas over random channels agree with the same formulas written in numpy by the
// fixture script: every rule at once, in combinations nobody wrote by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/formula_eval.h"
#include "analysis/formula_parse.h"
#include "analysis/series_testing.h"

namespace vexo {
namespace {

// Loads the time base and three channels from the fixture folder, then parses and evaluates each
// listed formula and compares the outcome with the stored numpy values. The listing drives the
// loop: its index column picks the expected file and its kind column tells a single number from a
// series. The channels must be loaded before the first parse, because names are looked up in the
// dataset and the parser hands back channel indices.
const std::string kFrDir = std::string(VEXO_FIXTURES_DIR) + "/formula_random/";

// Distance in representable doubles; the two zeros are one value.
std::uint64_t fr_ulps(double a, double b) {
  // A negative double's bits read as the lowest int64 plus its magnitude, so taking them from that
  // lowest value gives minus the magnitude. That puts the doubles on one ordered line: the
  // smallest positive subnormal gets 1 and its negative gets -1, two apart.
  const auto key = [](double v) {
    const auto bits = std::bit_cast<std::int64_t>(v == 0.0 ? 0.0 : v);
    return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
  };
  const std::int64_t x = key(a), y = key(b);
  // Subtracted unsigned, because keys of opposite sign can lie further apart than an int64 holds.
  return x > y ? static_cast<std::uint64_t>(x) - static_cast<std::uint64_t>(y)
               : static_cast<std::uint64_t>(y) - static_cast<std::uint64_t>(x);
}

bool fr_agree(double got, double want) {
  if (std::isnan(want) || std::isnan(got)) return std::isnan(want) && std::isnan(got);
  return got == want || fr_ulps(got, want) <= 4;
}

TEST(FormulaRandom, EvaluationAgreesWithNumpySampleBySample) {
  Dataset ds;
  ds.time = to_samples(testing::read_f64(kFrDir + "times.f64"));
  for (const auto& [file, name] :
       {std::pair{"speed", "speed"}, std::pair{"acc_x", "acc x"}, std::pair{"rpm", "rpm"}}) {
    Channel ch;
    ch.name = name;
    ch.values = to_samples(testing::read_f64(kFrDir + file + ".f64"));
    ds.channels.push_back(std::move(ch));
  }
  ASSERT_GT(ds.time.size(), 4096u);
  std::ifstream listing(kFrDir + "formulas.tsv");
  ASSERT_TRUE(listing) << "fixture missing";
  std::size_t formulas = 0;
  std::size_t with_finite = 0;  // a fixture of NaN everywhere would agree too easily
  for (std::string line; std::getline(listing, line); ++formulas) {
    std::istringstream fields(line);
    std::string index, kind, text;
    std::getline(fields, index, '\t');
    std::getline(fields, kind, '\t');
    std::getline(fields, text, '\t');
    SCOPED_TRACE(index + ": " + text);
    auto parsed = parse_formula(ds, text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EvalContext ctx{ds.time, {}, 3};
    for (std::size_t c : parsed->referenced) ctx.sources.push_back({c, ds.channels[c].values});
    const FormulaValue value = eval_formula(*parsed->root, ctx);
    const std::vector<double> want = testing::read_f64(kFrDir + "expected_" + index + ".f64");
    if (kind == "scalar") {
      ASSERT_TRUE(std::holds_alternative<FormulaScalar>(value));
      ASSERT_EQ(want.size(), 1u);
      EXPECT_PRED2(fr_agree, std::get<FormulaScalar>(value).value, want[0]);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<FormulaSeries>(value));
    const auto& got = std::get<FormulaSeries>(value).values;
    ASSERT_EQ(got.size(), want.size());
    with_finite += std::any_of(want.begin(), want.end(), [](double v) { return std::isfinite(v); });
    std::size_t wrong = 0, first = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      // The count rises only on a disagreement, so `first` keeps the earliest bad sample.
      if (!fr_agree(got[i], want[i]) && wrong++ == 0) first = i;
    }
    EXPECT_EQ(wrong, 0u) << "first at " << first << ": " << got[first] << " vs " << want[first];
  }
  EXPECT_EQ(formulas, 400u);
  // Scalars count as formulas but never raise with_finite, so more than 200 of the 400 must be
  // series holding a finite value.
  EXPECT_GT(with_finite, formulas / 2);
}

}  // namespace
}  // namespace vexo
