// A guard around three calls that SDL's Wayland keyboard code makes into libxkbcommon, each of which
// SDL 2.26 can make with what libxkbcommon cannot take:
// - a compositor may announce a keyboard and send it focus and modifiers before any keymap (sway
//   does so when the keyboard that was last used has just gone away), and SDL then hands on the
//   keymap and state it never made;
// - until the first modifiers event SDL knows no layout, and looks a virtual keyboard's keys up in
//   the invalid one, which libxkbcommon reads past the end of a key with one layout.
//
// SDL links libxkbcommon directly, and the window part is opened with RTLD_LOCAL, so SDL's
// calls find these definitions in the part before they find libxkbcommon's. Each one returns at
// once when given nothing, takes a keyboard's first layout where none is known yet, and otherwise
// calls libxkbcommon's own, found after this part.
#include <dlfcn.h>
#include <xkbcommon/xkbcommon.h>

namespace {

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

// Nothing changes in a state that does not exist.
__attribute__((visibility("default"))) enum xkb_state_component xkb_state_update_mask(
    struct xkb_state* state, xkb_mod_mask_t depressedMods, xkb_mod_mask_t latchedMods, xkb_mod_mask_t lockedMods,
    xkb_layout_index_t depressedLayout, xkb_layout_index_t latchedLayout, xkb_layout_index_t lockedLayout) {
  using Function = decltype(&xkb_state_update_mask);
  static const Function real = next<Function>("xkb_state_update_mask");
  if (state == nullptr || real == nullptr) return xkb_state_component{};
  return real(state, depressedMods, latchedMods, lockedMods, depressedLayout, latchedLayout, lockedLayout);
}

// A keymap that does not exist has no keys to visit.
__attribute__((visibility("default"))) void xkb_keymap_key_for_each(struct xkb_keymap* keymap,
                                                                     xkb_keymap_key_iter_t visit, void* data) {
  using Function = decltype(&xkb_keymap_key_for_each);
  static const Function real = next<Function>("xkb_keymap_key_for_each");
  if (keymap == nullptr || real == nullptr) return;
  real(keymap, visit, data);
}

// A keyboard starts in its first layout, and stays there until a modifiers event says otherwise.
__attribute__((visibility("default"))) int xkb_keymap_key_get_syms_by_level(struct xkb_keymap* keymap,
                                                                             xkb_keycode_t key,
                                                                             xkb_layout_index_t layout,
                                                                             xkb_level_index_t level,
                                                                             const xkb_keysym_t** syms) {
  using Function = decltype(&xkb_keymap_key_get_syms_by_level);
  static const Function real = next<Function>("xkb_keymap_key_get_syms_by_level");
  if (keymap == nullptr || real == nullptr) {
    *syms = nullptr;
    return 0;
  }
  return real(keymap, key, layout == XKB_LAYOUT_INVALID ? 0 : layout, level, syms);
}
}
