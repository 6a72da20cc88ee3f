// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of the Options menu's "Time zone…" and "Camera clocks…", and what their texts
// mean to a run, read by the engine as it reads --zone, --camera-zone and --shift-camera.
#pragma once

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

#include "CameraShifts.h"
#include "Options.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QTableWidget;

namespace fotarel {

// Texts: the zone of the names, then the camera's zone; both empty: names in the stored
// clock. A zone is a name of the system's database or an offset (+02:00).
bool TakesZone(std::size_t value, const std::string& text);
std::optional<OptionTexts> EditZones(const OptionTexts& texts, const OptionContext& context);
std::string ApplyZones(const OptionTexts& texts, RunOptions& options);

// One text: a line MODEL=+D:H:M:S for each camera whose clock is shifted.
bool TakesCameraShifts(std::size_t value, const std::string& text);
std::optional<OptionTexts> EditCameraShifts(const OptionTexts& texts, const OptionContext& context);
std::string ApplyCameraShifts(const OptionTexts& texts, RunOptions& options);
// The shifts of that text; lines that do not read are left out.
std::vector<CameraShift> ReadCameraShifts(const std::string& text);

// Texts: the event's text, then the last ten used, one a line, the latest first.
bool TakesEvent(std::size_t value, const std::string& text);
std::optional<OptionTexts> EditEvent(const OptionTexts& texts, const OptionContext& context);
std::string ApplyEvent(const OptionTexts& texts, RunOptions& options);
// `event` first in the list of the last ten used, once.
std::string RecentEvents(const std::string& event, const std::string& recent);

// "Event…": a text, with the last ten used to pick from.
class TEventDialog : public QDialog {
  Q_OBJECT
 public:
  TEventDialog(const OptionTexts& texts, QWidget* parent);
  OptionTexts Texts() const;

 private:
  QComboBox* event_;
  std::string recent_;
};

// "Time zone…": two fields that offer the system's zone names.
class TZoneDialog : public QDialog {
  Q_OBJECT
 public:
  TZoneDialog(const OptionTexts& texts, QWidget* parent);
  OptionTexts Texts() const;
  void accept() override;  // only zones that are known

 private:
  QComboBox* names_;
  QComboBox* camera_;
  QLabel* problem_;
};

// "Camera clocks…": a row for each camera of the listed files and of the shifts kept, with
// the shift of its clock; "Set from a photo…" measures one from a photo of a clock.
class TCameraClocksDialog : public QDialog {
  Q_OBJECT
 public:
  TCameraClocksDialog(const std::vector<CameraShift>& shifts,
                      const std::vector<std::string>& models, const OptionContext& context);
  OptionTexts Texts() const;
  void accept() override;  // only shifts that read

  // The row of `model`, added when there is none.
  int RowOf(const std::string& model);
  void SetFromPhoto();

 private:
  const OptionContext& context_;
  QTableWidget* table_;
  QLabel* problem_;
};

// "Set from a photo…": one of the listed files and the true time its clock showed.
class TSyncPhotoDialog : public QDialog {
  Q_OBJECT
 public:
  TSyncPhotoDialog(const OptionContext& context, QWidget* parent);
  // The camera and its shift, once accepted.
  const CameraShift& Measured() const { return measured_; }
  void accept() override;  // only a photo that could be measured

 private:
  void ShowPicture(int index);
  const OptionContext& context_;
  std::vector<std::string> photos_;  // the listed files offered, by their names in the list
  QComboBox* photo_;
  QLabel* picture_;
  QDateTimeEdit* trueTime_;
  QLabel* problem_;
  CameraShift measured_;
};

}  // namespace fotarel
