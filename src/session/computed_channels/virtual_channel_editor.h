#pragma once
// What the virtual-channels window and the function reference window keep between frames,
// for the whole run; none of it is saved.

#include <optional>
#include <string>

namespace vexo {

struct VirtualChannelEditor {
  std::string name;
  std::string unit;
  std::string formula;
  std::string channel_filter;   // narrows the list of channels offered for insertion
  std::string reference_query;  // the function reference's search text
  bool reference_open = false;
  std::optional<std::string> target_name;  // none: adding a channel; else the one changed
  std::optional<std::string> error;        // the last refusal, shown under the editor
  bool open = false;
};

}  // namespace vexo
