/*
 * Takes an alignment request and returns, leaving the application state unchanged.
 */
#include "app/services/alignment.h"

namespace vexo {

void run_alignment_request(AppState&, std::size_t) {}

}  // namespace vexo
