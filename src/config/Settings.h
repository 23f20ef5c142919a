#pragma once
// Every user-adjustable parameter of the program, kept in Settings.ini in the per-user folder.
// Changed only on the user-interface thread; the capture thread (formant threshold, per block) and the F0
// worker (F0 values, once per pass) read the plain members without a lock.
// Every stored value is a row of one table (Descriptors, in Settingtable.cpp): its key, default and range,
// and its field in the options box. Values read from the file are brought into their ranges, so a
// hand-edited file cannot make a recording allocate without bound, run slower than real time or give an
// empty analysis; the options box refuses a value outside them.

#include <string>
#include <vector>

#include "config/Appiniproperty.h"
#include "config/Settingdescriptor.h"

namespace vowelscope {

class Settings {
 public:
  // Bound to the default file (see GetSettingsFileName), whose folder is created here. Nothing is read.
  Settings();
  // Bound to the given file; no folder is created. Nothing is read.
  explicit Settings(const std::string& fileName);
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;
  virtual ~Settings() = default;

  // <application data>/Halcyon/Vowelscope/Settings.ini, creating the folder with its parents. A folder
  // that cannot be created is not reported (the later Save fails); empty when the application-data
  // folder itself is unknown, so that nothing is ever written to a guessed place.
  static std::string GetSettingsFileName();
  const std::string& GetFileName() const { return properties.GetFileName(); }

  // False when the file does not exist: every setting keeps its value. The values read are clamped into
  // their ranges (order 4-32, F0 50-8000 Hz with minimum <= maximum, frame shift 1-9999 ms, ...); a
  // display range whose minimum is not below its maximum is drawn as it stands.
  bool Load();
  // Brings every value into its range, as Load does (for values set from elsewhere, such as a command
  // line).
  void ClampToRanges();
  // After Load: the values that were not wholly numbers and kept their defaults, naming the file and
  // each key with its line, as one message; empty when there were none.
  std::string GetLoadWarning() const { return properties.GetLoadWarning(); }
  // Writes every key; false at the first key the file refuses.
  bool Save();

  // Every stored setting, in the order of the file's sections and keys.
  static const std::vector<SettingDescriptor>& Descriptors();
  // The row of section/key; null when there is none.
  static const SettingDescriptor* Find(const std::string& section, const std::string& key);
  // A number or switch setting by its row (a switch reads 0 or 1); Integer settings are truncated
  // toward zero when set. The options box works through these.
  double GetNumber(const SettingDescriptor& setting) const;
  void SetNumber(const SettingDescriptor& setting, double value);

  double GetFormantPreEmphasis() const { return formantPreEmphasis; }
  void SetFormantPreEmphasis(double value) { formantPreEmphasis = value; }
  int GetFormantOrder() const { return formantOrder; }
  // Truncates toward zero.
  void SetFormantOrder(double value);
  // On: the formant analysis picks its own method per block and Order is not used; off: the fixed order.
  bool GetFormantAutoOrder() const { return formantAutoOrder; }
  void SetFormantAutoOrder(bool value) { formantAutoOrder = value; }
  double GetFormantThreshold() const { return formantThreshold; }
  void SetFormantThreshold(double value) { formantThreshold = value; }
  int GetFormantBandWidth() const { return formantBandWidth; }
  void SetFormantBandWidth(int value) { formantBandWidth = value; }
  int GetF1DisplayMin() const { return f1DisplayMin; }
  void SetF1DisplayMin(int value) { f1DisplayMin = value; }
  int GetF1DisplayMax() const { return f1DisplayMax; }
  void SetF1DisplayMax(int value) { f1DisplayMax = value; }
  int GetF2DisplayMin() const { return f2DisplayMin; }
  void SetF2DisplayMin(int value) { f2DisplayMin = value; }
  int GetF2DisplayMax() const { return f2DisplayMax; }
  void SetF2DisplayMax(int value) { f2DisplayMax = value; }

  int GetF0FrameShift() const { return f0FrameShift; }
  void SetF0FrameShift(int value) { f0FrameShift = value; }
  int GetF0Min() const { return f0Min; }
  void SetF0Min(int value) { f0Min = value; }
  int GetF0Max() const { return f0Max; }
  void SetF0Max(int value) { f0Max = value; }
  double GetF0Threshold() const { return f0Threshold; }
  void SetF0Threshold(double value) { f0Threshold = value; }
  int GetF0DisplayMin() const { return f0DisplayMin; }
  void SetF0DisplayMin(int value) { f0DisplayMin = value; }
  int GetF0DisplayMax() const { return f0DisplayMax; }
  void SetF0DisplayMax(int value) { f0DisplayMax = value; }

