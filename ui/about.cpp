// SPDX-License-Identifier: GPL-3.0-or-later
#include "about.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "Fonts.h"
#include "WebLinks.h"

namespace fotarel {

namespace {

// The description, one paragraph a line. The wording is the product's own, slips included;
// the last two paragraphs are empty.
const char* const kDescription[] = {
    QT_TRANSLATE_NOOP("fotarel::TAboutForm",
                      "Fotarel is used to change the name of digital photos so that it "),
    QT_TRANSLATE_NOOP(
        "fotarel::TAboutForm",
        "adds the time of creation to th efile name. That way the images from different "),
    QT_TRANSLATE_NOOP("fotarel::TAboutForm",
                      "cameras and different file names can be sorted by the time them were "),
    QT_TRANSLATE_NOOP("fotarel::TAboutForm", "taken."),
};
constexpr int kEmptyParagraphs = 2;

// Label1 grows to the left as its text grows: its right edge stays here.
constexpr int kLabel1Right = 255 + 201;

// A read-only box drawn in the window's own (button-face) colour; its text keeps the
// window-text colour even when the box is disabled.
void PaintAsButtonFace(QWidget* box) {
  QPalette palette = box->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Base, palette.color(QPalette::Active, QPalette::Window));
    palette.setColor(group, QPalette::Text, palette.color(QPalette::Active, QPalette::WindowText));
  }
  box->setPalette(palette);
}

}  // namespace

TAboutForm::TAboutForm(ShellOpen& shell, const std::string& ProgramVersion, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      shell_(shell),
      programVersion_(ProgramVersion) {
  // 488 by 352 pixels with a 13-pixel face, never rescaled for the desktop's text size,
  // unlike the main window: its texts fit at any scale.
  setWindowTitle(tr("About..."));
  setFixedSize(488, 352);
  setFont(WindowFont(13, 1));
  BuildControls();
  FillTexts();
  FormCreate(this);
}

// Positions and sizes in pixels at 96 dots per inch, relative to the parent.
void TAboutForm::BuildControls() {
  const auto place = [this](QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(left, top, width, height);
  };
  Button1 = new QPushButton(tr("&OK"), this);
  place(Button1, 200, 320, 75, 25);
  GroupBox1 = new QGroupBox(tr("About..."), this);
  place(GroupBox1, 8, 8, 473, 305);
  Memo2 = new QPlainTextEdit(GroupBox1);
  place(Memo2, 168, 20, 289, 80);
  Image2 = new QLabel(GroupBox1);
  Image2->setPixmap(QPixmap(":/pictures/logo.png"));
  // Sized to the picture, which keeps its pixels.
  Image2->setGeometry(QRect(QPoint(8, 20), Image2->pixmap().size()));
  Label1 = new QLabel("Fotarel", GroupBox1);
  place(Label1, 255, 116, 201, 24);
  Label2 = new QLabel(GroupBox1);
  place(Label2, 296, 148, 159, 16);
  RichEdit1 = new QTextEdit(GroupBox1);
  place(RichEdit1, 8, 180, 449, 113);
  setTabOrder(Button1, Memo2);

  Image2->setCursor(Qt::PointingHandCursor);
  Image2->installEventFilter(this);
  Memo2->setReadOnly(true);
  PaintAsButtonFace(Memo2);
  Label1->setFont(WindowFont(20, 1, true));
  Label1->setAlignment(Qt::AlignRight | Qt::AlignTop);
  QPalette blue = Label1->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  Label1->setPalette(blue);
  RichEdit1->setFrameShape(QFrame::NoFrame);
  RichEdit1->setReadOnly(true);
  RichEdit1->setEnabled(false);  // takes neither focus nor input
  RichEdit1->setFocusPolicy(Qt::NoFocus);
  RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  PaintAsButtonFace(RichEdit1);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
}

void TAboutForm::FillTexts() {
  Memo2->setPlainText(QString::fromUtf8(kProductPage) + "\n" + QString::fromUtf8(kHomePage) + "\n" +
                      QString::fromUtf8(kForumPage));
  Label2->setText(QString::fromUtf8(kAuthorCredit));
  QTextCursor cursor(RichEdit1->document());
  QTextBlockFormat right;
  right.setAlignment(Qt::AlignRight);
  QStringList paragraphs;
  for (const char* paragraph : kDescription) paragraphs << tr(paragraph);
  for (int i = 0; i < kEmptyParagraphs; ++i) paragraphs << QString();
  for (const QString& paragraph : paragraphs) {
    if (&paragraph != &paragraphs.front()) cursor.insertBlock();
    cursor.setBlockFormat(right);
    cursor.insertText(paragraph);
  }
  // Filling it moved the view to the end; the box cannot scroll, so show the beginning.
  RichEdit1->moveCursor(QTextCursor::Start);
}

void TAboutForm::FormCreate(QObject*) {
  Label1->setText("Fotarel " + QString::fromStdString(programVersion_));
  const QFontMetrics metrics(Label1->font());
  const int width = metrics.horizontalAdvance(Label1->text());
  Label1->setGeometry(kLabel1Right - width, Label1->y(), width, metrics.height());
}

// Modal showing: rejecting ends it with the cancel result and hides the window.
void TAboutForm::Button1Click(QObject*) {
  reject();
}

void TAboutForm::Image2Click(QObject*) {
  shell_.Open(kHomePage);
}

// A click is a press and a release of the left button, released over the picture.
bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Image2 && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && Image2->rect().contains(mouse->position().toPoint())) {
      Image2Click(Image2);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Centred on the whole screen the first time; later showings open where it was left, since
// a window that has been moved is not placed again.
void TAboutForm::showEvent(QShowEvent* event) {
  if (!placed_) {
    placed_ = true;
    QRect frame = frameGeometry();
    frame.moveCenter(screen()->geometry().center());
    move(frame.topLeft());
  }
  QDialog::showEvent(event);
}

}  // namespace fotarel
