// SPDX-License-Identifier: GPL-3.0-or-later
#include "Zones.h"

#include <gtest/gtest.h>

#include <ctime>

#include "ScopedTz.h"

namespace fotarel {
namespace {

using test::ScopedTz;

Zone Named(std::string_view name) {
  const auto zone = Zone::Parse(name);
  if (!zone) throw std::runtime_error("no zone " + std::string(name));
  return *zone;
}

std::int64_t Utc(const TPhotoTime& t) {
  return CalendarSeconds(t).value();
}

TEST(ParseOffset, TheFormsOfOffsetTimeOriginal) {
  struct Case {
    std::string_view text;
    std::optional<std::int32_t> seconds;
  } cases[] = {
      {"+02:00", 7200}, {"-07:00", -25200}, {"+05:30", 19800}, {"-03:30", -12600}, {"+0545", 20700},
      {"+09", 32400},   {"+00:00", 0},      {"-00:00", 0},     {"+18:00", 64800},  {"+18:01", {}},
      {"+14:60", {}},   {"02:00", {}},      {"+2:00", {}},     {"+02:0", {}},      {"+02-00", {}},
      {"", {}},         {"   :  ", {}},     {"+02:00 ", {}},   {"+0a:00", {}},     {"+020", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseOffset(c.text), c.seconds);
  }
}

TEST(ZoneParse, DatabaseNamesAndFixedOffsets) {
  EXPECT_EQ(Named("Europe/Ljubljana").name(), "Europe/Ljubljana");
  EXPECT_EQ(Named("+0200").name(), "+02:00");
  EXPECT_EQ(Named("-05:30").name(), "-05:30");
  EXPECT_EQ(Named("+02:00").OffsetAt(0), 7200);
  EXPECT_EQ(Named("UTC").OffsetAt(Utc({2021, 7, 1, 12, 0, 0})), 0);
  for (std::string_view bad : {"", "Europe/Atlantis", "europe/ljubljana", "+25:00", "CEST", "2"})
    EXPECT_FALSE(Zone::Parse(bad)) << bad;
}

TEST(CalendarSeconds, OnlyCalendarMoments) {
  EXPECT_EQ(CalendarSeconds({1970, 1, 1, 0, 0, 0}), 0);
  EXPECT_EQ(CalendarSeconds({2004, 2, 29, 23, 59, 59}), 1078099199);
  EXPECT_EQ(CalendarTime(1078099199), (TPhotoTime{2004, 2, 29, 23, 59, 59}));
  EXPECT_EQ(CalendarTime(-1), (TPhotoTime{1969, 12, 31, 23, 59, 59}));
  for (const TPhotoTime& bad : {TPhotoTime{2005, 2, 29, 0, 0, 0}, TPhotoTime{2004, 13, 1, 0, 0, 0},
                                TPhotoTime{2004, 0, 1, 0, 0, 0}, TPhotoTime{2004, 8, 45, 0, 0, 0},
                                TPhotoTime{2004, 8, 1, 24, 0, 0}, TPhotoTime{2004, 8, 1, 0, 60, 0},
                                TPhotoTime{2004, 8, 1, 0, 0, 60}, TPhotoTime{2004, 8, 1, -1, 0, 0},
                                TPhotoTime{40000, 1, 1, 0, 0, 0}})
    EXPECT_FALSE(CalendarSeconds(bad));
}

// The nights the clocks change in 2021: Europe on 28 March and 31 October at 01:00 UTC, New
// York on 14 March and 7 November at 02:00 local time.
TEST(ZoneMomentOf, AcrossDaylightSavingChanges) {
  struct Case {
    std::string_view name;
    std::string_view zone;
    TPhotoTime local;
    TPhotoTime utc;
  } cases[] = {
      {"Ljubljana winter", "Europe/Ljubljana", {2021, 3, 28, 1, 59, 59}, {2021, 3, 28, 0, 59, 59}},
      {"Ljubljana skipped hour: still winter time",
       "Europe/Ljubljana",
       {2021, 3, 28, 2, 30, 0},
       {2021, 3, 28, 1, 30, 0}},
      {"Ljubljana summer", "Europe/Ljubljana", {2021, 3, 28, 3, 0, 0}, {2021, 3, 28, 1, 0, 0}},
      {"Ljubljana before the repeated hour",
       "Europe/Ljubljana",
       {2021, 10, 31, 1, 59, 59},
       {2021, 10, 30, 23, 59, 59}},
      {"Ljubljana repeated hour: its first pass",
       "Europe/Ljubljana",
       {2021, 10, 31, 2, 30, 0},
       {2021, 10, 31, 0, 30, 0}},
      {"Ljubljana after the repeated hour",
       "Europe/Ljubljana",
       {2021, 10, 31, 3, 0, 0},
       {2021, 10, 31, 2, 0, 0}},
      {"New York winter", "America/New_York", {2021, 3, 14, 1, 59, 59}, {2021, 3, 14, 6, 59, 59}},
      {"New York skipped hour: still winter time",
       "America/New_York",
       {2021, 3, 14, 2, 30, 0},
       {2021, 3, 14, 7, 30, 0}},
      {"New York summer", "America/New_York", {2021, 3, 14, 3, 0, 0}, {2021, 3, 14, 7, 0, 0}},
      {"New York repeated hour: its first pass",
       "America/New_York",
       {2021, 11, 7, 1, 30, 0},
       {2021, 11, 7, 5, 30, 0}},
      {"New York after the repeated hour",
       "America/New_York",
       {2021, 11, 7, 2, 0, 0},
       {2021, 11, 7, 7, 0, 0}},
      {"fixed offset, no daylight saving",
       "+02:00",
       {2021, 10, 31, 2, 30, 0},
       {2021, 10, 31, 0, 30, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Named(c.zone).MomentOf(c.local), Utc(c.utc));
  }
  EXPECT_FALSE(Named("Europe/Ljubljana").MomentOf({2021, 2, 30, 12, 0, 0}));
}

// Checked against the C library's own reading of the same database: every quarter hour of two
// years in both zones, the daylight-saving changes included.
TEST(ZoneLocalAt, AgreesWithTheCLibrary) {
  for (const char* name : {"Europe/Ljubljana", "America/New_York"}) {
    SCOPED_TRACE(name);
    ScopedTz tz(name);
    const Zone zone = Named(name);
    int repeated = 0;
    for (std::int64_t t = Utc({2020, 1, 1, 0, 0, 0}); t < Utc({2022, 1, 1, 0, 0, 0}); t += 900) {
      const std::time_t moment = static_cast<std::time_t>(t);
      std::tm tm{};
      ::localtime_r(&moment, &tm);
      const TPhotoTime expected{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                                tm.tm_hour,        tm.tm_min,     tm.tm_sec};
      ASSERT_EQ(zone.LocalAt(t), expected) << t;
      ASSERT_EQ(zone.OffsetAt(t), tm.tm_gmtoff) << t;
      // A reading maps back to its moment, except in the second pass of a repeated hour.
      const std::int64_t back = zone.MomentOf(expected).value();
      if (back != t) {
        ASSERT_EQ(back, t - 3600) << t;
        ++repeated;
      }
    }
    EXPECT_EQ(repeated, 2 * 4);  // one hour a year, in quarter hours
  }
}

TEST(ZoneMachine, FollowsTz) {
  {
    ScopedTz tz("Europe/Ljubljana");
    EXPECT_EQ(Zone::Machine().value().name(), "Europe/Ljubljana");
  }
  {
    ScopedTz tz(":America/New_York");
    EXPECT_EQ(Zone::Machine().value().name(), "America/New_York");
  }
  {
    ScopedTz tz("/usr/share/zoneinfo/Asia/Tokyo");
    EXPECT_EQ(Zone::Machine().value().OffsetAt(0), 9 * 3600);
  }
  {
    ScopedTz tz("");
    EXPECT_EQ(Zone::Machine().value().OffsetAt(Utc({2021, 7, 1, 0, 0, 0})), 0);
  }
  {
    ScopedTz tz("CET-1CEST,M3.5.0,M10.5.0/3");  // a rule of its own, not a zone of the database
    EXPECT_FALSE(Zone::Machine());
  }
  {
    ScopedTz tz(nullptr);  // /etc/localtime, whatever it is on this machine
    const Zone zone = Zone::Machine().value();
    const std::time_t moment = 1625140800;
    std::tm tm{};
    ::localtime_r(&moment, &tm);
    EXPECT_EQ(zone.OffsetAt(moment), tm.tm_gmtoff) << zone.name();
  }
}

// The two choices of both front ends made into a run's zones; an unset camera zone is the
// machine's, which may be none of the database's.
TEST(ResolveZones, ChoicesAndTheMachinesZone) {
  const char* const kRule = "CET-1CEST,M3.5.0,M10.5.0/3";  // TZ's own rule, no zone of the database
  const struct Case {
    const char* name;
    const char* tz;
    const char* names;   // "": not chosen
    const char* camera;  // "": not chosen
    const char* zones;   // "names/camera", "": none
    const char* utcNamedIn;
    const char* syncZone;
    bool cameraZoneNeeded;
  } cases[] = {
      {"nothing chosen", "Europe/Ljubljana", "", "", "", "", "Europe/Ljubljana", false},
      {"names, the machine's camera zone", "Europe/Ljubljana", "Asia/Tokyo", "",
       "Asia/Tokyo/Europe/Ljubljana", "", "Europe/Ljubljana", false},
      {"both chosen", "Europe/Ljubljana", "Asia/Tokyo", "+01:00", "Asia/Tokyo/+01:00", "+01:00",
       "+01:00", false},
      {"a camera zone alone", "Europe/Ljubljana", "", "America/New_York", "", "America/New_York",
       "America/New_York", false},
      {"names, the machine's zone unknown", kRule, "Asia/Tokyo", "", "", "", "UTC", true},
      {"names and a camera zone, the machine's unknown", kRule, "Asia/Tokyo", "+01:00",
       "Asia/Tokyo/+01:00", "+01:00", "+01:00", false},
      {"nothing chosen, the machine's zone unknown", kRule, "", "", "", "", "UTC", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTz tz(c.tz);
    const RunZones run = ResolveZones(Zone::Parse(c.names), Zone::Parse(c.camera));
    EXPECT_EQ(run.zones ? run.zones->names.name() + "/" + run.zones->camera.name() : "", c.zones);
    EXPECT_EQ(run.utcNamedIn ? run.utcNamedIn->name() : "", c.utcNamedIn);
    EXPECT_EQ(run.syncZone.name(), c.syncZone);
    EXPECT_EQ(run.cameraZoneNeeded, c.cameraZoneNeeded);
  }
}

TEST(ToNamesZone, FromEachFilesOwnOffset) {
  const ZoneOptions ljubljanaCamera{Named("America/New_York"), Named("Europe/Ljubljana")};
  struct Case {
    std::string_view name;
    TPhotoTime time;
    std::optional<std::int32_t> offset;
    ZoneOptions zones;
    TPhotoTime expected;
  } cases[] = {
      {"offset of the photo",
       {2020, 2, 18, 8, 56, 13},
       -7 * 3600,
       ljubljanaCamera,
       {2020, 2, 18, 10, 56, 13}},
      {"UTC of a video", {2020, 4, 17, 16, 3, 47}, 0, ljubljanaCamera, {2020, 4, 17, 12, 3, 47}},
      {"no offset: the camera zone in summer",
       {2021, 7, 1, 12, 0, 0},
       {},
       ljubljanaCamera,
       {2021, 7, 1, 6, 0, 0}},
      {"no offset: the camera zone in winter",
       {2021, 1, 1, 12, 0, 0},
       {},
       ljubljanaCamera,
       {2021, 1, 1, 6, 0, 0}},
      {"the week New York changes first",
       {2021, 3, 20, 12, 0, 0},
       {},
       ljubljanaCamera,
       {2021, 3, 20, 7, 0, 0}},
      {"into a fixed offset",
       {2021, 7, 1, 12, 0, 0},
       2 * 3600,
       ZoneOptions{Named("+05:30"), Named("UTC")},
       {2021, 7, 1, 15, 30, 0}},
      {"across the date line",
       {2021, 12, 31, 23, 30, 0},
       0,
       ZoneOptions{Named("Pacific/Auckland"), Named("UTC")},
       {2022, 1, 1, 12, 30, 0}},
      {"no calendar moment stays",
       {2021, 13, 1, 12, 0, 0},
       3600,
       ljubljanaCamera,
       {2021, 13, 1, 12, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPhotoTime t = c.time;
    ToNamesZone(t, c.offset, c.zones);
    EXPECT_EQ(t, c.expected);
  }
}

}  // namespace
}  // namespace fotarel
