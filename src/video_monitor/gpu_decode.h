#pragma once
// The utilisation of the graphics cards' video-decode engines, from nvidia-smi where it is
// installed; no other tool reports it on this system.

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

// The first candidate that is an executable file, searched as ffmpeg is (`tool_candidates`) in
// this process's PATH.
std::optional<std::filesystem::path> find_nvidia_smi();

// nvidia-smi's arguments for the decoder utilisation of every card, one number a line.
std::vector<std::string> nvidia_smi_decoder_args();

// The sum of the lines that are numbers (cards that cannot tell write "[N/A]" or the like);
// absent when none is.
std::optional<double> parse_decoder_utilisation(std::string_view output);

// One reading: absent when the tool is not given, cannot run, ends in failure or is stopped.
std::optional<double> gpu_decode_utilisation(const std::optional<std::filesystem::path>& nvidia_smi,
                                             const std::stop_token& stop = {});

}  // namespace vexo
