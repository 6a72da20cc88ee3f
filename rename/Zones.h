// SPDX-License-Identifier: GPL-3.0-or-later
// Time zones for naming: which moment a camera's clock reading stands for, and what a clock
// in another zone showed at that moment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PhotoTime.h"

namespace date {
class time_zone;
}

namespace fotarel {

// A zone of the system's time-zone database (Europe/Ljubljana, daylight saving included) or
// a fixed offset from UTC (+02:00).
class Zone {
 public:
  // An IANA name the database knows, or an offset as ParseOffset reads it; nullopt otherwise
  // (also when the database cannot be read).
  static std::optional<Zone> Parse(std::string_view text);
  // The zone that the C library's local time uses: TZ when it names a zone of the database
  // (":Europe/Ljubljana" too), UTC when TZ is empty, /etc/localtime when TZ is unset. nullopt
  // when TZ holds something else, such as a rule of its own ("CET-1CEST,M3.5.0,M10.5.0/3").
  static std::optional<Zone> Machine();

  const std::string& name() const { return name_; }

  // Seconds east of UTC in force at `moment` (seconds since the epoch).
  std::int32_t OffsetAt(std::int64_t moment) const;

  // The moment that the wall-clock reading `local` of this zone stands for. A reading that a
  // change of the clocks makes ambiguous (it happened twice) or nonexistent (skipped) is read
  // with the offset in force just before the change: a camera that shows 02:30 on the night
  // the clocks go forward has not been put forward yet, and of a reading that happened twice
  // the first is taken. Both keep a series of readings in their order. nullopt when `local`
  // is no calendar moment (month 13, day 45, hour 24).
  std::optional<std::int64_t> MomentOf(const TPhotoTime& local) const;

  // The wall-clock reading of this zone at `moment`.
  TPhotoTime LocalAt(std::int64_t moment) const;

 private:
  Zone(std::string name, const date::time_zone* zone, std::int32_t offset)
      : name_(std::move(name)), zone_(zone), offset_(offset) {}

  std::string name_;
  const date::time_zone* zone_ = nullptr;  // null for a fixed offset
  std::int32_t offset_ = 0;
};

// The names of the zones of the system's database (Europe/Ljubljana, ...), sorted; none when
// it cannot be read.
std::vector<std::string> ZoneNames();

// An offset from UTC as Exif's OffsetTimeOriginal stores it ("+02:00", "-05:30"), also without
// the colon ("+0200") or the minutes ("+02"): seconds east of UTC, nullopt for anything else or
// beyond 18 hours.
std::optional<std::int32_t> ParseOffset(std::string_view text);

// Seconds since the epoch of a calendar moment read as UTC, and back; nullopt when `time` is
// no calendar moment.
std::optional<std::int64_t> CalendarSeconds(const TPhotoTime& time);
TPhotoTime CalendarTime(std::int64_t seconds);

// Where the names of a run stand: `names` is the zone whose local time they carry, `camera`
// the zone a photo's clock is taken to show when the photo stores no offset.
struct ZoneOptions {
  Zone names;
  Zone camera;
};

// The zones of a run from the user's two choices: `names`, the zone whose local time the
// names carry (unset: the cameras' clocks), and `camera`, the zone of the cameras' clocks
// (unset: the machine's).
struct RunZones {
  std::optional<ZoneOptions> zones;  // with `names`
  // The chosen camera zone, in whose local time a time stored only in UTC is named without
  // `names`; unset, the C library's local time names it, whatever TZ holds.
  std::optional<Zone> utcNamedIn;
  Zone syncZone;  // where a sync photo's true time was read: the camera zone, else UTC
  // `names` was chosen without a camera zone, and the machine's is none of the database's:
  // the user is to choose one.
  bool cameraZoneNeeded = false;
};
RunZones ResolveZones(const std::optional<Zone>& names, const std::optional<Zone>& camera);

// Turns `time`, a clock reading `offset` seconds east of UTC (none: a clock of the camera
// zone), into the local time of the names zone. A time that is no calendar moment stays as
// it is.
void ToNamesZone(TPhotoTime& time, std::optional<std::int32_t> offset, const ZoneOptions& zones);

// Turns `time`, a UTC reading, into the local time of `camera` (unset: the machine's local
// time, as a file time is read). A time that is no calendar moment stays as it is.
void ToCameraClock(TPhotoTime& time, const std::optional<Zone>& camera);

}  // namespace fotarel
