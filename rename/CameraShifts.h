// SPDX-License-Identifier: GPL-3.0-or-later
// A clock shift for each camera of a run: given with --shift-camera, or measured from a photo
// of a clock with --sync-photo; the photos of every other camera get the run's general shift.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PhotoTime.h"
#include "TimeShift.h"
#include "Zones.h"

namespace fotarel {

struct CameraShift {
  std::string model;  // the camera's Exif Model
  ShiftOptions shift;
  std::string from;  // the photo it was measured from, empty for a given shift
};

// "+D:H:M:S", "-H:M:S", or either without a sign (forward): minutes and seconds from 0 to 59,
// hours from 0 to 23 when days are given. nullopt for anything else.
std::optional<ShiftOptions> ParseSignedShift(std::string_view text);
// "H:M:S" or "D:H:M:S" without a sign, moved in `mode`'s direction, as --add and --subtract
// take it.
std::optional<ShiftOptions> ParseShiftAmount(std::string_view text, ShiftMode mode);

// "MODEL=+H:M:S": split at the last "=", since a shift holds none. nullopt when there is no
// "=", the model is empty or the shift does not read.
std::optional<CameraShift> ParseCameraShift(std::string_view text);

struct SyncPhoto {
  std::string file;
  TPhotoTime trueTime;  // what the clock in the photo showed
};
// "FILE=YYYY:MM:DD HH:MM:SS" (or YYYY-MM-DD), a calendar moment; split at the last "=".
std::optional<SyncPhoto> ParseSyncPhoto(std::string_view text);

// "+0:01:30:00": the sign, days, hours, minutes and seconds.
std::string ShiftText(const ShiftOptions& shift);

// Models compare without regard to letter case and to the blanks and zero bytes that some
// cameras pad Model with; an empty model matches nothing.
bool SameCamera(std::string_view a, std::string_view b);

// The shift for a photo of `model`: its camera's, else the general one.
const ShiftOptions& ShiftFor(const std::vector<CameraShift>& cameras, std::string_view model,
                             const ShiftOptions& general);

// The camera shifts of a run: the given ones, then one for the camera of each sync photo, the
// clock's true time minus the time the photo stores. A video whose stored time is UTC is read
// against the true time as local time of `cameraZone`: the clock it filmed showed local time.
// A sync photo of a camera that already has a shift must agree with it.
struct CameraShiftsOutcome {
  std::vector<CameraShift> cameras;
  std::string error;  // what is wrong, naming the option; empty when all is well
  int readError = 0;  // the errno when a sync photo could not be read
};
CameraShiftsOutcome ResolveCameraShifts(const std::vector<CameraShift>& given,
                                        const std::vector<SyncPhoto>& syncs,
                                        const std::string& inputFolder, const Zone& cameraZone);

// The lines that open the log of a run with camera shifts: one for each camera, in the order
// given, then one for the other photos. None when there are no camera shifts.
std::vector<std::string> CameraShiftLines(const std::vector<CameraShift>& cameras,
                                          const ShiftOptions& general);

}  // namespace fotarel
