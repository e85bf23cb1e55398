// xyscope-render's key names and options, and its PNG output.
#include <png.h>
#include <pwd.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/core/quoted.h"
#include "tests/cp866_utf8.h"
#include "tests/facts.h"
#include "tests/test_support.h"
#include "tools/render/png_writer.h"
#include "tools/render/render_args.h"

namespace xyscope::render {
namespace {

using testing::kEsc;
using testing::kHome;
using testing::kUp;

// Checks the parser that turns arguments into runs of key presses, and the writer that turns a
// frame into a PNG file. Parser tests go through Parse, which also checks that exactly one of a
// result and an error message comes back. Picture tests write pixels with WritePng or PendingPng,
// read them back through ReadIndexedPng and compare palette indices. FrameAfter supplies real
// frames by running the program on a headless backend. Where the writer needs another user or a
// lower limit it runs through InChild, so that the change ends with the child process.
std::optional<Options> Parse(std::vector<std::string> args, std::string* error_out = nullptr) {
  std::string error;
  auto options = ParseArgs(args, error);
  if (error_out) *error_out = error;
  EXPECT_EQ(options.has_value(), error.empty()) << error;
  return options;
}

TEST(RenderArgs, NamesCountsAndCharactersBecomeKeys) {
  // Home*3 becomes one run of three, while a bare * is the character itself and not a count
  // without a name. The letter ж is two bytes in UTF-8 and becomes the single CP866 code 0xA6.
  const auto options = Parse({"Home*3", "up", "G", "ж", "*", "F12", "--out", "x.png", "--scale", "8"});
  ASSERT_TRUE(options);
  const std::vector<KeyRun> expected = {{kHome, 3},
                                        {kUp, 1},
                                        {KeyPress::Char('G'), 1},
                                        {KeyPress::Char(0xA6), 1},
                                        {KeyPress::Char('*'), 1},
                                        {KeyPress::Scan(pc::kF12), 1}};
  EXPECT_EQ(options->keys, expected);
  EXPECT_EQ(options->out, "x.png");
  EXPECT_EQ(options->scale, 8);
}

TEST(RenderArgs, EveryListedNameIsKnown) {
  for (const char* name :
       {"Home", "End", "Left", "Right", "Up", "Down", "PgUp", "PgDn", "Ins", "Del", "F1",    "F2",  "F3",
        "F4",   "F5",  "F6",   "F7",    "F8", "F9",   "F10",  "F11",  "F12", "Esc", "Enter", "Tab", "Backspace"}) {
    EXPECT_TRUE(KeyByName(name)) << name;
    // The space in front asks for the name at the start of a word, so that it is not found in the
    // middle of another one.
    EXPECT_NE(Usage().find(std::string(" ") + name), std::string::npos) << name;
  }
}

TEST(RenderArgs, KeysAfterAnEscAreNeverRead) {
  const auto options = Parse({"Home", "Esc", "Up", "--out", "x.png"});
  ASSERT_TRUE(options);
  // Only keys are dropped behind the Esc. Options there still count, or --out would be reported as
  // missing.
  EXPECT_EQ(options->keys, (std::vector<KeyRun>{{kHome, 1}, {kEsc, 1}}));
}

TEST(RenderArgs, LongRunsStayOneEntryUpToTheLimitOfKeyPresses) {
  const auto options = Parse({"Home*10000000", "--out", "x.png"});
  ASSERT_TRUE(options);
  // The run is kept as a key and a count, so ten million presses take one entry.
  EXPECT_EQ(options->keys, (std::vector<KeyRun>{{kHome, kMaxKeyPresses}}));
  // 3 + 5 + 9999992 is exactly the limit of 10000000, so the line is accepted; after that Esc*5
  // shrinks to one press and the Home run is dropped.
  const auto cut = Parse({"Up*3", "Esc*5", "Home*9999992", "--out", "x.png"});
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->keys, (std::vector<KeyRun>{{kUp, 3}, {kEsc, 1}})) << "one Esc ends the run";
}

TEST(RenderArgs, BadInputIsNamedInOneLine) {
  // Each message is a part that the error must contain, not the whole of it. Limits are tried from
  // just outside: 10000001 for one run, 5000000 + 5000001 for the sum, 0 and 9 for the scale.
  // Arguments with control bytes must come back with those bytes spelled as escapes.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"Hme", "--out", "x.png"}, "unknown key \"Hme\""},
      {{"Home*0", "--out", "x.png"}, "bad count in \"Home*0\""},
      {{"Home*x", "--out", "x.png"}, "bad count"},
      {{"Home*", "--out", "x.png"}, "bad count"},
      {{"Home*-2", "--out", "x.png"}, "bad count"},
      {{"Home*99999999999", "--out", "x.png"}, "bad count"},
      {{"Home*10000001", "--out", "x.png"}, "bad count"},
      {{"Home*5000000", "End*5000001", "--out", "x.png"}, "too many key presses: at most 10000000 in all"},
      {{"Home"}, "missing --out"},
      {{"--out"}, "--out needs a value"},
      {{"--out", "a.png", "--out", "b.png"}, "--out given twice"},
      {{"--out", "x.png", "--scale", "0"}, "bad scale \"0\""},
      {{"--out", "x.png", "--scale", "9"}, "bad scale"},
      {{"--out", "x.png", "--scale", "2x"}, "bad scale"},
      {{"--out", "x.png", "--sclae", "2"}, "unknown option \"--sclae\""},
      {{"--out", "x.png", "--scale", "2", "--scale", "3"}, "--scale given twice"},
      {{"\x1B]0;owned\x07", "--out", "x.png"}, "unknown key \"\\x1B]0;owned\\x07\""},
      {{"Home\nEnd", "--out", "x.png"}, "unknown key \"Home\\nEnd\""},
      {{"Home*1\r", "--out", "x.png"}, "bad count in \"Home*1\\r\""},
      {{"--out", "x.png", "--scale",
        "\x9B"
        "2J"},
       "bad scale \"\\x9B2J\""},
  };
  for (const auto& [args, message] : cases) {
    std::string error;
    EXPECT_FALSE(Parse(args, &error)) << message;
    EXPECT_NE(error.find(message), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // Looks at the whole message, not just the quoted argument. Without the cast the bytes of a
    // UTF-8 letter would be negative where char is signed, and would wrongly count as below 0x20.
    for (char c : error) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << error;
  }
}

TEST(RenderArgs, ArgumentsAreQuotedSafeForATerminalInOneLine) {
  // The cut at 60 goes by characters read, not by bytes shown: 61 letters x lose one, and 200 line
  // breaks show as sixty \n escapes, 120 bytes, before the dots. The literal after \x9B is split
  // because a hex escape would otherwise take in the digit 1 that follows.
  const std::pair<std::string, std::string> cases[] = {
      {"Home", "\"Home\""},
      {"жук", "\"жук\""},
      {"a\tb\rc\nd", "\"a\\tb\\rc\\nd\""},
      {"\x1B[2J\x7F", "\"\\x1B[2J\\x7F\""},
      {"say \"hi\" \\", "\"say \\\"hi\\\" \\\\\""},
      {"\xC2\x9B"
       "1m",
       "\"\\x9B1m\""},  // the C1 control CSI, as UTF-8
      {"\xE2\x80\xAE"
       "gnp",
       "\"\\u{202E}gnp\""},                  // right-to-left override
      {"\xFF\xD0", "\"\\xFF\\xD0\""},        // not UTF-8
      {"\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},  // a genuine U+FFFD is shown
      {std::string(60, 'x'), "\"" + std::string(60, 'x') + "\""},
      {std::string(61, 'x'), "\"" + std::string(60, 'x') + "...\""},
      {std::string(200, '\n'), "\"" +
                                   [] {
                                     std::string s;
                                     for (int i = 0; i < 60; ++i) s += "\\n";
                                     return s;
                                   }() +
                                   "...\""},
  };
  for (const auto& [arg, quoted] : cases) EXPECT_EQ(Quoted(arg), quoted);
}

TEST(RenderArgs, EscapesCutAQuotedArgumentBeforeItOutgrowsALine) {
  std::string separators;  // U+2029 shows as the ten bytes \u{2029}
  // Escaping makes each separator several times longer, so the limit in bytes has to stop this
  // text before the limit of sixty characters does.
  for (int i = 0; i < 61; ++i) separators += "\xE2\x80\xA9";
  const std::string quoted = Quoted(separators);
  // The 5 is room for the two quotes and the three dots around the quoted bytes.
  EXPECT_LE(quoted.size(), kQuotedBytes + 5) << quoted;
  EXPECT_EQ(quoted.substr(0, 9), "\"\\u{2029}");
  EXPECT_EQ(quoted.substr(quoted.size() - 4), "...\"");
  // Sixty Cyrillic letters, 120 bytes, are still shown whole.
  std::string letters;
  for (int i = 0; i < 60; ++i) letters += "ж";
  EXPECT_EQ(Quoted(letters), "\"" + letters + "\"");
  // So a message that quotes such an argument stays about one line long.
  std::string error;
  EXPECT_FALSE(Parse({"Home*" + separators}, &error));
  EXPECT_LT(error.size(), 300u) << error;
}

TEST(RenderArgs, VersionAndHelpNeedNothingElse) {
  const auto version = Parse({"--version"});
  ASSERT_TRUE(version);
  EXPECT_TRUE(version->version);
  // With 0 as its start, rfind can match only at the beginning, which makes this a test of the
  // prefix.
  EXPECT_EQ(VersionLine().rfind("xyscope-render ", 0), 0u);
  EXPECT_EQ(VersionLine().find('\n'), std::string::npos);
  for (const char* spelling : {"--help", "-h"}) {
    // Help wins over both the unknown option behind it and the missing --out, so a result with no
    // error is expected.
    const auto help = Parse({"Home", spelling, "--bad"});
    ASSERT_TRUE(help) << spelling;
    EXPECT_TRUE(help->help) << spelling << ", as the manual says";
  }
}

// The 16 colours as a person expects them, from the tests' shared table
// rather than read back from the program's palette.
const std::array<std::uint32_t, 16> kExpectedColours = testing::FactPalette();

// Reads a PNG back through libpng as indices into kExpectedColours; a colour
// not among them reads as 255.
std::vector<std::uint8_t> ReadIndexedPng(const std::string& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // The file itself must hold a palette. libpng would build a colour map for a true-colour file as
  // well, so the reading below would not notice the difference.
  EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP);
  // The format decides how large both buffers are, so it has to be set before the two size macros
  // are used.
  image.format = PNG_FORMAT_RGB_COLORMAP;
  std::vector<std::uint8_t> indices(PNG_IMAGE_SIZE(image));
  std::vector<std::uint8_t> colormap(PNG_IMAGE_COLORMAP_SIZE(image));
  // A row stride of 0 means rows packed without gaps, which lets callers index by y * width + x.
  // On failure the result is empty, and width and height keep the values they had.
  if (!png_image_finish_read(&image, nullptr, indices.data(), 0, colormap.data())) return {};
  // Turns each index into the file's own colour map into one into kExpectedColours, since the file
  // may order its colours differently. An entry is three bytes, so entry i starts at 3 * i.
  for (auto& i : indices) {
    const std::uint32_t rgb =
        std::uint32_t{colormap[i * 3u]} << 16 | std::uint32_t{colormap[i * 3u + 1]} << 8 | colormap[i * 3u + 2];
    const auto* found = std::find(std::begin(kExpectedColours), std::end(kExpectedColours), rgb);
    i = found == std::end(kExpectedColours) ? 255 : static_cast<std::uint8_t>(found - std::begin(kExpectedColours));
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return indices;
}

// A file that cannot be opened reads as an empty string, just as an empty file does; the staging
// test relies on this where there is no old picture.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The frame xyscope-render writes for these keys (Esc is added).
std::vector<std::uint8_t> FrameAfter(std::vector<KeyPress> keys) {
  // Esc ends the program, so the run returns with the frame for the keys before it.
  keys.push_back(kEsc);
  HeadlessBackend backend(std::move(keys));
  SetBackend(backend);
  EXPECT_EQ(RunOscilloscope(), 0);
  return backend.last_frame();
}

// Runs body in a child process and returns what it wrote on its pipe.
std::string InChild(const std::function<std::string()>& body) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string out = body();
    const bool written = write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
    // Leaves without the clean-up of a normal exit, which would run the parent's exit handlers and
    // flush its copied buffers a second time.
    _exit(written ? 0 : 1);
  }
  // While the parent held its own copy of the write end, read would never meet the end of file.
  close(fds[1]);
  std::string out;
  char buf[512];
  // Reads to the end before waiting for the child: a child stuck on a full pipe would never exit.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return out;
}

