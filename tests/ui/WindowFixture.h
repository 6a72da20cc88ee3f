// The real main window on the offscreen platform, started in a working folder and with a
// home folder of its own, both temporary and empty.
#pragma once

#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "Folders.h"
#include "StandIns.h"
#include "TempDir.h"
#include "Unit1.h"

namespace fotarel::test {

class WindowFixture {
 public:
  void Start() {
    home_ = std::make_unique<TempDir>();
    start_ = std::make_unique<TempDir>();
    qputenv("HOME", QByteArray::fromStdString(home_->path()));
    QVERIFY(platform::SetCurrentDirectory(start_->path()) == 0);
    form_ = std::make_unique<TForm1>(seams, seams, seams);
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }
  // Fails the test when the seams' script was not followed exactly.
  void Finish() {
    const std::string unfinished = seams.Unfinished();
    form_.reset();
    platform::SetCurrentDirectory("/");
    start_.reset();
    home_.reset();
    seams.Reset();
    QVERIFY2(unfinished.empty(), unfinished.c_str());
  }

  TForm1& form() { return *form_; }
  const TempDir& home() const { return *home_; }
  const TempDir& start() const { return *start_; }
  std::string HomeText() const { return home_->path() + "/"; }

  StandIns seams;

 private:
  std::unique_ptr<TempDir> home_, start_;
  std::unique_ptr<TForm1> form_;
};

inline std::vector<std::string> Lines(const QString& text) {
  std::vector<std::string> lines;
  for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
    lines.push_back(line.toStdString());
  }
  return lines;
}

}  // namespace fotarel::test
