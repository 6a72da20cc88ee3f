// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window on the offscreen platform, started in a working folder and with a
// home folder and a settings store of its own, all temporary and empty.
//
// Unless a test asks for the saved folders, the store holds the folder the window was started
// in as the input folder and the home folder as the output folder, as chosen at an earlier
// start: what the tests of the folders start from.
#pragma once

#include <QTest>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Folders.h"
#include "LoopVolume.h"
#include "Options.h"
#include "Settings.h"
#include "StandIns.h"
#include "TempDir.h"
#include "Unit1.h"

namespace fotarel::test {

class WindowFixture {
 public:
  enum class Store { Chosen, AsGiven };

  // With Store::AsGiven, call Prepare() first and write the values the test needs.
  void Start(Store store = Store::Chosen) {
    OwnMounts();
    if (!home_) Prepare();
    if (store == Store::Chosen) {
      for (const auto& [name, folder] : {std::pair{"input", start_->path() + "/"},
                                         std::pair{"output", HomeText()}})
        platform::SetSetting("Software\\Brenlow\\Fotarel", name,
                             {platform::kTextValue, folder + std::string(2, '\0')});
    }
    QVERIFY(platform::SetCurrentDirectory(start_->path()) == 0);
    form_ = std::make_unique<TForm1>(seams, seams, seams);
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }

  // A new window in the same home, working folder and store, as after a restart.
  void Restart() {
    form_ = std::make_unique<TForm1>(seams, seams, seams);
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }

  // The temporary home, working folder and settings folder, before the window starts.
  void Prepare() {
    home_ = std::make_unique<TempDir>();
    start_ = std::make_unique<TempDir>();
    qputenv("HOME", QByteArray::fromStdString(home_->path()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home_->path() + "/.config"));
  }
  // Fails the test when the seams' script was not followed exactly.
  void Finish() {
    const std::string unfinished = seams.Unfinished();
    form_.reset();
    platform::SetCurrentDirectory("/");
    qunsetenv("XDG_CONFIG_HOME");
    start_.reset();
    home_.reset();
    seams.Reset();
    QVERIFY2(unfinished.empty(), unfinished.c_str());
  }

  // The window offers every card mounted on the machine: a window test sees only the cards
  // that it mounts itself, in a mount table of its own, and no other test sees those. False
  // where there can be none (a chroot).
  static bool OwnMounts() {
    static const bool own = OwnMountTable();
    return own;
  }

  // The status bar's text. Where the tests share the machine's mount table (a chroot), the
  // window rightly offers a card that another test mounted, in place of this text, until
  // that test unmounts it: then the text is what the window shows once the offer is gone.
  QString Status() {
    if (!OwnMounts()) (void)QTest::qWaitFor([this] { return !form_->CardOffered(); }, 120000);
    return form_->StatusBar1->PanelText(1);
  }

  TForm1& form() { return *form_; }
  const TempDir& home() const { return *home_; }
  const TempDir& start() const { return *start_; }
  std::string HomeText() const { return home_->path() + "/"; }
  std::string StartText() const { return start_->path() + "/"; }

  StandIns seams;

 private:
  std::unique_ptr<TempDir> home_, start_;
  std::unique_ptr<TForm1> form_;
};

// The Options menu's item that has the value `value` among its choices.
inline const OptionItem& OptionNamed(std::string_view value) {
  for (const OptionItem& item : OptionItems())
    for (const char* name : item.values)
      if (name == value) return item;
  throw std::logic_error(std::string(value));
}

inline std::vector<std::string> Lines(const QString& text) {
  std::vector<std::string> lines;
  for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
    lines.push_back(line.toStdString());
  }
  return lines;
}

}  // namespace fotarel::test
