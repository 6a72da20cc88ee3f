// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormatsCorpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fotarel::test {

std::vector<std::string> FormatsDirs() {
  return {FOTAREL_FORMATS_DIR, FOTAREL_FORMATS_MORE_DIR};
}

std::vector<CorpusRow> FormatsRows() {
  std::vector<CorpusRow> rows;
  for (const std::string& dir : FormatsDirs()) {
    std::ifstream in(dir + "/expected.tsv");
    std::string line;
    std::getline(in, line);  // the column names
    while (std::getline(in, line)) {
      std::istringstream cells(line);
      CorpusRow r;
      for (std::string* f :
           {&r.file, &r.format, &r.dateTimeOriginal, &r.subSeconds, &r.offset, &r.createDate,
            &r.quickTimeUtc, &r.model, &r.byteOrder, &r.location, &r.notes}) {
        std::getline(cells, *f, '\t');
        if (*f == "-") f->clear();
      }
      r.path = dir + "/" + r.file;
      rows.push_back(r);
    }
  }
  return rows;
}

std::vector<std::string> FormatsFiles() {
  std::vector<std::string> files;
  for (const std::string& dir : FormatsDirs()) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      const auto ext = entry.path().extension();
      if (entry.is_regular_file() && ext != ".md" && ext != ".tsv")
        files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace fotarel::test
