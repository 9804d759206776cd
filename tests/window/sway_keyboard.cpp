// A virtual keyboard that lives as long as its standard input: the window tests under a Wayland
// compositor type through one keyboard, as a person does, instead of a new device for every key.
// Usage: sway_keyboard [LAYOUT]   (an xkb layout name, default "us")
// Each line read is one command, answered on standard output with "ok" once the compositor has
// handled it, or with "error: ..." when it cannot be typed:
//   tap KEY[+KEY...]   holds the keys down in order, then lets them go in reverse (Alt_L+Return)
//   down KEY, up KEY   one key pressed or released, held in between
//   type TEXT          UTF-8 text, each character with Shift or AltGr where the layout needs them
//   anew KEY           the keyboard goes away and a new one comes with KEY pressed at once, held for
//                      a moment as a person holds a key (150 ms), then released
// KEY is an xkb keysym name (Return, Escape, F11, a, ugrave). The modifiers that the held keys make
// are sent with every change, as a keyboard's driver does.
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The virtual keyboard protocol's two interfaces, as its XML description declares them.
extern const wl_interface keyboardInterface;
const wl_interface* createTypes[] = {&wl_seat_interface, &keyboardInterface};
const wl_message managerRequests[] = {{"create_virtual_keyboard", "on", createTypes}};
const wl_interface managerInterface = {"zwp_virtual_keyboard_manager_v1", 1, 1, managerRequests, 0, nullptr};
const wl_interface* noTypes[] = {nullptr, nullptr, nullptr, nullptr};
const wl_message keyboardRequests[] = {
    {"keymap", "uhu", noTypes}, {"key", "uuu", noTypes}, {"modifiers", "uuuu", noTypes}, {"destroy", "", noTypes}};
const wl_interface keyboardInterface = {"zwp_virtual_keyboard_v1", 1, 4, keyboardRequests, 0, nullptr};
enum KeyboardRequest : uint32_t { kKeymap, kKey, kModifiers, kDestroy };

struct Globals {
  wl_seat* seat = nullptr;
  wl_proxy* manager = nullptr;
};

