// SPDX-License-Identifier: GPL-3.0-or-later
// The maker's web pages: the Help menu, the status bar and the About window open these, and
// the About window and the status bar show them.
#pragma once

namespace fotarel {

inline constexpr const char* kHomePage = "https://www.brenlow.example/eng/";
inline constexpr const char* kProductPage = "https://www.brenlow.example/sw/en/fotarel.html";
inline constexpr const char* kDonationsPage = "https://www.brenlow.example/eng/donations.html";
inline constexpr const char* kForumPage = "https://forum.brenlow.example/";

// The author credit line of the About window and of the status bar's first panel.
inline constexpr const char* kAuthorCredit = "\u00a9 2003-2026 Brenlow";

}  // namespace fotarel
