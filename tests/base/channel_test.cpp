/*
 * Checks the sender and receiver ends of the unbounded and the bounded channel: order, capacity,
 * blocking, and what one end sees when the other is gone. Values queued before the sender leaves
 * are still delivered, and only then does the receiver see the channel closed. Tests drop an end
 * by moving it into a local whose scope ends, or into a thread's closure. A lost wake-up shows as
 * a hang, not as a failed check.
 */
#include "base/channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace vexo {
namespace {

TEST(Channel, DeliversInOrderThenReportsTheClosedSender) {
  auto [tx, rx] = make_channel<int>();
  std::thread worker([tx = std::move(tx)]() mutable {
    for (int i = 0; i < 3; ++i) tx.send(i);
  });
  // Once joined, the thread has sent all its values and its closure, which owned the sender, is
  // gone. The loop below still gets 0, 1 and 2 with closed false.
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

TEST(BoundedChannel, HoldsAtMostItsCapacityAndTrySendKeepsTheRefusedValue) {
  auto [tx, rx] = make_bounded_channel<std::unique_ptr<int>>(2);
  auto a = std::make_unique<int>(1);
  auto b = std::make_unique<int>(2);
  auto c = std::make_unique<int>(3);
  EXPECT_EQ(tx.try_send(a), TrySend::sent);
  EXPECT_EQ(tx.try_send(b), TrySend::sent);
  // Move-only values show who owns what: the refused pointer stays in c, so the same one can be
  // sent again once a receive has freed a slot.
  EXPECT_EQ(tx.try_send(c), TrySend::full);
  ASSERT_TRUE(c);  // not moved from
  EXPECT_EQ(**rx.try_receive().value, 1);
  EXPECT_EQ(tx.try_send(c), TrySend::sent);
  EXPECT_EQ(**rx.try_receive().value, 2);
  EXPECT_EQ(**rx.try_receive().value, 3);
  const auto none = rx.try_receive();
  EXPECT_FALSE(none.value);
  EXPECT_FALSE(none.closed);
}

TEST(BoundedChannel, ABlockedSendWaitsForRoomAndReturnsWhenTheReceiverLeaves) {
  auto [tx, rx] = make_bounded_channel<int>(1);
  ASSERT_TRUE(tx.send(1));
  std::atomic<int> sent{0};
  std::thread producer([&, tx = std::move(tx)]() mutable {
    sent += tx.send(2) ? 1 : 0;  // waits: the channel is full
    sent += tx.send(3) ? 1 : 0;  // waits until the receiver is gone, then fails
    // Marks that both sends have returned. The total of 11 is 1 for the send of 2, nothing for the
    // send of 3, and 10 here; 12 would mean the last send had succeeded.
    sent += 10;
  });
  std::optional<int> first;
  while (!first) {
    first = rx.try_receive().value;
    std::this_thread::yield();
  }
  EXPECT_EQ(*first, 1);
  while (sent.load() == 0) std::this_thread::yield();  // the room let the second send through
  {
    // The value 2 still fills the only slot, so the send of 3 cannot succeed before the receiver
    // goes.
    auto gone = std::move(rx);
  }
  producer.join();
  EXPECT_EQ(sent.load(), 11);
}

TEST(BoundedChannel, TheReceiverSeesTheChannelClosedOnlyOnceTheQueueIsEmpty) {
  auto [tx, rx] = make_bounded_channel<int>(4);
  ASSERT_TRUE(tx.send(7));
  {
    auto gone = std::move(tx);
  }
  auto first = rx.try_receive();
  EXPECT_EQ(first.value, 7);
  EXPECT_FALSE(first.closed);
  EXPECT_TRUE(rx.try_receive().closed);
  auto [tx2, rx2] = make_bounded_channel<int>(1);
  { auto gone = std::move(rx2); }
  int v = 1;
  EXPECT_EQ(tx2.try_send(v), TrySend::closed);
  EXPECT_TRUE(tx2.receiver_gone());
}

// A waiting consumer must wake for each value and for the sender's departure, and must take
// the values queued before that departure first; a missed wake-up hangs the test.
TEST(BoundedChannel, ReceiveWaitsForValuesThenEndsWhenTheSenderLeaves) {
  auto [tx, rx] = make_bounded_channel<int>(2);
  std::vector<int> got;
  std::thread consumer([&, rx = std::move(rx)]() mutable {
    while (auto v = rx.receive()) got.push_back(*v);
  });
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(tx.send(i));  // the last sends wait for room
  int six = 6;
  while (tx.try_send(six) != TrySend::sent) std::this_thread::yield();
  {
    auto gone = std::move(tx);
  }
  // The consumer fills got without a lock, so it may be read only after this join.
  consumer.join();
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace vexo
