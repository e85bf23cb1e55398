// xyscope-render's key names and options, and its PNG output.
#include <png.h>

#include <filesystem>
#include <fstream>

#include "tests/test_support.h"
#include "tools/png_writer.h"
#include "tools/render_args.h"

namespace xyscope::render {
namespace {

using testing::kEsc;
using testing::kHome;
using testing::kUp;

std::optional<Options> Parse(std::vector<std::string> args, std::string* error_out = nullptr) {
  std::string error;
  auto options = ParseArgs(args, error);
  if (error_out) *error_out = error;
  EXPECT_EQ(options.has_value(), error.empty()) << error;
  return options;
}

TEST(RenderArgs, NamesCountsAndCharactersBecomeKeys) {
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
  for (const char* name : {"Home", "End", "Left", "Right", "Up", "Down", "PgUp", "PgDn", "Ins", "Del", "F1", "F2",
                           "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "Esc", "Enter", "Tab",
                           "Backspace"}) {
    EXPECT_TRUE(KeyByName(name)) << name;
    EXPECT_NE(Usage().find(std::string(" ") + name), std::string::npos) << name;
  }
}

TEST(RenderArgs, KeysAfterAnEscAreNeverRead) {
  const auto options = Parse({"Home", "Esc", "Up", "--out", "x.png"});
  ASSERT_TRUE(options);
  EXPECT_EQ(options->keys, (std::vector<KeyRun>{{kHome, 1}, {kEsc, 1}}));
}

TEST(RenderArgs, LongRunsStayOneEntryUpToTheLimitOfKeyPresses) {
  const auto options = Parse({"Home*10000000", "--out", "x.png"});
  ASSERT_TRUE(options);
  EXPECT_EQ(options->keys, (std::vector<KeyRun>{{kHome, kMaxKeyPresses}}));
  const auto cut = Parse({"Up*3", "Esc*5", "Home*9999992", "--out", "x.png"});
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->keys, (std::vector<KeyRun>{{kUp, 3}, {kEsc, 1}})) << "one Esc ends the run";
}

TEST(RenderArgs, BadInputIsNamedInOneLine) {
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
  };
  for (const auto& [args, message] : cases) {
    std::string error;
    EXPECT_FALSE(Parse(args, &error)) << message;
    EXPECT_NE(error.find(message), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

// Reads a PNG back through libpng as palette indices.
std::vector<std::uint8_t> ReadIndexedPng(const std::string& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  std::vector<std::uint8_t> indices(PNG_IMAGE_SIZE(image));
  std::vector<std::uint8_t> colormap(PNG_IMAGE_COLORMAP_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, indices.data(), 0, colormap.data())) return {};
  // Map the file's colours back to our palette's indices.
  for (auto& i : indices) {
    const std::uint32_t rgb = colormap[i * 3u] << 16 | colormap[i * 3u + 1] << 8 | colormap[i * 3u + 2];
    i = static_cast<std::uint8_t>(std::find(kPalette.begin(), kPalette.end(), rgb) - kPalette.begin());
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return indices;
}

class PngWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("xyscope-png-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::size_t FilesInDir() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_), {}));
  }
  std::filesystem::path dir_;
};

TEST_F(PngWriter, ScaledPictureHoldsEveryPaletteIndex) {
  // 16 columns, one per colour, three rows.
  std::vector<std::uint8_t> pixels(16 * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i % 16);
  const std::string path = (dir_ / "p.png").string();
  ASSERT_EQ(WritePng(path, pixels, 16, 3, 3), "");
  int w = 0, h = 0;
  const auto back = ReadIndexedPng(path, w, h);
  ASSERT_EQ(w, 48);
  ASSERT_EQ(h, 9);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) ASSERT_EQ(back[static_cast<std::size_t>(y * w + x)], x / 3) << x << "," << y;
  }
  EXPECT_EQ(FilesInDir(), 1u) << "no temporary file is left";
}

TEST_F(PngWriter, AnUnwritablePathLeavesNothingBehind) {
  const std::vector<std::uint8_t> pixels(4, 10);
  const std::string missing_dir = (dir_ / "no" / "such" / "p.png").string();
  EXPECT_NE(WritePng(missing_dir, pixels, 2, 2, 1).find("cannot write"), std::string::npos);
  // The target is a directory: the rename fails after the temp file is made.
  std::filesystem::create_directory(dir_ / "taken");
  EXPECT_NE(WritePng((dir_ / "taken").string(), pixels, 2, 2, 1).find("cannot write"), std::string::npos);
  EXPECT_EQ(FilesInDir(), 1u) << "only the directory that was there";
}

TEST_F(PngWriter, ReplacesAnOldPictureWhole) {
  const std::string path = (dir_ / "p.png").string();
  std::ofstream(path) << "old";
  const std::vector<std::uint8_t> pixels(4, 10);
  ASSERT_EQ(WritePng(path, pixels, 2, 2, 1), "");
  int w = 0, h = 0;
  EXPECT_EQ(ReadIndexedPng(path, w, h), pixels);
}

}  // namespace
}  // namespace xyscope::render
