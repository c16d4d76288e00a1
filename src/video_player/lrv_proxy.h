#pragma once
// The camera's low-resolution proxy of a video: a file of the same stem with the extension
// "lrv" (any letter case), beside the video or in a subfolder named "lrv" (any case).

#include <filesystem>
#include <optional>
#include <string_view>

namespace vexo {

// The first file of `folder`, in listing order, whose stem is `stem` exactly and whose
// extension is "lrv" in any case; nothing when the folder cannot be listed.
std::optional<std::filesystem::path> scan_dir_for_lrv(std::string_view stem,
                                                      const std::filesystem::path& folder);

std::optional<std::filesystem::path> find_lrv_proxy(const std::filesystem::path& video);

}  // namespace vexo