  // The formant chart's orientation.
  bool GetSwapXY() const { return swapXY; }
  void SetSwapXY(bool value) { swapXY = value; }
  bool GetF1Reverse() const { return f1Reverse; }
  void SetF1Reverse(bool value) { f1Reverse = value; }
  bool GetF2Reverse() const { return f2Reverse; }
  void SetF2Reverse(bool value) { f2Reverse = value; }
  // The F0 chart's frequency range follows the take's voice; off, it is the fixed display range.
  bool GetFZeroFollowVoice() const { return fzeroFollowVoice; }
  void SetFZeroFollowVoice(bool value) { fzeroFollowVoice = value; }
  // The F0 chart's frequency axis in semitones (logarithmic) instead of linear hertz.
  bool GetFZeroSemitoneAxis() const { return fzeroSemitoneAxis; }
  void SetFZeroSemitoneAxis(bool value) { fzeroSemitoneAxis = value; }
  // Every voiced block of the take on screen as faint dots under the formant chart's trail.
  bool GetShowWholeTake() const { return showWholeTake; }
  void SetShowWholeTake(bool value) { showWholeTake = value; }
  // The lower chart shows the spectrogram instead of the waveform; wide-band (about 5 ms) unless the
  // narrow band (about 30 ms) is chosen; grey over the dynamic range (dB, 20 ... 100) below the loudest.
  bool GetShowSpectrogram() const { return showSpectrogram; }
  void SetShowSpectrogram(bool value) { showSpectrogram = value; }
  bool GetSpectrogramNarrowBand() const { return spectrogramNarrowBand; }
  void SetSpectrogramNarrowBand(bool value) { spectrogramNarrowBand = value; }
  int GetSpectrogramRange() const { return spectrogramRange; }
  void SetSpectrogramRange(int value) { spectrogramRange = value; }
  // The tracks drawn over the spectrogram: F1 and F2 of each loud block, and the F0 dots (which the
  // waveform view always shows).
  bool GetShowFormantTrack() const { return showFormantTrack; }
  void SetShowFormantTrack(bool value) { showFormantTrack = value; }
  bool GetShowFZeroTrack() const { return showFZeroTrack; }
  void SetShowFZeroTrack(bool value) { showFZeroTrack = value; }

  // Where the file dialogs open: the folder of the last file opened or saved; empty for the working one.
  const std::string& GetLastFolder() const { return lastFolder; }
  void SetLastFolder(const std::string& value) { lastFolder = value; }
  // The files opened or saved last, newest first, at most kRecentFileCount ([View] RecentFile0...).
  static constexpr int kRecentFileCount = 10;
  std::vector<std::string> GetRecentFiles() const;
  // Keeps the first kRecentFileCount names that are not empty, in their order.
  void SetRecentFiles(const std::vector<std::string>& files);
  // The window's size and the F0 panel's height as the user left them; 0 for the design size.
  int GetWindowWidth() const { return windowWidth; }
  void SetWindowWidth(int value) { windowWidth = value; }
  int GetWindowHeight() const { return windowHeight; }
  void SetWindowHeight(int value) { windowHeight = value; }
  int GetFZeroHeight() const { return fzeroHeight; }
  void SetFZeroHeight(int value) { fzeroHeight = value; }

  int GetMaxRecordMinute() const { return maxRecordMinute; }
  void SetMaxRecordMinute(int value) { maxRecordMinute = value; }
  // The input device recorded from, by the name the sound system gives it; empty for the default input.
  const std::string& GetInputDevice() const { return inputDevice; }
  void SetInputDevice(const std::string& value) { inputDevice = value; }

  // The caption of the selected vowel-guide set; empty when none was picked.
  const std::string& GetCurrentRegions() const { return currentRegions; }
  void SetCurrentRegions(const std::string& value) { currentRegions = value; }
  // The caption of the practice target in that set; empty when none was picked.
  const std::string& GetCurrentTarget() const { return currentTarget; }
  void SetCurrentTarget(const std::string& value) { currentTarget = value; }
  // The factor a guide set is fitted to the speaker by (see Regions::Scaled), kept per set caption; 0 when
  // the set is shown as it is. A factor outside kGuideScaleMin ... kGuideScaleMax (no voice is that far
  // from a set) or not a number is not kept, so a hand-edited file cannot shrink a set to nothing.
  double GetGuideScale(const std::string& regionsCaption) const;
  // Keeps factor for the set; 0 (or a factor out of range) forgets it. At most kGuideScaleCount sets are
  // kept, the most recently fitted.
  void SetGuideScale(const std::string& regionsCaption, double factor);
  static constexpr double kGuideScaleMin = 0.5;
  static constexpr double kGuideScaleMax = 2.0;
  static constexpr size_t kGuideScaleCount = 200;

 private:
  void Register();

  AppIniPropertyList properties;

  // The stored values; their keys, defaults, units and ranges are in the table.
  double formantPreEmphasis;
  int formantOrder;
  bool formantAutoOrder;
  double formantThreshold;
  int formantBandWidth;
  int f1DisplayMin;
  int f1DisplayMax;
  int f2DisplayMin;
  int f2DisplayMax;

  int f0FrameShift;
  int f0Min;
  int f0Max;
  double f0Threshold;
  int f0DisplayMin;
  int f0DisplayMax;

  bool swapXY;
  bool f1Reverse;
  bool f2Reverse;
  bool fzeroSemitoneAxis;
  bool fzeroFollowVoice;
  bool showWholeTake;
  bool showSpectrogram;
  bool spectrogramNarrowBand;
  int spectrogramRange;
  bool showFormantTrack;
  bool showFZeroTrack;
  std::string lastFolder;
  std::vector<std::string> recentFiles;  // kRecentFileCount, made so before the keys are bound to them
  int windowWidth;
  int windowHeight;
  int fzeroHeight;

  int maxRecordMinute;
  std::string inputDevice;

  std::string currentRegions;
  std::string currentTarget;
  std::string guideScales;  // caption TAB factor TAB caption TAB factor ..., the newest first
};

}  // namespace vowelscope
