// Folders: listing by wildcard mask, the working folder, the home folder.
#pragma once

#include <string>
#include <string_view>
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

struct Listing {
  int error = 0;  // errno when the folder could not be read; the names are then empty
  std::vector<std::string> names;
};

// The regular, non-hidden files of `folder` that match the mask, one entry for each pattern
// a name matches, sorted without regard to letter case. Folders, devices, FIFOs and sockets
// are never listed; a name beginning with "." is hidden.
Listing ListFolder(const std::string& folder, std::string_view mask);

// The working folder, as the kernel reports it (no trailing "/" except for the root).
std::string CurrentDirectory();
// Makes `path` the working folder; returns 0 or the errno.
int SetCurrentDirectory(const std::string& path);

// The user's home folder with a trailing "/": where a missing stored folder points.
std::string HomeFolder();

// `folder` + "/" + `name`, the "/" left out when the folder text already ends with one
// (and for an empty folder text, which leaves `name` relative).
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace fotarel::platform
