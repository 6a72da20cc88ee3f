// SPDX-License-Identifier: GPL-3.0-or-later
#include "CameraShifts.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "Capture.h"
#include "CaptureSource.h"
#include "Files.h"
#include "Folders.h"
#include "System.h"

namespace fotarel {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// The colon-separated whole numbers of `text`, digits only; nullopt for an empty part, a
// sign or anything but digits.
std::optional<std::vector<std::int32_t>> Parts(std::string_view text) {
  std::vector<std::int32_t> parts;
  while (true) {
    const auto colon = text.find(':');
    const std::string_view digits = text.substr(0, colon);
    const auto value = ParseWholeNumber(digits);
    if (!value || digits.find_first_not_of("0123456789") != std::string_view::npos)
      return std::nullopt;
    parts.push_back(*value);
    if (colon == std::string_view::npos) return parts;
    text.remove_prefix(colon + 1);
  }
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::optional<ShiftOptions> ParseShiftAmount(std::string_view text, ShiftMode mode) {
  const auto parts = Parts(text);
  if (!parts || parts->size() < 3 || parts->size() > 4) return std::nullopt;
  const bool days = parts->size() == 4;
  const std::int32_t d = days ? (*parts)[0] : 0, h = (*parts)[days], m = (*parts)[days + 1],
                     s = (*parts)[days + 2];
  if (m > 59 || s > 59 || (days && h > 23)) return std::nullopt;
  ShiftOptions shift{mode, h, m, s, d};
  return shift;
}

std::optional<ShiftOptions> ParseSignedShift(std::string_view text) {
  ShiftMode mode = ShiftMode::Add;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    if (text.front() == '-') mode = ShiftMode::Subtract;
    text.remove_prefix(1);
  }
  return ParseShiftAmount(text, mode);
}

std::optional<CameraShift> ParseCameraShift(std::string_view text) {
  const auto equals = text.rfind('=');
  if (equals == std::string_view::npos || capture::Trimmed(text.substr(0, equals)).empty())
    return std::nullopt;
  const auto shift = ParseSignedShift(text.substr(equals + 1));
  if (!shift) return std::nullopt;
  return CameraShift{std::string(capture::Trimmed(text.substr(0, equals))), *shift, {}};
}

std::optional<SyncPhoto> ParseSyncPhoto(std::string_view text) {
  const auto equals = text.rfind('=');
  if (equals == std::string_view::npos || equals == 0) return std::nullopt;
  const std::string_view time = text.substr(equals + 1);
  // YYYY:MM:DD HH:MM:SS, the date's colons also as dashes.
  constexpr std::string_view kShape = "dddd:dd:dd dd:dd:dd";
  if (time.size() != kShape.size()) return std::nullopt;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const char c = time[i], want = kShape[i];
    const bool fits = want == 'd'   ? c >= '0' && c <= '9'
                      : want == ':' ? c == ':' || (i < 10 && c == '-')
                                    : c == ' ';
    if (!fits) return std::nullopt;
  }
  auto number = [&](std::size_t at, std::size_t width) {
    return std::atoi(std::string(time.substr(at, width)).c_str());
  };
  const TPhotoTime trueTime{number(0, 4),  number(5, 2),  number(8, 2),
                            number(11, 2), number(14, 2), number(17, 2)};
  if (!CalendarSeconds(trueTime)) return std::nullopt;
  return SyncPhoto{std::string(text.substr(0, equals)), trueTime};
}

std::string ShiftText(const ShiftOptions& shift) {
  const std::int64_t total = ShiftSeconds(shift), span = std::llabs(total);
  char text[48];
  std::snprintf(text, sizeof text, "%c%lld:%02lld:%02lld:%02lld", total < 0 ? '-' : '+',
                static_cast<long long>(span / kSecondsPerDay),
                static_cast<long long>(span % kSecondsPerDay / 3600),
                static_cast<long long>(span % 3600 / 60), static_cast<long long>(span % 60));
  return text;
}

