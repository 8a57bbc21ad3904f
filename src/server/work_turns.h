#pragma once

// Turns at the processor for the requests' own work: at most a few at once (as many as the
// processor has cores), the others waiting asleep in the order they came. A class's requests
// arrive in the same moment; run all at once, hundreds of threads share two cores, and each
// request — also the one that stores a group of runs, which everyone waits for — gets a
// hundredth of a core. In turns, each piece of work runs nearly alone and is done in the time its
// instructions take, and what does not take a turn (storing a group and answering it) goes
// before it.

#include <condition_variable>
#include <cstddef>
#include <list>
#include <mutex>

namespace numora {

class WorkTurns {
 public:
  // At most turns at once; at least one.
  explicit WorkTurns(std::size_t turns);
  // The number of turns for this computer: its processor's cores (hardware threads), at least 1.
  static std::size_t ForThisComputer();

  // Which requests a waiting one lets go first: those that came before it, or only those of its
  // own kind that came before it (a finished run's replay, which the stores of its group wait
  // for, goes before the hubs in line).
  enum class Order { kArrival, kBeforeOthers };

  // A turn, held from its making until it ends: waits until one is free and every request to go
  // before it has had its turn.
  class Turn {
   public:
    explicit Turn(WorkTurns& turns, Order order = Order::kArrival) : turns_(turns) {
      turns_.Take(order);
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    ~Turn() { turns_.Give(); }

   private:
    WorkTurns& turns_;
  };

  // Requests waiting for a turn now.
  std::size_t waiting() const;

 private:
  struct Waiter {
    std::condition_variable woken;
    bool admitted = false;
  };
  void Take(Order order);
  void Give();

  mutable std::mutex mutex_;
  std::size_t free_;
  // Oldest first, those going before the others in a line of their own; each is woken alone,
  // never the whole line.
  std::list<Waiter*> first_;
  std::list<Waiter*> queue_;
};

}  // namespace numora
