// The seam between the core and a front end: a platform call before any
// backend is installed, and a backend taking over an open screen, are told
// plainly instead of going through a null or wrong backend.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/core/backend.h"
#include "platform/core/console.h"
#include "platform/core/graphics.h"
#include "platform/core/keyboard.h"
#include "platform/headless/headless_backend.h"

namespace xyscope {
namespace {

class Seam : public ::testing::Test {
 protected:
  // Each death test starts in a fresh process, so none has a backend yet.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(Seam, EveryKindOfPlatformCallBeforeSetBackendSaysSoAndStops) {
  constexpr const char* kTold = "xyscope: no backend: the entry point must call SetBackend before any platform call";
  std::int16_t driver = kDetect, mode = 0;
  EXPECT_DEATH(InitGraph(driver, mode, ""), kTold);
  EXPECT_DEATH(ClearDevice(), kTold) << "the guard's message needs a console too";
  EXPECT_DEATH(ReadKey(), kTold);
  EXPECT_DEATH(WriteLine("x"), kTold);
  EXPECT_DEATH(Halt(0), kTold);
}

TEST_F(Seam, AnotherBackendCannotTakeOverTheOpenScreenButCanOnceItIsClosed) {
  HeadlessBackend first, second;
  SetBackend(first);
  std::int16_t driver = kDetect, mode = 0;
  InitGraph(driver, mode, "");
  ASSERT_TRUE(CurrentScreen().is_open());
  SetBackend(first);  // the same one again is harmless
  EXPECT_DEATH(SetBackend(second), "xyscope: SetBackend: another backend cannot take over while the screen is open");
  CloseGraph();
  EXPECT_EQ(first.close_count(), 1) << "CloseGraph reached the backend that opened the screen";
  SetBackend(second);
  InitGraph(driver, mode, "");
  CloseGraph();
  EXPECT_EQ(second.close_count(), 1);
}

}  // namespace
}  // namespace xyscope
