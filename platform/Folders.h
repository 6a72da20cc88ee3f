// SPDX-License-Identifier: GPL-3.0-or-later
// Folders: listing by wildcard mask, the working folder, the home folder.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace fotarel::platform {

// Case-insensitive wildcard match of a whole name: "*" any run of characters, "?" one
// character. "*.*" matches every name, also one without a dot.
bool MatchesPattern(std::string_view pattern, std::string_view name);

// The patterns of a mask such as "*.jpg;*.jpeg;*.jpe", left to right; empty ones dropped.
std::vector<std::string_view> SplitMask(std::string_view mask);

// Order of names without regard to letter case; names equal but for case keep byte order.
bool LessIgnoringCase(std::string_view a, std::string_view b);
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// A block of plain values that grows by realloc: a large block then moves its pages instead
// of being copied into a new one, so that a growing list never needs twice its size.
template <class T>
class GrowingBlock {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  GrowingBlock() = default;
  GrowingBlock(const GrowingBlock& other) { Append(other.data_, other.size_); }
  GrowingBlock(GrowingBlock&& other) noexcept { Swap(other); }
  GrowingBlock& operator=(GrowingBlock other) noexcept {
    Swap(other);
    return *this;
  }
  ~GrowingBlock() { Release(data_); }

  const T* data() const { return data_; }
  T* data() { return data_; }
  std::size_t size() const { return size_; }
  void Append(const T* values, std::size_t n);
  void Clear() { size_ = 0; }
  void Shrink(std::size_t size) { size_ = std::min(size_, size); }

 private:
  static void Release(T* data);
  void Swap(GrowingBlock& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  T* data_ = nullptr;
  std::size_t size_ = 0, capacity_ = 0;
};

template <class T>
inline void GrowingBlock<T>::Append(const T* values, std::size_t n) {
  if (n == 0) return;
  if (n > capacity_ - size_) {
    const std::size_t least = std::max<std::size_t>(4096 / sizeof(T), 2 * capacity_);
    const std::size_t capacity = std::max(least, size_ + n);
    void* grown = std::realloc(data_, capacity * sizeof(T));
    if (!grown) throw std::bad_alloc();
    data_ = static_cast<T*>(grown);
    capacity_ = capacity;
  }
  std::memcpy(data_ + size_, values, n * sizeof(T));
  size_ += n;
}

template <class T>
inline void GrowingBlock<T>::Release(T* data) {
  std::free(data);
}

// Names in one block of characters, each ended by a NUL, and where each starts: 100,000
// listed names cost their bytes and five more each, not a string and its heap block each.
class NameList {
 public:
  NameList() = default;
  // Implicit, so that a caller holding strings (the window's list) passes them as they are.
  NameList(const std::vector<std::string>& names);          // NOLINT(google-explicit-constructor)
  NameList(std::initializer_list<std::string_view> names);  // NOLINT(google-explicit-constructor)
  // Lets go of each string once it is in the list.
  explicit NameList(std::vector<std::string>&& names);

  std::size_t size() const { return starts_.size(); }
  bool empty() const { return starts_.size() == 0; }
  std::string_view View(std::size_t i) const { return chars_.data() + starts_.data()[i]; }
  // A copy: the list holds no strings to hand out by reference.
  std::string operator[](std::size_t i) const { return std::string(View(i)); }

  // A file name never holds a NUL; a name that does is refused (std::invalid_argument).
  void Add(std::string_view name);
  void Clear();
  // Lets go of the names from `from` on, which were added after every name before it.
  void DropFrom(std::size_t from);
  // In the order of LessIgnoringCase; from name `from` on, those before it kept in place.
  void SortIgnoringCase(std::size_t from = 0);
  std::vector<std::string> Strings() const;

  friend bool operator==(const NameList& a, const NameList& b);

 private:
  GrowingBlock<char> chars_;
  GrowingBlock<std::uint32_t> starts_;
};

struct Listing {
  int error = 0;  // errno when the folder could not be read; the names are then empty
  std::vector<std::string> names;
};

struct NameListing {
  int error = 0;  // as in Listing
  NameList names;
};

// The regular, non-hidden files of `folder` that match the mask, one entry for each pattern
// a name matches, sorted without regard to letter case. Folders, devices, FIFOs and sockets
// are never listed; a name beginning with "." is hidden.
NameListing ListNames(const std::string& folder, std::string_view mask);
// The same, as strings.
Listing ListFolder(const std::string& folder, std::string_view mask);

// The working folder, as the kernel reports it (no trailing "/" except for the root).
std::string CurrentDirectory();
// Makes `path` the working folder; returns 0 or the errno.
int SetCurrentDirectory(const std::string& path);

// The user's home folder with a trailing "/": HOME, else the user database's entry, else
// "/". Where a missing stored folder points, and below which the settings are kept.
std::string HomeFolder();

// The folder that holds `path`: the text before its last "/", "/" for a name in the root and
// "." for a bare name.
std::string FolderOf(std::string_view path);

// What follows the last "/" of `path`, all of it for a bare name: a listed name without its
// folders.
std::string_view LastPart(std::string_view path);

// `folder` + "/" + `name`, the "/" left out when the folder text already ends with one
// (and for an empty folder text, which leaves `name` relative).
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace fotarel::platform
