// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoundedReader.h"

#include <algorithm>

#include "System.h"

namespace fotarel::platform {

const unsigned char* BoundedReader::Bytes(std::uint64_t offset, std::size_t n, std::uint64_t end) {
  const std::uint64_t limit = std::min(end, size_);
  if (offset > limit || limit - offset < n) {
    ranShort_ = ranShort_ || offset > size_ || size_ - offset < n;
    return nullptr;
  }
  if (!file_) return memory_.data() + offset;
  if (head_.empty()) Load(head_, headAt_, 0, kHeadSize);
  if (offset - headAt_ + n <= head_.size()) return head_.data() + offset;
  if (window_.empty() || offset < windowAt_ || offset - windowAt_ + n > window_.size())
    Load(window_, windowAt_, offset, std::max(n, kWindowSize));
  return window_.data() + (offset - windowAt_);
}

const unsigned char* BoundedReader::Need(std::uint64_t offset, std::size_t n, const char* what,
                                         std::uint64_t end) {
  const unsigned char* p = Bytes(offset, n, end);
  if (!p) throw ReadFailure(ReadFailure::Kind::Cut, std::string("the file ends inside ") + what);
  return p;
}

std::string BoundedReader::Text(const TiffEntry& e, std::uint64_t base, const TextRoom& room,
                                std::uint64_t end) {
  if (e.count <= 4) {
    const auto* p = e.field.data();
    return std::string(reinterpret_cast<const char*>(p), std::find(p, p + e.count, 0) - p);
  }
  std::string text;
  std::uint64_t at = base + U32(e.field.data());
  const std::uint64_t limit = std::min(end, size_);
  const std::uint64_t roomLeft = at < room.segmentEnd ? room.segmentEnd - at : room.outside;
  for (std::uint64_t left = std::min<std::uint64_t>(e.count, roomLeft); left > 0;) {
    const std::uint64_t available = at < limit ? limit - at : 0;
    const std::size_t n =
        static_cast<std::size_t>(std::min({left, std::uint64_t{kWindowSize}, available}));
    if (n == 0) {
      ranShort_ = ranShort_ || at >= size_;
      return {};
    }
    const unsigned char* p = Bytes(at, n, end);
    const unsigned char* zero = std::find(p, p + n, 0);
    text.append(reinterpret_cast<const char*>(p), zero - p);
    if (zero != p + n) break;
    at += n;
    left -= n;
  }
  return text;
}

void BoundedReader::Load(std::vector<unsigned char>& buffer, std::uint64_t& bufferAt,
                         std::uint64_t offset, std::size_t n) {
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset));
  buffer.resize(n);
  ++reads_;
  const std::ptrdiff_t got = file_->ReadAt(offset, buffer.data(), n);
  if (got < 0) {
    throw ReadFailure(ReadFailure::Kind::System, ErrorText(file_->error()), file_->error());
  }
  buffer.resize(static_cast<std::size_t>(got));
  bufferAt = offset;
  if (static_cast<std::size_t>(got) < n) {
    throw ReadFailure(ReadFailure::Kind::Shrunk, "the file became shorter while it was read");
  }
}

}  // namespace fotarel::platform
