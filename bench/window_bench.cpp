// SPDX-License-Identifier: GPL-3.0-or-later
// The window's speed against the plain tools doing the same work, in the same run:
// - reading a folder of 100,000 files into the file list, against
//   `find DIR -maxdepth 1 -type f | sort -f` (goal: at most 3 times its time);
// - a run of 10,000 photos started from the window, against the same run by fotarel-cli
//   (goal: at most 1.15 times its time), and against the engine alone in this process. The
//   window's run is the user's: on its own thread, the log, the bar and the count in the
//   status bar following it, a stop asked for before every file;
// - with Options > "Show thumbnails": a card of 2,000 camera photos listed until the list's
//   first screen shows every row's picture (goal: at most 1 s warm), and the run of 10,000
//   photos with the pictures shown (goal: no slower than without them).
// The folders are made once, in $TMPDIR; the photos are hard links to (or copies of) the
// corpus's camera photos under distinct names, so every copy is a real one of a real photo.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "Thumbnails.h"
#include "Unit1.h"

namespace fs = std::filesystem;

namespace {

constexpr int kListedFiles = 100'000;
constexpr int kPhotos = 10'000;
constexpr int kCardPhotos = 2'000;

// An empty output folder, with the previous iteration's copies written back to disk first:
// otherwise the kernel's write-back of 2.5 GB of earlier copies throttles whichever run
// comes next, and the figures say more about the order of the runs than about the runs.
fs::path FreshOutput(const char* name);

fs::path MakeFolder(const char* name) {
  const char* base = std::getenv("TMPDIR");
  fs::path path = fs::path(base && *base ? base : "/tmp") / name;
  fs::remove_all(path);
  fs::create_directories(path);
  return path;
}

// Names in mixed letter case and out of order, as a camera card copied together gives them.
const fs::path& ListFolder() {
  static const fs::path folder = [] {
    fs::path path = MakeFolder("fotarel-bench-list");
    for (int i = 0; i < kListedFiles; ++i) {
      const int n = (i * 7919) % kListedFiles;
      char name[32];
      std::snprintf(name, sizeof name, n % 2 ? "img_%06d.jpg" : "IMG_%06d.JPG", n);
      std::FILE* file = std::fopen((path / name).c_str(), "w");
      if (!file) throw std::runtime_error("cannot write the list folder");
      std::fclose(file);
    }
    return path;
  }();
  return folder;
}

fs::path LinkPhotos(const char* name, int count) {
  std::vector<fs::path> photos;
  for (const auto& entry : fs::directory_iterator(FOTAREL_CORPUS_DIR)) {
    if (entry.is_regular_file() && entry.path().extension() == ".jpg") {
      photos.push_back(entry.path());
    }
  }
  if (photos.empty()) throw std::runtime_error("no photos in " FOTAREL_CORPUS_DIR);
  fs::path path = MakeFolder(name);
  for (int i = 0; i < count; ++i) {
    const fs::path& photo = photos[static_cast<std::size_t>(i) % photos.size()];
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "P%05d_", i);
    const fs::path file = path / (prefix + photo.filename().string());
    // A link where the corpus allows one; a copy across file systems or where it does not.
    std::error_code linked;
    fs::create_hard_link(photo, file, linked);
    if (linked) fs::copy_file(photo, file);
  }
  return path;
}

const fs::path& PhotoFolder() {
  static const fs::path folder = LinkPhotos("fotarel-bench-photos", kPhotos);
  return folder;
}

const fs::path& CardFolder() {
  static const fs::path folder = LinkPhotos("fotarel-bench-card", kCardPhotos);
  return folder;
}

fs::path FreshOutput(const char* name) {
  fs::path path = MakeFolder(name);
  ::sync();
  return path;
}

void Shell(const std::string& command, benchmark::State& state) {
  if (std::system(command.c_str()) != 0) state.SkipWithError(command.c_str());
}

class Nobody : public fotarel::FolderPicker,
               public fotarel::MessageBoxes,
               public fotarel::ShellOpen {
 public:
  bool SelectFolder(const std::string&, std::string&) override { return false; }
  void Information(const std::string&) override {}
  bool Confirm(const std::string&) override { return false; }
  void Error(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  void Open(const std::string&) override {}
};

void BM_FindSort(benchmark::State& state) {
  const std::string command =
      "find '" + ListFolder().string() + "' -maxdepth 1 -type f | sort -f >/dev/null";
  for (auto _ : state) Shell(command, state);
}

// Read, sorted, handed to the view and painted.
void BM_ListIntoWindow(benchmark::State& state) {
  fotarel::TFileListBox list;
  list.resize(137, 353);
  list.show();
  list.SetDirectory(ListFolder().string());
  for (auto _ : state) {
    list.Reread();
    list.repaint();
    QCoreApplication::processEvents();
  }
  if (list.Count() != kListedFiles) state.SkipWithError("not every file was listed");
}

void BM_RunByCli(benchmark::State& state) {
  const fs::path output = MakeFolder("fotarel-bench-out-cli");
  const std::string command = "'" FOTAREL_CLI "' --jpeg-only '" + PhotoFolder().string() + "' '" +
                              output.string() + "/' >/dev/null";
  for (auto _ : state) {
    state.PauseTiming();
    FreshOutput("fotarel-bench-out-cli");
    state.ResumeTiming();
    Shell(command, state);
  }
}

void BM_RunFromWindow(benchmark::State& state) {
  Nobody nobody;
  fotarel::TForm1 form(nobody, nobody, nobody);
  form.show();
  QCoreApplication::processEvents();
  form.Edit1->SetPath(PhotoFolder().string() + "/");
  form.FileListBox1->SetDirectory(PhotoFolder().string());
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path output = FreshOutput("fotarel-bench-out-window");
    form.Edit2->SetPath(output.string() + "/");
    state.ResumeTiming();
    form.Button3->click();
  }
  // Every line shown, the bar and the count followed the run, and the summary is said.
  if (form.Memo1->blockCount() < kPhotos + 2) state.SkipWithError("the log is short");
  if (form.ProgressBar1->Max() != kPhotos - 1) state.SkipWithError("the bar did not follow");
  const QString log = form.Memo1->toPlainText();
  if (form.StatusBar1->PanelText(1) != log.mid(log.lastIndexOf('\n') + 1))
    state.SkipWithError("the status bar does not sum up the run");
}

