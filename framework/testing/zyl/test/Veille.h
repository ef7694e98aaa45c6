// Test support: a watch over work that must not wait for ever. After the
// delay, unless the work ended first (the object destroyed or arrete()),
// it runs the action once on a thread of its own (what ends the wait: a
// session terminated, a lock let go) and remembers it did, so that the
// test fails instead of hanging.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace zyl::test {

class Veille {
 public:
  Veille(std::chrono::milliseconds delai, std::function<void()> action)
      : fil_([this, delai, action = std::move(action)] {
          std::unique_lock verrou(garde_);
          if (signal_.wait_for(verrou, delai, [this] { return fini_; })) return;
          declenchee_ = true;
          verrou.unlock();
          action();
        }) {}
  ~Veille() { arrete(); }
  Veille(Veille const&) = delete;
  Veille& operator=(Veille const&) = delete;

  // Ends the watch (waiting for its action if it runs); whether the action
  // ran.
  bool arrete() {
    {
      std::lock_guard verrou(garde_);
      fini_ = true;
    }
    signal_.notify_one();
    if (fil_.joinable()) fil_.join();
    return declenchee_;
  }

 private:
  std::mutex garde_;
  std::condition_variable signal_;
  bool fini_ = false;
  bool declenchee_ = false;
  std::thread fil_;
};

}  // namespace zyl::test
