#include "video360_gpu/video360_gpu.h"

// Stub for the parallel work: replaced by the GPU renderer.
namespace vexo {

ViewBlock view_block_from_layout(const kelo::proj::EacLayout&) { return {}; }
ViewBlock view_block_for_proxy(std::uint32_t, std::uint32_t) { return {}; }
Video360Gpu::~Video360Gpu() = default;
Result<std::shared_ptr<Video360Gpu>> create_360_pipeline(const fw::RenderHandles&) {
  return Err(std::string("not built"));
}
void store_view_block(Video360GpuState&, const ViewBlock&) {}
void upload_nv12_textures(Video360GpuState&, const std::vector<kelo::video::Nv12Frame>&,
                          double) {}
bool gpu_view_ready(const Video360GpuState&) { return false; }
std::array<float, 88> globals_block(const Video360GpuState&, const Paint360&) { return {}; }
void prepare_360_paint(const Paint360&) {}
void paint_360_view(const Paint360&) {}

}  // namespace vexo