// Whether every row in sight has its picture.
bool FirstScreenShown(fotarel::TFileListBox& list, fotarel::TThumbnails& thumbnails) {
  const QRect sight = list.viewport()->rect();
  for (int row = 0; row < list.Count(); ++row) {
    const QRect place = list.visualRect(list.model()->index(row, 0));
    if (place.top() >= sight.bottom()) break;
    if (!thumbnails.Find(list.Item(row))) return false;
  }
  return true;
}

// From the folder chosen to its first screen of pictures, in the window as the user has it.
void BM_CardWithThumbnails(benchmark::State& state) {
  Nobody nobody;
  fotarel::TForm1 form(nobody, nobody, nobody);
  form.show();
  QCoreApplication::processEvents();
  int read = 0;
  for (auto _ : state) {
    state.PauseTiming();
    form.FileListBox1->SetThumbnails(nullptr);
    auto thumbnails = std::make_unique<fotarel::TThumbnails>(QSize(80, 60));
    state.ResumeTiming();
    form.FileListBox1->SetThumbnails(thumbnails.get());
    form.FileListBox1->SetDirectory(CardFolder().string());
    form.FileListBox1->Reread();
    form.FileListBox1->repaint();
    while (!FirstScreenShown(*form.FileListBox1, *thumbnails)) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    form.FileListBox1->repaint();
    state.PauseTiming();
    read += thumbnails->Read();
    form.FileListBox1->SetThumbnails(nullptr);
    thumbnails.reset();
    state.ResumeTiming();
  }
  if (form.FileListBox1->Count() != kCardPhotos) state.SkipWithError("not every photo listed");
  state.counters["pictures read"] = benchmark::Counter(read, benchmark::Counter::kAvgIterations);
}

// The run of BM_RunFromWindow, the list showing its pictures meanwhile.
void BM_RunFromWindowWithThumbnails(benchmark::State& state) {
  Nobody nobody;
  fotarel::TForm1 form(nobody, nobody, nobody);
  fotarel::TThumbnails thumbnails(QSize(80, 60));
  form.FileListBox1->SetThumbnails(&thumbnails);
  form.show();
  QCoreApplication::processEvents();
  form.Edit1->SetPath(PhotoFolder().string() + "/");
  form.FileListBox1->SetDirectory(PhotoFolder().string());
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path output = FreshOutput("fotarel-bench-out-window");
    form.Edit2->SetPath(output.string() + "/");
    state.ResumeTiming();
    form.Button3->click();
  }
  if (form.Memo1->blockCount() < kPhotos + 2) state.SkipWithError("the log is short");
  if (thumbnails.Read() == 0) state.SkipWithError("no picture was read");
  form.FileListBox1->SetThumbnails(nullptr);
}

// The same run in this process with no display at all: what the window adds to the engine.
struct NullSinks : fotarel::LogSink, fotarel::ProgressSink {
  void Line(std::string_view) override {}
  void Begin(int) override {}
  void Position(int) override {}
  void End() override {}
};
void BM_EngineOnly(benchmark::State& state) {
  fotarel::TFileListBox list;
  list.SetDirectory(PhotoFolder().string());
  list.Reread();
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path output = FreshOutput("fotarel-bench-out-engine");
    state.ResumeTiming();
    NullSinks sinks;
    fotarel::RunBatch(list.Directory(), list.Items(), output.string() + "/", {}, sinks, sinks);
  }
}
BENCHMARK(BM_FindSort)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListIntoWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RunByCli)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RunFromWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CardWithThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_RunFromWindowWithThumbnails)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_EngineOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The copies take gigabytes; none of the folders is worth keeping.
  ::chdir("/");
  for (const char* name :
       {"fotarel-bench-list", "fotarel-bench-photos", "fotarel-bench-card", "fotarel-bench-out-cli",
        "fotarel-bench-out-window", "fotarel-bench-out-engine"}) {
    MakeFolder(name);
    fs::remove(MakeFolder(name));
  }
  return 0;
}
