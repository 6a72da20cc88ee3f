// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReadAhead.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace fotarel {

namespace {

// The places of the ring and who may use them, behind one lock: readers wait on `freed_`
// for the places of their batch, the turns wait on `filled_` for the next place, and that
// is all the waiting there is.
class Ring {
 public:
  Ring(std::size_t count, std::size_t ahead, const AheadIdle& idle)
      : count_(count), ahead_(ahead), idle_(idle), places_(ahead) {
    for (std::size_t p = 0; p < ahead; ++p) places_[p].item = p;
  }

  void Reader(const AheadStep& read) {
    {
      std::unique_lock lock(mutex_);
      const bool was = idleReaders_ == readers_;
      ++readers_;
      if (idle_ && was) idle_(false);
    }
    for (;;) {
      std::size_t from = 0, to = 0;
      if (!NextBatch(from, to)) return Ended();
      for (std::size_t i = from; i < to; ++i) {
        std::exception_ptr failure;
        try {
          read(i);
        } catch (...) {
          failure = std::current_exception();
        }
        {
          const std::lock_guard lock(mutex_);
          places_[i % ahead_].failure = failure;
          places_[i % ahead_].filled = true;
          if (stop_) return;
        }
        filled_.notify_one();
      }
    }
  }

  void Turns(const AheadTurn& turn) {
    for (std::size_t i = 0; i < count_; ++i) {
      Place& place = places_[i % ahead_];
      std::exception_ptr failure;
      {
        std::unique_lock lock(mutex_);
        filled_.wait(lock, [&] { return place.filled; });
        failure = std::exchange(place.failure, nullptr);
      }
      if (failure) std::rethrow_exception(failure);
      if (!turn(i)) return;
      {
        const std::lock_guard lock(mutex_);
        place.filled = false;
        place.item = i + ahead_;
      }
      // Once a batch, every waiting reader looks again whether the last place of its batch is
      // free (a short last batch's too: its place frees ahead - 1 turns before the end, and
      // a batch ends among them).
      if (i % kAheadBatch == 0) freed_.notify_all();
    }
  }

  void Stop() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    freed_.notify_all();
  }

 private:
  struct Place {
    std::size_t item = 0;  // the item this place is for
    bool filled = false;   // holds the reading of that item
    std::exception_ptr failure;
  };

  // Batch 0 is the first item alone; batch b > 0 holds items 1 + (b - 1) * kAheadBatch on.
  static std::size_t First(std::size_t batch) {
    return batch == 0 ? 0 : 1 + (batch - 1) * kAheadBatch;
  }

  // The next batch once its places are free; false when there is none, or the run stops.
  bool NextBatch(std::size_t& from, std::size_t& to) {
    std::unique_lock lock(mutex_);
    const std::size_t batch = nextBatch_++;
    from = First(batch);
    to = std::min(First(batch + 1), count_);
    if (from >= count_) return false;
    const Place& last = places_[(to - 1) % ahead_];
    const auto free = [&] { return stop_ || last.item == to - 1; };
    if (!free()) {
      Idle(lock, +1);
      freed_.wait(lock, free);
      Idle(lock, -1);
    }
    return !stop_;
  }

  void Ended() {
    std::unique_lock lock(mutex_);
    Idle(lock, +1);
  }

  // One reader more (+1) or fewer (-1) that reads nothing; told when all or none of them.
  void Idle(std::unique_lock<std::mutex>&, int change) {
    const bool was = idleReaders_ == readers_;
    idleReaders_ += change;
    const bool is = idleReaders_ == readers_;
    if (idle_ && was != is) idle_(is);
  }

  const std::size_t count_, ahead_;
  const AheadIdle& idle_;
  std::mutex mutex_;
  std::condition_variable freed_, filled_;
  std::vector<Place> places_;
  std::size_t nextBatch_ = 0;
  bool stop_ = false;
  int readers_ = 0;      // started
  int idleReaders_ = 0;  // waiting for a place, or ended
};

// Stops the readers on the way out, also when a turn throws, before the threads are joined.
class StopGuard {
 public:
  explicit StopGuard(Ring& ring) : ring_(ring) {}
  StopGuard(const StopGuard&) = delete;
  StopGuard& operator=(const StopGuard&) = delete;
  ~StopGuard() { ring_.Stop(); }

 private:
  Ring& ring_;
};

// The longest this thread reads ahead with no readers before it gives the items read their
// turns: a name and the bar come, and a stop is heeded, at most about this late, as late as a
// copy made ahead waits for its flush with readers (on a slow card, where a ring of photos
// takes a minute and more to read).
constexpr auto kLongestAhead = std::chrono::seconds(2);

// With no readers: this thread reads up to a ring of items, then gives each its turn, so that
// the copies made ahead of them wait for one flush together and not for one each. A reading
// that throws ends the batch; the items before it have their turns first.
void ReadInBatches(std::size_t count, std::size_t ahead, const AheadStep& read,
                   const AheadTurn& turn, const AheadIdle& idle) {
  using Clock = std::chrono::steady_clock;
  for (std::size_t from = 0; from < count;) {
    if (idle) idle(false);
    const Clock::time_point start = Clock::now();
    std::size_t to = from;
    std::exception_ptr failure;
    do {
      try {
        read(to);
      } catch (...) {
        failure = std::current_exception();
        break;
      }
      ++to;
    } while (to < count && to - from < ahead && Clock::now() - start < kLongestAhead);
    if (idle) idle(true);  // nothing is read while these turns wait
    for (; from < to; ++from)
      if (!turn(from)) return;
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace

int ReadAhead(std::size_t count, std::size_t ahead, int workers, const AheadStep& read,
              const AheadTurn& turn, const AheadIdle& idle) {
  Ring ring(count, ahead, idle);
  std::vector<std::jthread> threads;
  threads.reserve(static_cast<std::size_t>(std::max(workers, 0)));  // no growing below
  // Before the first thread, and destroyed before the threads are joined.
  const StopGuard guard(ring);
  for (int w = 0; w < workers; ++w) {
    try {
      threads.emplace_back([&ring, &read] { ring.Reader(read); });
    } catch (const std::system_error&) {
      break;  // no more threads to be had (a limit on processes or memory): fewer readers
    }
  }
  if (threads.empty()) {
    ReadInBatches(count, ahead, read, turn, idle);
    return 0;
  }
  ring.Turns(turn);
  return static_cast<int>(threads.size());
}

}  // namespace fotarel
