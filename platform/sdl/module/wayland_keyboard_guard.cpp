// A key that is already down when a keyboard appears still reaches the game. A compositor that
// loses its only keyboard takes the focus from the window; when a keyboard comes again (a virtual
// keyboard that appears and types at once) it gives the new keyboard's focus back with that key
// among the keys held. SDL 2.26 passes on only the held modifiers and then drops the key's release,
// as that of a key it never saw pressed: the key is lost.
//
// The part wraps the listener that SDL gives each wl_keyboard. At the first focus of a keyboard
// that replaced an earlier one, on the surface that the earlier one left last, the held keys are
// kept; the release of one of them reaches SDL after a press at the same moment, so SDL sees a tap,
// with its text and without a key repeat. Keys held at any other focus (the program's first, or
// the focus coming back from another window) were pressed for another window and stay dropped.
// Only a window left for another one while its keyboard was replaced, and come back to with a key
// held, would get that key too.
//
// As with the xkb guard, SDL's calls find these definitions in the part first; every other
// object's listener goes on to libwayland-client's own unchanged.
#include <dlfcn.h>
#include <wayland-client-core.h>
#include <wayland-client-protocol.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

struct Keyboard {
  const wl_keyboard_listener* sdl = nullptr;
  void* sdlData = nullptr;
  bool replacement = false;      // an earlier keyboard was made before this one
  bool entered = false;          // this keyboard has given a surface the focus
  std::vector<uint32_t> unseen;  // held at its first focus after a replaced keyboard, not yet released
};

bool keyboardMade = false;
// The surface that a keyboard left last, while no keyboard has given one the focus since.
wl_surface* lastLeft = nullptr;

bool holds(const std::vector<uint32_t>& keys, uint32_t key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}
void drop(std::vector<uint32_t>& keys, uint32_t key) {
  keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
}
Keyboard& of(void* data) { return *static_cast<Keyboard*>(data); }

void keymap(void* data, wl_keyboard* keyboard, uint32_t format, int32_t fd, uint32_t size) {
  of(data).sdl->keymap(of(data).sdlData, keyboard, format, fd, size);
}

void enter(void* data, wl_keyboard* keyboard, uint32_t serial, wl_surface* surface, wl_array* keys) {
  Keyboard& self = of(data);
  self.sdl->enter(self.sdlData, keyboard, serial, surface, keys);
  const bool cameBack = self.replacement && !self.entered && surface != nullptr && surface == lastLeft;
  self.entered = true;
  lastLeft = nullptr;
  self.unseen.clear();
  if (!cameBack || keys == nullptr) return;
  const auto* held = static_cast<const uint32_t*>(keys->data);
  self.unseen.assign(held, held + keys->size / sizeof(uint32_t));
}

void leave(void* data, wl_keyboard* keyboard, uint32_t serial, wl_surface* surface) {
  Keyboard& self = of(data);
  // The compositor sends no release for what is still held now.
  self.unseen.clear();
  lastLeft = surface;
  self.sdl->leave(self.sdlData, keyboard, serial, surface);
}

void key(void* data, wl_keyboard* keyboard, uint32_t serial, uint32_t time, uint32_t code, uint32_t state) {
  Keyboard& self = of(data);
  if (holds(self.unseen, code)) {
    drop(self.unseen, code);
    if (state == WL_KEYBOARD_KEY_STATE_RELEASED) {
      self.sdl->key(self.sdlData, keyboard, serial, time, code, WL_KEYBOARD_KEY_STATE_PRESSED);
    }
  }
  self.sdl->key(self.sdlData, keyboard, serial, time, code, state);
}

void modifiers(void* data, wl_keyboard* keyboard, uint32_t serial, uint32_t depressed, uint32_t latched,
               uint32_t locked, uint32_t group) {
  of(data).sdl->modifiers(of(data).sdlData, keyboard, serial, depressed, latched, locked, group);
}

void repeatInfo(void* data, wl_keyboard* keyboard, int32_t rate, int32_t delay) {
  of(data).sdl->repeat_info(of(data).sdlData, keyboard, rate, delay);
}

const wl_keyboard_listener kWrapped = {keymap, enter, leave, key, modifiers, repeatInfo};

bool isKeyboard(wl_proxy* proxy) { return std::strcmp(wl_proxy_get_class(proxy), wl_keyboard_interface.name) == 0; }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int wl_proxy_add_listener(wl_proxy* proxy, void (**implementation)(void),
                                                                 void* data) {
  using Function = decltype(&wl_proxy_add_listener);
  static const Function real = next<Function>("wl_proxy_add_listener");
  if (real == nullptr) return -1;
  if (!isKeyboard(proxy)) return real(proxy, implementation, data);
  auto* keyboard = new Keyboard;
  keyboard->sdl = reinterpret_cast<const wl_keyboard_listener*>(implementation);
  keyboard->sdlData = data;
  keyboard->replacement = keyboardMade;
  keyboardMade = true;
  auto* wrapped = reinterpret_cast<void (**)(void)>(const_cast<wl_keyboard_listener*>(&kWrapped));
  const int result = real(proxy, wrapped, keyboard);
  if (result != 0) delete keyboard;
  return result;
}

// A wrapped keyboard takes its state along.
__attribute__((visibility("default"))) void wl_proxy_destroy(wl_proxy* proxy) {
  using Function = decltype(&wl_proxy_destroy);
  static const Function real = next<Function>("wl_proxy_destroy");
  Keyboard* keyboard = nullptr;
  if (isKeyboard(proxy) && wl_proxy_get_listener(proxy) == reinterpret_cast<const void*>(&kWrapped)) {
    keyboard = static_cast<Keyboard*>(wl_proxy_get_user_data(proxy));
  }
  if (real != nullptr) real(proxy);
  delete keyboard;
}
}
