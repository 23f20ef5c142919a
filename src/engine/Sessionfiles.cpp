// The three files of a saved session: <base>.wav (the sound), <base>.f0 (the F0 track) and <base>.fr
// (the formant track), the latter two tab-separated text of "time<TAB>a<TAB>b<TAB>c" lines:
//   .f0: time in ms of frame i (i hops of the frame shift in samples), frequency, power, score
//   .fr: time in ms of block i (i * 275 samples), f1, f2, power
// The times are the true times of the frames in the sound, rounded to whole milliseconds, so that the
// columns line up with the sound however long it is; a reader takes the values by position.
// The three files are written beside their targets under temporary names and put in place as one
// group (see platform/Filegroup.h), so a failed or killed save leaves the session saved before whole,
// never a new sound beside the old analyses; opening finishes or undoes a save that was cut short.

#include "engine/Sessionfiles.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <filesystem>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "config/Settings.h"
#include "engine/Engine.h"
#include "engine/Take.h"
#include "base/Error.h"
#include "base/Fileutilities.h"
#include "engine/Sessiontext.h"
#include "base/Stringutilities.h"
#include "platform/Filegroup.h"
#include "platform/Filesystem.h"
#include "platform/Temporaryfile.h"
#include "sound/Nullconvert.h"
#include "sound/Soundconverter.h"
#include "sound/Wavefilestream.h"

