/*
 * Defines the constructor that takes the kinds, and the defaulted destructor and moves.
 */
#include "session/shell/app_state.h"

namespace vexo {

AppState::AppState(WindowKinds kinds) : kinds(std::move(kinds)) {}
AppState::~AppState() = default;
AppState::AppState(AppState&&) = default;
AppState& AppState::operator=(AppState&&) = default;

}  // namespace vexo
