#pragma once
// The options box: fifteen of the settings on three tabs, each in a TNumEdit with its range and precision,
// the automatic formant order as a check box beside the order field, the chart's orientation as
// three check boxes with a one-click preset for the traditional vowel chart, and the F0 chart's
// semitone axis as a check box under its display range, and on its own tab the factor the selected
// guide set is fitted to the speaker by, with the speaker types as one-click presets; the recording page
// also picks the input device.
// It is made for one showing: LoadFromSettings fills it, and after OK StoreToSettings hands the values back.

#include <QDialog>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "platform/Wavedevicelist.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace vowelscope {

class Settings;
class TNumEdit;

class TfrmOption : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmOption(QWidget* parent = nullptr);
  ~TfrmOption() override;

  // The guide set the factor field is for (its selector caption); empty: none, and the field is off.
  // Set it before LoadFromSettings.
  void SetGuideCaption(const std::string& caption);
  // The inputs the device list offers, besides the system's default input (which the settings keep as an
  // empty name). Set it before LoadFromSettings.
  void SetInputDevices(std::vector<WaveDeviceInfo> devices);
  // Every field shows its setting, clamped into the field's range.
  void LoadFromSettings(const Settings& settings);
  // Every setting receives its field's value (always inside the field's range); whole-number settings
  // are truncated toward zero.
  void StoreToSettings(Settings& settings) const;

  // What OK refuses: a minimum above its maximum, a frame shift below one millisecond; the field to
  // mend and the message naming it.
  struct Problem {
    QWidget* field;
    QString message;
  };
  std::optional<Problem> CheckAcrossFields() const;

  QTabWidget* pgcOption = nullptr;

  TNumEdit* edtFormantPreEmphasis = nullptr;
  TNumEdit* edtFormantOrder = nullptr;
  QCheckBox* chkFormantAutoOrder = nullptr;  // on: the order field is disabled
  TNumEdit* edtFormantThreshold = nullptr;
  TNumEdit* edtFormantBandWidth = nullptr;
  TNumEdit* edtF1DisplayMin = nullptr;
  TNumEdit* edtF1DisplayMax = nullptr;
  TNumEdit* edtF2DisplayMin = nullptr;
  TNumEdit* edtF2DisplayMax = nullptr;
  QCheckBox* chkSwapXY = nullptr;
  QCheckBox* chkF1Reverse = nullptr;
  QCheckBox* chkF2Reverse = nullptr;
  QPushButton* btnVowelChart = nullptr;  // sets the three boxes for the traditional vowel chart

  TNumEdit* edtF0FrameShift = nullptr;
  TNumEdit* edtF0Min = nullptr;
  TNumEdit* edtF0Max = nullptr;
  TNumEdit* edtF0Threshold = nullptr;
  TNumEdit* edtF0DisplayMin = nullptr;
  TNumEdit* edtF0DisplayMax = nullptr;
  QCheckBox* chkFZeroSemitoneAxis = nullptr;
  QCheckBox* chkFZeroFollowVoice = nullptr;

  TNumEdit* edtMaxRecordMinute = nullptr;
  // The system's default input first, then the inputs present with the default one marked; an input the
  // settings name that is not there now stays listed, marked missing, so OK does not forget it.
  QComboBox* cbxInputDevice = nullptr;

  QLabel* lblGuide = nullptr;
  TNumEdit* edtGuideScale = nullptr;  // 0: the set as its file gives it
  QPushButton* btnGuideMan = nullptr;
  QPushButton* btnGuideWoman = nullptr;
  QPushButton* btnGuideChild = nullptr;

  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

 public slots:
  // OK: closes the box only when CheckAcrossFields finds nothing; otherwise says what is wrong and
  // stays open on that field.
  void accept() override;

 private:
  QWidget* PageOf(QWidget* field) const;

  std::string guideCaption;
  std::vector<WaveDeviceInfo> inputDevices;
};

enum class OptionsResult { Cancelled, Saved, SaveFailed };

// One showing of the options box for the owner: filled from the settings, and only after OK are the values
// stored back and the settings file saved. Cancel leaves both the settings and the file untouched.
// guideCaption: the guide set shown, whose fit the box offers to change (empty: none); inputs: the input
// devices present.
OptionsResult ExecuteOptions(QWidget* owner, Settings& settings, const std::string& guideCaption = std::string(),
                             std::vector<WaveDeviceInfo> inputs = {});

}  // namespace vowelscope
