#include "ui/DlgOption.h"

#include "config/Guideset.h"
#include "config/Settings.h"
#include "ui/Dialogfont.h"
#include "ui/Filetext.h"
#include "ui/Numedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vowelscope {

namespace {

// The designed width of a field; wider where the field's longest number needs it.
constexpr int kEditWidth = 53;

// The rows of one group: label, field, then the unit, or "～", a second field and the unit; check boxes on
// rows of their own or beside a field.
class FieldGrid {
 public:
  explicit FieldGrid(QWidget* box) : box(box), grid(new QGridLayout(box)) {
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(5, 1);
  }

  TNumEdit* Number(const QString& label, const char* name, int digits, double min, double max, const QString& unit,
                   SettingLayout layout) {
    TNumEdit* edit = NewEdit(name, digits, min, max);
    if (layout == SettingLayout::RangeEnd) {
      grid->addWidget(edit, row - 1, 3);
      if (!unit.isEmpty()) grid->addWidget(new QLabel(unit, box), row - 1, 4);
      return edit;
    }
    auto* caption = new QLabel(label, box);
    caption->setBuddy(edit);
    grid->addWidget(caption, row, 0);
    grid->addWidget(edit, row, 1);
    if (layout == SettingLayout::RangeStart) {
      grid->addWidget(new QLabel(QStringLiteral("～"), box), row, 2);
    } else if (!unit.isEmpty()) {
      grid->addWidget(new QLabel(unit, box), row, 2, 1, 3);
    }
    ++row;
    return edit;
  }

  QCheckBox* Switch(const QString& label, const char* name, SettingLayout layout) {
    auto* check = new QCheckBox(label, box);
    check->setObjectName(QString::fromLatin1(name));
    if (layout == SettingLayout::Beside) {
      BesideLastRow(check);
    } else {
      grid->addWidget(check, row, 0, 1, 2);
      ++row;
    }
    widgets.push_back(check);
    return check;
  }

  // A label and a widget over the rest of the row.
  template <typename Widget>
  Widget* WideRow(const QString& label, Widget* widget) {
    auto* caption = new QLabel(label, box);
    caption->setBuddy(widget);
    grid->addWidget(caption, row, 0);
    grid->addWidget(widget, row, 1, 1, 5);
    ++row;
    widgets.push_back(widget);
    return widget;
  }

  // Puts a widget where the unit of the row holding `field` would be.
  void BesideRowOf(QWidget* field, QWidget* widget) {
    int at = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(field), &at, &column, &rowSpan, &columnSpan);
    grid->addWidget(widget, at, 2, 1, 3);
    widgets.insert(std::find(widgets.begin(), widgets.end(), field) + 1, widget);
  }
  void BesideLastRow(QWidget* widget) { grid->addWidget(widget, row - 1, 2, 1, 3); }

  void Finish() { grid->setRowStretch(row, 1); }

  // The fields in the order Tab visits them.
  std::vector<QWidget*> widgets;
  QWidget* Box() const { return box; }

 private:
  TNumEdit* NewEdit(const char* name, int digits, double min, double max) {
    auto* edit = new TNumEdit(box);
    edit->setObjectName(QString::fromLatin1(name));
    // Max first: the default Max is below some of the minimums set here.
    edit->SetMax(max);
    edit->SetMin(min);
    edit->SetDigits(digits);
    edit->SetAlignment(TNumEdit::TAlignment::taLeftJustify);
    edit->setFixedWidth(std::max(Scaled(kEditWidth), WidthFor(*edit, digits, min, max)));
    widgets.push_back(edit);
    return edit;
  }

  // Wide enough for the longest number the field takes (and a minus), with the edit's frame and margins.
  static int WidthFor(const TNumEdit& edit, int digits, double min, double max) {
    const QFontMetrics metrics(edit.font());
    int widest = 0;
    for (const double end : {min, max, -std::max(std::abs(min), std::abs(max))}) {
      widest = std::max(widest, metrics.horizontalAdvance(QString::number(end, 'f', digits)));
    }
    QStyleOptionFrame frame;
    frame.initFrom(&edit);
    const int frameWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, &edit);
    const QMargins margins = edit.textMargins();
    // Two pixels of the edit's own margin each side, and room for the caret.
    return widest + 2 * frameWidth + margins.left() + margins.right() + 4 + 2;
  }

  QWidget* box;
  QGridLayout* grid;
  int row = 0;
};

// A page of the box: a column of groups (or of plain rows).
struct Page {
  QString caption;
  QWidget* widget;
  QVBoxLayout* column;
  std::vector<std::pair<QString, std::unique_ptr<FieldGrid>>> groups;

