// SPDX-License-Identifier: GPL-3.0-or-later
// TExif::ReadFromFile per photo of the corpus, the files in the page cache.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Exif.h"

namespace {

std::vector<std::string> CorpusPhotos() {
  std::vector<std::string> photos;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(FOTAREL_CORPUS_DIR, ec);
       !ec && it != std::filesystem::end(it); it.increment(ec)) {
    const auto ext = it->path().extension().string();
    if (it->is_regular_file() && (ext == ".jpg" || ext == ".jpeg")) photos.push_back(it->path());
  }
  return photos;
}

void BM_ReadFromFile(benchmark::State& state) {
  const auto photos = CorpusPhotos();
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
  state.counters["photos"] = static_cast<double>(photos.size());
  state.counters["with_date"] = benchmark::Counter(static_cast<double>(dates) /
                                                   static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ReadFromFile);

}  // namespace

BENCHMARK_MAIN();
