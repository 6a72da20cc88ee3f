// SPDX-License-Identifier: GPL-3.0-or-later
#include "Problems.h"

#include <cerrno>
#include <initializer_list>

#include "System.h"

namespace fotarel {

namespace {

bool Has(std::string_view text, std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts)
    if (text.find(part) != std::string_view::npos) return true;
  return false;
}

// A refusal line of a file, "NAME-->TARGET (not copied: why)": its name and its reason.
Problem FromLine(std::string_view line) {
  Problem p;
  // "Cannot read the folder F: why", of the listing: the folder is what was not copied.
  constexpr std::string_view kUnread = "Cannot read the folder ";
  if (const auto colon = line.rfind(": ");
      line.substr(0, kUnread.size()) == kUnread && colon != std::string_view::npos) {
    p.file = line.substr(kUnread.size(), colon - kUnread.size());
    p.reason = "not read: " + std::string(line.substr(colon + 2));
    p.remedy = Remedy::ReadAgain;
    return p;
  }
  const auto arrow = line.find("-->");
  const auto open = line.find(" (");
  if (arrow == std::string_view::npos || open == std::string_view::npos || open < arrow ||
      line.back() != ')') {
    p.reason = line;
  } else {
    p.file = line.substr(0, arrow);
    p.reason = line.substr(open + 2, line.size() - open - 3);
    if (p.reason.rfind("not copied: ", 0) == 0) p.reason.erase(0, 12);
  }
  p.remedy = RemedyFor(p.reason);
  return p;
}

}  // namespace

// The system's words come from ErrorText, so they are matched as it gives them.
Remedy RemedyFor(std::string_view reason) {
  if (reason.rfind("not read:", 0) == 0) return Remedy::ReadAgain;
  if (Has(reason, {platform::ErrorText(ENOSPC), "Not enough space", platform::ErrorText(EDQUOT)}))
    return Remedy::FreeSpace;
  if (Has(reason, {"already exists"})) return Remedy::NameTaken;
  if (Has(reason,
          {platform::ErrorText(EACCES), platform::ErrorText(EPERM), platform::ErrorText(EROFS)}))
    return Remedy::Permission;
  if (Has(reason, {"does not exist", "is not a folder", "is a symbolic link",
                   "cannot make the folder", "cannot take copies"}))
    return Remedy::OutputFolder;
  if (Has(reason, {"read back", "not verified", "flushed"})) return Remedy::FailingDisk;
  return Remedy::RunAgain;
}

void ProblemList::Refusal(std::string_view line) {
  next_.Refusal(line);
  loose_.emplace_back(line);
  order_.push_back(problems_.size());
}

// A file's refusal line comes just before its record.
void ProblemList::File(const FileRecord& record) {
  next_.File(record);
  if (record.outcome != FileRecord::Outcome::Refused) return;
  if (!loose_.empty()) {
    loose_.pop_back();
    order_.pop_back();
  }
  std::string reason(record.note);
  if (reason.empty()) reason = "not copied";
  problems_.push_back({std::string(record.name), reason, RemedyFor(reason)});
}

std::vector<Problem> ProblemList::Take(const std::string& verdict) {
  std::vector<Problem> all;
  std::size_t next = 0;
  for (std::size_t i = 0; i <= problems_.size(); ++i) {
    for (; next < loose_.size() && order_[next] == i; ++next)
      if (loose_[next] != verdict) all.push_back(FromLine(loose_[next]));
    if (i < problems_.size()) all.push_back(problems_[i]);
  }
  problems_.clear();
  loose_.clear();
  order_.clear();
  return all;
}

}  // namespace fotarel
