#pragma once
// The "key values..." lines that the real-data fixture scripts write next to their tracks.

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vexo::testing {

// Every line's first word and the numbers after it; a repeated key keeps its last line.
inline std::map<std::string, std::vector<double>> read_key_values(
    const std::filesystem::path& path) {
  std::map<std::string, std::vector<double>> out;
  std::ifstream in(path);
  std::string text;
  while (std::getline(in, text)) {
    std::istringstream words(text);
    std::string key;
    words >> key;
    std::vector<double>& values = out[key];
    values.clear();
    for (std::string w; words >> w;) values.push_back(std::stod(w));
  }
  return out;
}

}  // namespace vexo::testing
