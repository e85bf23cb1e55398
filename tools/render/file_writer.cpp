// Puts a file's whole content at a path, without harm to what sits there
// (see file_writer.h): the choice of how to reach the path, the temporary
// file and its rename, the attributes of a replaced file, and what a signal
// must undo meanwhile.
#include "tools/render/file_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

#include "platform/posix/tty_console.h"

namespace xyscope {

namespace {

// ---- Descriptors.

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(); }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void Reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

std::string Cause(int error) { return std::strerror(error); }

// ---- Where a path leads. Everything is done relative to the folder's
// descriptor, one name at a time, so that a path longer than PATH_MAX works
// as well as a short one.

// Opens the folder that holds path's last name, starting at base for a
// relative path, and leaves that name in name ("." when path ends in a
// slash, so that a folder is met as itself).
bool OpenFolder(int base, const std::string& path, Fd& folder, std::string& name) {
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  const bool absolute = path.front() == '/';
  Fd current(openat(absolute ? AT_FDCWD : base, absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (current.get() < 0) return false;
  std::size_t at = 0;
  for (;;) {
    while (at < path.size() && path[at] == '/') ++at;
    if (at == path.size()) {
      // assign(count, char), not = ".": g++ 12 at -O2 warns falsely on the
      // latter here (-Wrestrict, its bug 105329).
      name.assign(1, '.');
      break;
    }
    const std::size_t end = path.find('/', at);
    const std::string part = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (end == std::string::npos) {
      name = part;
      break;
    }
    Fd next(openat(current.get(), part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (next.get() < 0) return false;
    current = std::move(next);
    at = end;
  }
  folder = std::move(current);
  return true;
}

bool ReadLink(int folder, const std::string& name, std::string& target) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < buffer.size()) {
      target.assign(buffer.data(), static_cast<std::size_t>(n));
      if (target.empty()) {
        errno = ENOENT;
        return false;
      }
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// A name in an open folder, and the path it was reached by, as text.
struct Place {
  Fd folder;
  std::string name;
  std::string text;
};

// Follows symbolic links from the last name of place until a name that is
// no link, or where nothing is; st describes what is there, and exists
// tells whether anything is.
bool FollowLinks(Place& place, struct stat& st, bool& exists) {
  for (int hops = 0;; ++hops) {
    if (fstatat(place.folder.get(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return false;
      exists = false;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return true;
    }
    std::string target;
    if (hops == 40) {
      errno = ELOOP;
      return false;
    }
    if (!ReadLink(place.folder.get(), place.name, target)) return false;
    const std::size_t slash = place.text.rfind('/');
    place.text =
        target.front() == '/' || slash == std::string::npos ? target : place.text.substr(0, slash + 1) + target;
    Fd folder;
    std::string name;
    if (!OpenFolder(place.folder.get(), target, folder, name)) return false;
    place.folder = std::move(folder);
    place.name = std::move(name);
  }
}

// ---- Attributes of a replaced file.

// The names of fd's extended attributes, each ending in a NUL.
bool ListAttributes(int fd, std::string& names) {
  for (;;) {
    const ssize_t size = flistxattr(fd, nullptr, 0);
    if (size < 0) {
      // A file system without extended attributes has none to lose.
      if (errno != ENOTSUP) return false;
      names.clear();
      return true;
    }
    names.assign(static_cast<std::size_t>(size), '\0');
    const ssize_t n = flistxattr(fd, names.data(), names.size());
    if (n >= 0) {
      names.resize(static_cast<std::size_t>(n));
      return true;
    }
    if (errno != ERANGE) return false;  // else it grew meanwhile
  }
}

bool GetAttribute(int fd, const char* name, std::string& value) {
  for (;;) {
    const ssize_t size = fgetxattr(fd, name, nullptr, 0);
    if (size < 0) return false;
    value.assign(static_cast<std::size_t>(size), '\0');
    const ssize_t n = fgetxattr(fd, name, value.data(), value.size());
    if (n >= 0) {
      value.resize(static_cast<std::size_t>(n));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

bool Listed(const std::string& names, const char* name) {
  for (std::size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
    if (std::strcmp(names.c_str() + at, name) == 0) return true;
  }
  return false;
}

// Gives the new file to the old file's owner and group, and its extended
// attributes (the ACL among them) and mode. False when any of that cannot
// be done exactly; the new file is then no fit replacement.
bool CopyAttributes(int from, const struct stat& old, int to) {
  struct stat now = {};
  if (fstat(to, &now) != 0) return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && fchown(to, old.st_uid, old.st_gid) != 0) return false;
  // After fchown, which clears a file capability.
  std::string wanted, present, value;
  if (!ListAttributes(from, wanted) || !ListAttributes(to, present)) return false;
  // The new file may have come with attributes of its own, such as an ACL
  // inherited from the folder.
  for (std::size_t at = 0; at < present.size(); at += std::strlen(present.c_str() + at) + 1) {
    const char* name = present.c_str() + at;
    if (!Listed(wanted, name) && fremovexattr(to, name) != 0) return false;
  }
  for (std::size_t at = 0; at < wanted.size(); at += std::strlen(wanted.c_str() + at) + 1) {
    const char* name = wanted.c_str() + at;
    if (!GetAttribute(from, name, value) || fsetxattr(to, name, value.data(), value.size(), 0) != 0) return false;
  }
  // Last, as fchown clears the set-user-ID bit. Setting the ACL has already
  // given the group bits their value; this sets them to the same.
  if (fchmod(to, old.st_mode & 07777) != 0 || fstat(to, &now) != 0) return false;
  // The system may quietly drop a bit it does not allow (set-group-ID for a
  // group one is not in).
  return now.st_uid == old.st_uid && now.st_gid == old.st_gid && (now.st_mode & 07777) == (old.st_mode & 07777);
}

// ---- What a signal must undo. Read by the handler, so plain data set with
// the signals blocked.

struct Undo {
  int folder = -1;  // remove temporary from folder
  char temporary[32] = {};
  int file = -1;  // cut file back to size
  off_t size = 0;
};
Undo g_undo;
constexpr int kUndoSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction g_old_actions[3];
bool g_handled[3] = {};

extern "C" void UndoAndEnd(int signo) {
  if (g_undo.folder >= 0) unlinkat(g_undo.folder, g_undo.temporary, 0);
  if (g_undo.file >= 0 && ftruncate(g_undo.file, g_undo.size) != 0) {
    // Nothing more can be done; the old content is whole, zeros after it.
  }
  // Ends the process as the signal would have: it is blocked here, and is
  // delivered with its default action on return.
  signal(signo, SIG_DFL);
  raise(signo);
}

// Blocks the undo signals for its lifetime.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signo : kUndoSignals) sigaddset(&set, signo);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// Call with the signals held.
void CatchSignals() {
  for (std::size_t i = 0; i < 3; ++i) {
    if (g_handled[i] || sigaction(kUndoSignals[i], nullptr, &g_old_actions[i]) != 0) continue;
    // One who started us with a signal ignored (nohup) keeps it so.
    if (g_old_actions[i].sa_handler == SIG_IGN) continue;
    struct sigaction action = {};
    action.sa_handler = UndoAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int signo : kUndoSignals) sigaddset(&action.sa_mask, signo);
    g_handled[i] = sigaction(kUndoSignals[i], &action, nullptr) == 0;
  }
}

// Call with the signals held.
void ReleaseSignals() {
  g_undo = Undo{};
  for (std::size_t i = 0; i < 3; ++i) {
    if (g_handled[i]) sigaction(kUndoSignals[i], &g_old_actions[i], nullptr);
    g_handled[i] = false;
  }
}

// ---- Temporary files.

// Makes a new file with a short name in folder, so that the name beside it
// may be as long as the file system allows. Registers it for removal on a
// signal.
int MakeTemporary(int folder, std::string& name) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = ".xyscope-";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    const SignalsHeld held;
    const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      CatchSignals();
      g_undo.folder = folder;
      std::snprintf(g_undo.temporary, sizeof g_undo.temporary, "%s", name.c_str());
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// Writes straight into an open descriptor that is not a regular file.
std::string WriteStraight(Fd fd, const std::vector<std::uint8_t>& content, std::string_view what) {
  if (isatty(fd.get())) return "will not write " + std::string(what) + " on a terminal";
  if (!WriteAll(fd.get(), content.data(), content.size())) return Cause(errno);
  if (close(fd.release()) != 0) return Cause(errno);
  return {};
}

}  // namespace

PendingFile::~PendingFile() { Drop(); }

void PendingFile::Drop() {
  const SignalsHeld held;
  if (step_ == Step::kTemporary) unlinkat(folder_, temporary_.c_str(), 0);
  if (step_ == Step::kInPlace && old_size_ < static_cast<long long>(content_.size())) {
    // What the reservation added goes again; should that fail, the old
    // content is still whole, with zeros after it.
    if (ftruncate(file_, static_cast<off_t>(old_size_)) != 0) {
    }
  }
  if (step_ == Step::kTemporary || step_ == Step::kInPlace) ReleaseSignals();
  if (folder_ >= 0) close(folder_);
  if (file_ >= 0) close(file_);
  folder_ = file_ = -1;
  step_ = Step::kDone;
}

std::string PendingFile::Stage(const std::string& path, std::vector<std::uint8_t> content, std::string_view what) {
  if (step_ != Step::kNone) return std::string(what) + " was already staged";
  step_ = Step::kDone;
  content_ = std::move(content);
  // Standard output, by any name, is written where it stands, as a shell
  // redirection left it.
  if (IsStandardOutput(path)) {
    Fd out(fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3));
    if (out.get() < 0) return Cause(errno);
    return WriteStraight(std::move(out), content_, what);
  }
  Place place;
  place.text = path;
  if (!OpenFolder(AT_FDCWD, path, place.folder, place.name)) return Cause(errno);
  // The system follows the links to find what is there.
  struct stat st = {};
  if (fstatat(place.folder.get(), place.name.c_str(), &st, 0) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISBLK(st.st_mode)) return "will not write " + std::string(what) + " over a disk (a block device)";
    // A FIFO, a character device, a folder (which open refuses).
    Fd fd(openat(place.folder.get(), place.name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return Cause(errno);
    return WriteStraight(std::move(fd), content_, what);
  }
  const bool found = S_ISREG(st.st_mode);
  if (!found && errno != ENOENT) return Cause(errno);
  // The temporary file goes beside the file itself, not beside a link to it.
  Place real;
  real.text = place.text;
  real.folder = Fd(fcntl(place.folder.get(), F_DUPFD_CLOEXEC, 3));
  real.name = place.name;
  bool exists = false;
  if (real.folder.get() < 0 || !FollowLinks(real, st, exists)) return Cause(errno);
  // A /proc/self/fd link names a deleted file by a name where nothing is:
  // the file the system found is then written in place.
  exists = exists || found;

  bool in_place = false;
  Fd old;
  if (exists) {
    // As the shell's ">" does: a file the user may not write stays as it is.
    Fd writer(openat(real.folder.get(), real.name.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (writer.get() < 0 && errno == EACCES) {
      writer = Fd(openat(real.folder.get(), real.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    }
    // A link that led elsewhere than the system's own walk (a /proc/self/fd
    // name): what the system found is written in place.
    struct stat found = {};
    if (writer.get() < 0 && (errno == ENOENT || errno == ELOOP)) {
      writer = Fd(openat(place.folder.get(), place.name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
      in_place = true;
    }
    if (writer.get() < 0) return Cause(errno);
    if (fstat(writer.get(), &found) != 0) return Cause(errno);
    if (!S_ISREG(found.st_mode)) return WriteStraight(std::move(writer), content_, what);
    if (found.st_dev != st.st_dev || found.st_ino != st.st_ino) in_place = true;
    st = found;
    // Other names of the file keep showing it only if it stays the same file.
    if (st.st_nlink > 1) in_place = true;
    old = std::move(writer);
  } else if (real.text.rfind("/dev/", 0) == 0) {
    // No temporary files among the devices: a new name there is made straight.
    Fd fd(openat(real.folder.get(), real.name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_CREAT | O_EXCL, 0666));
    if (fd.get() < 0) return Cause(errno);
    return WriteStraight(std::move(fd), content_, what);
  }

  if (!in_place) {
    std::string temporary;
    Fd fd(MakeTemporary(real.folder.get(), temporary));
    if (fd.get() < 0) {
      // A folder that takes no new name: the file can only be written in place.
      if (!exists || (errno != EACCES && errno != EPERM && errno != EROFS)) return Cause(errno);
      in_place = true;
    } else {
      step_ = Step::kTemporary;
      folder_ = real.folder.release();
      temporary_ = temporary;
      name_ = real.name;
      bool fits = true;
      if (exists) {
        // The attributes are read through a descriptor for reading; a file
        // that cannot be read cannot have them copied.
        Fd reader(openat(folder_, name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
        fits = reader.get() >= 0 && CopyAttributes(reader.get(), st, fd.get());
      } else {
        // mkstemp-like, the file is private; what is written is for sharing, so it
        // gets what the user's umask allows, as a plain create would.
        const mode_t mask = umask(0);
        umask(mask);
        if (fchmod(fd.get(), 0666 & ~mask) != 0) return Cause(errno);
      }
      if (!fits) {
        // The temporary file goes again, and the old one is written in place.
        Drop();
        in_place = true;
      } else {
        if (!WriteAll(fd.get(), content_.data(), content_.size()) || fsync(fd.get()) != 0) return Cause(errno);
        if (close(fd.release()) != 0) return Cause(errno);
        return {};
      }
    }
  }

  // In place. Reserving the whole new size first means that a full disk
  // stops us before the first byte of the old content is overwritten.
  // Writers in place take turns, each from its reservation to its cut, so
  // that one's cut never falls inside another's file. (A lock the file
  // system does not offer leaves them to chance, as the shell's ">" does.)
  while (flock(old.get(), LOCK_EX) != 0 && errno == EINTR) {
  }
  if (fstat(old.get(), &st) != 0) return Cause(errno);
  const SignalsHeld held;
  step_ = Step::kInPlace;
  file_ = old.release();
  old_size_ = static_cast<long long>(st.st_size);
  CatchSignals();
  g_undo.file = old_size_ < static_cast<long long>(content_.size()) ? file_ : -1;
  g_undo.size = static_cast<off_t>(old_size_);
  if (const int error = posix_fallocate(file_, 0, static_cast<off_t>(content_.size())); error != 0) return Cause(error);
  return {};
}

std::string PendingFile::Commit() {
  std::string cause;
  if (step_ == Step::kTemporary) {
    const SignalsHeld held;
    if (renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
      cause = Cause(errno);
    } else {
      step_ = Step::kDone;
      ReleaseSignals();
    }
  } else if (step_ == Step::kInPlace) {
    // A signal now waits: half a file would be neither the old nor the new.
    const SignalsHeld held;
    const auto size = static_cast<off_t>(content_.size());
    if (!WriteAll(file_, content_.data(), content_.size(), 0) || ftruncate(file_, size) != 0 || fsync(file_) != 0) {
      cause = Cause(errno);
    }
    step_ = Step::kDone;
    ReleaseSignals();
  }
  Drop();
  return cause;
}

bool IsStandardOutput(const std::string& path) {
  if (path == "-") return true;
  struct stat out = {}, named = {};
  return fstat(STDOUT_FILENO, &out) == 0 && stat(path.c_str(), &named) == 0 && out.st_dev == named.st_dev &&
         out.st_ino == named.st_ino;
}

}  // namespace xyscope