  FieldGrid& Group(const char* title) {
    const QString name = title == nullptr ? QString() : QString::fromUtf8(title);
    for (auto& [groupName, grid] : groups) {
      if (groupName == name) return *grid;
    }
    QWidget* box = nullptr;
    if (title == nullptr) {
      box = new QWidget(widget);
    } else {
      box = new QGroupBox(name, widget);
    }
    column->addWidget(box);
    groups.emplace_back(name, std::make_unique<FieldGrid>(box));
    return *groups.back().second;
  }
};

Page NewPage(const QString& caption) {
  auto* widget = new QWidget();
  widget->setFont(DialogFont(8));
  return Page{caption, widget, new QVBoxLayout(widget), {}};
}

// A label without its access key and colon, as a message names the field: "最大バンド幅(&B):" gives 最大バンド幅.
QString FieldName(const char* label) {
  QString name = QString::fromUtf8(label);
  name.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
  name.remove(QLatin1Char('&'));
  if (name.endsWith(QLatin1Char(':'))) name.chop(1);
  return name.trimmed();
}

}  // namespace

TfrmOption::TfrmOption(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("frmOption"));
  setWindowTitle(QStringLiteral("オプション"));
  setFont(DialogFont(8));

  auto* outer = new QVBoxLayout(this);
  pgcOption = new QTabWidget(this);
  pgcOption->setObjectName(QStringLiteral("pgcOption"));
  pgcOption->setFont(DialogFont(9));
  outer->addWidget(pgcOption, 1);

  // The table's shown settings, each on its page and in its group, in the table's order.
  std::vector<Page> pages;
  QString rangeLabel;
  for (const SettingDescriptor& setting : Settings::Descriptors()) {
    if (!setting.IsShown()) continue;
    const QString caption = QString::fromUtf8(setting.page);
    auto page = std::find_if(pages.begin(), pages.end(), [&](const Page& p) { return p.caption == caption; });
    if (page == pages.end()) page = pages.insert(pages.end(), NewPage(caption));
    FieldGrid& group = page->Group(setting.group);
    const QString label = setting.label == nullptr ? QString() : QString::fromUtf8(setting.label);
    Field field{&setting, nullptr, nullptr};
    if (setting.IsNumber()) {
      field.number = group.Number(label, setting.name, setting.digits, setting.min, setting.max,
                                  setting.unit == nullptr ? QString() : QString::fromUtf8(setting.unit), setting.layout);
      // A range's two fields are named after the row's label.
      switch (setting.layout) {
        case SettingLayout::RangeStart:
          rangeLabel = FieldName(setting.label);
          field.number->SetFieldName(rangeLabel + QStringLiteral("の最小値"));
          break;
        case SettingLayout::RangeEnd: field.number->SetFieldName(rangeLabel + QStringLiteral("の最大値")); break;
        default: field.number->SetFieldName(FieldName(setting.label)); break;
      }
    } else {
      field.check = group.Switch(label, setting.name, setting.layout);
    }
    fields.push_back(field);
  }

  // The automatic analysis chooses for itself; the order typed is used only without it.
  if (const Field* autoOrder = FieldOf("Formant", "AutoOrder")) {
    if (const Field* order = FieldOf("Formant", "Order")) {
      connect(autoOrder->check, &QCheckBox::toggled, order->number, &QWidget::setDisabled);
    }
  }
  // The traditional vowel chart: F1 down the page, growing downward; F2 across it, falling to the right.
  const Field* swapXY = FieldOf("View", "SwapXY");
  const Field* f1Reverse = FieldOf("View", "F1Reverse");
  const Field* f2Reverse = FieldOf("View", "F2Reverse");
  if (swapXY != nullptr && f1Reverse != nullptr && f2Reverse != nullptr) {
    auto* box = f2Reverse->check->parentWidget();
    btnVowelChart = new QPushButton(QStringLiteral("母音図の向き(&V)"), box);
    btnVowelChart->setObjectName(QStringLiteral("btnVowelChart"));
    btnVowelChart->setAutoDefault(false);
    btnVowelChart->setToolTip(QStringLiteral("F2 を右へ減少、F1 を下へ増加させる伝統的な母音図の向きにします"));
    for (Page& page : pages) {
      for (auto& [name, grid] : page.groups) {
        if (grid->Box() == box) grid->BesideRowOf(f2Reverse->check, btnVowelChart);
      }
    }
    QCheckBox* checks[] = {swapXY->check, f1Reverse->check, f2Reverse->check};
    connect(btnVowelChart, &QPushButton::clicked, this, [checks] {
      for (QCheckBox* check : checks) check->setChecked(true);
    });
  }

  // The inputs there are, listed when the box is filled.
  for (Page& page : pages) {
    if (page.caption != QStringLiteral("録音")) continue;
    FieldGrid& rows = page.Group(nullptr);
    cbxInputDevice = rows.WideRow(QStringLiteral("入力デバイス(&I):"), new QComboBox(rows.Box()));
    cbxInputDevice->setObjectName(QStringLiteral("cbxInputDevice"));
    cbxInputDevice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbxInputDevice->setMinimumContentsLength(24);
  }

  std::vector<QWidget*> order;
  for (Page& page : pages) {
    for (auto& [name, grid] : page.groups) {
      grid->Finish();
      order.insert(order.end(), grid->widgets.begin(), grid->widgets.end());
    }
    page.column->addStretch(1);
    pgcOption->addTab(page.widget, page.caption);
  }
  {
    Page page = NewPage(QStringLiteral("ガイド"));
    lblGuide = new QLabel(page.widget);
    lblGuide->setObjectName(QStringLiteral("lblGuide"));
    page.column->addWidget(lblGuide);
    FieldGrid& guide = page.Group(nullptr);
    edtGuideScale = guide.Number(QStringLiteral("話者への倍率(&K):"), "edtGuideScale", 2, 0, Settings::kGuideScaleMax,
                                 QStringLiteral("倍 (0 でなし)"), SettingLayout::Row);
    edtGuideScale->SetFieldName(QStringLiteral("話者への倍率"));
    auto* presets = new QWidget(page.widget);
    auto* presetRow = new QHBoxLayout(presets);
    presetRow->setContentsMargins(0, 0, 0, 0);
    order.push_back(edtGuideScale);
    // The speaker types: the women's and children's mean formants against the men's.
    const struct {
      QPushButton*& button;
      const char* name;
      const char* caption;
      double factor;
    } types[] = {{btnGuideMan, "btnGuideMan", "男性(&M)", 1.0},
                 {btnGuideWoman, "btnGuideWoman", "女性(&W)", kWomanGuideScale},
                 {btnGuideChild, "btnGuideChild", "子ども(&C)", kChildGuideScale}};
    for (const auto& type : types) {
      type.button = new QPushButton(QString::fromUtf8(type.caption), presets);
      type.button->setObjectName(QString::fromLatin1(type.name));
      type.button->setAutoDefault(false);
      const double factor = type.factor;
      connect(type.button, &QPushButton::clicked, this, [this, factor] { edtGuideScale->setValue(factor); });
      presetRow->addWidget(type.button);
      order.push_back(type.button);
    }
    guide.Finish();
    page.column->addWidget(presets, 0, Qt::AlignLeft);
    page.column->addStretch(1);
    pgcOption->addTab(page.widget, page.caption);
  }

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnOk->setAutoDefault(true);
  btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  // Enter on a focused button presses that button: Enter on キャンセル must not confirm the box.
  btnCancel->setAutoDefault(true);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  outer->addLayout(buttons);
  // Esc reaches QDialog::reject, so the cancel button needs no key of its own.
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  pgcOption->setCurrentIndex(0);
  // The designed size, or larger where the desktop's fonts need more for every row to show whole.
  setFixedSize(QSize(Scaled(426), Scaled(443)).expandedTo(sizeHint()));
}

