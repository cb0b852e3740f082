// A channel that holds one value at a time. Senders wait while it is full, so
// a producer runs no further ahead than its consumer. Receiving gives nothing
// once every sender is gone; sending fails once the receiver is gone.
//
// A value handed over per line would cost two thread switches per line if
// every wait slept, so each side first spins briefly on the slot's state.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace fw::shell {

namespace detail {

// Waits up to a few tens of microseconds for `ready()` without sleeping.
template <class Ready>
void spin_until(Ready&& ready) {
  for (int i = 0; i < 2000; ++i) {
    if (ready()) return;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
}

template <class T>
struct ChannelState {
  std::mutex mutex;
  std::condition_variable emptied;  // a sender may put its value in
  std::condition_variable filled;   // the receiver may take a value, or every sender left
  std::optional<T> slot;
  std::atomic<bool> full = false;  // mirrors `slot` for the spinning, read without the mutex
  std::size_t senders = 1;
  bool receiver_alive = true;
};
}  // namespace detail

template <class T>
class Sender {
 public:
  explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
  Sender(const Sender& other) : state_(other.state_) {
    if (state_) {
      std::lock_guard lock(state_->mutex);
      ++state_->senders;
    }
  }
  Sender(Sender&& other) noexcept = default;
  Sender& operator=(const Sender&) = delete;
  Sender& operator=(Sender&&) = delete;
  ~Sender() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    if (--state_->senders == 0) state_->filled.notify_all();
  }

  // Waits for the slot to be free. False when the receiver is gone: the value
  // is dropped.
  bool send(T value) {
    detail::spin_until([this] { return !state_->full.load(std::memory_order_acquire); });
    std::unique_lock lock(state_->mutex);
    state_->emptied.wait(lock, [&] { return !state_->slot || !state_->receiver_alive; });
    if (!state_->receiver_alive) return false;
    state_->slot.emplace(std::move(value));
    state_->full.store(true, std::memory_order_release);
    state_->filled.notify_one();
    return true;
  }

 private:
  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Receiver {
 public:
  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      close();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { close(); }

  // Waits for the next value; nothing once it is empty and every sender is gone.
  std::optional<T> recv() {
    detail::spin_until([this] { return state_->full.load(std::memory_order_acquire); });
    std::unique_lock lock(state_->mutex);
    state_->filled.wait(lock, [&] { return state_->slot || state_->senders == 0; });
    if (!state_->slot) return std::nullopt;
    std::optional<T> value(std::move(state_->slot));
    state_->slot.reset();
    state_->full.store(false, std::memory_order_release);
    state_->emptied.notify_one();
    return value;
  }

 private:
  void close() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->receiver_alive = false;
    state_->slot.reset();
    state_->full.store(false, std::memory_order_release);
    state_->emptied.notify_all();
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
  auto state = std::make_shared<detail::ChannelState<T>>();
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace fw::shell
