// The program's keys, the tests' table of them, and every key table of the
// native front ends that can be linked here (the window's and the page's)
// hold the same keys. xyscope.exe's table is held to the same list under
// wine (tests/windows).
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/pc_keys.h"
#include "platform/sdl/keymap.h"
#include "platform/web/keymap.h"
#include "tests/facts.h"

namespace xyscope {
namespace {

TEST(KeyTables, EveryFrontEndGivesTheProgramsKeysAsTheTestsTableHasThem) {
  const std::vector<testing::FactKey> facts = testing::FactKeys();
  for (const testing::FactKey& key : facts) {
    const auto named =
        std::find_if(pc::kKeys.begin(), pc::kKeys.end(), [&](const pc::NamedKey& k) { return k.name == key.name; });
    ASSERT_NE(named, pc::kKeys.end()) << key.name << " is not among the program's keys";
    EXPECT_EQ(named->press, key.press) << key.name;
    const SDL_Scancode scancode = SDL_GetScancodeFromName(key.sdl.c_str());
    ASSERT_NE(scancode, SDL_SCANCODE_UNKNOWN) << key.sdl;
    EXPECT_EQ(sdl::TranslateKeyDown(scancode, SDL_GetKeyFromScancode(scancode), KMOD_NONE), key.press)
        << "the window's " << key.name;
    EXPECT_EQ(web::TranslateKeyDown({.code = key.browser, .key = key.browser}).press, key.press)
        << "the page's " << key.name;
  }
  // Tab is the program's, but the page leaves it to the browser, to move
  // the focus: the tests' table, which every front end must give alike,
  // has it not.
  for (const pc::NamedKey& k : pc::kKeys) {
    const bool listed =
        std::any_of(facts.begin(), facts.end(), [&](const testing::FactKey& f) { return f.name == k.name; });
    EXPECT_EQ(listed, k.name != "Tab") << k.name;
  }
}

}  // namespace
}  // namespace xyscope
