#include "Text.h"

#include "Printable.h"

namespace fotarel {

// The log, the list and the labels show a name exactly as the CLI prints it.
QString Readable(std::string_view bytes) { return QString::fromStdString(Printable(bytes)); }

std::string Bytes(const QString& text) { return text.toStdString(); }

}  // namespace fotarel
