// SPDX-License-Identifier: GPL-3.0-or-later
// The windows' fonts and sizes: the layout tables' pixels at the desktop's usual text size,
// and larger by the same measure when the user has asked the desktop for larger text.
#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace fotarel {

// The desktop's text height over 13 pixels (a 10-point face at 96 pixels per inch, the text
// that the layout tables' sizes fit), never below 1: a desktop at its usual size, or smaller,
// keeps every size of the tables. Read when a window is built.
double TextScale();

// A size of a layout table, in pixels at 96 dots per inch, at `scale`.
int Scaled(int pixels, double scale);
QPoint Scaled(const QPoint& point, double scale);
QRect Scaled(const QRect& rect, double scale);
QSize Scaled(const QSize& size, double scale);

// The windows' face, DejaVu Sans semi-condensed, `pixels` high at `scale`. It stands in for
// "MS Sans Serif", which Linux lacks; the condensed width keeps each text on its line.
QFont WindowFont(int pixels, double scale, bool bold = false);

}  // namespace fotarel
