// SPDX-License-Identifier: GPL-3.0-or-later
// What the user reads in a window, found on the live widgets: every text by the object that
// shows it, and the controls whose text is cut off.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>
#include <map>

namespace fotarel::test {

// A caption as the user reads it: "&" marks the next character as the control's Alt key, and
// "&&" shows one "&".
inline QString Shown(QString caption) {
  for (qsizetype i = 0; i < caption.size(); ++i)
    if (caption[i] == u'&') caption.remove(i, 1);
  return caption;
}

// Every text a user can read in `window` and the controls and menus in it, by the object
// (its place among the window's objects, which two builds share, and its name) and what of
// it shows the text.
inline std::map<QString, QString> TextsOf(QWidget* window) {
  std::map<QString, QString> texts;
  QString key;
  const auto add = [&](const QObject*, const char* what, const QString& text) {
    if (!text.isEmpty()) texts[key + what] = text;
  };
  QList<QObject*> objects = window->findChildren<QObject*>();
  objects.prepend(window);
  for (int i = 0; i < objects.size(); ++i) {
    const QObject* object = objects[i];
    key = QString("%1 %2 %3 ").arg(i).arg(object->metaObject()->className(), object->objectName());
    if (object == window) add(window, "title", window->windowTitle());
    if (const auto* widget = qobject_cast<const QWidget*>(object))
      add(widget, "toolTip", widget->toolTip());
    if (const auto* label = qobject_cast<const QLabel*>(object)) add(label, "text", label->text());
    if (const auto* button = qobject_cast<const QAbstractButton*>(object))
      add(button, "text", button->text());
    if (const auto* box = qobject_cast<const QGroupBox*>(object)) add(box, "title", box->title());
    if (const auto* menu = qobject_cast<const QMenu*>(object)) add(menu, "title", menu->title());
    if (const auto* edit = qobject_cast<const QLineEdit*>(object))
      add(edit, "placeholder", edit->placeholderText());
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(object))
      add(memo, "text", memo->toPlainText());
    if (const auto* rich = qobject_cast<const QTextEdit*>(object))
      add(rich, "text", rich->toPlainText());
    if (const auto* action = qobject_cast<const QAction*>(object)) {
      add(action, "text", action->text());
      add(action, "toolTip",
          action->toolTip() == action->text().remove('&') ? QString() : action->toolTip());
    }
  }
  return texts;
}

// Whether a control shows all of its text: a text wider than the control is cut off.
inline bool Fits(const QWidget* control) {
  if (const auto* box = qobject_cast<const QGroupBox*>(control))
    return box->fontMetrics().horizontalAdvance(box->title()) < box->width();
  // A push button's own hint asks for room beyond its text; its frame takes a few pixels.
  if (const auto* button = qobject_cast<const QPushButton*>(control))
    return button->fontMetrics().horizontalAdvance(Shown(button->text())) + 6 <= button->width();
  if (const auto* button = qobject_cast<const QAbstractButton*>(control))
    return button->text().isEmpty() || button->sizeHint().width() <= button->width();
  if (qobject_cast<const QLabel*>(control)) return control->sizeHint().width() <= control->width();
  return true;
}

// The named controls of `window` whose text does not fit.
inline QStringList NotFitting(QWidget* window) {
  QStringList cut;
  for (const QWidget* control : window->findChildren<QWidget*>()) {
    if (!control->objectName().isEmpty() && control->isVisibleTo(window) && !Fits(control))
      cut << control->objectName();
  }
  return cut;
}

}  // namespace fotarel::test