TfrmOption::~TfrmOption() = default;

void TfrmOption::SetGuideCaption(const std::string& caption) { guideCaption = caption; }

void TfrmOption::SetInputDevices(std::vector<WaveDeviceInfo> devices) { inputDevices = std::move(devices); }

namespace {

// The item's data is the name's bytes exactly as the sound system gave them, which is what the settings keep.
QByteArray NameData(const std::string& name) { return QByteArray(name.data(), static_cast<qsizetype>(name.size())); }

}  // namespace

const TfrmOption::Field* TfrmOption::FieldOf(const std::string& section, const std::string& key) const {
  for (const Field& field : fields) {
    if (field.setting->section == section && field.setting->key == key) return &field;
  }
  return nullptr;
}

void TfrmOption::LoadFromSettings(const Settings& settings) {
  for (const Field& field : fields) {
    const double value = settings.GetNumber(*field.setting);
    if (field.number != nullptr) field.number->setValue(value);
    if (field.check != nullptr) field.check->setChecked(value != 0.0);
  }
  cbxInputDevice->clear();
  cbxInputDevice->addItem(QStringLiteral("システムの既定の入力"), NameData(std::string()));
  const std::string& chosen = settings.GetInputDevice();
  bool chosenThere = chosen.empty();
  for (const WaveDeviceInfo& device : inputDevices) {
    QString text = FileTextToDisplay(device.name);
    if (device.isDefault) text += QStringLiteral(" (既定)");
    cbxInputDevice->addItem(text, NameData(device.name));
    chosenThere = chosenThere || device.name == chosen;
  }
  if (!chosenThere) {
    cbxInputDevice->addItem(FileTextToDisplay(chosen) + QStringLiteral(" (見つかりません)"), NameData(chosen));
  }
  cbxInputDevice->setCurrentIndex(std::max(0, cbxInputDevice->findData(NameData(chosen))));
  const bool guide = !guideCaption.empty();
  lblGuide->setText(guide ? QStringLiteral("ガイド: %1").arg(FileTextToDisplay(guideCaption))
                          : QStringLiteral("ガイドが選ばれていません。"));
  for (QWidget* field : {static_cast<QWidget*>(edtGuideScale), static_cast<QWidget*>(btnGuideMan),
                         static_cast<QWidget*>(btnGuideWoman), static_cast<QWidget*>(btnGuideChild)}) {
    field->setEnabled(guide);
  }
  edtGuideScale->setValue(guide ? settings.GetGuideScale(guideCaption) : 0.0);
}

