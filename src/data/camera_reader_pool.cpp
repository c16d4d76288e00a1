/*
 * Adapts parallel_for to the runner signature the camera readers expect, turning a failed run into
 * a TaskFailure.
 */
#include "data/camera_reader_pool.h"

#include "base/parallel_for.h"
#include "kelo-mp4/worker_pool.h"

namespace vexo {
namespace {

std::optional<kelo::mp4::TaskFailure> run_on_worker_pool(std::size_t count, std::size_t limit,
                                                         void (*call)(const void*, std::size_t),
                                                         const void* task) {
  // The bare function pointer and its context are rebound as a callable, with the limit passed
  // through.
  const Result<void> done = parallel_for(
      count, [call, task](std::size_t i) { call(task, i); }, limit);
  if (!done) return kelo::mp4::TaskFailure{done.error()};
  return std::nullopt;
}

}  // namespace

void use_worker_pool_for_camera_readers() {
  kelo::mp4::set_parallel_runner(&run_on_worker_pool);
}

}  // namespace vexo
