// Program entry. The first argument, if any, names the file to open.
#include <fmt/core.h>

#include <filesystem>

int main(int argc, char** argv) {
  if (argc < 2) {
    fmt::print("VexoViewer {:04d}: no file given\n", VEXO_BUILD_NUMBER);
    return 0;
  }
  const std::filesystem::path path(argv[1]);
  fmt::print("VexoViewer {:04d}: {}\n", VEXO_BUILD_NUMBER, path.string());
  return 0;
}
