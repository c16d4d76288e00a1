/*
 * Defines AppState's special members where UiState is complete, as unique_ptr needs to destroy it.
 */
#include "app/app_state.h"

#include "app/ui_state.h"

namespace vexo {

AppState::AppState() : ui(std::make_unique<UiState>()) {}
AppState::~AppState() = default;
AppState::AppState(AppState&&) = default;
AppState& AppState::operator=(AppState&&) = default;

}  // namespace vexo
