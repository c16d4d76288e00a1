#pragma once
// Table checks of reading failures: each document must fail with exactly its error text.

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "json/json_reader.h"

namespace vexo::json {

using ErrorTable = std::initializer_list<std::pair<std::string_view, std::string_view>>;

template <class F>
void expect_read_errors(F read_top, ErrorTable cases) {
  for (const auto& [doc, error] : cases) {
    auto v = read_document(doc, read_top);
    if (v.ok()) {
      ADD_FAILURE() << "read without error: " << doc;
      continue;
    }
    EXPECT_EQ(v.error(), error) << doc;
  }
}

}  // namespace vexo::json
