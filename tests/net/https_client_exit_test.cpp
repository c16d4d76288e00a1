// A job that used the client may still be ending while the program exits: it was dropped
// and retired, and the joiner of retired threads waits for it from the exit handlers. The
// TLS library keeps some state per thread; the thread must be able to free it whenever it
// ends, whatever order the process's exit handlers run in. Under the leak checker a thread
// whose state outlived the library's own bookkeeping is reported when the process ends.

#include <gtest/gtest.h>

#include <cstdlib>
#include <semaphore>

#include "base/background_job.h"
#include "base/thread_retirement.h"
#include "net/https_client.h"

namespace vexo {
namespace {

std::binary_semaphore exit_test_asked{0};
std::binary_semaphore exit_test_may_end{0};

// In a fresh process, so that the job's request is the client's first use: that use sets up
// the TLS library, on the job's thread.
TEST(HttpsClientExitDeathTest, AJobEndingDuringTheExitLeavesNothingBehind) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // The joiner of retired threads exists first, as it does once any work was dropped.
        retire_thread(std::jthread([] {}));
        // Registered before the client's first use, so it runs after whatever exit handler
        // that use registers, and before the joiner waits for the job.
        std::atexit([] { exit_test_may_end.release(); });
        {
          BackgroundJob<bool> job = start_job<bool>([]() -> Result<bool> {
            (void)https_get(HttpRequest{.url = "http://127.0.0.1:9/"});
            exit_test_asked.release();
            exit_test_may_end.acquire();
            return true;
          });
          exit_test_asked.acquire();
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vexo