namespace vowelscope {

namespace {

const char* const kInternalError = "内部エラーが発生しました。";
const char* const kSaveFailed =
    "ファイルの保存に失敗しました。保存先が書き込み可能か、空き容量が十分か確認してください。";
const char* const kFormatError = "ファイル形式に誤りがあります。";
const char* const kReadFailed = "ファイルを読み込むことができませんでした。";
const char* const kNoMemory = "メモリの確保に失敗しました。";

const char* const kPathTooLong = "パスが長すぎます。";
const char* const kRecoveryFailed =
    "前回中断された保存を元に戻せないため、セッションを開けません。フォルダーが書き込み可能か確認してください。";

constexpr uint64_t kWaveHeaderBytes = 46;  // RIFF, fmt with its 18-byte record, data chunk header

// The longest recording the settings allow (120 minutes): a track may always be as long as that.
constexpr uint64_t kLongestRecordingSamples = 120ull * 60 * Engine::kSampleRate;
// Lines beyond what the sound can hold that are still taken (a track cut a frame late).
constexpr uint64_t kTrackSlack = 16;
constexpr int kShortestFrameShiftMs = 1;
// A line of a track as a voice gives it ("123450\t215.372\t62.118\t0.934\r\n"), for the text's reservation.
constexpr size_t kTypicalLineBytes = 32;

// The most frames of `hop` samples that a sound of `samples` (or the longest recording) can hold.
uint64_t MostFrames(uint64_t samples, uint64_t hop) {
  const uint64_t longest = std::max(samples, kLongestRecordingSamples);
  return (longest + hop - 1) / hop + kTrackSlack;
}

// The message for a file of the session that could not be made or replaced.
const char* SaveFailure(platform::FileError error) {
  return error == platform::FileError::NameTooLong ? kPathTooLong : kSaveFailed;
}

// The message with the name of the file it is about, and the line for a text file: "...\ntake.f0 (12 行目)".
std::string AboutFile(const char* message, const std::string& fileName, uint64_t line = 0) {
  std::string text = std::string(message) + "\n" + GetFileNamePart(fileName);
  if (line > 0) text += " (" + std::to_string(line) + " 行目)";
  return text;
}

// Streams one .f0 or .fr file through onLine; throws the user's message, naming the file and the line,
// when it cannot be read or does not hold a track of at most maxLines.
void ReadTrackFile(const std::string& fileName, uint64_t maxLines,
                   const std::function<void(std::optional<double>, double, double, double)>& onLine) {
  uint64_t line = 0;
  switch (ReadSessionText(fileName, maxLines, onLine, &line)) {
    case SessionTextResult::Read: return;
    case SessionTextResult::CannotOpen: throw Error(AboutFile(kReadFailed, fileName));
    case SessionTextResult::FormatError: throw Error(AboutFile(kFormatError, fileName, line));
  }
}

// A new, empty file beside target with a name of its own; throws the message of the cause (no room,
// no access, the folder gone, a name too long) when none can be made.
platform::TemporaryFile CreateTemporaryBeside(const std::string& target) {
  platform::TemporaryFile temporary;
  platform::FileError error = platform::FileError::None;
  if (!temporary.Create(target, &error)) throw Error(SaveFailure(error));
  return temporary;
}

// Writes the text under a temporary name beside fileName, synced, and returns it. One write for the
// whole file: a write per line made saving a long take a system call per line.
platform::TemporaryFile WriteTextFile(const std::string& fileName, const std::string& text) {
  platform::TemporaryFile temporary = CreateTemporaryBeside(fileName);
  if (!temporary.Write(text) || !temporary.Sync()) throw Error(kSaveFailed);
  return temporary;
}

// Whether the closed WAVE file at fileName holds exactly `frames` frames of `format`, header included.
bool WaveFileIsComplete(const std::string& fileName, const SoundFormat& format, uint32_t frames) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(fileName, error);
  const uint64_t dataBytes = format.FramesToBytes(frames);
  if (error || size != kWaveHeaderBytes + dataBytes + (dataBytes & 1)) return false;
  WaveFileStream check(fileName, SoundFileStream::ModeRead);
  return check.IsOpen() && check.GetFormat() == format && check.GetLength() == frames;
}

// Frames by which a track may differ from what its sound gives before it is taken for another
// recording's: the end of a track depends on how the analysis rounded it.
constexpr uint64_t kLengthSlack = 8;

// The warning for a track of `frames` frames of `hop` samples that does not cover a sound of
// `samples`; empty when it does, or when the track is empty (a session saved before any analysis).
std::string LengthWarning(const std::string& trackFile, uint64_t frames, uint64_t hop, const std::string& soundFile,
                          uint64_t samples) {
  if (frames == 0 || hop == 0) return {};
  const uint64_t expected = (samples + hop - 1) / hop;
  if (frames + kLengthSlack >= expected && frames <= expected + kLengthSlack) return {};
  return FormatString("「%s」の長さ (%.2f 秒) が音声「%s」の長さ (%.2f 秒) と一致しません。別の録音のファイルかもしれません。",
                      GetFileNamePart(trackFile).c_str(), static_cast<double>(frames * hop) / Engine::kSampleRate,
                      GetFileNamePart(soundFile).c_str(), static_cast<double>(samples) / Engine::kSampleRate);
}

// The journal of a save of the session at `path` (see platform/Filegroup.h).
std::string SessionJournal(const std::string& path) { return ChangeExtension(path, ".saving"); }


platform::TemporaryFile SaveWave(const SoundMemoryStream& sound, const std::string& fileName) {
  platform::TemporaryFile temporary = CreateTemporaryBeside(fileName);

  const SoundFormat format = Engine::GetSoundFormat();
  bool copied = false;
  {
    WaveFileStream file(temporary.GetPath(), format, SoundFileStream::ModeCreate);
    SoundConvertExecuter executer;
    executer.SetConverter(NullConvert());
    // A view of its own: the take's sound is read, not moved.
    SoundMemoryStream view(sound.GetData(), sound.GetLength(), sound.GetFormat());
    copied = file.IsOpen() && executer.Run(view, file);
    // Closing writes the header sizes; it fails when the last bytes did not reach the file.
    copied = file.Close() && copied;
  }
  // Read back before it may take the place of an earlier session. The sound lives in memory and the
  // file was made, so what stopped the copy is the storage: no room, or a folder that went away or
  // became read-only meanwhile.
  if (!copied || !WaveFileIsComplete(temporary.GetPath(), format, sound.GetLength()) || !temporary.Sync()) {
    throw Error(kSaveFailed);
  }
  return temporary;
}

platform::TemporaryFile SaveFZero(const FZeroResult* result, const std::string& fileName) {
  std::string text;
  // Without a result yet the file is empty, so that every saved session can be opened again.
  if (result != nullptr) {
    const uint64_t hop = Engine::GetFZeroHop(result->frameShift);
    text.reserve(result->values.size() * kTypicalLineBytes);
    uint64_t index = 0;
    for (const FZeroValue& value : result->values) {
      AppendSessionLine(text, FrameTimeMs(index, hop, Engine::kSampleRate), value.frequency, value.power, value.score);
      ++index;
    }
  }
  return WriteTextFile(fileName, text);
}

platform::TemporaryFile SaveFormants(const std::vector<FormantValue>& formantTrack, const std::string& fileName) {
  std::string text;
  text.reserve(formantTrack.size() * kTypicalLineBytes);
  uint64_t index = 0;
  for (const FormantValue& value : formantTrack) {
    AppendSessionLine(text, FrameTimeMs(index, kRecordingBlockFrames, Engine::kSampleRate), value.f1, value.f2, value.power);
    ++index;
  }
  return WriteTextFile(fileName, text);
}

void LoadWave(const std::string& fileName, SoundMemoryStream& into) {
  WaveFileStream file(fileName, SoundFileStream::ModeRead);
  // A file that could not be opened has no valid format either.
  if (!file.IsOpen() || file.GetFormat() != Engine::GetSoundFormat()) throw Error(AboutFile(kFormatError, fileName));

  // Room for the whole file at once instead of one reallocation per block; a header that claims more
  // than the file holds is not believed.
  std::error_code error;
  const uintmax_t fileBytes = std::filesystem::file_size(fileName, error);
  if (!error && fileBytes > kWaveHeaderBytes) {
    const uintmax_t framesInFile = (fileBytes - kWaveHeaderBytes) / into.GetFormat().GetBlockAlign();
    into.Reserve(static_cast<unsigned>(std::min<uintmax_t>(file.GetLength(), framesInFile)));
  }
  SoundConvertExecuter executer;
  executer.SetConverter(NullConvert());
  if (!executer.Run(file, into)) throw Error(kInternalError);
}

std::shared_ptr<const FZeroResult> LoadFZero(const std::string& fileName, uint32_t soundLength, int settingShiftMs) {
  // Values gather in blocks and are copied once into an array of the exact size, so a long track
  // takes about twice its final size at the peak, never the growth steps of one array.
  std::deque<FZeroValue> values;
  FrameShiftFinder finder(Engine::kSampleRate, [](int shiftMs) -> uint64_t { return Engine::GetFZeroHop(shiftMs * 0.001); });
  const uint64_t maxLines = MostFrames(soundLength, Engine::GetFZeroHop(kShortestFrameShiftMs * 0.001));
  std::shared_ptr<FZeroResult> result;
  try {
    ReadTrackFile(fileName, maxLines, [&](std::optional<double> time, double frequency, double power, double score) {
      finder.Add(time);
      values.push_back(FZeroValue{static_cast<float>(frequency), static_cast<float>(score), static_cast<float>(power)});
    });
    // The shift the file was written with; a file whose times fit none takes the setting, as always.
    const int shiftMs = finder.Result().value_or(
        std::clamp(settingShiftMs, kShortestFrameShiftMs, FrameShiftFinder::kMaxShiftMs));
    result = std::make_shared<FZeroResult>(shiftMs * 0.001, 0u);
    result->values.assign(values.begin(), values.end());
  } catch (const std::bad_alloc&) {
    throw Error(kNoMemory);
  }
  return result;
}

std::vector<FormantValue> LoadFormants(const std::string& fileName, uint32_t soundLength) {
  std::deque<FormantValue> values;
  try {
    ReadTrackFile(fileName, MostFrames(soundLength, kRecordingBlockFrames), [&](std::optional<double>, double f1, double f2, double power) {
      values.push_back(FormantValue{power, f1, f2});
    });
    return std::vector<FormantValue>(values.begin(), values.end());
  } catch (const std::bad_alloc&) {
    throw Error(kNoMemory);
  }
}

}  // namespace

