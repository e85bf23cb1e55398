// Signals and standard descriptors, each case in a child process of its own:
// what the terminal shows on Ctrl+C (raw bytes, line breaks included), which
// signals keep the action the program inherited, and closed fds 0-2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "platform/posix/signals.h"
#include "platform/posix/std_fds.h"

namespace xyscope {
namespace {

// Reads fd until end of file, an error (EIO once a pty's child is gone), or
// 10 s of silence.
std::string ReadAll(int fd) {
  std::string out;
  char buf[256];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) break;
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

// Reads fd until `marker` has arrived.
void AwaitMarker(int fd, const std::string& marker) {
  std::string seen;
  char c;
  while (seen.find(marker) == std::string::npos && read(fd, &c, 1) == 1) seen += c;
}

struct Outcome {
  int status = 0;
  std::string output;
};

// Runs body in a child whose console is a pipe; returns how it ended and
// what it wrote. The body ends with _exit; returning from it is exit 0.
Outcome RunChild(const std::function<void(int console_fd)>& body) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    body(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  Outcome outcome;
  outcome.output = ReadAll(fds[0]);
  close(fds[0]);
  EXPECT_EQ(waitpid(pid, &outcome.status, 0), pid);
  return outcome;
}

void InstallOrDie(int console_fd) {
  if (!InstallSignalHandlers(console_fd).empty()) _exit(99);
}

TEST(Signals, KillIntWritesCaretCAndALineBreakAndExits255) {
  const Outcome o = RunChild([](int fd) {
    InstallOrDie(fd);
    kill(getpid(), SIGINT);
    pause();
  });
  ASSERT_TRUE(WIFEXITED(o.status));
  EXPECT_EQ(WEXITSTATUS(o.status), 255);
  EXPECT_EQ(o.output, "^C\n");
}

TEST(Signals, OnlySigintIsCaughtAndAnInheritedIgnoreIsKept) {
  struct Case {
    const char* what;
    int sig;
    bool inherited_ignore;
    int killed_by;  // 0: the child lives on and exits 0
  };
  const Case cases[] = {
      {"nohup's ignored SIGHUP", SIGHUP, true, 0},    {"an ignored SIGTERM", SIGTERM, true, 0},
      {"a script's ignored SIGINT", SIGINT, true, 0}, {"a default SIGHUP", SIGHUP, false, SIGHUP},
      {"a default SIGTERM", SIGTERM, false, SIGTERM},
  };
  for (const Case& c : cases) {
    const Outcome o = RunChild([&c](int fd) {
      if (c.inherited_ignore) signal(c.sig, SIG_IGN);
      InstallOrDie(fd);
      kill(getpid(), c.sig);
    });
    if (c.killed_by == 0) {
      EXPECT_TRUE(WIFEXITED(o.status) && WEXITSTATUS(o.status) == 0) << c.what << ": status " << o.status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(o.status) && WTERMSIG(o.status) == c.killed_by) << c.what << ": status " << o.status;
    }
    EXPECT_EQ(o.output, "") << c.what;
  }
}

// The bytes a terminal shows when a child on it gets SIGINT, typed as
// Ctrl+C or sent with kill, with the terminal's echo flags set as given.
std::string TerminalShows(bool typed, tcflag_t echo_flags) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    const int tty = open("/dev/tty", O_WRONLY | O_NOCTTY);
    termios mode;
    tcgetattr(tty, &mode);
    mode.c_lflag = (mode.c_lflag & ~static_cast<tcflag_t>(ECHO | ECHOCTL)) | echo_flags;
    tcsetattr(tty, TCSANOW, &mode);
    InstallOrDie(tty);
    static const char kReady[] = "ready\n";
    if (write(tty, kReady, sizeof kReady - 1) < 0) _exit(98);
    for (;;) pause();
  }
  EXPECT_GT(pid, 0);
  AwaitMarker(master, "ready\r\n");
  if (typed) {
    EXPECT_EQ(write(master, "\x03", 1), 1);
  } else {
    kill(pid, SIGINT);
  }
  std::string shown = ReadAll(master);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status;
  return shown;
}

TEST(Signals, TheTerminalShowsCaretCOnceWithItsLineBreak) {
  struct Case {
    const char* what;
    bool typed;
    tcflag_t echo;
    const char* shown;
  };
  const Case cases[] = {
      {"typed, the terminal echoes ^C itself", true, ECHO | ECHOCTL, "^C\r\n"},
      {"typed, the terminal echoes the raw byte", true, ECHO, "\x03^C\r\n"},
      {"typed, ECHOCTL without ECHO, which echoes nothing", true, ECHOCTL, "^C\r\n"},
      {"typed, no echo", true, 0, "^C\r\n"},
      {"kill -INT", false, ECHO | ECHOCTL, "^C\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(TerminalShows(c.typed, c.echo), c.shown) << c.what;
}

// Each child closes some of fds 0-2 and reports through a pipe above them.
TEST(StandardFds, ClosedOnesAreFilledWithDevNullAndTheRestKept) {
  struct stat null_st;
  ASSERT_EQ(stat("/dev/null", &null_st), 0);
  for (const unsigned closed : {0u, 1u, 2u, 4u, 5u, 7u}) {
    const Outcome o = RunChild([&](int report) {
      const int kept = fcntl(report, F_DUPFD, 10);
      close(report);
      int pipe_fds[2];
      if (pipe(pipe_fds) != 0) _exit(90);
      // Open fds stay what they were: a pipe here, to tell it from /dev/null.
      for (int fd = 0; fd <= 2; ++fd) dup2(pipe_fds[1], fd);
      for (int fd = 0; fd <= 2; ++fd) {
        if (closed & (1u << fd)) close(fd);
      }
      std::string result = std::to_string(OpenClosedStandardFds()) + ":";
      for (int fd = 0; fd <= 2; ++fd) {
        struct stat st;
        if (fstat(fd, &st) != 0) {
          result += 'x';
        } else {
          result += (st.st_rdev == null_st.st_rdev && S_ISCHR(st.st_mode)) ? 'n' : S_ISFIFO(st.st_mode) ? 'p' : '?';
        }
      }
      // Reopened stdin only reads, stdout and stderr only write.
      for (int fd = 0; fd <= 2; ++fd) {
        if (!(closed & (1u << fd))) continue;
        const int mode = fcntl(fd, F_GETFL) & O_ACCMODE;
        result += mode == O_RDONLY ? 'r' : mode == O_WRONLY ? 'w' : '?';
      }
      // A file opened now lands above the standard three.
      const int next = dup(kept);
      result += next > 2 ? " above" : " below";
      if (write(kept, result.data(), result.size()) < 0) _exit(91);
      _exit(0);
    });
    std::string expected = std::to_string(closed) + ":";
    for (int fd = 0; fd <= 2; ++fd) expected += (closed & (1u << fd)) ? 'n' : 'p';
    for (int fd = 0; fd <= 2; ++fd) {
      if (closed & (1u << fd)) expected += fd == 0 ? 'r' : 'w';
    }
    expected += " above";
    EXPECT_EQ(o.output, expected) << "closed " << closed;
  }
}

}  // namespace
}  // namespace xyscope