void TfrmOption::StoreToSettings(Settings& settings) const {
  for (const Field& field : fields) {
    if (field.number != nullptr) settings.SetNumber(*field.setting, field.number->getValue());
    if (field.check != nullptr) settings.SetNumber(*field.setting, field.check->isChecked() ? 1.0 : 0.0);
  }
  const QByteArray input = cbxInputDevice->currentData().toByteArray();
  settings.SetInputDevice(std::string(input.constData(), static_cast<size_t>(input.size())));
  if (!guideCaption.empty()) settings.SetGuideScale(guideCaption, edtGuideScale->getValue());
}

std::optional<TfrmOption::Problem> TfrmOption::FindProblem() const {
  // Every entry first, so that a comparison below reads only numbers in range.
  for (const Field& field : fields) {
    if (field.number == nullptr) continue;
    const QString problem = field.number->EntryProblem();
    if (!problem.isEmpty()) return Problem{field.number, problem};
  }
  if (!guideCaption.empty() && !edtGuideScale->ReadEntry()) return Problem{edtGuideScale, edtGuideScale->EntryProblem()};

  // A minimum at or above its maximum would mirror a chart or blank it, or leave the F0 search nothing.
  for (const Field& field : fields) {
    if (field.setting->below == nullptr) continue;
    const Field* maximum = FieldOf(field.setting->section, field.setting->below);
    if (maximum == nullptr || maximum->number == nullptr) continue;
    if (field.number->getValue() < maximum->number->getValue()) continue;
    return Problem{field.number, QStringLiteral("「%1」は「%2」より小さい値にしてください。")
                                     .arg(field.number->GetFieldName(), maximum->number->GetFieldName())};
  }
  // A factor that small would shrink the set to a corner of the chart; 0 is the way to show it as it is.
  const double scale = edtGuideScale->getValue();
  if (!guideCaption.empty() && scale > 0.0 && scale < Settings::kGuideScaleMin) {
    return Problem{edtGuideScale, QStringLiteral("話者への倍率は 0 (なし) か %1 以上にしてください。")
                                      .arg(Settings::kGuideScaleMin, 0, 'f', 2)};
  }
  return std::nullopt;
}

void TfrmOption::accept() {
  if (const std::optional<Problem> problem = FindProblem()) {
    // The box stays open on the field to mend; nothing reaches the settings.
    pgcOption->setCurrentWidget(PageOf(problem->field));
    problem->field->setFocus();
    if (auto* edit = qobject_cast<TNumEdit*>(problem->field)) edit->selectAll();
    QMessageBox::warning(this, windowTitle(), problem->message);
    return;
  }
  QDialog::accept();
}

QWidget* TfrmOption::PageOf(QWidget* field) const {
  for (int i = 0; i < pgcOption->count(); ++i) {
    if (pgcOption->widget(i)->isAncestorOf(field)) return pgcOption->widget(i);
  }
  return pgcOption->currentWidget();
}

OptionsResult ExecuteOptions(QWidget* owner, Settings& settings, const std::string& guideCaption,
                             std::vector<WaveDeviceInfo> inputs) {
  TfrmOption dialog(owner);
  dialog.SetGuideCaption(guideCaption);
  dialog.SetInputDevices(std::move(inputs));
  dialog.LoadFromSettings(settings);
  if (dialog.exec() != QDialog::Accepted) return OptionsResult::Cancelled;
  dialog.StoreToSettings(settings);
  return settings.Save() ? OptionsResult::Saved : OptionsResult::SaveFailed;
}

}  // namespace vowelscope