bool SameCamera(std::string_view a, std::string_view b) {
  a = capture::Trimmed(a);
  b = capture::Trimmed(b);
  if (a.empty() || a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

const ShiftOptions& ShiftFor(const std::vector<CameraShift>& cameras, std::string_view model,
                             const ShiftOptions& general) {
  for (const CameraShift& camera : cameras) {
    if (SameCamera(camera.model, model)) return camera.shift;
  }
  return general;
}

namespace {

// A file of the input folder (a listed name, also below it), else a path as it stands.
std::string SyncPath(const std::string& file, const std::string& inputFolder) {
  const std::string listed = platform::JoinPath(inputFolder, file);
  return platform::StatFile(listed).exists ? listed : file;
}

std::string Origin(const CameraShift& camera) {
  return camera.from.empty() ? "from --shift-camera" : "from the photo " + camera.from;
}

// The shift of the sync photo's camera, or what is wrong with the photo.
std::optional<CameraShift> Measure(const SyncPhoto& sync, const std::string& inputFolder,
                                   const Zone& cameraZone, CameraShiftsOutcome& outcome) {
  const std::string what = "--sync-photo " + sync.file + ": ";
  std::optional<FileMoment> moment;
  try {
    moment = ReadFileMoment(SyncPath(sync.file, inputFolder));
  } catch (const capture::CaptureReadError& e) {
    outcome.readError = e.error() ? e.error() : EIO;
    outcome.error = what + platform::ErrorText(outcome.readError);
    return std::nullopt;
  }
  const auto stored = moment ? CalendarSeconds(moment->PhotoTime) : std::nullopt;
  if (!stored) {
    outcome.error = what + "no capture time found in the file";
    return std::nullopt;
  }
  if (moment->model.empty()) {
    outcome.error = what + "the file names no camera (no Exif Model), so its shift fits no photo";
    return std::nullopt;
  }
  const std::int64_t trueTime = moment->utc ? cameraZone.MomentOf(sync.trueTime).value()
                                            : CalendarSeconds(sync.trueTime).value();
  return CameraShift{moment->model, ShiftOfSeconds(trueTime - *stored), sync.file};
}

// Adds `camera` unless its camera has a shift already; two that agree are one.
bool Add(CameraShift camera, const std::string& option, CameraShiftsOutcome& outcome) {
  for (const CameraShift& known : outcome.cameras) {
    if (!SameCamera(known.model, camera.model)) continue;
    if (ShiftSeconds(known.shift) == ShiftSeconds(camera.shift)) return true;
    outcome.error = option + known.model + " already gets " + ShiftText(known.shift) + " (" +
                    Origin(known) + "), not " + ShiftText(camera.shift);
    return false;
  }
  outcome.cameras.push_back(std::move(camera));
  return true;
}

}  // namespace

CameraShiftsOutcome ResolveCameraShifts(const std::vector<CameraShift>& given,
                                        const std::vector<SyncPhoto>& syncs,
                                        const std::string& inputFolder, const Zone& cameraZone) {
  CameraShiftsOutcome outcome;
  for (const CameraShift& camera : given) {
    if (!Add(camera, "--shift-camera: ", outcome)) return outcome;
  }
  for (const SyncPhoto& sync : syncs) {
    auto camera = Measure(sync, inputFolder, cameraZone, outcome);
    if (!camera || !Add(std::move(*camera), "--sync-photo " + sync.file + ": ", outcome))
      return outcome;
  }
  return outcome;
}

std::vector<std::string> CameraShiftLines(const std::vector<CameraShift>& cameras,
                                          const ShiftOptions& general) {
  std::vector<std::string> lines;
  if (cameras.empty()) return lines;
  for (const CameraShift& camera : cameras) {
    std::string line = camera.model + ": " + ShiftText(camera.shift);
    if (!camera.from.empty()) line += " (from the photo " + camera.from + ")";
    lines.push_back(std::move(line));
  }
  lines.push_back("Other photos: " + ShiftText(general));
  return lines;
}

}  // namespace fotarel