void SaveSession(const Take& take, const std::string& path) {
  // The capture thread writes the sound and the F0 job replaces the result.
  if (take.IsBusy()) throw Error(kInternalError);
  const std::array<std::string, 3> targets = SessionFileNames(path);
  for (const std::string& target : targets) {
    if (target.size() > SoundFileStream::kMaxFileName) throw Error(kPathTooLong);
  }
  // Each temporary removes itself when anything below throws.
  std::vector<platform::TemporaryFile> temporaries;
  temporaries.push_back(SaveWave(take.GetSound(), targets[0]));
  temporaries.push_back(SaveFZero(take.GetFZeroResult().get(), targets[1]));
  temporaries.push_back(SaveFormants(take.GetFormantTrack(), targets[2]));
  platform::FileError error = platform::FileError::None;
  if (!platform::ReplaceFilesTogether(temporaries, {targets.begin(), targets.end()}, SessionJournal(path), &error)) {
    throw Error(SaveFailure(error));
  }
}

void RecoverSession(const std::string& path) {
  // A save that was cut short (a kill, a power loss) is finished or undone before anything is read.
  const std::array<std::string, 3> names = SessionFileNames(path);
  if (platform::RecoverFileGroup(SessionJournal(path), {names.begin(), names.end()}) ==
      platform::GroupRecovery::Failed) {
    throw Error(kRecoveryFailed);
  }
}

void LoadSession(Take& take, const std::string& path, const Settings& settings) {
  if (take.IsBusy()) throw Error(kInternalError);
  // Nothing is replaced until every file has been read: a session whose .f0 or .fr turns out bad must
  // not leave one recording's sound with another's analyses, which the next save would store as one.
  const std::array<std::string, 3> names = SessionFileNames(path);
  for (const std::string& name : names) {
    if (name.size() > SoundFileStream::kMaxFileName) throw Error(kPathTooLong);
  }
  RecoverSession(path);
  SoundMemoryStream loaded(Engine::GetSoundFormat());
  LoadWave(names[0], loaded);
  std::shared_ptr<const FZeroResult> result = LoadFZero(names[1], loaded.GetLength(), settings.GetF0FrameShift());
  std::vector<FormantValue> formants = LoadFormants(names[2], loaded.GetLength());

  // Parts of two recordings (copied together by hand, or left by an older version's interrupted save)
  // still open, but the user is told which file does not fit.
  std::string openWarning;
  for (const std::string& warning :
       {LengthWarning(names[1], result->values.size(), Engine::GetFZeroHop(result->frameShift), names[0],
                      loaded.GetLength()),
        LengthWarning(names[2], formants.size(), kRecordingBlockFrames, names[0], loaded.GetLength())}) {
    if (warning.empty()) continue;
    if (!openWarning.empty()) openWarning += "\n";
    openWarning += warning;
  }
  take.GetSound().Swap(loaded);
  take.GetSound().Seek(0, kSeekBegin);
  take.SetFZeroResult(std::move(result));
  take.GetFormantTrack() = std::move(formants);
  take.Opened(names[0], std::move(openWarning));
}

}  // namespace vowelscope
