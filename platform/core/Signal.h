#pragma once
// Multicast callbacks. Handlers run in the order they were connected. A handler may disconnect
// itself or any other, and may connect new ones, while the signal is being invoked: removed
// handlers that have not run yet are skipped, added ones first run on the next invocation.
// A Connection owned by a component (Component::Own) is disconnected when the component dies.
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Platform {

namespace detail {
struct SlotBase {
  bool connected = true;
  virtual ~SlotBase() = default;
};
}  // namespace detail

class Connection {
 public:
  Connection() = default;
  explicit Connection(std::weak_ptr<detail::SlotBase> slot) : slot_(std::move(slot)) {}
  void Disconnect() {
    if (auto s = slot_.lock()) s->connected = false;
    slot_.reset();
  }
  bool Connected() const {
    auto s = slot_.lock();
    return s && s->connected;
  }

 private:
  std::weak_ptr<detail::SlotBase> slot_;
};

template <class... Args>
class Signal {
 public:
  using Handler = std::function<void(Args...)>;

  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  ~Signal() {
    for (auto& s : slots_) s->connected = false;
  }

  Connection Connect(Handler handler) {
    auto slot = std::make_shared<Slot>();
    slot->fn = std::move(handler);
    slots_.push_back(slot);
    return Connection(slot);
  }

  // A handler's exception goes to the caller (the handlers after it do not run); the signal is
  // left as if the invocation had ended, so later ones still drop removed handlers.
  void Invoke(Args... args) {
    struct Depth {
      Signal& signal;
      explicit Depth(Signal& s) : signal(s) { ++signal.depth_; }
      ~Depth() {
        if (--signal.depth_ == 0) signal.Compact();
      }
    } depth(*this);
    const std::size_t count = slots_.size();
    for (std::size_t i = 0; i < count && i < slots_.size(); ++i) {
      std::shared_ptr<Slot> slot = slots_[i];  // keeps the handler alive while it runs
      if (slot->connected) slot->fn(args...);
    }
  }

  void DisconnectAll() {
    for (auto& s : slots_) s->connected = false;
    if (depth_ == 0) Compact();
  }

  std::size_t Count() const {
    std::size_t n = 0;
    for (auto& s : slots_) n += s->connected ? 1 : 0;
    return n;
  }
  bool Empty() const { return Count() == 0; }

 private:
  struct Slot : detail::SlotBase {
    Handler fn;
  };

  void Compact() {
    std::erase_if(slots_, [](const std::shared_ptr<Slot>& s) { return !s->connected; });
  }

  std::vector<std::shared_ptr<Slot>> slots_;
  int depth_ = 0;
};

}  // namespace Platform