// Gives each test an empty folder of its own, so that Files can be compared whole and a temporary
// file left behind shows.
class PngWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs at the same time apart, and what an earlier run
    // with the same name left there is cleared first.
    dir_ = std::filesystem::temp_directory_path() / ("xyscope-png-" + std::to_string(getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
    // A directory is listed in no fixed order, so the names are sorted to be comparable.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
  // Four pixels of one colour, which the tests write as a picture of 2 by 2.
  const std::vector<std::uint8_t> pixels_ = std::vector<std::uint8_t>(4, kLightGreen);
};

TEST_F(PngWriter, ScaledPictureHoldsEveryColourOfThePalette) {
  // 16 columns, one per colour, three rows.
  std::vector<std::uint8_t> pixels(16 * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i % 16);
  const std::string path = Path("p.png");
  ASSERT_EQ(WritePng(path, pixels, 16, 3, 3), "");
  int w = 0, h = 0;
  const auto back = ReadIndexedPng(path, w, h);
  ASSERT_EQ(w, 48);
  ASSERT_EQ(h, 9);
  for (int y = 0; y < h; ++y) {
    // At scale 3 each pixel becomes a block of 3 by 3, so columns 0 to 2 read as 0 and columns 45
    // to 47 as 15.
    for (int x = 0; x < w; ++x) ASSERT_EQ(back[static_cast<std::size_t>(y * w + x)], x / 3) << x << "," << y;
  }
  EXPECT_EQ(Files(), std::vector<std::string>{"p.png"}) << "no temporary file is left";
}

TEST_F(PngWriter, TheFigureForLeftLeftUpUpUpIsTheOneInTheDocs) {
  // docs/figure-3f.png was looked at by a person: a three-humped curve, and
  // both label lines readable, every Cyrillic letter right.
  int w = 0, h = 0;
  const auto golden = ReadIndexedPng(XYSCOPE_SOURCE_DIR "/docs/figure-3f.png", w, h);
  ASSERT_EQ(w, kScreenWidth);
  ASSERT_EQ(h, kScreenHeight);
  const auto frame = FrameAfter({testing::kLeft, testing::kLeft, kUp, kUp, kUp});
  // The sizes must agree first, since FirstDifference gets bare pointers and no lengths.
  ASSERT_EQ(frame.size(), golden.size());
  EXPECT_EQ(testing::FirstDifference(frame.data(), golden.data()), "");
  const std::string path = Path("fig.png");
  ASSERT_EQ(WritePng(path, frame, kScreenWidth, kScreenHeight, 1), "");
  EXPECT_EQ(ReadIndexedPng(path, w, h), golden) << "and so is the PNG written for it";
}

// The golden frames of tests/data/expected, each looked at by a person, and
// the settings their keys give (by the key table, worked out by hand).
struct GoldenCase {
  // Also the base name of the picture's file, from which Golden builds the path.
  const char* name;
  std::vector<KeyPress> keys;
  SignalSettingsRecord settings;
};

const std::vector<GoldenCase>& GoldenCases() {
  // Home adds 10 to the second value, so ten presses give 200. After 3277 presses it would be 100
  // + 32770 = 32870, which does not fit 16 signed bits and wraps to 32870 - 65536 = -32666. Left
  // adds 1 to the fourth value and Up adds 1 to the last.
  static const std::vector<GoldenCase> cases = {
      {"no-keys", {}, {100, 100, 1, 1, 0, 0}},
      {"Left", {testing::kLeft}, {100, 100, 1, 2, 0, 0}},
      {"Left_Up_Up_Up", {testing::kLeft, kUp, kUp, kUp}, {100, 100, 1, 2, 0, 3}},
      {"Home-x10", std::vector<KeyPress>(10, testing::kHome), {100, 200, 1, 1, 0, 0}},
      {"Home-x3277", std::vector<KeyPress>(3277, testing::kHome), {100, -32666, 1, 1, 0, 0}},
  };
  return cases;
}

std::vector<std::uint8_t> Golden(const char* name) {
  int w = 0, h = 0;
  auto golden = ReadIndexedPng(std::string(XYSCOPE_SOURCE_DIR "/tests/data/expected/") + name + ".png", w, h);
  EXPECT_EQ(w, kScreenWidth) << name;
  EXPECT_EQ(h, kScreenHeight) << name;
  return golden;
}

TEST(GoldenFrames, TheRendererDrawsEachOneForItsKeys) {
  for (const GoldenCase& c : GoldenCases()) {
    const auto golden = Golden(c.name);
    const auto frame = FrameAfter(c.keys);
    ASSERT_EQ(frame.size(), golden.size()) << c.name;
    EXPECT_EQ(testing::FirstDifference(frame.data(), golden.data()), "") << c.name;
  }
}

TEST(GoldenFrames, TheTestsOwnFrameFromTheFormulasIsEachOne) {
  // ExpectedFrame is what the program's unit tests compare with; the golden
  // frames check it in turn.
  for (const GoldenCase& c : GoldenCases()) {
    const auto golden = Golden(c.name);
    const Screen::Pixels expected = testing::ExpectedFrame(c.settings);
    ASSERT_EQ(golden.size(), expected.size()) << c.name;
    EXPECT_EQ(testing::FirstDifference(expected.data(), golden.data()), "") << c.name;
  }
  // And its label lines are the ones a person reads, spelled out.
  EXPECT_EQ(testing::ExpectedLineX({100, 100, 1, 1, 0, 0}),
            cp866::FromUtf8("\"Эталонный\" сигнал на входе X: 100 SIN(1f+0*PI/12)"));
  EXPECT_EQ(testing::ExpectedLineY({100, -10, 1, -1, 0, 11}),
            cp866::FromUtf8("Исследуемый сигнал на входе Y: -10 SIN(-1f+11*PI/12)"));
}

TEST(PngWriterOnDevices, ANewPictureInDevShmIsMadeStraightWithNoTemporaryName) {
  // Among the devices no temporary file is made: the one name created in
  // the folder is the picture's. Run as nobody in a folder of its own, so
  // that nothing aimed at /dev runs as root.
  char folder[] = "/dev/shm/xyscope-png-XXXXXX";
  if (!mkdtemp(folder)) {
    GTEST_SKIP() << "no /dev/shm here: " << std::strerror(errno);
  }
  const struct passwd* nobody = getpwnam("nobody");
  const bool as_nobody = getuid() == 0 && nobody;
  if (as_nobody) {
    // mkdtemp makes the folder for its owner alone, so it is handed over before the child changes
    // user; otherwise the child could create nothing in it.
    ASSERT_EQ(chown(folder, nobody->pw_uid, nobody->pw_gid), 0);
  }
  // Without blocking, the reading loop below ends when the events run out instead of waiting for
  // more.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // Set before the child writes, so no event is missed. A file made in the folder shows as
  // IN_CREATE, and one renamed to its final name as IN_MOVED_TO.
  ASSERT_GE(inotify_add_watch(watch, folder, IN_CREATE | IN_MOVED_TO), 0);
  const std::string path = std::string(folder) + "/new.png";
  const std::vector<std::uint8_t> pixels(4, kLightGreen);
  const std::string error = InChild([&] {
    // The group goes first: once the user is changed, the child no longer has the right to change
    // its group.
    if (as_nobody && (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)) return std::string("setuid");
    return WritePng(path, pixels, 2, 2, 1);
  });
  EXPECT_EQ(error, "");
  std::vector<std::string> created;
  // Aligned for inotify_event, because the bytes are read through pointers to that type.
  alignas(inotify_event) char events[4096];
  for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;) {
    for (char* at = events; at < events + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      created.emplace_back(event->len ? event->name : "");
      // Events differ in length: the name follows the fixed part, and len counts it together with
      // its padding.
      at += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  EXPECT_EQ(created, std::vector<std::string>{"new.png"});
  int w = 0, h = 0;
  EXPECT_EQ(ReadIndexedPng(path, w, h), pixels);
  std::filesystem::remove_all(folder);
}

TEST_F(PngWriter, ReplacesAnOldPictureWholeAndKeepsItsPermissions) {
  const std::string path = Path("p.png");
  std::ofstream(path) << "old";
  // 0640 is neither 0600 nor 0644, the modes a new file commonly gets, so permissions that were
  // not carried over would show.
  chmod(path.c_str(), 0640);
  ASSERT_EQ(WritePng(path, pixels_, 2, 2, 1), "");
  int w = 0, h = 0;
  EXPECT_EQ(ReadIndexedPng(path, w, h), pixels_);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Files(), std::vector<std::string>{"p.png"});
}

TEST_F(PngWriter, AStagedPictureLandsOnlyOnCommit) {
  // Nothing there, an old file replaced whole, and one written in place
  // (its second name must keep showing it).
  struct Case {
    const char* what;
    bool old;
    bool linked;
  };
  for (const Case& c : {Case{"new", false, false}, Case{"replaced", true, false}, Case{"in place", true, true}}) {
    const std::string path = Path("p.png");
    if (c.old) std::ofstream(path) << "old";
    if (c.linked) std::filesystem::create_hard_link(path, dir_ / "also.png");
    // Taken before anything is staged, so that a dropped picture can be held against the folder as
    // it was.
    const auto before = Files();
    // The drop comes first, so the commit also shows that the same path can be staged again after
    // one.
    for (const bool commit : {false, true}) {
      {
        // The inner block ends this object's life. Without a Commit its destructor has to undo
        // what Stage did before the folder is looked at below.
        PendingPng png;
        ASSERT_EQ(png.Stage(path, pixels_, 2, 2, 1), "") << c.what;
        EXPECT_EQ(ReadFile(path).substr(0, 3), c.old ? "old" : "") << c.what << ": the old picture while staged";
        if (commit) {
          ASSERT_EQ(png.Commit(), "") << c.what;
        }
      }
      if (!commit) {
        EXPECT_EQ(Files(), before) << c.what << ": dropped";
        if (c.old) {
          EXPECT_EQ(ReadFile(path), "old") << c.what << ": dropped, exactly as it was";
        }
      }
    }
    EXPECT_EQ(Files(), c.linked ? (std::vector<std::string>{"also.png", "p.png"}) : std::vector<std::string>{"p.png"});
    int w = 0, h = 0;
    // In the linked case this reads both names; also.png shows the new picture only if the file
    // was written in place and not swapped for another.
    for (const auto& name : Files()) EXPECT_EQ(ReadIndexedPng(Path(name.c_str()), w, h), pixels_) << c.what;
    std::filesystem::remove(dir_ / "p.png");
    // Both names go, so the next case starts with an empty folder. Removing a name that is not
    // there is no error.
    std::filesystem::remove(dir_ / "also.png");
  }
}

TEST_F(PngWriter, ASymlinkIsFollowedAndStaysALink) {
  std::ofstream(Path("real.png")) << "old";
  // Link targets are relative to the folder of the link. The second one names a file that does not
  // exist yet and has to be created, and the third reaches real.png by way of link.png.
  std::filesystem::create_symlink("real.png", dir_ / "link.png");
  std::filesystem::create_symlink("new.png", dir_ / "dangling.png");
  std::filesystem::create_symlink("link.png", dir_ / "chain.png");
  for (const char* name : {"link.png", "dangling.png", "chain.png"}) {
    ASSERT_EQ(WritePng(Path(name), pixels_, 2, 2, 1), "") << name;
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / name)) << name;
  }
  int w = 0, h = 0;
  EXPECT_EQ(ReadIndexedPng(Path("real.png"), w, h), pixels_);
  EXPECT_EQ(ReadIndexedPng(Path("new.png"), w, h), pixels_);
  EXPECT_EQ(Files(), (std::vector<std::string>{"chain.png", "dangling.png", "link.png", "new.png", "real.png"}));
}

