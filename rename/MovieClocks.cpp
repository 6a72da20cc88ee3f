// SPDX-License-Identifier: GPL-3.0-or-later
#include "MovieClocks.h"

#include <array>

namespace fotarel {

namespace {

// The makers, by the beginning of what their movies' own boxes say, that write the camera's
// clock in the movie header. The movie format's rule, UTC, holds for every other: phones
// (Apple, Samsung, Google and the rest) write UTC with the zone beside it, and the cameras
// that write UTC (Sony, Panasonic, Canon's CR3 and CRM) mostly keep a zone or an Exif time of
// their own, which the reader takes first.
struct CameraClock {
  std::string_view maker;
  std::string_view why;
};
constexpr std::array<CameraClock, 5> kCameraClocks{{
    {"Canon", "Canon's MOV (EOS, PowerShot, IXUS: the CNTH/CNCV/CNMN boxes): the clock as set, "
              "the same reading as the THM's Exif beside it"},
    {"GoPro HD", "GoPro HERO2 to HERO9 (firmware HD2... to HD9...): the camera's clock"},
    {"GoPro H19", "GoPro MAX (firmware H19...): the camera's clock"},
    {"GoPro H21", "GoPro HERO10 (firmware H21...): the camera's clock; from the HERO11 (H22...) "
                  "on, UTC"},
    {"DJI", "DJI drones and gimbals (the \xA9" "dji and \xA9" "mdl boxes): the clock as set, "
            "the same reading as the JPEG's Exif of the flight"},
}};

}  // namespace

bool HeaderKeepsCameraClock(std::string_view maker) {
  for (const CameraClock& row : kCameraClocks) {
    if (maker.starts_with(row.maker)) return true;
  }
  return false;
}

}  // namespace fotarel