void announce(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* globals = static_cast<Globals*>(data);
  if (std::strcmp(interface, "wl_seat") == 0 && globals->seat == nullptr) {
    globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, managerInterface.name) == 0) {
    globals->manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &managerInterface, 1));
  }
}
void withdraw(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener = {announce, withdraw};

uint32_t nowMillis() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

class Keyboard {
 public:
  Keyboard(wl_display* display, const Globals& globals, xkb_keymap* keymap)
      : display_(display), globals_(globals), keymap_(keymap), state_(xkb_state_new(keymap)) {}
  ~Keyboard() {
    xkb_state_unref(state_);
    if (keyboard_ != nullptr) wl_proxy_marshal_flags(keyboard_, kDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    wl_display_roundtrip(display_);
  }

  // A new virtual keyboard with the keymap, in place of the one there was (sent, not yet handled).
  bool create() {
    if (keyboard_ != nullptr) {
      wl_proxy_marshal_flags(keyboard_, kDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
      if (wl_display_roundtrip(display_) < 0) return false;
    }
    keyboard_ = wl_proxy_marshal_flags(globals_.manager, 0, &keyboardInterface, 1, 0, globals_.seat, nullptr);
    sentMods_ = {0, 0, 0, 0};
    return sendKeymap();
  }

  // Where a keysym lies: the key and the shift level of the first layout that give it.
  struct Place {
    xkb_keycode_t key = XKB_KEYCODE_INVALID;
    xkb_level_index_t level = 0;
  };
  Place find(xkb_keysym_t wanted) const {
    Place place;
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap_); key <= xkb_keymap_max_keycode(keymap_); ++key) {
      for (xkb_level_index_t level = 0; level < xkb_keymap_num_levels_for_key(keymap_, key, 0); ++level) {
        const xkb_keysym_t* syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap_, key, 0, level, &syms);
        if (count == 1 && syms[0] == wanted && (place.key == XKB_KEYCODE_INVALID || level < place.level)) {
          place = {key, level};
        }
      }
    }
    return place;
  }

  bool press(xkb_keycode_t key, bool down) {
    wl_proxy_marshal_flags(keyboard_, kKey, nullptr, 1, 0, nowMillis(), key - 8, uint32_t{down ? 1u : 0u});
    xkb_state_update_key(state_, key, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    const uint32_t depressed = xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED);
    const uint32_t latched = xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED);
    const uint32_t locked = xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED);
    const uint32_t group = xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE);
    const std::vector<uint32_t> mods{depressed, latched, locked, group};
    if (mods != sentMods_) {
      wl_proxy_marshal_flags(keyboard_, kModifiers, nullptr, 1, 0, depressed, latched, locked, group);
      sentMods_ = mods;
    }
    return wl_display_flush(display_) >= 0;
  }

  // Runs one command line; the empty string when it was typed, else what went wrong.
  std::string run(const std::string& line) {
    const size_t space = line.find(' ');
    const std::string verb = line.substr(0, space);
    const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
    std::vector<xkb_keycode_t> held;
    if (verb == "type") {
      for (xkb_keysym_t sym : keysymsOf(argument)) {
        const Place place = find(sym);
        if (place.key == XKB_KEYCODE_INVALID) return "no key types U+" + hex(xkb_keysym_to_utf32(sym));
        std::vector<xkb_keycode_t> keys;
        // Level 2 is Shift's, level 3 AltGr's, level 4 both.
        if (place.level == 1 || place.level == 3) keys.push_back(find(XKB_KEY_Shift_L).key);
        if (place.level >= 2) keys.push_back(find(XKB_KEY_ISO_Level3_Shift).key);
        keys.push_back(place.key);
        if (!tap(keys)) return "connection lost";
      }
    } else if (verb == "tap" || verb == "down" || verb == "up" || verb == "anew") {
      std::vector<xkb_keycode_t> keys;
      size_t start = 0;
      while (start <= argument.size()) {
        const size_t plus = argument.find('+', start);
        const std::string name = argument.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        const xkb_keysym_t sym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
        const Place place = sym == XKB_KEY_NoSymbol ? Place{} : find(sym);
        if (place.key == XKB_KEYCODE_INVALID) return "no key for \"" + name + "\"";
        keys.push_back(place.key);
        if (plus == std::string::npos) break;
        start = plus + 1;
      }
      bool sent = false;
      if (verb == "anew") {
        sent = create() && press(keys.front(), true) && wl_display_roundtrip(display_) >= 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        sent = sent && press(keys.front(), false);
      } else {
        sent = verb == "tap" ? tap(keys) : press(keys.front(), verb == "down");
      }
      if (!sent) return "connection lost";
    } else {
      return "unknown command \"" + verb + "\"";
    }
    if (wl_display_roundtrip(display_) < 0) return "connection lost";
    return "";
  }

 private:
  bool sendKeymap() {
    char* text = xkb_keymap_get_as_string(keymap_, XKB_KEYMAP_FORMAT_TEXT_V1);
    if (text == nullptr) return false;
    const size_t size = std::strlen(text) + 1;
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    const bool written = fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size);
    std::free(text);
    if (written) {
      wl_proxy_marshal_flags(keyboard_, kKeymap, nullptr, 1, 0, uint32_t{XKB_KEYMAP_FORMAT_TEXT_V1}, fd,
                             static_cast<uint32_t>(size));
    }
    if (fd >= 0) close(fd);
    return written;
  }

  bool tap(const std::vector<xkb_keycode_t>& keys) {
    for (xkb_keycode_t key : keys) {
      if (!press(key, true)) return false;
    }
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
      if (!press(*key, false)) return false;
    }
    return true;
  }

  static std::vector<xkb_keysym_t> keysymsOf(const std::string& text) {
    std::vector<xkb_keysym_t> syms;
    for (size_t i = 0; i < text.size();) {
      const auto byte = static_cast<unsigned char>(text[i]);
      const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
      uint32_t code = length == 1 ? byte : byte & (0x3F >> (length - 1));
      for (int k = 1; k < length && i + k < text.size(); ++k) code = (code << 6) | (text[i + k] & 0x3F);
      syms.push_back(xkb_utf32_to_keysym(code));
      i += length;
    }
    return syms;
  }

  static std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
  }

  wl_display* display_;
  const Globals& globals_;
  wl_proxy* keyboard_ = nullptr;
  xkb_keymap* keymap_;
  xkb_state* state_;
  std::vector<uint32_t> sentMods_{0, 0, 0, 0};
};

}  // namespace

int main(int argc, char** argv) {
  const char* layout = argc > 1 ? argv[1] : "us";
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fputs("sway_keyboard: no Wayland display\n", stderr);
    return 1;
  }
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registryListener, &globals);
  wl_display_roundtrip(display);
  if (globals.seat == nullptr || globals.manager == nullptr) {
    std::fputs("sway_keyboard: the compositor offers no seat or no virtual keyboards\n", stderr);
    return 1;
  }
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const xkb_rule_names names{"evdev", "pc105", layout, "", ""};
  xkb_keymap* keymap =
      context == nullptr ? nullptr : xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap == nullptr) {
    std::fprintf(stderr, "sway_keyboard: no keymap for the layout \"%s\"\n", layout);
    return 1;
  }
  int status = 0;
  {
    Keyboard keyboard(display, globals, keymap);
    if (!keyboard.create() || wl_display_roundtrip(display) < 0) {
      std::fputs("sway_keyboard: the keymap could not be sent\n", stderr);
      status = 1;
    } else {
      std::cout << "ready" << std::endl;
      std::string line;
      while (std::getline(std::cin, line)) {
        if (line.empty()) continue;
        const std::string failure = keyboard.run(line);
        std::cout << (failure.empty() ? "ok" : "error: " + failure) << std::endl;
        if (failure == "connection lost") {
          status = 1;
          break;
        }
      }
    }
  }
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  wl_display_disconnect(display);
  return status;
}
