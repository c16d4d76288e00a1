/*
 * Sets the calling thread's name through pthreads.
 */
#include "video_player/thread_name.h"

#include <pthread.h>

#include <array>
#include <cstddef>

namespace vexo {

void name_this_thread(const char* name) {
  // Zero-filled and never written at index 15, so the copy stays terminated.
  std::array<char, 16> kept{};
  for (std::size_t i = 0; i + 1 < kept.size() && name[i] != '\0'; ++i) kept[i] = name[i];
  pthread_setname_np(pthread_self(), kept.data());
}

}  // namespace vexo
