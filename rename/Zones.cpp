// SPDX-License-Identifier: GPL-3.0-or-later
#include "Zones.h"

#include <date/tz.h>

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "LocalTime.h"

namespace fotarel {

namespace {

using Seconds = std::chrono::seconds;

constexpr std::int32_t kLongestOffset = 18 * 3600;

std::optional<int> TwoDigits(std::string_view text) {
  if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9')
    return std::nullopt;
  return (text[0] - '0') * 10 + (text[1] - '0');
}

// "+02:00" for 7200: the name of a fixed zone, whichever way it was typed.
std::string OffsetName(std::int32_t offset) {
  const std::int32_t minutes = std::abs(offset) / 60;
  char text[8] = {offset < 0 ? '-' : '+',
                  static_cast<char>('0' + minutes / 600),
                  static_cast<char>('0' + minutes / 60 % 10),
                  ':',
                  static_cast<char>('0' + minutes % 60 / 10),
                  static_cast<char>('0' + minutes % 10),
                  '\0'};
  return text;
}

const date::time_zone* FindZone(std::string_view name) {
  try {
    return date::locate_zone(name);
  } catch (const std::exception&) {
    return nullptr;  // not in the database, or no database to be read
  }
}

}  // namespace

std::vector<std::string> ZoneNames() {
  std::vector<std::string> names;
  try {
    for (const date::time_zone& zone : date::get_tzdb().zones) names.emplace_back(zone.name());
  } catch (const std::exception&) {
    return {};  // no database to be read
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::int32_t> ParseOffset(std::string_view text) {
  if (text.empty() || (text[0] != '+' && text[0] != '-')) return std::nullopt;
  std::string_view minutesText = "00";
  if (text.size() == 6 && text[3] == ':') {
    minutesText = text.substr(4);
  } else if (text.size() == 5) {
    minutesText = text.substr(3);
  } else if (text.size() != 3) {
    return std::nullopt;
  }
  const auto hours = TwoDigits(text.substr(1, 2)), minutes = TwoDigits(minutesText);
  if (!hours || !minutes || *minutes > 59) return std::nullopt;
  const std::int32_t offset = *hours * 3600 + *minutes * 60;
  if (offset > kLongestOffset) return std::nullopt;
  return text[0] == '-' ? -offset : offset;
}

std::optional<std::int64_t> CalendarSeconds(const TPhotoTime& t) {
  if (t.Year < static_cast<int>(date::year::min()) ||
      t.Year > static_cast<int>(date::year::max()) || t.Month < 1 || t.Day < 1 || t.Hour < 0 ||
      t.Hour > 23 || t.Minute < 0 || t.Minute > 59 || t.Second < 0 || t.Second > 59)
    return std::nullopt;
  const date::year_month_day day{date::year{t.Year}, date::month(static_cast<unsigned>(t.Month)),
                                 date::day(static_cast<unsigned>(t.Day))};
  if (!day.ok()) return std::nullopt;
  const std::int64_t days = date::sys_days(day).time_since_epoch().count();
  return days * 86400 + t.Hour * 3600 + t.Minute * 60 + t.Second;
}

TPhotoTime CalendarTime(std::int64_t seconds) {
  const date::sys_seconds moment{Seconds(seconds)};
  const auto days = date::floor<date::days>(moment);
  const date::year_month_day day(days);
  const date::hh_mm_ss<Seconds> time(moment - days);
  return {static_cast<int>(day.year()),
          static_cast<std::int32_t>(static_cast<unsigned>(day.month())),
          static_cast<std::int32_t>(static_cast<unsigned>(day.day())),
          static_cast<std::int32_t>(time.hours().count()),
          static_cast<std::int32_t>(time.minutes().count()),
          static_cast<std::int32_t>(time.seconds().count())};
}

std::optional<Zone> Zone::Parse(std::string_view text) {
  if (const auto offset = ParseOffset(text)) return Zone(OffsetName(*offset), nullptr, *offset);
  if (text.empty()) return std::nullopt;
  if (const date::time_zone* zone = FindZone(text)) return Zone(std::string(text), zone, 0);
  return std::nullopt;
}

std::optional<Zone> Zone::Machine() {
  const char* tz = std::getenv("TZ");
  if (tz == nullptr) {
    try {
      const date::time_zone* zone = date::current_zone();
      return Zone(std::string(zone->name()), zone, 0);
    } catch (const std::exception&) {
      return Zone("UTC", nullptr, 0);  // no /etc/localtime: the C library uses UTC too
    }
  }
  std::string_view name = tz;
  if (name.empty()) return Zone("UTC", nullptr, 0);
  if (name.front() == ':') name.remove_prefix(1);
  constexpr std::string_view kFolder = "/usr/share/zoneinfo/";
  if (name.substr(0, kFolder.size()) == kFolder) name.remove_prefix(kFolder.size());
  if (const date::time_zone* zone = FindZone(name)) return Zone(std::string(name), zone, 0);
  return std::nullopt;
}

std::int32_t Zone::OffsetAt(std::int64_t moment) const {
  if (zone_ == nullptr) return offset_;
  const date::sys_info info = zone_->get_info(date::sys_seconds{Seconds(moment)});
  return static_cast<std::int32_t>(info.offset.count());
}

std::optional<std::int64_t> Zone::MomentOf(const TPhotoTime& local) const {
  const auto seconds = CalendarSeconds(local);
  if (!seconds) return std::nullopt;
  if (zone_ == nullptr) return *seconds - offset_;
  // For an ambiguous or a nonexistent reading, `first` holds the offset before the change.
  const date::local_info info = zone_->get_info(date::local_seconds{Seconds(*seconds)});
  return *seconds - info.first.offset.count();
}

TPhotoTime Zone::LocalAt(std::int64_t moment) const {
  return CalendarTime(moment + OffsetAt(moment));
}

void ToNamesZone(TPhotoTime& time, std::optional<std::int32_t> offset, const ZoneOptions& zones) {
  std::optional<std::int64_t> moment;
  if (offset) {
    if (const auto seconds = CalendarSeconds(time)) moment = *seconds - *offset;
  } else {
    moment = zones.camera.MomentOf(time);
  }
  if (moment) time = zones.names.LocalAt(*moment);
}

void ToCameraClock(TPhotoTime& time, const std::optional<Zone>& camera) {
  const auto seconds = CalendarSeconds(time);
  if (!seconds) return;
  if (camera) {
    time = camera->LocalAt(*seconds);
  } else if (const auto local = platform::ToLocalTime(*seconds)) {
    time = {local->Year, local->Month, local->Day, local->Hour, local->Minute, local->Second};
  }
}

RunZones ResolveZones(const std::optional<Zone>& names, const std::optional<Zone>& camera) {
  const std::optional<Zone> clocks = camera ? camera : Zone::Machine();
  RunZones run{.zones = std::nullopt,
               .utcNamedIn = camera,
               .syncZone = clocks ? *clocks : *Zone::Parse("UTC"),
               .cameraZoneNeeded = names && !clocks};
  if (names && clocks) run.zones = ZoneOptions{*names, *clocks};
  return run;
}

}  // namespace fotarel
