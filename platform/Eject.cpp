// SPDX-License-Identifier: GPL-3.0-or-later
// A card's eject: through UDisks2 on the system bus, which unmounts for the desktop's user
// and powers the drive off, so that a card reader can be unplugged; else this process's own
// unmount. The bus is reached with sd-bus; no program is started.
#include <sys/mount.h>
#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "Mounts.h"
#include "System.h"

namespace fotarel::platform {

namespace {

constexpr const char* kService = "org.freedesktop.UDisks2";
constexpr const char* kManager = "/org/freedesktop/UDisks2/Manager";

// Owns what sd-bus hands out.
struct Bus {
  sd_bus* bus = nullptr;
  ~Bus() { sd_bus_flush_close_unref(bus); }
};
struct Reply {
  sd_bus_message* message = nullptr;
  ~Reply() { sd_bus_message_unref(message); }
};
struct Error {
  // All null, as SD_BUS_ERROR_NULL makes it, without that macro's C compound literal.
  sd_bus_error error{};
  ~Error() { sd_bus_error_free(&error); }
  std::string Text(int r) const {
    return error.message ? error.message : ErrorText(r < 0 ? -r : r);
  }
  // UDisks2 is not there to ask: its name has no owner and cannot be started.
  bool NoService() const {
    return sd_bus_error_has_names(&error, SD_BUS_ERROR_SERVICE_UNKNOWN,
                                  SD_BUS_ERROR_NAME_HAS_NO_OWNER, SD_BUS_ERROR_NO_SERVER,
                                  SD_BUS_ERROR_UNKNOWN_METHOD);
  }
};

// No password prompt: an eject that needs one is refused, and says so.
constexpr const char* kNoInteraction = "auth.no_user_interaction";

// The block object of `device`, or why not; `missing`: UDisks2 does not run.
std::string BlockObject(sd_bus* bus, const std::string& device, std::string& path, bool& missing) {
  Error e;
  Reply reply;
  const int r = sd_bus_call_method(bus, kService, kManager, "org.freedesktop.UDisks2.Manager",
                                   "ResolveDevice", &e.error, &reply.message, "a{sv}a{sv}", 1,
                                   "path", "s", device.c_str(), 1, kNoInteraction, "b", 1);
  if (r < 0) {
    missing = e.NoService() || !sd_bus_error_is_set(&e.error);  // no bus to reach
    return e.Text(r);
  }
  const char* object = nullptr;
  // A device UDisks2 does not know (mounted by hand, or without udev): ours to unmount.
  if (sd_bus_message_enter_container(reply.message, 'a', "o") < 0 ||
      sd_bus_message_read(reply.message, "o", &object) <= 0) {
    missing = true;
    return "UDisks2 does not know the device " + device;
  }
  path = object;
  return {};
}

std::string Call(sd_bus* bus, const std::string& object, const char* interface,
                 const char* method) {
  Error e;
  const int r = sd_bus_call_method(bus, kService, object.c_str(), interface, method, &e.error,
                                   nullptr, "a{sv}", 1, kNoInteraction, "b", 1);
  return r < 0 ? e.Text(r) : std::string();
}

// The drive that holds the block device; "/" for none (a loop device).
std::string DriveOf(sd_bus* bus, const std::string& block) {
  Error e;
  Reply reply;
  if (sd_bus_get_property(bus, kService, block.c_str(), "org.freedesktop.UDisks2.Block", "Drive",
                          &e.error, &reply.message, "o") < 0)
    return "/";
  const char* drive = nullptr;
  if (sd_bus_message_read(reply.message, "o", &drive) <= 0) return "/";
  return drive;
}

// Through UDisks2; `missing` when it is not on the bus.
EjectResult ThroughUDisks(const Mount& card, bool& missing) {
  EjectResult result;
  Bus bus;
  if (const int r = sd_bus_open_system(&bus.bus); r < 0) {
    missing = true;
    result.error = ErrorText(-r);
    return result;
  }
  std::string block;
  if (result.error = BlockObject(bus.bus, card.device, block, missing); !result.error.empty())
    return result;
  result.throughUDisks = true;
  result.error = Call(bus.bus, block, "org.freedesktop.UDisks2.Filesystem", "Unmount");
  if (!result.error.empty()) return result;
  const std::string drive = DriveOf(bus.bus, block);
  if (drive != "/")
    result.poweredOff = Call(bus.bus, drive, "org.freedesktop.UDisks2.Drive", "PowerOff").empty();
  return result;
}

}  // namespace

EjectResult EjectCard(const Mount& card) {
  bool missing = false;
  EjectResult result = ThroughUDisks(card, missing);
  if (!missing) return result;
  result = {};
  if (::umount2(card.folder.c_str(), UMOUNT_NOFOLLOW) != 0) result.error = ErrorText(errno);
  return result;
}

}  // namespace fotarel::platform
