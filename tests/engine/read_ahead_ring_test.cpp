// SPDX-License-Identifier: GPL-3.0-or-later
// The reading ahead on its own: every item read once and given its turn once, in order, each
// reading before its turn and after the turn of the item that had its place; failures of
// either side end the run without leaving a thread waiting; too few threads to be had.
#include "ReadAhead.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "TempDir.h"

namespace fotarel {
namespace {

// What the steps saw, checked as they go: a place read into while it still held an item
// without its turn, or a turn whose item was not read, is a fault.
class Recorder {
 public:
  explicit Recorder(std::size_t ahead) : places_(ahead, kEmpty) {}

  void Read(std::size_t i) {
    std::size_t& place = places_[i % places_.size()];
    if (place != kEmpty) Fault("item " + std::to_string(i) + " read into a full place");
    place = i;
    ++reads_;
  }
  bool Turn(std::size_t i) {
    std::size_t& place = places_[i % places_.size()];
    if (place != i) Fault("turn " + std::to_string(i) + " without its reading");
    place = kEmpty;
    turns.push_back(i);
    return true;
  }

  std::vector<std::size_t> turns;  // only the turns' thread touches it
  std::size_t reads() const { return reads_; }
  std::vector<std::string> Faults() {
    const std::lock_guard lock(mutex_);
    return faults_;
  }

 private:
  static constexpr std::size_t kEmpty = ~std::size_t{0};
  void Fault(std::string what) {
    const std::lock_guard lock(mutex_);
    faults_.push_back(std::move(what));
  }

  // A place is written by one reader and then by the turns, with the ring's lock between.
  std::vector<std::size_t> places_;
  std::atomic<std::size_t> reads_{0};
  std::mutex mutex_;
  std::vector<std::string> faults_;
};

std::vector<std::size_t> Upto(std::size_t n) {
  std::vector<std::size_t> all(n);
  for (std::size_t i = 0; i < n; ++i) all[i] = i;
  return all;
}

TEST(ReadAheadRing, EveryItemReadOnceAndGivenItsTurnInOrder) {
  for (const std::size_t ahead : {kAheadBatch, 2 * kAheadBatch, 64 * kAheadBatch})
    for (const int workers : {0, 1, 2, 7})
      // Short of a batch, a batch and one, a ring's worth and a short last batch, many rings.
      for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2},
                                      kAheadBatch + 1, ahead, ahead + 3, 10 * ahead + 5}) {
        SCOPED_TRACE(testing::Message()
                     << count << " items, " << ahead << " ahead, " << workers << " readers");
        Recorder seen(ahead);
        EXPECT_EQ(ReadAhead(
                      count, ahead, workers, [&](std::size_t i) { seen.Read(i); },
                      [&](std::size_t i) { return seen.Turn(i); }),
                  workers);
        EXPECT_EQ(seen.Faults(), std::vector<std::string>());
        EXPECT_EQ(seen.turns, Upto(count));
        EXPECT_EQ(seen.reads(), count);
      }
}

// While a turn waits, the readers read up to the ring's end and then wait too: the turn is
// told so (a flush then need not wait for more copies), and no reading comes while it holds,
// until a turn frees a place or for good once every item is read. With no readers, this thread
// reads a ring and then gives its turns, told the same.
TEST(ReadAheadRing, ATurnIsToldWhenNothingMoreIsRead) {
  constexpr std::size_t kAhead = 2 * kAheadBatch, kCount = 10 * kAhead + 3;
  for (const int workers : {0, 1, 3}) {
    SCOPED_TRACE(testing::Message() << workers << " readers");
    Recorder seen(kAhead);
    std::mutex mutex;
    std::condition_variable told;
    bool idle = false;
    int busyAgain = 0;  // readers that went on after all had waited
    std::atomic<int> readWhileIdle{0};
    const auto read = [&](std::size_t i) {
      {
        const std::lock_guard lock(mutex);
        if (idle) ++readWhileIdle;
      }
      seen.Read(i);
    };
    const auto turn = [&](std::size_t i) {
      std::unique_lock lock(mutex);
      // Not a time that is measured: only a run that never says it ends here.
      if (!told.wait_for(lock, std::chrono::seconds(30), [&] { return idle; }))
        ADD_FAILURE() << "never told at turn " << i;
      lock.unlock();
      return seen.Turn(i);
    };
    const auto onIdle = [&](bool now) {
      const std::lock_guard lock(mutex);
      if (idle && !now) ++busyAgain;
      idle = now;
      told.notify_all();
    };
    ASSERT_EQ(ReadAhead(kCount, kAhead, workers, read, turn, onIdle), workers);
    EXPECT_EQ(seen.turns, Upto(kCount));
    EXPECT_EQ(readWhileIdle, 0);
    EXPECT_GE(busyAgain, static_cast<int>(kCount / kAhead) - 1);
    EXPECT_EQ(seen.Faults(), std::vector<std::string>());
  }
}

// The furthest item that may have been read when the run ended at `last`: the readers, and
// with none this thread, are at most a ring ahead.
std::size_t FurthestRead(std::size_t last, std::size_t ahead) {
  return last + ahead - 1;
}

