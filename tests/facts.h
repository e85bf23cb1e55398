// The facts the tests share with each other, not with the code: the palette
// and the key codes, read from tests/data/palette.txt and keys.txt, the same
// tables the Python and page tests read.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/backend.h"

namespace xyscope::testing {

// The rows of a table, comments and blank lines left out.
inline std::vector<std::vector<std::string>> FactRows(const std::string& name) {
  std::ifstream in(std::string(XYSCOPE_SOURCE_DIR) + "/tests/data/" + name);
  EXPECT_TRUE(in) << "cannot read tests/data/" << name;
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::vector<std::string> row;
    for (std::string field; fields >> field;) row.push_back(field);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

// The 16 colours, 0xRRGGBB by index.
inline std::array<std::uint32_t, 16> FactPalette() {
  std::array<std::uint32_t, 16> colours{};
  const auto rows = FactRows("palette.txt");
  EXPECT_EQ(rows.size(), 16u);
  for (std::size_t i = 0; i < rows.size() && i < 16; ++i) {
    EXPECT_EQ(rows[i].at(0), std::to_string(i));
    colours[i] = static_cast<std::uint32_t>(std::stoul(rows[i].at(1), nullptr, 16));
  }
  return colours;
}

struct FactKey {
  std::string name;     // as xyscope-render and xdotool name it
  KeyPress press;       // what the program must read
  std::string sdl;      // SDL_GetScancodeName of its scancode
  std::string browser;  // KeyboardEvent.code
};

inline std::vector<FactKey> FactKeys() {
  std::vector<FactKey> keys;
  for (const auto& row : FactRows("keys.txt")) {
    const auto code = static_cast<std::uint8_t>(std::stoi(row.at(2)));
    keys.push_back(
        {row.at(0), row.at(1) == "scan" ? KeyPress::Scan(code) : KeyPress::Char(code), row.at(3), row.at(4)});
  }
  EXPECT_GE(keys.size(), 25u);
  return keys;
}

}  // namespace xyscope::testing
