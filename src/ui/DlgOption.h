#pragma once
// The options box: the settings whose table rows say where they are shown (config/Settingtable.cpp), each a
// TNumEdit with its range and precision or a check box, on their pages and groups; besides them a one-click
// preset for the traditional vowel chart beside the chart's orientation, and on its own page the factor the
// selected guide set is fitted to the speaker by, with the speaker types as one-click presets.
// It is made for one showing: LoadFromSettings fills it, and after OK StoreToSettings hands the values back.
// The recording page also picks the input device from the ones there are.
// OK is refused, with a message naming the field, while any entry is outside its range or a range's
// minimum is not below its maximum: no value is changed behind the user's back.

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
struct SettingDescriptor;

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
  // Every field shows its setting.
  void LoadFromSettings(const Settings& settings);
  // Every setting receives its field's value; whole-number settings are truncated toward zero.
  void StoreToSettings(Settings& settings) const;

  // What OK refuses, the first in the order of the fields: an entry that is not a number or lies outside
  // its range, a minimum not below its maximum, a guide factor between none and the smallest kept; the
  // field to mend and the message naming it.
  struct Problem {
    QWidget* field;
    QString message;
  };
  std::optional<Problem> FindProblem() const;

  QTabWidget* pgcOption = nullptr;
  QPushButton* btnVowelChart = nullptr;  // sets the orientation boxes for the traditional vowel chart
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
  // OK: closes the box only when FindProblem finds nothing; otherwise says what is wrong and stays open
  // on that field.
  void accept() override;

 private:
  struct Field {
    const SettingDescriptor* setting;
    TNumEdit* number;    // a number's field, or null
    QCheckBox* check;    // a switch's field, or null
  };

  QWidget* PageOf(QWidget* field) const;
  const Field* FieldOf(const std::string& section, const std::string& key) const;

  std::vector<Field> fields;  // in the table's order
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
