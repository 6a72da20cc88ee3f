// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fonts.h"

#include <QFontInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace fotarel {

namespace {

constexpr double kDesignTextPixels = 13;

}  // namespace

double TextScale() {
  // The pixel height Qt gives the desktop's font, its dots per inch included.
  const int pixels = QFontInfo(QGuiApplication::font()).pixelSize();
  return std::max(1.0, pixels / kDesignTextPixels);
}

int Scaled(int pixels, double scale) {
  return static_cast<int>(std::lround(pixels * scale));
}

QPoint Scaled(const QPoint& point, double scale) {
  return {Scaled(point.x(), scale), Scaled(point.y(), scale)};
}

QRect Scaled(const QRect& rect, double scale) {
  return {Scaled(rect.x(), scale), Scaled(rect.y(), scale), Scaled(rect.width(), scale),
          Scaled(rect.height(), scale)};
}

QSize Scaled(const QSize& size, double scale) {
  return {Scaled(size.width(), scale), Scaled(size.height(), scale)};
}

QFont WindowFont(int pixels, double scale, bool bold) {
  QFont font("DejaVu Sans");
  font.setStretch(QFont::SemiCondensed);
  font.setPixelSize(Scaled(pixels, scale));
  font.setBold(bold);
  return font;
}

}  // namespace fotarel
