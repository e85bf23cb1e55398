// The type-ahead queue a front end fills from its events and NextKey empties:
// keys come out in the order they were pressed, and Ctrl+Break goes ahead of
// them all, as the BIOS acts on it at once.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/core/backend.h"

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
    if (next_ == keys_.size()) return std::nullopt;
    const KeyPress key = keys_[next_++];
    // Emptied: the room is used again from the start.
    if (next_ == keys_.size()) Clear();
    return key;
  }

  // No key press, not even Ctrl+Break, is waiting to be handed out.
  bool Empty() const { return !break_pending_ && next_ == keys_.size(); }

  // Forgets the typed keys (a pending Ctrl+Break stays: it ends the program).
  void Clear() {
    keys_.clear();
    next_ = 0;
  }

 private:
  // The keys not yet handed out are keys_[next_...]; NextKey takes them all
  // before it waits, so the vector is emptied at every wait.
  std::vector<KeyPress> keys_;
  std::size_t next_ = 0;
  bool break_pending_ = false;
};

}  // namespace xyscope
