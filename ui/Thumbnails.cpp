// SPDX-License-Identifier: GPL-3.0-or-later
#include "Thumbnails.h"

#include <QMetaObject>
#include <QPainter>

#include "Capture.h"
#include "Folders.h"
#include "HeifThumbnail.h"
#include "Preview.h"

namespace fotarel {

namespace {

// A frame with a mountain and a sun, in the palette's quiet colours: no picture to show.
QImage DrawPlaceholder(QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF frame = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1.5, 1.5, -1.5, -1.5);
  p.setPen(QPen(QColor(160, 160, 160), 1));
  p.setBrush(QColor(232, 232, 232));
  p.drawRoundedRect(frame, 3, 3);
  const qreal w = frame.width(), h = frame.height(), x = frame.left(), y = frame.top();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(190, 190, 190));
  p.drawPolygon(QPolygonF({QPointF(x + w * 0.15, y + h * 0.8), QPointF(x + w * 0.45, y + h * 0.35),
                           QPointF(x + w * 0.65, y + h * 0.6), QPointF(x + w * 0.75, y + h * 0.5),
                           QPointF(x + w * 0.9, y + h * 0.8)}));
  p.drawEllipse(QPointF(x + w * 0.75, y + h * 0.28), h * 0.1, h * 0.1);
  return image;
}

Thumbnail ReadThumbnail(const std::string& path, QSize size) {
  Thumbnail t;
  QImage image;
  const std::vector<unsigned char> jpeg = capture::ReadPreview(path);
  if (!jpeg.empty()) {
    image.loadFromData(jpeg.data(), static_cast<int>(jpeg.size()), "JPEG");
  } else if (const capture::Picture heif = capture::DecodeHeifThumbnail(path); !heif.rgb.empty()) {
    image = QImage(heif.rgb.data(), heif.width, heif.height, 3 * heif.width, QImage::Format_RGB888)
                .copy();
  }
  if (!image.isNull()) t.picture = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  try {
    const capture::CaptureTime time = capture::ReadCaptureTime(path);
    if (time.found) t.time = CaptureTimeText(time.dateTime);
  } catch (const std::exception&) {
  }
  return t;
}

}  // namespace

QString CaptureTimeText(const std::string& stored) {
  QString text = QString::fromStdString(stored);
  if (text.size() >= 10 && text[4] == ':' && text[7] == ':') text[4] = text[7] = '-';
  return text;
}

TThumbnails::TThumbnails(QSize size, int workers)
    : size_(size), placeholder_(DrawPlaceholder(size)) {
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

TThumbnails::~TThumbnails() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    quit_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void TThumbnails::SetFolder(const std::string& folder) {
  const std::lock_guard<std::mutex> hold(lock_);
  if (folder == folder_) return;
  folder_ = folder;
  ++generation_;
  asked_.clear();
  pending_.clear();
  done_.clear();
}

const Thumbnail* TThumbnails::Find(const std::string& name) {
  if (const auto found = done_.find(name); found != done_.end()) return &found->second;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (!pending_.emplace(name, true).second) return nullptr;
    asked_.push_back(name);
  }
  wake_.notify_one();
  return nullptr;
}

void TThumbnails::Work() {
  for (;;) {
    std::string name, folder;
    unsigned generation;
    {
      std::unique_lock<std::mutex> hold(lock_);
      wake_.wait(hold, [this] { return quit_ || !asked_.empty(); });
      if (quit_) return;
      name = std::move(asked_.back());
      asked_.pop_back();
      folder = folder_;
      generation = generation_;
    }
    Thumbnail t = ReadThumbnail(platform::JoinPath(folder, name), size_);
    ++read_;
    QMetaObject::invokeMethod(
        this,
        [this, generation, name, t = std::move(t)]() mutable {
          Take(generation, name, std::move(t));
        },
        Qt::QueuedConnection);
  }
}

void TThumbnails::Take(unsigned generation, const std::string& name, Thumbnail thumbnail) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (generation != generation_) return;
    pending_.erase(name);
  }
  done_[name] = std::move(thumbnail);
  emit Ready(name);
}

}  // namespace fotarel
