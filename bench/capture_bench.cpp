// SPDX-License-Identifier: GPL-3.0-or-later
// The capture-time reader per file of the formats corpus (RAW, HEIF, video, PNG, WebP), per
// format and in all, beside the JPEG reader per photo of the JPEG corpus; the files are in
// the page cache. The goal: the formats corpus at most 1.5 times the JPEG reader per file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Capture.h"
#include "Exif.h"

namespace {

std::vector<std::string> Files(const char* folder, bool jpegOnly) {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::end(it); it.increment(ec)) {
    const auto ext = it->path().extension().string();
    if (!it->is_regular_file() || ext == ".md" || ext == ".tsv" || ext == ".txt") continue;
    if (jpegOnly && ext != ".jpg" && ext != ".jpeg") continue;
    files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

void Capture(benchmark::State& state, const std::vector<std::string>& files) {
  if (files.empty()) {
    state.SkipWithError("no corpus");
    return;
  }
  std::size_t i = 0, dates = 0, reads = 0;
  for (auto _ : state) {
    int n = 0;
    fotarel::capture::CaptureTime time;
    try {
      time = fotarel::capture::ReadCaptureTime(files[i++ % files.size()], n);
    } catch (const fotarel::capture::CaptureReadError&) {
    }
    dates += time.found;
    reads += static_cast<std::size_t>(n);
    benchmark::DoNotOptimize(time);
  }
  const auto per = [&](std::size_t n) {
    return static_cast<double>(n) / static_cast<double>(state.iterations());
  };
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["with_date"] = per(dates);
  state.counters["reads"] = per(reads);
}

void JpegReader(benchmark::State& state, const std::vector<std::string>& photos) {
  if (photos.empty()) {
    state.SkipWithError("no corpus");
    return;
  }
  std::size_t i = 0, dates = 0;
  for (auto _ : state) {
    fotarel::TExif exif;
    try {
      exif.ReadFromFile(photos[i++ % photos.size()]);
    } catch (const fotarel::ExifReadError&) {
    }
    dates += !exif.DateTimeOriginal().empty();
    benchmark::DoNotOptimize(exif);
  }
  state.counters["files"] = static_cast<double>(photos.size());
  state.counters["with_date"] =
      static_cast<double>(dates) / static_cast<double>(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
  static const auto formats = Files(FOTAREL_FORMATS_DIR, false);
  static const auto jpegs = Files(FOTAREL_CORPUS_DIR, true);
  static std::map<std::string, std::vector<std::string>> byFormat;
  for (const auto& file : formats) {
    try {
      byFormat[fotarel::capture::ReadCaptureTime(file).format].push_back(file);
    } catch (const fotarel::capture::CaptureReadError&) {
    }
  }
  benchmark::RegisterBenchmark("JpegReader/jpeg_corpus", JpegReader, jpegs);
  benchmark::RegisterBenchmark("Capture/jpeg_corpus", Capture, jpegs);
  benchmark::RegisterBenchmark("Capture/formats_corpus", Capture, formats);
  for (const auto& [format, files] : byFormat) {
    benchmark::RegisterBenchmark(
        ("Capture/format:" + (format.empty() ? std::string("none") : format)).c_str(), Capture,
        files);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
