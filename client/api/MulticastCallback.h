#pragma once
// A multicast callback as a value: `cb = cb + handler` appends a handler; invoking runs every
// handler in the order added. Copies share nothing, so appending to a copy leaves the original
// as it was. An empty callback runs nothing.
#include <functional>
#include <utility>
#include <vector>

namespace Corvel::Scripts::Controller::Core {

template <class... Args>
class MulticastCallback {
 public:
  using Handler = std::function<void(Args...)>;

  MulticastCallback() = default;
  MulticastCallback(Handler handler) {
    if (handler) handlers.push_back(std::move(handler));
  }

  friend MulticastCallback operator+(MulticastCallback left, Handler handler) {
    if (handler) left.handlers.push_back(std::move(handler));
    return left;
  }
  friend MulticastCallback operator+(MulticastCallback left, const MulticastCallback& right) {
    left.handlers.insert(left.handlers.end(), right.handlers.begin(), right.handlers.end());
    return left;
  }

  // Runs on a copy of the list, so a handler that changes the callback does not disturb this run.
  void operator()(Args... args) const {
    std::vector<Handler> snapshot = handlers;
    for (const Handler& h : snapshot) h(args...);
  }

  std::size_t Count() const { return handlers.size(); }
  bool Empty() const { return handlers.empty(); }
  explicit operator bool() const { return !handlers.empty(); }

 private:
  std::vector<Handler> handlers;
};

}  // namespace Corvel::Scripts::Controller::Core
