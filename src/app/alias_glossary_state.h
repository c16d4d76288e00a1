#pragma once
// What the channel-alias and channel-glossary windows keep between frames.

#include <string>

namespace vexo {

struct AliasGlossaryState {
  std::string glossary_search;  // kept while the program runs, not saved
};

}  // namespace vexo
