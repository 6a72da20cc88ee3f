// SPDX-License-Identifier: GPL-3.0-or-later
#include "OptionDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "Capture.h"
#include "CaptureSource.h"
#include "Folders.h"
#include "Preview.h"
#include "Text.h"
#include "Zones.h"

namespace fotarel {

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The zone a photo without an offset was taken in: the one chosen, else the machine's, else
// UTC.
Zone CameraZone(const std::string& chosen) {
  return ResolveZones(std::nullopt, Zone::Parse(chosen)).syncZone;
}

// The camera models of the listed files that have a capture time, without repeats.
std::vector<std::string> CameraModels(const OptionContext& context) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::vector<std::string> models;
  for (const std::string& name : context.listed) {
    try {
      const auto moment = ReadFileMoment(platform::JoinPath(context.inputFolder, name));
      if (!moment || moment->model.empty()) continue;
      if (std::none_of(models.begin(), models.end(),
                       [&](const std::string& m) { return SameCamera(m, moment->model); }))
        models.push_back(moment->model);
    } catch (const std::exception&) {
      // A file that cannot be read names no camera; the run will say why.
    }
  }
  QApplication::restoreOverrideCursor();
  std::sort(models.begin(), models.end());
  return models;
}

QLabel* ProblemLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName("Problem");
  label->setWordWrap(true);
  label->hide();
  return label;
}

void ShowProblem(QLabel* label, const QString& text) {
  label->setText(text);
  label->show();
}

QDialogButtonBox* OkCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  // Qt's own captions have no keys of their own.
  buttons->button(QDialogButtonBox::Ok)
      ->setText(QCoreApplication::translate("fotarel::OptionDialogs", "&OK"));
  buttons->button(QDialogButtonBox::Cancel)
      ->setText(QCoreApplication::translate("fotarel::OptionDialogs", "&Cancel"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

QComboBox* ZoneField(const QString& name, const std::string& text, QWidget* parent) {
  auto* field = new QComboBox(parent);
  field->setObjectName(name);
  field->setEditable(true);
  field->setInsertPolicy(QComboBox::NoInsert);
  field->addItem(QString());
  for (const std::string& zone : ZoneNames()) field->addItem(QString::fromStdString(zone));
  field->completer()->setCaseSensitivity(Qt::CaseInsensitive);
  field->completer()->setFilterMode(Qt::MatchContains);
  field->setCurrentText(Readable(text));
  return field;
}

}  // namespace

bool TakesEvent(std::size_t value, const std::string& text) {
  return value == 1 || text.find('\n') == std::string::npos;
}

std::optional<OptionTexts> EditEvent(const OptionTexts& texts, const OptionContext& context) {
  TEventDialog dialog(texts, context.parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Texts();
}

std::string ApplyEvent(const OptionTexts& texts, RunOptions& options) {
  options.name.event = texts[0];
  return {};
}

std::string RecentEvents(const std::string& event, const std::string& recent) {
  constexpr std::size_t kKept = 10;
  std::vector<std::string> events;
  if (!event.empty()) events.push_back(event);
  for (const std::string& line : SplitLines(recent)) {
    if (events.size() == kKept) break;
    if (line != event) events.push_back(line);
  }
  std::string text;
  for (const std::string& e : events) text += (text.empty() ? "" : "\n") + e;
  return text;
}

TEventDialog::TEventDialog(const OptionTexts& texts, QWidget* parent)
    : QDialog(parent), recent_(texts[1]) {
  setWindowTitle(tr("Event"));
  event_ = new QComboBox(this);
  event_->setObjectName("Event");
  event_->setEditable(true);
  event_->setInsertPolicy(QComboBox::NoInsert);
  for (const std::string& line : SplitLines(recent_)) event_->addItem(Readable(line));
  event_->setCurrentText(Readable(texts[0]));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("The event's text, for the names and date folders that have "
                                  "its piece (empty: none):"),
                               this));
  layout->addWidget(event_);
  layout->addWidget(OkCancel(this));
}

OptionTexts TEventDialog::Texts() const {
  const std::string event = Bytes(event_->currentText().trimmed());
  return {event, RecentEvents(event, recent_)};
}

bool TakesZone(std::size_t, const std::string& text) {
  return text.empty() || Zone::Parse(text).has_value();
}

