// SPDX-License-Identifier: GPL-3.0-or-later
// Small byte fixtures for the capture-time reader: numbers, boxes and chunks, each written
// out in full so that a test shows the layout it is about.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "Capture.h"
#include "JpegBuilder.h"
#include "TempDir.h"

namespace fotarel::capture::fixture {

inline std::string Be(std::uint64_t v, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(v >> (8 * i) & 0xFF);
  return out;
}
inline std::string Le(std::uint64_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
  return out;
}

// An ISO box: 32-bit size, type, body.
inline std::string Box(std::string_view type, std::string_view body) {
  return Be(8 + body.size(), 4) + std::string(type) + std::string(body);
}
// The same with size 1 and a 64-bit size after the type.
inline std::string Box64(std::string_view type, std::string_view body) {
  return Be(1, 4) + std::string(type) + Be(16 + body.size(), 8) + std::string(body);
}
// Size 0: the box runs to the end of the file.
inline std::string BoxToEnd(std::string_view type, std::string_view body) {
  return Be(0, 4) + std::string(type) + std::string(body);
}
// A full box: version and 24 bits of flags before the body.
inline std::string FullBox(std::string_view type, int version, std::string_view body) {
  return Box(type, Be(static_cast<std::uint64_t>(version) << 24, 4) + std::string(body));
}

// A TIFF block with the date tags in the Exif IFD and the model in IFD0.
inline test::JpegBuilder Camera(std::string_view date, std::string_view model = "Cam") {
  return test::JpegBuilder().Ifd0Text(0x0110, model).Date(date);
}

// `bytes` with the first `what` in it replaced by `with`, which the test expects there.
inline std::string Replaced(std::string bytes, std::string_view what, std::string_view with) {
  const auto at = bytes.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  if (at != std::string::npos) bytes.replace(at, what.size(), with);
  return bytes;
}

struct Want {
  bool found = false;
  std::string dateTime, subSeconds, offset;
  bool utc = false;
  std::string model, format;
};

inline Want Found(std::string dateTime, std::string model = "Cam", std::string format = "") {
  return {true, std::move(dateTime), "", "", false, std::move(model), std::move(format)};
}

// Writes the bytes to a real file and reads it back; an empty format is not checked.
inline void ExpectRead(const std::string& bytes, const Want& want,
                       std::string_view name = "photo") {
  test::TempDir dir;
  const CaptureTime t = ReadCaptureTime(dir.Write(name, bytes));
  EXPECT_EQ(t.found, want.found);
  EXPECT_EQ(t.dateTime, want.dateTime);
  EXPECT_EQ(t.subSeconds, want.subSeconds);
  EXPECT_EQ(t.offset, want.offset);
  EXPECT_EQ(t.utc, want.utc);
  EXPECT_EQ(t.model, want.model);
  if (!want.format.empty()) {
    EXPECT_EQ(t.format, want.format);
  }
}

struct Case {
  std::string_view name;
  std::string bytes;
  Want want;
};

inline void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRead(c.bytes, c.want);
  }
}

}  // namespace fotarel::capture::fixture
