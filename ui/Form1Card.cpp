// SPDX-License-Identifier: GPL-3.0-or-later
// The card in the window: offered in the status bar when a volume with a DCIM folder is
// mounted, and ejected from the File menu after a run whose verdict says it can be formatted.
#include <QAction>
#include <QSocketNotifier>

#include <cerrno>

#include "Text.h"
#include "Thumbnails.h"
#include "Unit1.h"

namespace fotarel {

// The kernel marks the mount table with POLLPRI at each change, which Qt's notifier of
// exceptional conditions waits for.
void TForm1::WatchCards() {
  mountWatch_ = std::make_unique<platform::MountWatch>();
  if (mountWatch_->descriptor() < 0) return;
  for (const platform::Card& card : platform::FindCards(platform::ReadMounts()))
    knownCards_.push_back(card.mount.folder);
  auto* notifier = new QSocketNotifier(mountWatch_->descriptor(), QSocketNotifier::Exception, this);
  connect(notifier, &QSocketNotifier::activated, this,
          [this] { Guarded([this] { ScanCards(); }); });
}

void TForm1::ScanCards() {
  const std::vector<platform::Card> cards = platform::FindCards(platform::ReadMounts());
  std::vector<std::string> folders;
  for (const platform::Card& card : cards) {
    folders.push_back(card.mount.folder);
    if (std::find(knownCards_.begin(), knownCards_.end(), card.mount.folder) != knownCards_.end())
      continue;
    const auto onIt = platform::MountOfFolder(Edit1->Path());
    if (running_ || (onIt && onIt->folder == card.mount.folder)) continue;
    offeredCard_ = card;
    StatusBar1->SetPanelText(1, OfferText());
  }
  knownCards_ = folders;
  const auto gone = [&](const std::string& folder) {
    return std::find(folders.begin(), folders.end(), folder) == folders.end();
  };
  if (offeredCard_ && gone(offeredCard_->mount.folder)) {
    offeredCard_.reset();
    if (!running_) StatusBar1->SetPanelText(1, QString());
    ShowInputState();
  }
  if (ejectable_ && gone(ejectable_->folder)) {
    ejectable_.reset();
    Eject1->setEnabled(false);
  }
}

QString TForm1::OfferText() const {
  return tr("Card %1: use as input folder?").arg(Readable(offeredCard_->label));
}

// A click on the offer takes the card's DCIM folder as the input folder.
bool TForm1::TakeOfferedCard() {
  if (!offeredCard_ || running_) return false;
  const std::string folder = offeredCard_->mount.folder + "/DCIM";
  offeredCard_.reset();
  TakeInputFolder(&folder);
  return true;
}

void TForm1::CardAfterRun(const ImportResult& result) {
  ejectable_.reset();
  if (result.CardMayBeFormatted()) {
    const auto mount = platform::MountOfFolder(Edit1->Path());
    if (mount && mount->folder != "/") ejectable_ = mount;
  }
  Eject1->setEnabled(ejectable_.has_value());
}

void TForm1::Eject1Click(QObject*) {
  if (!ejectable_ || running_) return;
  const platform::Mount card = *ejectable_;
  // No file of the card may be open: the thumbnails' readers are stopped first.
  FileListBox1->SetThumbnails(nullptr);
  thumbnails_.reset();
  const platform::EjectResult ejected = platform::EjectCard(card);
  const QString name = Readable(card.folder.substr(card.folder.rfind('/') + 1));
  if (ejected.error.empty()) {
    // The list awaits its folder from now on, as the watch would find it, so that the watch
    // has no change to tell and the status bar keeps saying what became of the card.
    FileListBox1->Await(FileListBox1->Directory(), ENOENT);
    ejectable_.reset();
    Eject1->setEnabled(false);
    StatusBar1->SetPanelText(1, ejected.poweredOff
                                    ? tr("The card %1 is ejected: it can be taken out.").arg(name)
                                    : tr("The card %1 is unmounted.").arg(name));
  } else {
    StatusBar1->SetPanelText(
        1, tr("The card %1 could not be ejected: %2").arg(name, Readable(ejected.error)));
  }
  ShowThumbnails();
}

}  // namespace fotarel