std::optional<OptionTexts> EditZones(const OptionTexts& texts, const OptionContext& context) {
  TZoneDialog dialog(texts, context.parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Texts();
}

std::string ApplyZones(const OptionTexts& texts, RunOptions& options) {
  const RunZones zones = ResolveZones(Zone::Parse(texts[0]), Zone::Parse(texts[1]));
  if (zones.cameraZoneNeeded)
    return QCoreApplication::translate("fotarel::TZoneDialog",
                                       "The machine's time zone is not one of the system's "
                                       "zones: choose the camera's zone in Options, Time zone…")
        .toStdString();
  options.zones = zones.zones;
  options.cameraZone = zones.utcNamedIn;
  return {};
}

std::vector<CameraShift> ReadCameraShifts(const std::string& text) {
  std::vector<CameraShift> shifts;
  for (const std::string& line : SplitLines(text))
    if (auto shift = ParseCameraShift(line)) shifts.push_back(std::move(*shift));
  return shifts;
}

bool TakesCameraShifts(std::size_t, const std::string& text) {
  const auto lines = SplitLines(text);
  return std::all_of(lines.begin(), lines.end(),
                     [](const std::string& line) { return ParseCameraShift(line).has_value(); });
}

std::optional<OptionTexts> EditCameraShifts(const OptionTexts& texts,
                                            const OptionContext& context) {
  TCameraClocksDialog dialog(ReadCameraShifts(texts[0]), CameraModels(context), context);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Texts();
}

std::string ApplyCameraShifts(const OptionTexts& texts, RunOptions& options) {
  options.cameras = ReadCameraShifts(texts[0]);
  return {};
}

TZoneDialog::TZoneDialog(const OptionTexts& texts, QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Time zone"));
  names_ = ZoneField("NamesZone", texts[0], this);
  camera_ = ZoneField("CameraZone", texts[1], this);
  problem_ = ProblemLabel(this);
  auto* form = new QFormLayout;
  form->addRow(tr("&Names in the time of the zone:"), names_);
  form->addRow(tr("&Photos that store no offset were taken in:"), camera_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Empty: the names carry the time the camera stored; the "
                                  "camera's zone is then the machine's."),
                               this));
  layout->addLayout(form);
  layout->addWidget(problem_);
  layout->addWidget(OkCancel(this));
}

OptionTexts TZoneDialog::Texts() const {
  return {Bytes(names_->currentText().trimmed()), Bytes(camera_->currentText().trimmed())};
}

void TZoneDialog::accept() {
  const OptionTexts texts = Texts();
  for (const std::string& text : texts) {
    if (TakesZone(0, text)) continue;
    ShowProblem(problem_, tr("%1 is not a time zone of the system, nor an offset such as +02:00")
                              .arg(Readable(text)));
    return;
  }
  QDialog::accept();
}

TCameraClocksDialog::TCameraClocksDialog(const std::vector<CameraShift>& shifts,
                                         const std::vector<std::string>& models,
                                         const OptionContext& context)
    : QDialog(context.parent), context_(context) {
  setWindowTitle(tr("Camera clocks"));
  table_ = new QTableWidget(0, 2, this);
  table_->setObjectName("Cameras");
  table_->setHorizontalHeaderLabels({tr("Camera"), tr("Shift (+D:H:M:S)")});
  table_->horizontalHeader()->setStretchLastSection(true);
  // Model names whole: "Canon EOS-1Ds Mark III" is no "Canon EOS-1Ds Mar…".
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  table_->setTextElideMode(Qt::ElideNone);
  table_->verticalHeader()->hide();
  for (const CameraShift& shift : shifts)
    table_->item(RowOf(shift.model), 1)->setText(QString::fromStdString(ShiftText(shift.shift)));
  for (const std::string& model : models) RowOf(model);
  auto* fromPhoto = new QPushButton(tr("&Set from a photo…"), this);
  fromPhoto->setObjectName("SetFromPhoto");
  connect(fromPhoto, &QPushButton::clicked, this, &TCameraClocksDialog::SetFromPhoto);
  problem_ = ProblemLabel(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("The shift that puts each camera's clock right, such as "
                                  "+0:01:00:00 for an hour; empty: the window's shift."),
                               this));
  layout->addWidget(table_);
  int widest = table_->fontMetrics().horizontalAdvance(tr("Camera"));
  for (int row = 0; row < table_->rowCount(); ++row)
    widest = std::max(widest, table_->fontMetrics().horizontalAdvance(table_->item(row, 0)->text()));
  const QString shift = QStringLiteral("+0:00:00:00");
  table_->setMinimumWidth(2 * widest + table_->fontMetrics().horizontalAdvance(shift) +
                          2 * table_->frameWidth() + table_->verticalScrollBar()->sizeHint().width());
  layout->addWidget(fromPhoto);
  layout->addWidget(problem_);
  layout->addWidget(OkCancel(this));
}

int TCameraClocksDialog::RowOf(const std::string& model) {
  for (int row = 0; row < table_->rowCount(); ++row)
    if (SameCamera(Bytes(table_->item(row, 0)->text()), model)) return row;
  const int row = table_->rowCount();
  table_->insertRow(row);
  auto* camera = new QTableWidgetItem(Readable(model));
  camera->setFlags(camera->flags() & ~Qt::ItemIsEditable);
  table_->setItem(row, 0, camera);
  table_->setItem(row, 1, new QTableWidgetItem(QString()));
  return row;
}

