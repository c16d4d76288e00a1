/*
 * Reads and writes the circuit library at its path; without a path, loading gives an empty library
 * and saving counts as success.
 */
#include "session/circuits/neighbours.h"

namespace vexo {

Library load_circuit_library() {
  const auto path = circuit_library_path();
  if (!path) return Library{};
  auto library = read_circuit_library_file(*path);
  if (!library) return Library{};
  return std::move(*library);
}

Result<void> save_circuit_library(const Library& library) {
  const auto path = circuit_library_path();
  if (!path) return Ok();
  return write_circuit_library_file(*path, library);
}

}  // namespace vexo
