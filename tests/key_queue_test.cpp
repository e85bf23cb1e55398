// The type-ahead queue every front end shares: order kept, Ctrl+Break first.
#include "platform/core/key_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/pc_keys.h"

namespace xyscope {
namespace {

// Pushes keys into a queue and compares the whole list popped from it with the expected one, with
// Drain popping until the queue gives an empty optional and so leaving it empty.
std::vector<KeyPress> Drain(KeyQueue& queue) {
  std::vector<KeyPress> out;
  while (const auto key = queue.Pop()) out.push_back(*key);
  return out;
}

TEST(KeyQueue, HandsKeysOutInTheOrderTheyWerePressed) {
  KeyQueue queue;
  const std::vector<KeyPress> typed = {KeyPress::Scan(pc::kHome), KeyPress::Char('a'), KeyPress::Scan(pc::kUp),
                                       KeyPress::Char(pc::kEscape)};
  for (const KeyPress& key : typed) queue.Push(key);
  EXPECT_EQ(Drain(queue), typed);
  // Drain has already met the end once, so this also shows that an empty queue can be asked again.
  EXPECT_FALSE(queue.Pop()) << "an empty queue gives nothing";
}

TEST(KeyQueue, CtrlBreakGoesAheadOfTheKeysTypedBeforeIt) {
  KeyQueue queue;
  queue.Push(KeyPress::Scan(pc::kHome));
  queue.Push(KeyPress::Char('x'));
  queue.Push(KeyPress::CtrlBreak());
  // The break went in third and comes out first, while the two typed keys keep their order behind
  // it.
  EXPECT_EQ(Drain(queue),
            (std::vector<KeyPress>{KeyPress::CtrlBreak(), KeyPress::Scan(pc::kHome), KeyPress::Char('x')}));
}

TEST(KeyQueue, ClearingForgetsTheTypedKeysButNotAPendingBreak) {
  KeyQueue queue;
  queue.Push(KeyPress::Scan(pc::kEnd));
  queue.Push(KeyPress::CtrlBreak());
  queue.Clear();
  EXPECT_EQ(Drain(queue), std::vector<KeyPress>{KeyPress::CtrlBreak()});
}

}  // namespace
}  // namespace xyscope
