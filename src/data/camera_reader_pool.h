#pragma once
// The camera readers (MP4, GPMF, VBOX) run their parallel work on the program's worker pool:
// they keep no threads of their own, and without this they run on the calling thread alone.

namespace vexo {

// Hands the process's worker pool to the camera readers; idempotent, any thread. The
// telemetry import calls it before reading.
void use_worker_pool_for_camera_readers();

}  // namespace vexo
