// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtSeams.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

#include "Folders.h"
#include "Text.h"

namespace fotarel {

namespace {

QString DesktopFolder() {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  return QDir(desktop).exists() ? desktop : QDir::homePath();
}

// Without a parent, a box is centred on the screen; exec makes it modal to the program.
void Show(QMessageBox::Icon icon, const QString& title, const std::string& text) {
  QMessageBox box(icon, title, Readable(text), QMessageBox::Ok);
  // Qt's own caption has no key of its own.
  box.button(QMessageBox::Ok)
      ->setText(QCoreApplication::translate("fotarel::QtMessageBoxes", "&OK"));
  box.exec();
}

bool ValidUtf8(const std::string& bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString() ==
         bytes;
}

// A local path as a file URL. A name that is not valid UTF-8 goes through percent-escapes,
// which carry its bytes exactly; a QString could not.
QUrl FileUrl(const std::string& path) {
  if (ValidUtf8(path)) return QUrl::fromLocalFile(QString::fromStdString(path));
  const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
  return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"), QUrl::StrictMode);
}

}  // namespace

bool QtFolderPicker::SelectFolder(const std::string& prompt, std::string& path) {
  path.clear();
  const QString chosen = QFileDialog::getExistingDirectory(
      nullptr, QString::fromStdString(prompt), DesktopFolder(), QFileDialog::ShowDirsOnly);
  if (chosen.isEmpty()) return false;
  path = QFile::encodeName(QDir::cleanPath(chosen)).toStdString();
  return true;
}

void QtMessageBoxes::Information(const std::string& text) {
  Show(QMessageBox::Information,
       QCoreApplication::translate("fotarel::QtMessageBoxes", "Information"), text);
}

bool QtMessageBoxes::Confirm(const std::string& text) {
  QMessageBox box(QMessageBox::Question,
                  QCoreApplication::translate("fotarel::QtMessageBoxes", "Confirm"),
                  Readable(text));
  QPushButton* yes = box.addButton(QCoreApplication::translate("fotarel::QtMessageBoxes", "&Yes"),
                                   QMessageBox::YesRole);
  QPushButton* no = box.addButton(QCoreApplication::translate("fotarel::QtMessageBoxes", "&No"),
                                  QMessageBox::NoRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() == yes;
}

void QtMessageBoxes::Error(const std::string& text) {
  Show(QMessageBox::Critical, QCoreApplication::applicationName(), ErrorBoxText(text));
}

// A target with a scheme is a web address; anything else is a path, and a bare name is
// taken in the working folder (the listed folder).
void QtShellOpen::Open(const std::string& target) {
  if (target.find("://") != std::string::npos) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(target)));
    return;
  }
  const std::string path =
      target.starts_with('/') ? target : platform::JoinPath(platform::CurrentDirectory(), target);
  QDesktopServices::openUrl(FileUrl(path));
}

}  // namespace fotarel
