// The type-ahead queue a front end fills from its events and NextKey empties:
// keys come out in the order they were pressed, and Ctrl+Break goes ahead of
// them all, as the BIOS acts on it at once.
#pragma once

#include <deque>
#include <optional>

#include "platform/backend.h"

namespace xyscope {

class KeyQueue {
 public:
  // Queues a key press; Ctrl+Break is held apart, ahead of the rest.
  void Push(KeyPress key) {
    if (key.kind == KeyPress::Kind::Break) {
      break_pending_ = true;
    } else {
      keys_.push_back(key);
    }
  }

  // The next key press to hand out, if any.
  std::optional<KeyPress> Pop() {
    if (break_pending_) {
      break_pending_ = false;
      return KeyPress::CtrlBreak();
    }
    if (keys_.empty()) return std::nullopt;
    const KeyPress key = keys_.front();
    keys_.pop_front();
    return key;
  }

  // Forgets the typed keys (a pending Ctrl+Break stays: it ends the program).
  void Clear() { keys_.clear(); }

 private:
  std::deque<KeyPress> keys_;
  bool break_pending_ = false;
};

}  // namespace xyscope
