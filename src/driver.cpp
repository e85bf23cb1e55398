// The program driver: owns the state, opens the screen, alternates frame and
// key until Esc, and says goodbye on the console.
#include <string_view>

#include "platform/core/console.h"
#include "platform/core/cp866.h"
#include "platform/core/graphics.h"
#include "src/address.h"
#include "src/oscilloscope.h"

namespace xyscope {

std::int16_t GraphDriver = 0;
std::int16_t GraphMode = 0;
SignalSettingsRecord SignalSettings{};
std::int16_t LastKey = 0;

namespace {

// The layer has its driver built in; the path is kept for its interface.
constexpr std::string_view kDriverPath = "bgi";

// One sentence, broken after "лабораторные". The address is the project's
// web site, set when configuring (XYSCOPE_HOMEPAGE).
constexpr cp866::Text kFarewell1("Эту и множество других программ с исходниками, а также курсовые и лабораторные");
constexpr cp866::Text kFarewell2("работы Вы найдёте на сайте " XYSCOPE_HOMEPAGE);
static_assert(kFarewell2.size <= 255, "a text of the program holds at most 255 characters");

}  // namespace

int RunOscilloscope() {
  SignalSettings = {
      .AmplitudeX = 100, .AmplitudeY = 100, .MultiplierX = 1, .MultiplierY = 1, .PhaseX = 0.0, .PhaseY = 0.0};
  GraphDriver = kDetect;
  InitGraph(GraphDriver, GraphMode, kDriverPath);
  // Anything but Esc; the loop tests before each pass, so the first frame is
  // always drawn.
  LastKey = 37;
  while (LastKey != kEscape) {
    DrawFrame();
    HandleKey(LastKey);
  }
  ClearDevice();
  CloseGraph();
  WriteLine(kFarewell1);
  WriteLine(kFarewell2);
  return 0;
}

}  // namespace xyscope
