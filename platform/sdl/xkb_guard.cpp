// Guards in front of libxkbcommon for SDL's Wayland keyboard code.
//
// SDL crashes when the compositor sends a keyboard's modifiers before its
// keymap, which it does once a virtual keyboard (an on-screen keyboard, a
// remote-desktop tool) has come and gone.
// - Before 2.30.1, the window's first focus calls xkb_state_update_mask and
//   xkb_keymap_key_for_each with the state and the keymap that only the
//   keymap would have made, both null. SDL 2.30.1 mended that ("Wayland:
//   Avoid SEGV if a modifier notification comes before the keymap"); these
//   two go once no supported system ships an older SDL (Debian 12 has 2.26).
// - From 2.30.1 on, those modifiers are dropped, and with them the layout
//   they name, so SDL (still in 2.32.4, Debian 13's) looks up a virtual
//   keyboard's keys in its initial XKB_LAYOUT_INVALID, which libxkbcommon
//   does not check: the first key crashes. The guard asks for layout 0,
//   the one such a keyboard has.
//
// Defined in the executable itself, these take precedence over the
// library's functions of the same names. Every call they do not guard goes
// on to libxkbcommon unchanged. They must be linked as objects, not from a
// static library, whose members nothing here pulls in.
#include <SDL.h>

#if defined(SDL_VIDEO_DRIVER_WAYLAND)

#include <dlfcn.h>
#include <xkbcommon/xkbcommon.h>

namespace {

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int xkb_keymap_key_get_syms_by_level(struct xkb_keymap* keymap, xkb_keycode_t key, xkb_layout_index_t layout,
                                     xkb_level_index_t level, const xkb_keysym_t** syms_out) {
  using Fn = decltype(&xkb_keymap_key_get_syms_by_level);
  static const Fn next = Next<Fn>("xkb_keymap_key_get_syms_by_level");
  if (!keymap || !next) return 0;
  return next(keymap, key, layout == XKB_LAYOUT_INVALID ? 0 : layout, level, syms_out);
}

#if !SDL_VERSION_ATLEAST(2, 30, 1)

enum xkb_state_component xkb_state_update_mask(struct xkb_state* state, xkb_mod_mask_t depressed_mods,
                                               xkb_mod_mask_t latched_mods, xkb_mod_mask_t locked_mods,
                                               xkb_layout_index_t depressed_layout, xkb_layout_index_t latched_layout,
                                               xkb_layout_index_t locked_layout) {
  using Fn = decltype(&xkb_state_update_mask);
  static const Fn next = Next<Fn>("xkb_state_update_mask");
  if (!state || !next) return static_cast<enum xkb_state_component>(0);
  return next(state, depressed_mods, latched_mods, locked_mods, depressed_layout, latched_layout, locked_layout);
}

void xkb_keymap_key_for_each(struct xkb_keymap* keymap, xkb_keymap_key_iter_t iter, void* data) {
  using Fn = decltype(&xkb_keymap_key_for_each);
  static const Fn next = Next<Fn>("xkb_keymap_key_for_each");
  if (!keymap || !next) return;
  next(keymap, iter, data);
}

#endif

}  // extern "C"

#endif
