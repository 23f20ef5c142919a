#include "platform/Audiofilereader.h"

#include <opusfile.h>
#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/Filesystem.h"

namespace vowelscope::platform {

namespace {

// The bytes of the file's start that are searched for the stated length: far more than any header the
// formats below put before their sound.
constexpr size_t kHeaderBytes = 64 * 1024;

uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint64_t Le64(const unsigned char* p) { return Le32(p) | static_cast<uint64_t>(Le32(p + 4)) << 32; }
uint32_t Be32(const unsigned char* p) { return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
uint16_t Be16(const unsigned char* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Sizes that writers to a pipe put in place of the one they cannot know yet: 0, all bits set, or just
// under 2 GiB (sox writes 0x7FFFF000, others 0x7FFFFFFF).
bool IsUnfilledSize(uint32_t size) { return size == 0 || size >= 0x7FFF0000u; }

// The frames a RIFF WAVE header states: the data chunk's size over the block size. -1 when the size
// is one a streaming writer leaves unfilled, or the chunks cannot be followed.
int64_t WaveStatedFrames(const unsigned char* h, size_t n) {
  uint32_t blockAlign = 0;
  for (size_t at = 12; at + 8 <= n;) {
    const uint32_t size = Le32(h + at + 4);
    if (std::memcmp(h + at, "fmt ", 4) == 0 && at + 8 + 14 <= n) blockAlign = Le16(h + at + 8 + 12);
    if (std::memcmp(h + at, "data", 4) == 0) {
      if (blockAlign == 0 || IsUnfilledSize(size)) return -1;
      return size / blockAlign;
    }
    at += 8 + static_cast<size_t>(size) + (size & 1);
  }
  return -1;
}

// The same for Sony Wave64: 16-byte chunk names, 64-bit sizes that count the chunk's own header.
int64_t Wave64StatedFrames(const unsigned char* h, size_t n) {
  uint32_t blockAlign = 0;
  for (size_t at = 40; at + 24 <= n;) {
    const uint64_t size = Le64(h + at + 16);
    if (size < 24 || size > (uint64_t{1} << 62)) return -1;
    if (std::memcmp(h + at, "fmt ", 4) == 0 && at + 24 + 14 <= n) blockAlign = Le16(h + at + 24 + 12);
    if (std::memcmp(h + at, "data", 4) == 0) {
      if (blockAlign == 0 || size == 24) return -1;
      return static_cast<int64_t>((size - 24) / blockAlign);
    }
    at += static_cast<size_t>((size + 7) & ~uint64_t{7});
  }
  return -1;
}

// Sun/NeXT .au: a data size (all bits set: unknown) over the encoding's bytes per frame.
int64_t AuStatedFrames(const unsigned char* h, size_t n) {
  if (n < 24) return -1;
  const uint32_t size = Be32(h + 8);
  const uint32_t channels = Be32(h + 20);
  uint32_t bytes = 0;
  switch (Be32(h + 12)) {
    case 1: case 2: case 27: bytes = 1; break;
    case 3: bytes = 2; break;
    case 4: bytes = 3; break;
    case 5: case 6: bytes = 4; break;
    case 7: bytes = 8; break;
    default: return -1;
  }
  if (IsUnfilledSize(size) || channels == 0 || channels > 1024) return -1;
  return size / (bytes * channels);
}

// AIFF and AIFF-C state the frame count itself in their COMM chunk.
int64_t AiffStatedFrames(const unsigned char* h, size_t n) {
  for (size_t at = 12; at + 8 <= n;) {
    const uint32_t size = Be32(h + at + 4);
    if (std::memcmp(h + at, "COMM", 4) == 0) {
      if (at + 8 + 6 > n || Be16(h + at + 8) == 0) return -1;
      return Be32(h + at + 10);
    }
    at += 8 + static_cast<size_t>(size) + (size & 1);
  }
  return -1;
}

// The frames the file's header states, for the containers whose header says it apart from the sound
// itself; -1 for the others and for headers that leave it open.
int64_t StatedFrames(int fd) {
  std::vector<unsigned char> header(kHeaderBytes);
  const ssize_t got = ::pread(fd, header.data(), header.size(), 0);
  if (got < 12) return -1;
  const unsigned char* h = header.data();
  const size_t n = static_cast<size_t>(got);
  if (std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WAVE", 4) == 0) return WaveStatedFrames(h, n);
  if (std::memcmp(h, "riff", 4) == 0 && n >= 40) return Wave64StatedFrames(h, n);
  if (std::memcmp(h, ".snd", 4) == 0) return AuStatedFrames(h, n);
  if (std::memcmp(h, "FORM", 4) == 0 && (std::memcmp(h + 8, "AIFF", 4) == 0 || std::memcmp(h + 8, "AIFC", 4) == 0)) {
    return AiffStatedFrames(h, n);
  }
  return -1;
}

}  // namespace

// One of three decoders: the general one, or for an Ogg stream whose length it cannot tell (cut after
// its headers, so no last page gives the length) the codec's own reader, which decodes such a stream
// to its real end where the general one gives nothing.
struct AudioFileReader::Handle {
  SNDFILE* file = nullptr;
  std::unique_ptr<OggVorbis_File> vorbis;
  OggOpusFile* opus = nullptr;
  ~Handle() {
    if (file != nullptr) sf_close(file);
    if (vorbis) ov_clear(vorbis.get());
    if (opus != nullptr) op_free(opus);
  }
};

namespace {

// Opus always decodes at 48 kHz.
constexpr int kOpusRate = 48000;

}  // namespace

AudioFileReader::AudioFileReader() = default;

AudioFileReader::~AudioFileReader() = default;

bool AudioFileReader::Open(const std::string& path, OpenError* error) {
  Close();
  auto fail = [&](OpenError cause) {
    if (error != nullptr) *error = cause;
    return false;
  };
  FileError fileError = FileError::None;
  // A fifo or a device would block the decoder, or never end: only regular files are opened.
  const int fd = OpenRegularFile(path, O_RDONLY, &fileError);
  if (fd < 0) {
    switch (fileError) {
      case FileError::Missing: return fail(OpenError::Missing);
      case FileError::Directory:
      case FileError::NotRegular: return fail(OpenError::NotRegular);
      case FileError::NoAccess: return fail(OpenError::NoAccess);
      default: return fail(OpenError::Unsupported);
    }
  }
  const int64_t stated = StatedFrames(fd);
  char magic[4] = {};
  const bool ogg = ::pread(fd, magic, sizeof magic, 0) == 4 && std::memcmp(magic, "OggS", 4) == 0;
  SF_INFO info{};
  SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);  // owns fd from here, also on failure
  if (file == nullptr) {
    // An Ogg stream cut short may be refused by the general reader; its codec's reader takes it.
    if (ogg && OpenOgg(path)) {
      if (error != nullptr) *error = OpenError::None;
      return true;
    }
    return fail(OpenError::Unsupported);
  }
  if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG && info.frames >= (int64_t{1} << 53)) {
    sf_close(file);
    if (!OpenOgg(path)) return fail(OpenError::Unsupported);
    if (error != nullptr) *error = OpenError::None;
    return true;
  }
  if (info.samplerate <= 0 || info.channels <= 0 || info.frames < 0) {
    sf_close(file);
    return fail(OpenError::Unsupported);
  }
  // Integer samples read as float are scaled to [-1, 1]; float files keep their values, and
  // out-of-range ones are left for the caller to count as clipped.
  sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
  handle = std::make_unique<Handle>();
  handle->file = file;
  sampleRate = info.samplerate;
  channels = info.channels;
  // A stream whose length the decoder cannot tell (an Ogg stream cut after its headers) reports the
  // largest count there is.
  lengthKnown = info.frames < (int64_t{1} << 53);
  frames = lengthKnown ? info.frames : 0;
  statedFrames = stated >= 0 ? stated : -1;
  format = info.format;
  if (error != nullptr) *error = OpenError::None;
  return true;
}

void AudioFileReader::Close() {
  handle.reset();
  sampleRate = 0;
  channels = 0;
  frames = 0;
  statedFrames = -1;
  lengthKnown = true;
  format = 0;
}

bool AudioFileReader::IsOpen() const { return handle != nullptr; }

int AudioFileReader::GetBitsPerSample() const {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return 8;
    case SF_FORMAT_PCM_16: return 16;
    case SF_FORMAT_PCM_24: return 24;
    case SF_FORMAT_PCM_32: return 32;
    default: return 0;
  }
}

bool AudioFileReader::HasEstimatedLength() const {
  const int container = format & SF_FORMAT_TYPEMASK;
  return container == SF_FORMAT_MPEG || container == SF_FORMAT_OGG;
}

std::string AudioFileReader::GetFormatName() const {
  if (!IsOpen()) return std::string();
  SF_FORMAT_INFO info{};
  info.format = format & SF_FORMAT_TYPEMASK;
  std::string name;
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof(info)) == 0 && info.name != nullptr) name = info.name;
  SF_FORMAT_INFO sub{};
  sub.format = format & SF_FORMAT_SUBMASK;
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &sub, sizeof(sub)) == 0 && sub.name != nullptr) {
    name += name.empty() ? "" : ", ";
    name += sub.name;
  }
  return name;
}

