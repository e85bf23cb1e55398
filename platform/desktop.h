// The backend for a real desktop: an SDL window and the user's terminal.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace xyscope {

// Starts the console and signal handling; the window opens in InitGraph.
std::unique_ptr<Backend> MakeDesktopBackend();

}  // namespace xyscope
