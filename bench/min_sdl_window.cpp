// The least SDL2 program that does what xyscope's window does: opens a
// window on the plain window surface and repaints the whole surface once per
// key, sleeping in the event wait between keys. Esc ends it. It is the floor
// the window figures are measured against, at the same window size as
// xyscope's:
//   min_sdl_window [--size WxH | --scale K]
// The default is 640x480 (scale 1); --scale K opens 640K x 480K.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads a whole positive number of at most 5 digits; false on anything else.
bool ReadDimension(const char* text, char stop, const char** end, int& out) {
  int value = 0, digits = 0;
  while (*text >= '0' && *text <= '9' && digits < 5) {
    value = value * 10 + (*text - '0');
    ++text;
    ++digits;
  }
  if (digits == 0 || value == 0 || *text != stop) return false;
  *end = text;
  out = value;
  return true;
}

// Parses the command line into the window size; false with a message on error.
bool ParseSize(int argc, char** argv, int& w, int& h) {
  w = 640;
  h = 480;
  if (argc == 1) return true;
  const char* end = nullptr;
  if (argc == 3 && std::strcmp(argv[1], "--size") == 0) {
    if (ReadDimension(argv[2], 'x', &end, w) && ReadDimension(end + 1, '\0', &end, h)) return true;
  } else if (argc == 3 && std::strcmp(argv[1], "--scale") == 0) {
    int k = 0;
    if (ReadDimension(argv[2], '\0', &end, k) && k <= 16) {
      w = 640 * k;
      h = 480 * k;
      return true;
    }
  }
  std::fprintf(stderr, "usage: min_sdl_window [--size WxH | --scale K]\n");
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 0, height = 0;
  if (!ParseSize(argc, argv, width, height)) return 2;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "min_sdl_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("min", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
  if (!window) {
    std::fprintf(stderr, "min_sdl_window: %s\n", SDL_GetError());
    return 1;
  }
  Uint8 shade = 0x55;
  bool dirty = true;
  for (;;) {
    if (dirty) {
      SDL_Surface* surface = SDL_GetWindowSurface(window);
      if (!surface) {
        std::fprintf(stderr, "min_sdl_window: no window surface: %s\n", SDL_GetError());
        return 1;
      }
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, shade, 0));
      SDL_UpdateWindowSurface(window);
      dirty = false;
    }
    SDL_Event event;
    if (!SDL_WaitEvent(&event)) {
      std::fprintf(stderr, "min_sdl_window: waiting for an event: %s\n", SDL_GetError());
      return 1;
    }
    if (event.type == SDL_QUIT) break;
    if (event.type == SDL_KEYDOWN) {
      if (event.key.keysym.sym == SDLK_ESCAPE) break;
      shade = static_cast<Uint8>(shade ^ 0xAA);  // 0x55 <-> 0xFF: every key changes the picture
      dirty = true;
    }
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) dirty = true;
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
