// SPDX-License-Identifier: GPL-3.0-or-later
// The files cameras write for themselves, as they lie on real cards, against photos, videos,
// sidecars and a user's own files of similar names.
#include <gtest/gtest.h>

#include "CameraSystemFiles.h"

namespace fotarel {
namespace {

struct Case {
  std::string_view path;
  bool system;
};

TEST(CameraSystemFiles, AreTheCamerasOwnAndNothingElse) {
  const Case cases[] = {
      // Canon: the catalogue of each folder, and the DPOF print order.
      {"DCIM/CANONMSC/M0100.CTG", true},
      {"DCIM/100CANON/M0100.CTG", true},
      {"/media/card/MISC/AUTPRINT.MRK", true},
      {"DCIM/EOSMISC/M0100.CTG", true},
      // AVCHD: indexes, playlists, clip information, their backups and thumbnails.
      {"PRIVATE/AVCHD/BDMV/INDEX.BDM", true},
      {"PRIVATE/AVCHD/BDMV/MOVIEOBJ.BDM", true},
      {"PRIVATE/AVCHD/BDMV/PLAYLIST/00000.MPL", true},
      {"PRIVATE/AVCHD/BDMV/CLIPINF/00001.CPI", true},
      {"PRIVATE/AVCHD/BDMV/BACKUP/CLIPINF/00001.CPI", true},
      {"PRIVATE/AVCHD/BDMV/BACKUP/INDEX.BDM", true},
      {"PRIVATE/AVCHD/AVCHDTN/THUMB.TDT", true},
      {"PRIVATE/AVCHD/AVCHDTN/THUMB.TID", true},
      // Sony XAVC and older Sony cards.
      {"PRIVATE/M4ROOT/MEDIAPRO.XML", true},
      {"PRIVATE/M4ROOT/STATUS.BIN", true},
      {"PRIVATE/M4ROOT/THMBNL/C0001T01.JPG", true},
      {"PRIVATE/M4ROOT/GENERAL/SONY/PRO/GENERAL.XML", true},
      {"PRIVATE/M4ROOT/SUB/C0001S03.MP4", true},
      // A clip's XML holds its time and zone: its sidecar, copied with it.
      {"PRIVATE/M4ROOT/CLIP/C0001M01.XML", false},
      {"AVF_INFO/AVIN0001.INP", true},
      {"AVF_INFO/PRV00001.BIN", true},
      {"PRIVATE/SONY/SONYCARD.IND", true},
      // GoPro, DJI, Panasonic, Nikon.
      {"MISC/version.txt", true},
      {"MISC/THM/DJI_0001.THM", true},
      {"PRIVATE/PANA_GRP/PAVC/LUMIX/PRG001.PAV", true},
      {"NIKON001.DSC", true},
      {"NC_FLLST.DAT", true},
      // What computers leave behind.
      {".Trashes/501/IMG_0001.JPG", true},
      {"System Volume Information/IndexerVolumeGuid", true},
      {"DCIM/100CANON/._IMG_0001.JPG", true},
      {"DCIM/.DS_Store", true},
      {"DCIM/100CANON/Thumbs.db", true},
      // Photos, videos and sidecars, which are the photographer's.
      {"DCIM/100CANON/IMG_0001.JPG", false},
      {"DCIM/100CANON/IMG_0001.CR2", false},
      {"DCIM/100CANON/MVI_0001.THM", false},
      {"PRIVATE/AVCHD/BDMV/STREAM/00001.MTS", false},
      {"PRIVATE/M4ROOT/CLIP/C0001.MP4", false},
      {"DCIM/100GOPRO/GOPR0001.LRV", false},
      {"DCIM/100MSDCF/DSC00001.ARW", false},
      // A user's own files, even of names a camera uses elsewhere.
      {"notes.txt", false},
      {"version.txt", false},
      {"DCIM/100CANON/status.txt", false},
      {"Trips/Backup/IMG_0001.JPG", false},
      {"Trips/Sub/IMG_0001.JPG", false},
      {"Trips/clip/C0001M01.XML", false},
      {"DCIM/100CANON/IMG_0001.CTG.JPG", false},
      {"DCIM/100CANON/.ctg", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsCameraSystemFile(c.path), c.system);
  }
}

TEST(CameraSystemFiles, FoldersThatHoldOnlyThem) {
  const Case cases[] = {
      {"MISC", true},
      {"/media/card/DCIM/CANONMSC", true},
      {"PRIVATE/AVCHD/BDMV/CLIPINF", true},
      {"PRIVATE/AVCHD/BDMV/BACKUP", true},
      {"PRIVATE/M4ROOT/THMBNL", true},
      {"AVF_INFO", true},
      {"DCIM", false},
      {"DCIM/100CANON", false},
      {"PRIVATE", false},
      {"PRIVATE/AVCHD/BDMV", false},
      {"PRIVATE/AVCHD/BDMV/STREAM", false},
      {"PRIVATE/M4ROOT/CLIP", false},
      {"Backup", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsCameraSystemFolder(c.path), c.system);
  }
}

}  // namespace
}  // namespace fotarel
