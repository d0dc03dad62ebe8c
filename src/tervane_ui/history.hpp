// A bounded back/forward history of visited places, generic over the kind of place.
//
//   History<Location> history(50);
//   history.visit(shown);                       // just before showing another place
//   if (auto previous = history.back(shown)) show(std::move(*previous));
//
// The back stack is oldest first; its last entry is where Back leads. `visit` keeps at most
// `limit` entries there (a full history slides: the oldest goes) and empties the forward stack,
// so the two stacks together never hold more than `limit`. Entries are owned: a removed entry
// is released at once (for the shell's locations that releases the page they hold).
// UI thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace tervane_ui::history {

template <class T>
class History {
 public:
  explicit History(std::size_t limit) : limit_(limit) {}

  void visit(T current) {
    back_.push_back(std::move(current));
    if (back_.size() > limit_) back_.erase(back_.begin());
    forward_.clear();
  }

  // The place to show on going back, or nothing; the shown place moves to the forward stack.
  std::optional<T> back(T current) { return step(back_, forward_, std::move(current)); }
  std::optional<T> forward(T current) { return step(forward_, back_, std::move(current)); }

  // Removes every entry of both stacks for which `test` holds, keeping the others' order.
  template <class Test>
  void forget(Test test) {
    std::erase_if(back_, test);
    std::erase_if(forward_, test);
  }

  // Removes repetitions judged by `same`: each run of same places in a stack keeps its first
  // entry, then trailing entries that are the shown place go, so Back and Forward never lead
  // to the place already shown.
  template <class Same>
  void collapse(const T& shown, Same same) {
    for (auto* stack : {&back_, &forward_}) {
      std::vector<T> kept;
      for (auto& entry : *stack) {
        if (kept.empty() || !same(kept.back(), entry)) kept.push_back(std::move(entry));
      }
      *stack = std::move(kept);
      while (!stack->empty() && same(stack->back(), shown)) stack->pop_back();
    }
  }

  const std::vector<T>& back_stack() const { return back_; }
  const std::vector<T>& forward_stack() const { return forward_; }
  std::size_t limit() const { return limit_; }
  bool can_go_back() const { return !back_.empty(); }
  bool can_go_forward() const { return !forward_.empty(); }

 private:
  static std::optional<T> step(std::vector<T>& from, std::vector<T>& to, T current) {
    if (from.empty()) return std::nullopt;
    T taken = std::move(from.back());
    from.pop_back();
    to.push_back(std::move(current));
    return taken;
  }

  std::vector<T> back_;
  std::vector<T> forward_;
  std::size_t limit_;
};

}  // namespace tervane_ui::history