OptionTexts TCameraClocksDialog::Texts() const {
  std::string text;
  for (int row = 0; row < table_->rowCount(); ++row) {
    const QString shift = table_->item(row, 1)->text().trimmed();
    if (!shift.isEmpty()) text += Bytes(table_->item(row, 0)->text()) + "=" + Bytes(shift) + "\n";
  }
  return {text};
}

void TCameraClocksDialog::accept() {
  for (int row = 0; row < table_->rowCount(); ++row) {
    const QString shift = table_->item(row, 1)->text().trimmed();
    if (shift.isEmpty() || ParseSignedShift(Bytes(shift))) continue;
    ShowProblem(problem_, tr("The shift of %1 does not read: +H:M:S or -D:H:M:S, minutes and "
                             "seconds up to 59")
                              .arg(table_->item(row, 0)->text()));
    return;
  }
  QDialog::accept();
}

void TCameraClocksDialog::SetFromPhoto() {
  TSyncPhotoDialog photo(context_, this);
  if (photo.exec() != QDialog::Accepted) return;
  const CameraShift& measured = photo.Measured();
  table_->item(RowOf(measured.model), 1)
      ->setText(QString::fromStdString(ShiftText(measured.shift)));
}

namespace {

// Room for a camera's thumbnail (160 by 120) and its frame.
const QSize kPictureSize(168, 128);

// A still or a RAW by its extension; a THM is a video's thumbnail, an XMP a sidecar.
bool IsPhoto(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const QString extension = Readable(name.substr(dot + 1)).toLower();
  if (extension == "thm") return false;
  for (const capture::KnownFormat& format : capture::KnownFormats())
    if (extension == QLatin1String(format.extension.data(), format.extension.size()))
      return format.kind != capture::MediaKind::Video;
  return false;
}

}  // namespace

// The photo's own preview, as the list shows it: read from its header, never decoded whole.
void TSyncPhotoDialog::ShowPicture(int index) {
  QPixmap picture;
  if (index >= 0 && static_cast<std::size_t>(index) < photos_.size()) {
    const std::vector<unsigned char> bytes = capture::ReadPreview(
        platform::JoinPath(context_.inputFolder, photos_[static_cast<std::size_t>(index)]));
    picture.loadFromData(bytes.data(), static_cast<uint>(bytes.size()));
  }
  if (picture.isNull()) {
    picture_->setPixmap({});
    picture_->setText(tr("(no picture in the file)"));
    return;
  }
  picture_->setPixmap(picture.scaled(kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

TSyncPhotoDialog::TSyncPhotoDialog(const OptionContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
  setWindowTitle(tr("Set from a photo"));
  photo_ = new QComboBox(this);
  photo_->setObjectName("Photo");
  for (const std::string& name : context.listed) {
    if (!IsPhoto(name)) continue;  // a sidecar or a video shows no clock to read
    photos_.push_back(name);
    photo_->addItem(Readable(name));
  }
  picture_ = new QLabel(this);
  picture_->setObjectName("Picture");
  picture_->setAlignment(Qt::AlignCenter);
  picture_->setMinimumSize(kPictureSize);
  connect(photo_, &QComboBox::currentIndexChanged, this, &TSyncPhotoDialog::ShowPicture);
  ShowPicture(photo_->currentIndex());
  trueTime_ = new QDateTimeEdit(QDateTime::currentDateTime(), this);
  trueTime_->setObjectName("TrueTime");
  trueTime_->setDisplayFormat("yyyy-MM-dd HH:mm:ss");
  problem_ = ProblemLabel(this);
  auto* form = new QFormLayout;
  form->addRow(tr("A &photo of a clock:"), photo_);
  form->addRow(QString(), picture_);
  form->addRow(tr("The &time the clock showed:"), trueTime_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(problem_);
  layout->addWidget(OkCancel(this));
}

void TSyncPhotoDialog::accept() {
  const int index = photo_->currentIndex();
  if (index < 0) {
    ShowProblem(problem_, tr("No photo is listed"));
    return;
  }
  const QDateTime shown = trueTime_->dateTime();
  const SyncPhoto sync{photos_[static_cast<std::size_t>(index)],
                       {shown.date().year(), shown.date().month(), shown.date().day(),
                        shown.time().hour(), shown.time().minute(), shown.time().second()}};
  const auto outcome =
      ResolveCameraShifts({}, {sync}, context_.inputFolder, CameraZone(context_.cameraZone));
  if (!outcome.error.empty() || outcome.cameras.empty()) {
    ShowProblem(problem_, Readable(outcome.error));
    return;
  }
  measured_ = outcome.cameras.front();
  QDialog::accept();
}

}  // namespace fotarel
