// Keeps the library non-empty until its reader and writer land.
namespace vexo::json {
void placeholder_symbol() {}
}  // namespace vexo::json
