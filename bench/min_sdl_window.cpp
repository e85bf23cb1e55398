// The least SDL2 program that does what xyscope's window does: opens a
// 640x480 window on the plain window surface and repaints the whole surface
// once per key, sleeping in the event wait between keys. Esc ends it. It is
// the floor the window figures are measured against.
#include <SDL.h>

#include <cstdio>

int main(int, char**) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "min_sdl_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("min", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, 0);
  if (!window) {
    std::fprintf(stderr, "min_sdl_window: %s\n", SDL_GetError());
    return 1;
  }
  Uint8 shade = 0x55;
  bool dirty = true;
  for (;;) {
    if (dirty) {
      SDL_Surface* surface = SDL_GetWindowSurface(window);
      if (!surface) return 1;
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, shade, 0));
      SDL_UpdateWindowSurface(window);
      dirty = false;
    }
    SDL_Event event;
    if (!SDL_WaitEvent(&event)) return 1;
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
