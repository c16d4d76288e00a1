// Build-time tool: writes a C++ source holding the bytes of asset files, so the program
// carries its fonts and icons and reads nothing from disk at run time.
//   embed_files OUT.cpp TABLE name=path [name=path...]
// defines `const EmbeddedFile TABLE[]` and `const std::size_t TABLE_count`, in argument order.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: embed_files OUT.cpp TABLE name=path...\n");
    return 2;
  }
  const std::string table = argv[2];
  std::string out;
  out += "// Generated at build time from the asset files; do not edit.\n";
  out +=
      "#include \"VexoFramework/embedded_file.h\"\n\nnamespace vexo::fw::assets {\nnamespace {\n";
  std::vector<std::string> names;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto eq = arg.find('=');
    if (eq == std::string::npos) {
      std::fprintf(stderr, "embed_files: bad argument %s\n", arg.c_str());
      return 2;
    }
    std::ifstream in(arg.substr(eq + 1), std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "embed_files: cannot read %s\n", arg.substr(eq + 1).c_str());
      return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    out += "alignas(4) const unsigned char data_" + std::to_string(names.size() / 2) + "[] = {";
    static const char* hex = "0123456789abcdef";
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      if (k % 24 == 0) out += "\n";
      const auto b = static_cast<unsigned char>(bytes[k]);
      out += "0x";
      out += hex[b >> 4];
      out += hex[b & 15];
      out += ',';
    }
    out += "0};\n";
    names.push_back(arg.substr(0, eq));
    names.push_back(std::to_string(bytes.size()));
  }
  out += "}  // namespace\n\nconst EmbeddedFile " + table + "[] = {\n";
  for (std::size_t i = 0; i < names.size(); i += 2) {
    out +=
        "    {\"" + names[i] + "\", data_" + std::to_string(i / 2) + ", " + names[i + 1] + "},\n";
  }
  out += "};\nconst std::size_t " + table + "_count = " + std::to_string(names.size() / 2) +
         ";\n\n}  // namespace vexo::fw::assets\n";
  std::ofstream file(argv[1], std::ios::binary);
  file << out;
  return file ? 0 : 1;
}
