#pragma once
// Holds the threads that wait on it (a test server's threads, stopped at a checkpoint) until the
// test opens it, or for 30 s at most. Share it with the waiting threads through a shared_ptr and
// keep an OpenAtExit beside it, so a test that ends early (a failed assertion) leaves no thread
// waiting on a gate that is gone.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace Corvel::Testing {

class Gate {
 public:
  void Wait() {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait_for(lock, std::chrono::seconds(30), [this] { return open_; });
  }
  void Open() {
    {
      std::lock_guard<std::mutex> lock(m_);
      open_ = true;
    }
    cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

// Opens the gate when the scope ends, however it ends.
struct OpenAtExit {
  std::shared_ptr<Gate> gate;
  ~OpenAtExit() { gate->Open(); }
};

}  // namespace Corvel::Testing
