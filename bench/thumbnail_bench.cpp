// SPDX-License-Identifier: GPL-3.0-or-later
// A list row's picture per file, as the window's thumbnail workers read it, in the same run:
// the JPEG a camera stores beside its photo (the JPEG corpus's Exif thumbnails, the CR3s'
// THMB), and the HEVC thumbnail item of the HEIF files, decoded. The files are in the page
// cache. The goal: a HEIF's thumbnail within a few milliseconds, the photo never decoded.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "HeifThumbnail.h"
#include "Preview.h"

namespace {

std::vector<std::string> Files(const char* folder, const std::vector<std::string>& extensions) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() &&
        std::find(extensions.begin(), extensions.end(), ext) != extensions.end())
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

template <class Read>
void Each(benchmark::State& state, const std::vector<std::string>& files, Read read) {
  if (files.empty()) {
    state.SkipWithError("no corpus");
    return;
  }
  std::size_t i = 0, found = 0, bytes = 0;
  for (auto _ : state) {
    const std::size_t n = read(files[i++ % files.size()]);
    found += n > 0;
    bytes += n;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["with_picture"] = static_cast<double>(found) / runs;
  state.counters["bytes"] = static_cast<double>(bytes) / runs;
}

std::size_t Jpeg(const std::string& path) { return fotarel::capture::ReadPreview(path).size(); }
std::size_t Heif(const std::string& path) {
  return fotarel::capture::DecodeHeifThumbnail(path).rgb.size();
}

}  // namespace

int main(int argc, char** argv) {
  static const auto jpegs = Files(FOTAREL_CORPUS_DIR, {".jpg"});
  static const auto cr3 = Files(FOTAREL_FORMATS_DIR, {".cr3"});
  static const auto heif = Files(FOTAREL_FORMATS_DIR, {".heic", ".hif"});
  benchmark::RegisterBenchmark("ReadPreview/jpeg_corpus",
                               [](benchmark::State& s) { Each(s, jpegs, Jpeg); });
  benchmark::RegisterBenchmark("ReadPreview/cr3", [](benchmark::State& s) { Each(s, cr3, Jpeg); });
  benchmark::RegisterBenchmark("DecodeHeifThumbnail/heic_hif",
                               [](benchmark::State& s) { Each(s, heif, Heif); });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
