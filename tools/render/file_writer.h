// Writes a file's whole content to a path without harm to what sits there:
// a file gets the whole new content or keeps the whole old one, keeps who
// may read and write it, and a device or pipe is written to, never
// replaced. The renderer's picture and sound both go out through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xyscope {

// A file's content on its way to a path, in two steps, so that something
// the caller must still do (print the labels) can decide whether it lands:
//
//   PendingFile file;
//   if (auto e = file.Stage(path, bytes, "a picture"); !e.empty()) ...  // path unchanged
//   ... print the labels; on failure just drop file ...                  // path unchanged
//   if (auto e = file.Commit(); !e.empty()) ...
//
// How the path is reached:
// - A regular file, or a path where nothing is yet: the content is written
//   to a temporary file in the same folder, flushed to disk, and renamed
//   into place. The replacement gets the old file's owner and group, mode,
//   ACL and other extended attributes. A symbolic link is followed, and the
//   file it names is the one replaced; the link stays. A new file gets
//   what the umask allows.
// - A file written in place instead, because it has other hard links, its
//   owner, group or attributes cannot be given to a new file, or its
//   folder takes no new name: Stage reserves the new size on the disk
//   (so a full disk fails there, before the old content is touched),
//   Commit writes over the file from its start and then cuts it to the
//   new length. The file stays the same file, with all it had.
// - "-" is standard output. It, and anything else that is not a regular
//   file (a FIFO, a character device, /dev/stdout), is written straight, by
//   Stage already, with no temporary file. So is a new file under /dev.
// Refused, leaving everything as it was: a file the user may not write, a
// block device, and a terminal.
// Paths of any length, and names up to the file system's own limit, work.
// While a temporary file exists, or a file has grown for writing in place,
// SIGTERM, SIGINT and SIGHUP undo that before they end the process as they
// would have; while Commit writes in place they wait until it is done.
// Each step returns an empty string, or one line giving the cause
// ("Permission denied", "File too large"); the caller names the path.
class PendingFile {
 public:
  PendingFile() = default;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  // Drops whatever Stage prepared and Commit did not land.
  ~PendingFile();

  // Does everything for writing content to path that can fail before what
  // is there changes. what names the content in a refusal ("a picture":
  // "will not write a picture on a terminal"). Call once.
  std::string Stage(const std::string& path, std::vector<std::uint8_t> content, std::string_view what);
  // Puts the staged content in place.
  std::string Commit();

 private:
  void Drop();

  enum class Step { kNone, kTemporary, kInPlace, kDone };
  Step step_ = Step::kNone;
  int folder_ = -1;        // the folder of the temporary file
  std::string temporary_;  // its name there
  std::string name_;       // the name it replaces
  int file_ = -1;          // the file written in place
  long long old_size_ = 0;
  std::vector<std::uint8_t> content_;
};

// True when path is where standard output goes ("-", /dev/stdout, or the
// same file by another name).
bool IsStandardOutput(const std::string& path);

}  // namespace xyscope
