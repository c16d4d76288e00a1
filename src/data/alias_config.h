#pragma once
// Channel aliases: a target name provided by the first candidate channel that exists,
// as candidate × scale + offset.

#include <string>
#include <vector>

namespace vexo {

struct AliasCandidate {
  std::string channel;
  double scale = 1.0;
  double offset = 0.0;
  bool operator==(const AliasCandidate&) const = default;
};

struct AliasConfig {
  std::string target;
  std::vector<AliasCandidate> candidates;  // in order of preference
  bool operator==(const AliasConfig&) const = default;
};

}  // namespace vexo
