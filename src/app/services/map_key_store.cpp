#include "app/services/map_key_store.h"

// Placeholder until the key store lands.
namespace vexo {

std::optional<std::string> read_stored_map_key() {
  return std::nullopt;
}
Result<void> store_map_key(std::string_view) {
  return Ok();
}

}  // namespace vexo
