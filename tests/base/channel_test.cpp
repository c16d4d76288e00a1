#include "base/channel.h"

#include <gtest/gtest.h>

#include <thread>

namespace vexo {
namespace {

TEST(Channel, DeliversInOrderThenReportsTheClosedSender) {
  auto [tx, rx] = make_channel<int>();
  std::thread worker([tx = std::move(tx)]() mutable {
    for (int i = 0; i < 3; ++i) tx.send(i);
  });
  worker.join();
  for (int i = 0; i < 3; ++i) {
    auto got = rx.try_receive();
    ASSERT_TRUE(got.value);
    EXPECT_EQ(*got.value, i);
    EXPECT_FALSE(got.closed);
  }
  EXPECT_TRUE(rx.try_receive().closed);
}

TEST(Channel, EmptyWhileTheSenderLivesAndSendFailsOnceTheReceiverIsGone) {
  auto [tx, rx] = make_channel<int>();
  auto got = rx.try_receive();
  EXPECT_FALSE(got.value);
  EXPECT_FALSE(got.closed);
  { auto dropped = std::move(rx); }
  EXPECT_FALSE(tx.send(1));
}

}  // namespace
}  // namespace vexo
