// SPDX-License-Identifier: GPL-3.0-or-later
#include "Text.h"

#include "Printable.h"

namespace fotarel {

// The log, the list and the labels show a name exactly as the CLI prints it.
QString Readable(std::string_view bytes) {
  return QString::fromStdString(Printable(bytes));
}

std::string Bytes(const QString& text) {
  return text.toStdString();
}

std::string Filled(const QString& text, std::initializer_list<std::string_view> values) {
  const std::string format = Bytes(text);
  std::string filled;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const std::size_t n = i + 1 < format.size() ? format[i + 1] - '1' : values.size();
    if (format[i] == '%' && n < values.size()) {
      filled += values.begin()[n];
      ++i;
    } else {
      filled += format[i];
    }
  }
  return filled;
}

}  // namespace fotarel
