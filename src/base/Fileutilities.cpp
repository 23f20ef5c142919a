/*
 * Gives file and folder helpers on top of the platform layer. ReadLines loads a whole file into a
 * list, ForEachLine streams its lines to a callback with a length cap, and WriteLines ends each
 * line with CR LF and writes through ReplaceFileContents. ForceDirectories climbs the tree to
 * create missing folders and FindFiles descends it to collect file paths; ParentFolder is shared
 * by both climbs.
 */
#include "base/Fileutilities.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "base/Stringutilities.h"
#include "platform/Filesystem.h"
#include "platform/Temporaryfile.h"

namespace vowelscope {

namespace {

// Lets FilePtr close the file on every return path.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The folder part, with the root folder itself standing for the parent of its direct children.
std::string ParentFolder(const std::string& path) {
  std::string parent = GetDirectoryPart(path);
  // Keeps a climb from a top-level folder ending at the root instead of at an empty string, which
  // ForceDirectories takes as failure.
  if (parent.empty() && !path.empty() && path.front() == kPathSeparator) parent = std::string(1, kPathSeparator);
  return parent;
}

}  // namespace

bool ReadLines(const std::string& path, std::list<std::string>& out) {
  out.clear();
  FilePtr file(platform::OpenRegularFileForReading(path));
  if (!file) return false;

  // Read as bytes and end lines ourselves: CR LF and LF are both line ends, a lone CR is text.
  std::string line;
  std::vector<char> buffer(4096);
  for (;;) {
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get());
    for (std::size_t i = 0; i < n; ++i) {
      const char c = buffer[i];
      if (c == '\n') {
        // Only a CR right before the LF is dropped: "x\r\n" gives "x", but "x\ry\n" gives "x\ry".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(std::move(line));
        line.clear();
      } else {
        line += c;
      }
    }
    // A short read means end of file or an error; ferror below tells them apart.
    if (n < buffer.size()) break;
  }
  // A read error (a folder given as the file, a failing device) must not pass for a shorter file.
  if (std::ferror(file.get())) {
    out.clear();
    return false;
  }
  // The text after the last LF is always added, so an empty file yields one empty line and a file
  // ending in LF yields a trailing empty line.
  out.push_back(std::move(line));
  return true;
}

LineReadResult ForEachLine(const std::string& path, std::size_t maxLineLength,
                           const std::function<bool(std::string_view)>& onLine) {
  platform::FileError error = platform::FileError::None;
  FilePtr file(platform::OpenRegularFileForReading(path, &error));
  if (!file) return error == platform::FileError::NotRegular ? LineReadResult::NotRegularFile : LineReadResult::CannotOpen;

  std::string line;
  std::vector<char> buffer(64 * 1024);
  bool afterCr = false;  // the LF of a CR LF may come in the next read
  for (;;) {
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get());
    const char* p = buffer.data();
    const char* const end = p + n;
    while (p < end) {
      // Unlike ReadLines, CR, LF and CR LF each end one line; this skips the LF after a CR, even
      // when it starts the next read.
      if (afterCr && *p == '\n') ++p;
      afterCr = false;
      const char* stop = p;
      while (stop < end && *stop != '\n' && *stop != '\r') ++stop;
      // The cap counts the carried part plus this stretch, so a line of exactly maxLineLength
      // bytes passes.
      if (line.size() + static_cast<std::size_t>(stop - p) > maxLineLength) return LineReadResult::LineTooLong;
      if (stop == end) {
        line.append(p, stop);
        break;
      }
      afterCr = *stop == '\r';
      // A line lying wholly in the buffer is passed as a view without copying; the view is valid
      // only during the call.
      if (line.empty()) {
        if (!onLine(std::string_view(p, static_cast<std::size_t>(stop - p)))) return LineReadResult::Stopped;
      } else {
        line.append(p, stop);
        if (!onLine(line)) return LineReadResult::Stopped;
        line.clear();
      }
      p = stop + 1;
    }
    if (n < buffer.size()) break;
  }
  if (std::ferror(file.get())) return LineReadResult::ReadError;
  // The piece after the final line end is always passed, even when empty.
  return onLine(line) ? LineReadResult::Done : LineReadResult::Stopped;
}

bool WriteLines(const std::string& path, const std::list<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return platform::ReplaceFileContents(path, text);
}

bool FileExists(const std::string& path) { return platform::GetPathType(path) == platform::PathType::File; }

bool DirectoryExists(const std::string& path) {
  return platform::GetPathType(path) == platform::PathType::Directory;
}

bool ForceDirectories(const std::string& path) {
  const std::string p = ExcludeTrailingSeparator(path);
  if (p.empty()) return !path.empty() && DirectoryExists(path);  // the root folder alone
  if (FileExists(p)) return ForceDirectories(ParentFolder(p));
  if (DirectoryExists(p)) return true;

  const std::string parent = ParentFolder(p);
  if (parent.empty()) return false;
  if (!ForceDirectories(parent)) return false;
  // The parents exist by now, so MakeDirectory only has to create one level.
  return platform::MakeDirectory(p);
}

bool FindFiles(const std::string& folder, std::list<std::string>& out, int depth, const std::string& pattern) {
  if (!DirectoryExists(folder)) return false;
  const std::string base = IncludeTrailingSeparator(folder);

  std::vector<platform::DirectoryEntry> matches;
  if (!platform::ListDirectory(folder, pattern, matches)) return false;
  for (const auto& entry : matches) {
    // Matching files of this folder come before those of any subfolder.
    if (!entry.directory) out.push_back(base + entry.name);
  }

  if (depth != 0) {
    std::vector<platform::DirectoryEntry> all;
    // Subfolders come from a second listing of everything, as the pattern need not match folder
    // names; a negative depth has no limit, and a subfolder that fails is passed over.
    if (!platform::ListDirectory(folder, "*", all)) return false;
    for (const auto& entry : all) {
      // A linked folder is not entered: a link back up the tree would never end.
      if (!entry.directory || entry.symbolicLink || entry.name == "." || entry.name == "..") continue;
      FindFiles(base + entry.name, out, depth < 0 ? -1 : depth - 1, pattern);
    }
  }
  return true;
}

std::string GetSpecialFolderPath(int csidl) {
  // Only CSIDL_APPDATA maps to a folder; any other id yields an empty string.
  if (csidl == CSIDL_APPDATA) return platform::GetApplicationDataFolder();
  return "";
}

std::string GetExecutableFolder() {
  const std::string executable = platform::GetExecutablePath();
  if (executable.empty()) return "";
  // Takes the executable's own name off its path.
  return ParentFolder(executable);
}

}  // namespace vowelscope
