// SPDX-License-Identifier: GPL-3.0-or-later
#include "RefusedReads.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fotarel::test {

namespace {

// A denial that names its errno (Linux 6.14; the headers here may be older).
constexpr std::uint32_t DenyWith(int error) {
  return FAN_DENY | (static_cast<std::uint32_t>(error) & 0xFF) << 24;
}

}  // namespace

ReadListener::ReadListener(const std::string& path, std::function<void(int event)> answer,
                           bool folder)
    : answer_(std::move(answer)) {
  // The pre-content class is the one that may deny with an errno of its choice.
  fanotify_ = ::fanotify_init(FAN_CLASS_PRE_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE);
  if (fanotify_ < 0) {
    why_ = std::string("no fanotify listener: ") + std::strerror(errno);
    return;
  }
  const std::uint64_t events = folder ? FAN_OPEN_PERM | FAN_ONDIR : FAN_ACCESS_PERM;
  if (::fanotify_mark(fanotify_, FAN_MARK_ADD, events, AT_FDCWD, path.c_str()) != 0) {
    why_ = std::string("cannot watch the reads of ") + path + ": " + std::strerror(errno);
    ::close(fanotify_);
    fanotify_ = -1;
    return;
  }
  stop_ = ::eventfd(0, EFD_CLOEXEC);
  listener_ = std::thread([this] { Serve(); });
}

ReadListener::~ReadListener() {
  if (listener_.joinable()) {
    const std::uint64_t one = 1;
    (void)!::write(stop_, &one, sizeof one);
    listener_.join();
  }
  // Reads still waiting for an answer are allowed when the listener goes.
  if (fanotify_ >= 0) ::close(fanotify_);
  if (stop_ >= 0) ::close(stop_);
}

bool ReadListener::Answer(int event, std::uint32_t response) {
  const fanotify_response answer{event, response};
  return ::write(fanotify_, &answer, sizeof answer) >= 0;
}

void ReadListener::Serve() {
  alignas(fanotify_event_metadata) char buffer[4096];
  for (;;) {
    pollfd fds[2] = {{fanotify_, POLLIN, 0}, {stop_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents) return;
    if (!fds[0].revents) continue;
    ssize_t n = ::read(fanotify_, buffer, sizeof buffer);
    if (n <= 0) continue;
    auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
    for (; FAN_EVENT_OK(event, n); event = FAN_EVENT_NEXT(event, n)) {
      answer_(event->fd);
      if (event->fd >= 0) ::close(event->fd);
    }
  }
}

RefusedReads::RefusedReads(const std::string& path)
    : error_(EIO), listener_(path, [this](int event) {
        if (!listener_.Answer(event, DenyWith(error_)) && error_ != EPERM) {
          // This kernel cannot deny with an errno; a plain denial gives EPERM.
          error_ = EPERM;
          listener_.Answer(event, FAN_DENY);
        }
      }) {}

RefusedFolder::RefusedFolder(const std::string& path)
    : listener_(
          path, [this](int event) { listener_.Answer(event, FAN_DENY); }, true) {}

ChangedAtFirstRead::ChangedAtFirstRead(const std::string& path, std::function<void()> change)
    : change_(std::move(change)), listener_(path, [this](int event) {
        if (!changed_.exchange(true)) change_();
        listener_.Answer(event, FAN_ALLOW);
      }) {}

}  // namespace fotarel::test
