// Stored forms of the channel aliases, and of the interface language.

#include "data/alias_config_json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/lang_json.h"
#include "json/error_cases.h"
#include "json/json_record.h"

namespace vexo {
namespace {

TEST(AliasConfigJson, FormsAndRoundTrip) {
  const std::vector<AliasConfig> aliases = {
      {"régime", {{"eng_rpm", 1.0, 0.0}, {"RPM", 1000.0, -0.5}}},
      {"vide", {}},
  };
  // Adapts write_list to the two-argument callback that write_document takes, with
  // write_alias_config writing each element.
  const auto write_all = [](json::Writer& w, const std::vector<AliasConfig>& list) {
    json::write_list(w, list, write_alias_config);
  };
  const std::string compact = json::write_document(aliases, json::Form::Compact, write_all);
  // Whole doubles keep their ".0", so 1000.0 is stored as 1000.0 and not 1000, and an alias
  // without candidates still writes its empty list.
  EXPECT_EQ(
      compact,
      R"([{"target":"régime","candidates":[{"channel":"eng_rpm","scale":1.0,"offset":0.0},)"
      R"({"channel":"RPM","scale":1000.0,"offset":-0.5}]},{"target":"vide","candidates":[]}])");
  for (const auto& text : {compact, json::write_document(aliases, json::Form::Pretty, write_all)}) {
    auto back = json::read_document(text, json::read_list<read_alias_config>);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, aliases);
  }
}

// A candidate may be an object or an array in member order. Scale falls back to 1 and offset to 0,
// so ["w", 3.6] reads as channel w, scale 3.6, offset 0.
TEST(AliasConfigJson, DefaultsAndRefusals) {
  auto v = json::read_document(R"({"target":"speed","candidates":[{"channel":"v"},["w", 3.6]]})",
                               read_alias_config);
  ASSERT_TRUE(v.ok()) << v.error();
  EXPECT_EQ(*v, (AliasConfig{"speed", {{"v", 1.0, 0.0}, {"w", 3.6, 0.0}}}));
  auto bare = json::read_document(R"(["speed"])", read_alias_config);
  ASSERT_TRUE(bare.ok()) << bare.error();
  EXPECT_TRUE(bare->candidates.empty());

  // A missing field is known only once the object closes, so the column is that of the closing
  // brace: 17 is the last character of the first text, 39 the end of the inner candidate rather
  // than of the alias.
  json::expect_read_errors(
      read_alias_config,
      {
          {R"({"candidates":[]})", "missing field `target` at line 1 column 17"},
          {R"({"target":"a","candidates":[{"scale":2}]})",
           "missing field `channel` at line 1 column 39"},
          {R"({"target":"a","candidates":[[]]})",
           "invalid length 0, expected struct AliasCandidate with 3 elements at line 1 column 30"},
          {R"({"target":"a","candidates":"x"})",
           "invalid type: string \"x\", expected a sequence at line 1 column 30"},
          {R"([1])", "invalid type: integer `1`, expected a string at line 1 column 2"},
          {R"("a")", "invalid type: string \"a\", expected struct AliasConfig at line 1 column 3"},
      });
}

// Variant names are case-sensitive, so "en" is refused. Besides the plain string that is written,
// a one-key object holding null is read as the same variant.
TEST(LangJson, NamesAndRefusals) {
  EXPECT_EQ(json::write_document(Lang::En, json::Form::Pretty, write_lang), R"("En")");
  EXPECT_EQ(json::write_document(Lang::Fr, json::Form::Compact, write_lang), R"("Fr")");
  EXPECT_EQ(*json::read_document(R"("En")", read_lang), Lang::En);
  EXPECT_EQ(*json::read_document(R"({"Fr":null})", read_lang), Lang::Fr);
  EXPECT_EQ(json::read_document(R"("en")", read_lang).error(),
            "unknown variant `en`, expected `Fr` or `En` at line 1 column 4");
}

}  // namespace
}  // namespace vexo
