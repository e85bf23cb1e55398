// A preload library that counts the frames a program presents, so a
// benchmark can divide CPU time by frames shown without any counter in the
// program itself. It wraps SDL_UpdateWindowSurface and
// SDL_UpdateWindowSurfaceRects: each call is one presented frame.
//   LD_PRELOAD=libpresent_count.so XYSCOPE_PRESENT_COUNT=FILE program
// FILE holds the count as a native 64-bit integer, shared and updated in
// place, so it can be read while the program runs.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

std::atomic<std::uint64_t>* counter = nullptr;

// Maps the count file once, before main; without it nothing is counted.
__attribute__((constructor)) void MapCounter() {
  const char* path = std::getenv("XYSCOPE_PRESENT_COUNT");
  if (!path || !*path) return;
  const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (ftruncate(fd, sizeof(std::uint64_t)) == 0) {
    void* p = mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p != MAP_FAILED) counter = static_cast<std::atomic<std::uint64_t>*>(p);
  }
  close(fd);
}

void Count() {
  if (counter) counter->fetch_add(1, std::memory_order_relaxed);
}

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

// The real SDL_UpdateWindowSurface, counted.
int SDL_UpdateWindowSurface(SDL_Window* window) {
  static const auto real = Next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
  Count();
  return real(window);
}

// The real SDL_UpdateWindowSurfaceRects, counted.
int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int numrects) {
  static const auto real = Next<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
  Count();
  return real(window, rects, numrects);
}

}  // extern "C"
