#pragma once
// Menu rows with an icon, a label and a right-aligned shortcut or check mark.

#include <optional>
#include <string_view>

#include "VexoFramework/response.h"

namespace vexo::fw {

Response menu_item(std::string_view icon, std::string_view label,
                   std::optional<std::string_view> shortcut = std::nullopt);
// The same row under the name some menus use.
Response menu_item_plain(std::string_view icon, std::string_view label,
                         std::optional<std::string_view> shortcut = std::nullopt);
// The caller flips its own flag when the row is clicked.
Response menu_check_item(std::string_view icon, std::string_view label, bool checked);

}  // namespace vexo::fw
