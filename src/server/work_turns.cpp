/*
 * Counts free turns under one mutex and keeps two lines of waiters that live on the waiting
 * threads' stacks, with the kBeforeOthers line served ahead of the arrival line. Turn's
 * constructor calls Take and its destructor calls Give.
 */
#include "server/work_turns.h"

#include <algorithm>
#include <thread>

namespace numora {

WorkTurns::WorkTurns(std::size_t turns) : free_(std::max<std::size_t>(turns, 1)) {}

std::size_t WorkTurns::ForThisComputer() {
  return std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
}

void WorkTurns::Take(Order order) {
  std::unique_lock<std::mutex> lock(mutex_);
  // A free turn is taken at once only when nobody is waiting, so a newcomer never overtakes a
  // sleeper.
  if (free_ > 0 && first_.empty() && queue_.empty()) {
    --free_;
    return;
  }
  Waiter me;
  (order == Order::kBeforeOthers ? first_ : queue_).push_back(&me);
  me.woken.wait(lock, [&me] { return me.admitted; });
}

void WorkTurns::Give() {
  const std::lock_guard<std::mutex> lock(mutex_);
  std::list<Waiter*>& line = first_.empty() ? queue_ : first_;
  if (line.empty()) {
    ++free_;
    return;
  }
  // The turn passes straight to the next waiter: one that came later cannot take it first.
  Waiter* next = line.front();
  line.pop_front();
  next->admitted = true;
  next->woken.notify_one();
}

std::size_t WorkTurns::waiting() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return first_.size() + queue_.size();
}

}  // namespace numora
