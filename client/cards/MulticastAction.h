#pragma once
// A multicast action without arguments, as a value: `action = action + handler` appends a
// handler, invoking runs every handler in the order added, on a copy of the list, so a handler
// that adds or removes handlers while it runs changes the next run, not this one. Unlike a plain
// list of functions it can take a handler out again: Add returns an id for Remove (a handler that
// wants to run once removes itself with it).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Corvel::Utility {

class MulticastAction {
 public:
  using Handler = std::function<void()>;
  using HandlerId = std::uint64_t;

  MulticastAction() = default;
  MulticastAction(Handler handler) { Add(std::move(handler)); }

  friend MulticastAction operator+(MulticastAction left, Handler handler) {
    left.Add(std::move(handler));
    return left;
  }

  // Appends the handler (an empty one is ignored and gets id 0).
  HandlerId Add(Handler handler);
  // Takes out the handler with this id; false when there is none.
  bool Remove(HandlerId id);

  void operator()() const;

  std::size_t Count() const { return handlers.size(); }

 private:
  std::vector<std::pair<HandlerId, Handler>> handlers;
};

}  // namespace Corvel::Utility
