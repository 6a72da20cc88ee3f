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

#include "WebLinks.h"

namespace fotarel {

namespace {

// "MS Sans Serif" is not on Linux; DejaVu Sans is the nearest face of its kind, and its
// condensed width (as in the main window) keeps each paragraph on its line.
QFont WindowFont(int pixels, bool bold = false) {
  QFont font("DejaVu Sans");
  font.setStretch(QFont::SemiCondensed);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// The description, one paragraph a line. The wording is the product's own, slips included.
const char* const kDescription[] = {
    "Fotarel is used to change the name of digital photos so that it ",
    "adds the time of creation to th efile name. That way the images from different ",
    "cameras and different file names can be sorted by the time them were ",
    "taken.",
    "",
    "",
};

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
  setWindowTitle("About...");
  setFixedSize(488, 352);
  setFont(WindowFont(13));
  BuildControls();
  FillTexts();
  FormCreate(this);
}

// Positions and sizes in pixels, relative to the parent, as the window was designed.
void TAboutForm::BuildControls() {
  Button1 = new QPushButton("OK", this);
  Button1->setGeometry(200, 320, 75, 25);
  GroupBox1 = new QGroupBox("About...", this);
  GroupBox1->setGeometry(8, 8, 473, 305);
  Memo2 = new QPlainTextEdit(GroupBox1);
  Memo2->setGeometry(168, 20, 289, 80);
  Image2 = new QLabel(GroupBox1);
  Image2->setPixmap(QPixmap(":/pictures/logo.png"));
  Image2->setGeometry(QRect(QPoint(8, 20), Image2->pixmap().size()));  // sized to the picture
  Label1 = new QLabel("Fotarel", GroupBox1);
  Label1->setGeometry(255, 116, 201, 24);
  Label2 = new QLabel(GroupBox1);
  Label2->setGeometry(296, 148, 159, 16);
  RichEdit1 = new QTextEdit(GroupBox1);
  RichEdit1->setGeometry(8, 180, 449, 113);
  setTabOrder(Button1, Memo2);

  Image2->setCursor(Qt::PointingHandCursor);
  Image2->installEventFilter(this);
  Memo2->setReadOnly(true);
  PaintAsButtonFace(Memo2);
  Label1->setFont(WindowFont(20, true));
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
  bool first = true;
  for (const char* paragraph : kDescription) {
    if (!first) cursor.insertBlock();
    cursor.setBlockFormat(right);
    cursor.insertText(QString::fromUtf8(paragraph));
    first = false;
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