int64_t AudioFileReader::Read(float* buffer, int64_t count) {
  if (!IsOpen() || count < 0) return -1;
  if (count == 0) return 0;
  if (handle->opus != nullptr || handle->vorbis) return ReadOgg(buffer, count);
  const sf_count_t got = sf_readf_float(handle->file, buffer, count);
  // A short read is the end of the data or a fault; the decoder's error state tells which.
  if (got < count && sf_error(handle->file) != SF_ERR_NO_ERROR) return -1;
  return got;
}

int64_t AudioFileReader::Read(int16_t* buffer, int64_t count) {
  if (!IsOpen() || count < 0 || GetBitsPerSample() != 16 || handle->file == nullptr) return -1;
  if (count == 0) return 0;
  const sf_count_t got = sf_readf_short(handle->file, buffer, count);
  if (got < count && sf_error(handle->file) != SF_ERR_NO_ERROR) return -1;
  return got;
}

bool AudioFileReader::OpenOgg(const std::string& path) {
  auto ogg = std::make_unique<Handle>();
  int rate = 0;
  int count = 0;
  int error = 0;
  ogg->opus = op_open_file(path.c_str(), &error);
  if (ogg->opus != nullptr) {
    rate = kOpusRate;
    count = op_channel_count(ogg->opus, -1);
  } else {
    auto vorbis = std::make_unique<OggVorbis_File>();
    if (ov_fopen(path.c_str(), vorbis.get()) != 0) return false;
    ogg->vorbis = std::move(vorbis);
    const vorbis_info* info = ov_info(ogg->vorbis.get(), -1);
    if (info == nullptr) return false;
    rate = static_cast<int>(info->rate);
    count = info->channels;
  }
  if (rate <= 0 || count <= 0) return false;
  handle = std::move(ogg);
  sampleRate = rate;
  channels = count;
  frames = 0;
  lengthKnown = false;
  statedFrames = -1;
  format = SF_FORMAT_OGG | (handle->opus != nullptr ? SF_FORMAT_OPUS : SF_FORMAT_VORBIS);
  return true;
}

int64_t AudioFileReader::ReadOgg(float* buffer, int64_t count) {
  int64_t got = 0;
  while (got < count) {
    int64_t n = 0;
    if (handle->opus != nullptr) {
      const int room = static_cast<int>(std::min<int64_t>(count - got, 1 << 16) * channels);
      n = op_read_float(handle->opus, buffer + got * channels, room, nullptr);
    } else {
      float** pcm = nullptr;
      int section = 0;
      n = ov_read_float(handle->vorbis.get(), &pcm, static_cast<int>(std::min<int64_t>(count - got, 1 << 16)), &section);
      for (int64_t i = 0; i < n; ++i) {
        for (int c = 0; c < channels; ++c) buffer[(got + i) * channels + c] = pcm[c][i];
      }
    }
    // A stream cut inside a page ends with an error after what came before it.
    if (n < 0) return got > 0 ? got : -1;
    if (n == 0) break;
    got += n;
  }
  return got;
}

}  // namespace vowelscope::platform
