/*
 * Tests a channel that holds one value between copyable senders and a single receiver. send blocks
 * while a value waits in the slot. recv returns std::nullopt once every sender copy is gone and
 * the slot is empty. send returns false once the receiver is gone, including a send that was
 * already waiting.
 */
#include "plugins/shell/channel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace fw::shell {
namespace {

using namespace std::chrono_literals;

TEST(Channel, HoldsOneValueAndSenderWaitsWhileFull) {
  auto [sender, receiver] = make_channel<int>();
  ASSERT_TRUE(sender.send(1));
  std::atomic<bool> second_sent = false;
  // The producer owns a copy of the sender. The 100 ms sleep gives its blocked second send time to
  // show up as still unfinished.
  std::thread producer([&, s = Sender<int>(sender)]() mutable {
    s.send(2);
    second_sent = true;
  });
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(second_sent) << "a second value went into a full channel";
  EXPECT_EQ(receiver.recv(), 1);
  EXPECT_EQ(receiver.recv(), 2);
  producer.join();
  EXPECT_TRUE(second_sent);
}

TEST(Channel, ReceiveGivesTheLastValueThenNothingOnceEverySenderIsGone) {
  auto channel = make_channel<int>();
  std::optional<Sender<int>> first(std::move(channel.first));
  std::optional<Sender<int>> second(*first);
  ASSERT_TRUE(first->send(7));
  // Dropping first leaves the copy in second alive, so after taking 7 the receiver blocks until
  // the closer thread drops that last sender.
  first.reset();
  EXPECT_EQ(channel.second.recv(), 7);
  std::thread closer([&] {
    std::this_thread::sleep_for(50ms);
    second.reset();
  });
  EXPECT_EQ(channel.second.recv(), std::nullopt);  // woken by the last sender leaving
  closer.join();
}

TEST(Channel, SendFailsAndWakesOnceTheReceiverIsGone) {
  auto channel = make_channel<int>();
  ASSERT_TRUE(channel.first.send(1));
  // The receiver moves into the thread and is destroyed 50 ms later, which must wake the send
  // below that is blocked on the full slot.
  std::thread dropper([receiver = std::move(channel.second)]() mutable {
    std::this_thread::sleep_for(50ms);
    auto dropped = std::move(receiver);
  });
  EXPECT_FALSE(channel.first.send(2));  // was waiting on the full slot
  dropper.join();
  EXPECT_FALSE(channel.first.send(3));
}

}  // namespace
}  // namespace fw::shell
