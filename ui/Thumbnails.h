// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures and capture times of a list's files, each read once, on worker threads, as
// the list asks for the rows it shows. Only the small JPEG a camera stores beside the photo
// is read and decoded (capture/Preview.h), or a HEIF's HEVC thumbnail item
// (capture/HeifThumbnail.h); a file without one gets a drawn placeholder.
//
// The newest request is read first: the rows scrolled past are not waited for.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fotarel {

struct Thumbnail {
  QImage picture;  // scaled into the size given, or the placeholder
  QString time;    // the capture time, "2006-08-30 10:20:30"; empty when the file holds none
};

class TThumbnails : public QObject {
  Q_OBJECT
 public:
  // Pictures fit into `size`.
  explicit TThumbnails(QSize size, int workers = 2);
  ~TThumbnails() override;
  TThumbnails(const TThumbnails&) = delete;
  TThumbnails& operator=(const TThumbnails&) = delete;

  // The folder the names are below: another forgets every picture and request.
  void SetFolder(const std::string& folder);
  // The file's thumbnail once read; until then nullptr, and the file is asked for.
  const Thumbnail* Find(const std::string& name);
  const QImage& Placeholder() const { return placeholder_; }
  QSize Size() const { return size_; }

  // How many files were read, for the benchmark.
  int Read() const { return read_; }

 signals:
  // A file's thumbnail is there: Find gives it.
  void Ready(const std::string& name);

 private:
  void Work();
  void Take(unsigned generation, const std::string& name, Thumbnail thumbnail);

  const QSize size_;
  QImage placeholder_;
  std::map<std::string, Thumbnail> done_;

  std::mutex lock_;  // guards what follows
  std::condition_variable wake_;
  std::string folder_;
  unsigned generation_ = 0;
  std::vector<std::string> asked_;  // a stack: the newest first
  std::map<std::string, bool> pending_;
  bool quit_ = false;
  std::vector<std::thread> workers_;
  std::atomic<int> read_{0};
};

// "2006:08:30 10:20:30" as "2006-08-30 10:20:30".
QString CaptureTimeText(const std::string& stored);

}  // namespace fotarel
