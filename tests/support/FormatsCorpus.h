// SPDX-License-Identifier: GPL-3.0-or-later
// The formats corpus: real camera files in two folders (the formats read for longest, and
// those added since), each with expected.tsv, exiftool's reading of every file.
#pragma once

#include <string>
#include <vector>

namespace fotarel::test {

// One row of an expected.tsv; "-" there is empty here.
struct CorpusRow {
  std::string path;  // the file, in its folder
  std::string file, format, dateTimeOriginal, subSeconds, offset, createDate, quickTimeUtc, model,
      byteOrder, location, notes;
};

// The corpus's folders.
std::vector<std::string> FormatsDirs();
// Every row of both tables, in their order; none when the corpus is missing.
std::vector<CorpusRow> FormatsRows();
// Every file of both folders but the tables and notes.
std::vector<std::string> FormatsFiles();

}  // namespace fotarel::test