// A failure of either side ends the run at its item, with the readers stopped and joined:
// none is left waiting for a turn that will not come.
TEST(ReadAheadRing, FailuresEndTheRunAtTheirItem) {
  constexpr std::size_t kAhead = 2 * kAheadBatch, kCount = 10 * kAhead;
  for (const int workers : {0, 3})
    for (const bool inTurn : {false, true})
      for (const std::size_t failing : {std::size_t{0}, std::size_t{1}, kAhead + 3}) {
        SCOPED_TRACE(testing::Message()
                     << workers << " readers, " << (inTurn ? "a turn" : "a reading") << " fails at "
                     << failing);
        Recorder seen(kAhead);
        std::atomic<std::size_t> lastRead{0};
        const auto read = [&](std::size_t i) {
          lastRead = std::max<std::size_t>(lastRead, i);
          if (!inTurn && i == failing) throw std::runtime_error("cannot read " + std::to_string(i));
          seen.Read(i);
        };
        const auto turn = [&](std::size_t i) {
          if (inTurn && i == failing) throw std::runtime_error("cannot place " + std::to_string(i));
          return seen.Turn(i);
        };
        try {
          ReadAhead(kCount, kAhead, workers, read, turn);
          ADD_FAILURE() << "no failure came out";
        } catch (const std::runtime_error& e) {
          EXPECT_EQ(std::string(e.what()),
                    (inTurn ? "cannot place " : "cannot read ") + std::to_string(failing));
        }
        EXPECT_EQ(seen.turns, Upto(failing));
        EXPECT_LE(lastRead, FurthestRead(failing, kAhead));
        EXPECT_EQ(seen.Faults(), std::vector<std::string>());
      }
}

// A turn that ends the run: no later turn comes, and the readers stop and are joined.
TEST(ReadAheadRing, ATurnEndsTheRun) {
  constexpr std::size_t kAhead = 2 * kAheadBatch, kCount = 10 * kAhead;
  for (const int workers : {0, 3})
    for (const std::size_t last : {std::size_t{0}, std::size_t{5}, kCount - 1}) {
      SCOPED_TRACE(testing::Message() << workers << " readers, the run ends before " << last);
      Recorder seen(kAhead);
      std::atomic<std::size_t> lastRead{0};
      EXPECT_EQ(ReadAhead(
                    kCount, kAhead, workers,
                    [&](std::size_t i) {
                      lastRead = std::max<std::size_t>(lastRead, i);
                      seen.Read(i);
                    },
                    [&](std::size_t i) { return i < last && seen.Turn(i); }),
                workers);
      EXPECT_EQ(seen.turns, Upto(last));
      EXPECT_LE(lastRead, FurthestRead(last, kAhead));
      EXPECT_EQ(seen.Faults(), std::vector<std::string>());
    }
}

// Runs `body` in a child that can start at most `threads` more threads, and gives its exit
// status: 77 when that limit did not hold, -1 when it did not end within a minute.
int WithThreadsToBeHad(int threads, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(60);  // a run left waiting ends here
    // Stacks larger than those that threads ended earlier in this process left cached, and
    // room for `threads` of them and the run besides.
    constexpr std::size_t kStack = std::size_t{256} << 20;
    pthread_attr_t attr;
    ::pthread_attr_init(&attr);
    ::pthread_attr_setstacksize(&attr, kStack);
    ::pthread_setattr_default_np(&attr);
    const rlimit limit{test::AddressSpace() + threads * kStack + kStack / 8, RLIM_INFINITY};
    ::setrlimit(RLIMIT_AS, &limit);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// How many threads a child under that limit could start, up to three.
int Startable(int threads) {
  return WithThreadsToBeHad(threads, [] {
    std::vector<std::thread> started;
    std::atomic<bool> go{false};
    try {
      while (started.size() < 3) started.emplace_back([&go] { go.wait(false); });
    } catch (const std::system_error&) {
    }
    go = true;
    go.notify_all();
    for (std::thread& t : started) t.join();
    return static_cast<int>(started.size());
  });
}

// Where fewer threads start than asked for, the ones that did read everything; where none
// does, this thread reads each item and gives it its turn, as with no workers asked for.
TEST(ReadAheadRing, FewerThreadsToBeHadThanAskedFor) {
  for (const int threads : {0, 1}) {
    SCOPED_TRACE(testing::Message() << threads << " threads to be had");
    ASSERT_EQ(Startable(threads), threads) << "the limit does not hold on this machine";
    const int status = WithThreadsToBeHad(threads, [threads] {
      Recorder seen(kAheadBatch);
      const int readers = ReadAhead(
          100, kAheadBatch, 3, [&](std::size_t i) { seen.Read(i); },
          [&](std::size_t i) { return seen.Turn(i); });
      if (readers != threads) return 1;
      if (!seen.Faults().empty()) return 2;
      return seen.turns == Upto(100) && seen.reads() == 100u ? 0 : 3;
    });
    EXPECT_EQ(status, 0) << "-1: the run did not end; 1: other readers; 2, 3: wrong turns";
  }
}

}  // namespace
}  // namespace fotarel
