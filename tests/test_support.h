// Shared test helpers: a headless backend installed for the test, key names,
// and the expected frame worked out from the formulas of the figure.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/cp866.h"
#include "platform/core/font8x8.h"
#include "platform/core/graphics.h"
#include "platform/core/pc_keys.h"
#include "platform/headless/headless_backend.h"
#include "src/oscilloscope.h"
#include "tests/cp866_utf8.h"

namespace xyscope::testing {

inline constexpr KeyPress kEsc = KeyPress::Char(pc::kEscape);
inline constexpr KeyPress kHome = KeyPress::Scan(pc::kHome);
inline constexpr KeyPress kUp = KeyPress::Scan(pc::kUp);
inline constexpr KeyPress kLeft = KeyPress::Scan(pc::kLeft);
inline constexpr KeyPress kRight = KeyPress::Scan(pc::kRight);
inline constexpr KeyPress kEnd = KeyPress::Scan(pc::kEnd);
inline constexpr KeyPress kDown = KeyPress::Scan(pc::kDown);
inline constexpr KeyPress kF1 = KeyPress::Scan(pc::kF1);

inline std::vector<KeyPress> Repeat(KeyPress key, int n) {
  return std::vector<KeyPress>(static_cast<std::size_t>(n), key);
}

inline std::vector<KeyPress> Concat(std::initializer_list<std::vector<KeyPress>> parts) {
  std::vector<KeyPress> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

inline constexpr SignalSettingsRecord kDefaults{100, 100, 1, 1, 0.0, 0.0};

// A headless backend installed as the platform's backend for one test.
class HeadlessTest : public ::testing::Test {
 protected:
  void Install(std::vector<KeyPress> script) {
    backend_ = HeadlessBackend(std::move(script));
    SetBackend(backend_);
  }
  void SetUp() override {
    SetBackend(backend_);
    CloseGraph();
  }
  void TearDown() override { CloseGraph(); }
  // Opens the screen as the driver does.
  void OpenScreen() {
    std::int16_t driver = kDetect, mode = 0;
    InitGraph(driver, mode, "");
    ASSERT_EQ(driver, kVga);
  }
  HeadlessBackend backend_;
};

// A dot of the figure, before clipping.
struct Dot {
  int x;
  int y;
};

// The dots of the figure: for each angle 0, 0.01, ... up to 2*pi, X from the
// sine and Y from the cosine, a phase step being pi/6, the offset truncated
// and the coordinate taken as a signed 16-bit value.
inline std::vector<Dot> FigureDots(const SignalSettingsRecord& s) {
  const double kTwoPi = 6.2831853072;
  const double kStep = 0.5235987756;
  auto coordinate = [](int centre, double offset) {
    const auto sum = static_cast<std::uint32_t>(centre + static_cast<std::int32_t>(offset));
    return static_cast<int>(static_cast<std::int16_t>(static_cast<std::uint16_t>(sum)));
  };
  std::vector<Dot> dots;
  for (double t = 0.0; t <= kTwoPi; t += 0.01) {
    dots.push_back({coordinate(300, s.AmplitudeX * std::sin(s.MultiplierX * t + s.PhaseX * kStep)),
                    coordinate(150, s.AmplitudeY * std::cos(s.MultiplierY * t + s.PhaseY * kStep))});
  }
  return dots;
}

// "Title: A SIN(Mf+P*PI/12)" in CP866.
inline std::string ExpectedLabel(const char* title_utf8, int amplitude, int multiplier, int phase) {
  return cp866::FromUtf8(title_utf8) + std::to_string(amplitude) + " SIN(" + std::to_string(multiplier) + "f+" +
         std::to_string(phase) + "*PI/12)";
}
inline std::string ExpectedLineX(const SignalSettingsRecord& s) {
  return ExpectedLabel("\"Эталонный\" сигнал на входе X: ", s.AmplitudeX, s.MultiplierX, static_cast<int>(s.PhaseX));
}
inline std::string ExpectedLineY(const SignalSettingsRecord& s) {
  return ExpectedLabel("Исследуемый сигнал на входе Y: ", s.AmplitudeY, s.MultiplierY, static_cast<int>(s.PhaseY));
}

// Paints text in white from the font, cell by cell, as a person reading the
// screen would see it.
inline void PaintText(Screen::Pixels& px, int x, int y, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph& g = kFont8x8[static_cast<std::uint8_t>(text[i])];
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        if (g[static_cast<std::size_t>(row)] & (0x80 >> col)) {
          px[static_cast<std::size_t>((y + row) * kScreenWidth + x + static_cast<int>(i) * 8 + col)] = kWhite;
        }
      }
    }
  }
}

// The whole frame for the settings: black, the two labels in white, then the
// green dots that fall on the screen over them.
inline Screen::Pixels ExpectedFrame(const SignalSettingsRecord& s) {
  Screen::Pixels px{};
  PaintText(px, 0, 300, ExpectedLineX(s));
  PaintText(px, 0, 310, ExpectedLineY(s));
  for (const Dot& d : FigureDots(s)) {
    if (d.x >= 0 && d.x < kScreenWidth && d.y >= 0 && d.y < kScreenHeight) {
      px[static_cast<std::size_t>(d.y * kScreenWidth + d.x)] = kLightGreen;
    }
  }
  return px;
}

// A pixel of the screen.
inline std::uint8_t PixelAt(int x, int y) {
  return CurrentScreen().pixels()[static_cast<std::size_t>(y * kScreenWidth + x)];
}

// Where two frames differ, for a readable failure.
inline std::string FirstDifference(const std::uint8_t* actual, const std::uint8_t* expected) {
  int count = 0;
  std::string first;
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    if (actual[i] != expected[i]) {
      if (count++ == 0) {
        first = "first at (" + std::to_string(i % kScreenWidth) + ", " + std::to_string(i / kScreenWidth) +
                "): " + std::to_string(actual[i]) + " instead of " + std::to_string(expected[i]);
      }
    }
  }
  return count == 0 ? "" : std::to_string(count) + " pixels differ, " + first;
}

}  // namespace xyscope::testing