TEST_F(PngWriter, AFifoIsWrittenStraightAndStaysAFifo) {
  const std::string fifo = Path("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // Opening a FIFO for writing waits until someone reads it, so the reader needs a thread of its
  // own, started before the write. It returns when the writer closes its end.
  std::thread reader([&] { received = ReadFile(fifo); });
  const std::string error = WritePng(fifo, pixels_, 2, 2, 1);
  reader.join();
  EXPECT_EQ(error, "");
  // The eight bytes are the signature each PNG file starts with.
  EXPECT_EQ(received.substr(0, 8), "\x89PNG\r\n\x1A\n");
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_EQ(Files(), std::vector<std::string>{"pipe"}) << "no temporary file beside a FIFO";
}

TEST_F(PngWriter, AFileTheUserMayNotWriteIsLeftAsItWas) {
  const std::string path = Path("locked.png");
  std::ofstream(path) << "keep me";
  // As root every file is writable; the writer then runs as nobody. The
  // folder is open to all, so only the file's permissions stand in the way.
  const bool root = geteuid() == 0;
  chmod(dir_.c_str(), 0777);
  // As root the file belongs to root, and 0644 is enough to keep nobody from writing. Any other
  // user owns the file, so the owner's write permission must go as well.
  chmod(path.c_str(), root ? 0644 : 0444);
  const std::string error = InChild([&] {
    if (root && (setgid(65534) != 0 || setuid(65534) != 0)) return std::string("cannot become nobody");
    return WritePng(path, pixels_, 2, 2, 1);
  });
  EXPECT_EQ(error, "Permission denied");
  EXPECT_EQ(ReadFile(path), "keep me");
  EXPECT_EQ(Files(), std::vector<std::string>{"locked.png"});
}

TEST_F(PngWriter, APathThatCannotBeWrittenLeavesNothingBehind) {
  // The errors are the system's own texts, for ENOENT here and for EISDIR below.
  EXPECT_EQ(WritePng(Path("no/such/p.png"), pixels_, 2, 2, 1), "No such file or directory");
  std::filesystem::create_directory(dir_ / "taken");
  EXPECT_EQ(WritePng(Path("taken"), pixels_, 2, 2, 1), "Is a directory");
  EXPECT_EQ(Files(), std::vector<std::string>{"taken"}) << "only the directory that was there";
}

TEST_F(PngWriter, AFileSizeLimitIsNamedAndLeavesNoTemporaryFile) {
  // At scale 1 the picture (some 2 KB) fails at the final flush; at scale 8
  // already while libpng writes.
  const auto frame = FrameAfter({testing::kLeft, testing::kLeft, kUp, kUp, kUp});
  for (const int scale : {1, 8}) {
    const std::string path = Path("p.png");
    std::ofstream(path) << "old";
    const std::string error = InChild([&] {
      // By default SIGXFSZ would kill the child at the limit. Ignored, it lets the write fail with
      // EFBIG, the error the writer has to report.
      signal(SIGXFSZ, SIG_IGN);
      // The limit of 1024 bytes holds for regular files, not for the pipe on which the child sends
      // its answer.
      const rlimit limit{1024, 1024};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
      return WritePng(path, frame, kScreenWidth, kScreenHeight, scale);
    });
    EXPECT_EQ(error, "File too large") << "scale " << scale;
    EXPECT_EQ(ReadFile(path), "old") << "scale " << scale;
    EXPECT_EQ(Files(), std::vector<std::string>{"p.png"}) << "scale " << scale;
  }
}

}  // namespace
}  // namespace xyscope::render
