// The table of every stored setting. To add one: a row here (where its section's keys are, so that the
// file keeps its order), the member and its getter and setter in Settings.h. A row with Shown() gets its
// field in the options box, with its range checked there; a row with ShapesTake() is recorded beside a
// batch run's results; nothing else needs to know about it.
#include "config/Settings.h"

#include "base/Stringutilities.h"

namespace vowelscope {

namespace {

constexpr const char* kFormantPage = "F1 - F2 分析";
constexpr const char* kFZeroPage = "基本周波数(F0)分析";
constexpr const char* kRecordPage = "録音";
constexpr const char* kAnalysis = "分析設定";
constexpr const char* kDisplay = "表示設定";

using Layout = SettingLayout;

SettingDescriptor Row(const char* section, const std::string& key, SettingType type, SettingDescriptor::Member member,
                      double defaultValue = 0.0) {
  SettingDescriptor row;
  row.section = section;
  row.key = key;
  row.type = type;
  row.member = member;
  row.defaultValue = defaultValue;
  return row;
}

}  // namespace

const std::vector<SettingDescriptor>& Settings::Descriptors() {
  using T = SettingType;
  static const std::vector<SettingDescriptor> table = [] {
    std::vector<SettingDescriptor> rows = {
        Row("Formant", "PreEmphasis", T::Float, &Settings::formantPreEmphasis, 0.98)
            .Range(0, 0.99, 2)
            .ShapesTake()
            .Shown(kFormantPage, kAnalysis, "プリエンファシス(&E):", nullptr, "edtFormantPreEmphasis"),
        Row("Formant", "Order", T::Integer, &Settings::formantOrder, 16)
            .Range(4, 32)
            .ShapesTake()
            .Shown(kFormantPage, kAnalysis, "分析次数(&O):", nullptr, "edtFormantOrder"),
        // On: the analysis picks its own method per block and Order is not used.
        Row("Formant", "AutoOrder", T::Flag, &Settings::formantAutoOrder, 1)
            .ShapesTake()
            .Shown(kFormantPage, kAnalysis, "次数を自動で選ぶ(&U)", nullptr, "chkFormantAutoOrder", Layout::Beside),
        // dB: blocks below it give no formants.
        Row("Formant", "PowerThreshold", T::Float, &Settings::formantThreshold, 35.0)
            .Range(1, 90, 1)
            .ShapesTake()
            .Shown(kFormantPage, kAnalysis, "分析対象(&T):", "dB以上", "edtFormantThreshold"),
        Row("Formant", "BandWidth", T::Integer, &Settings::formantBandWidth, 500)
            .Range(1, 5000)
            .ShapesTake()
            .Shown(kFormantPage, kAnalysis, "最大バンド幅(&B):", "Hz", "edtFormantBandWidth"),
        Row("Formant", "F1DisplayMinFrequency", T::Integer, &Settings::f1DisplayMin, 200)
            .Range(0, 8000)
            .Below("F1DisplayMaxFrequency")
            .Shown(kFormantPage, kDisplay, "F1 表示範囲:", "Hz", "edtF1DisplayMin", Layout::RangeStart),
        // Wide enough for every shipped guide set (women's and children's /a/).
        Row("Formant", "F1DisplayMaxFrequency", T::Integer, &Settings::f1DisplayMax, 1200)
            .Range(0, 8000)
            .Shown(kFormantPage, kDisplay, nullptr, "Hz", "edtF1DisplayMax", Layout::RangeEnd),
        Row("Formant", "F2DisplayMinFrequency", T::Integer, &Settings::f2DisplayMin, 500)
            .Range(0, 8000)
            .Below("F2DisplayMaxFrequency")
            .Shown(kFormantPage, kDisplay, "F2 表示範囲:", "Hz", "edtF2DisplayMin", Layout::RangeStart),
        Row("Formant", "F2DisplayMaxFrequency", T::Integer, &Settings::f2DisplayMax, 4000)
            .Range(0, 8000)
            .Shown(kFormantPage, kDisplay, nullptr, "Hz", "edtF2DisplayMax", Layout::RangeEnd),

        Row("F0", "FrameShift", T::Integer, &Settings::f0FrameShift, 10)
            .Range(1, 9999)
            .ShapesTake()
            .Shown(kFZeroPage, kAnalysis, "フレームシフト(&F):", "ミリ秒", "edtF0FrameShift"),
        Row("F0", "MinFrequency", T::Integer, &Settings::f0Min, 60)
            .Range(50, 8000)
            .ShapesTake()
            .Below("MaxFrequency")
            .Shown(kFZeroPage, kAnalysis, "最小周波数(&L):", "Hz", "edtF0Min"),
        Row("F0", "MaxFrequency", T::Integer, &Settings::f0Max, 1000)
            .Range(50, 8000)
            .ShapesTake()
            .Shown(kFZeroPage, kAnalysis, "最大周波数(&H):", "Hz", "edtF0Max"),
        // dB: the level at which the segmentation takes a stretch for the F0 analysis.
        Row("F0", "PowerThreshold", T::Float, &Settings::f0Threshold, 35.0)
            .Range(1, 100, 1)
            .ShapesTake()
            .Shown(kFZeroPage, kAnalysis, "分析対象(&T):", "dB以上", "edtF0Threshold"),
        Row("F0", "DisplayMinFrequency", T::Integer, &Settings::f0DisplayMin, 60)
            .Range(0, 8000)
            .Below("DisplayMaxFrequency")
            .Shown(kFZeroPage, kDisplay, "表示範囲:", "Hz", "edtF0DisplayMin", Layout::RangeStart),
        Row("F0", "DisplayMaxFrequency", T::Integer, &Settings::f0DisplayMax, 1000)
            .Range(0, 8000)
            .Shown(kFZeroPage, kDisplay, nullptr, "Hz", "edtF0DisplayMax", Layout::RangeEnd),

        // The formant chart's orientation.
        Row("View", "SwapXY", T::Bool, &Settings::swapXY)
            .Shown(kFormantPage, kDisplay, "F1 と F2 を入れ替える(&X)", nullptr, "chkSwapXY"),
        Row("View", "F1Reverse", T::Bool, &Settings::f1Reverse)
            .Shown(kFormantPage, kDisplay, "F1 軸を反転(&1)", nullptr, "chkF1Reverse"),
        Row("View", "F2Reverse", T::Bool, &Settings::f2Reverse)
            .Shown(kFormantPage, kDisplay, "F2 軸を反転(&2)", nullptr, "chkF2Reverse"),
        Row("View", "LastFolder", T::Text, &Settings::lastFolder),
        // Pixels; 0 for the design size.
        Row("View", "WindowWidth", T::Integer, &Settings::windowWidth),
        Row("View", "WindowHeight", T::Integer, &Settings::windowHeight),
        Row("View", "FZeroHeight", T::Integer, &Settings::fzeroHeight),
        Row("View", "FZeroSemitoneAxis", T::Flag, &Settings::fzeroSemitoneAxis)
            .Shown(kFZeroPage, kDisplay, "F0 軸を半音 (対数) 目盛りにする(&S)", nullptr, "chkFZeroSemitoneAxis"),
        Row("View", "FZeroFollowVoice", T::Flag, &Settings::fzeroFollowVoice, 1)
            .Shown(kFZeroPage, kDisplay, "表示範囲を声に合わせる (オフで上の固定範囲)(&V)", nullptr, "chkFZeroFollowVoice"),
        Row("View", "ShowWholeTake", T::Flag, &Settings::showWholeTake, 1),
        // The lower chart: the spectrogram instead of the waveform, its band and grey range (dB), and the
        // tracks drawn over it.
        Row("View", "ShowSpectrogram", T::Flag, &Settings::showSpectrogram),
        Row("View", "SpectrogramNarrowBand", T::Flag, &Settings::spectrogramNarrowBand),
        Row("View", "SpectrogramRange", T::Integer, &Settings::spectrogramRange, 50).Range(20, 100),
        Row("View", "ShowFormantTrack", T::Flag, &Settings::showFormantTrack, 1),
        Row("View", "ShowFZeroTrack", T::Flag, &Settings::showFZeroTrack, 1),
    };
    for (int i = 0; i < kRecentFileCount; ++i) {
      rows.push_back(Row("View", FormatString("RecentFile%d", i), T::Text, &Settings::recentFiles));
      rows.back().element = i;
    }
    const std::vector<SettingDescriptor> rest = {
        // Minutes: the longest take.
        Row("Record", "MaxRecordMinute", T::Integer, &Settings::maxRecordMinute, 15)
            .Range(1, 120)
            .ShapesTake()
            .Shown(kRecordPage, nullptr, "最大録音時間(&T):", "分", "edtMaxRecordMinute"),
        // The input's name as the sound system gives it; empty for the system's default. The options box
        // lists the inputs there are, so it is not a row of the table's own.
        Row("Record", "InputDevice", T::Text, &Settings::inputDevice),

        Row("Regions", "CurrentRegions", T::Text, &Settings::currentRegions),
        Row("Regions", "CurrentTarget", T::Text, &Settings::currentTarget),
        Row("Regions", "GuideScales", T::Text, &Settings::guideScales),
    };
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
  }();
  return table;
}

}  // namespace vowelscope
