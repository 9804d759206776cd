// The window part's guard around SDL's calls into libxkbcommon, taken from the part as SDL finds
// it: the part opened as the program opens it, each function its own (not libxkbcommon's, which the
// part's libraries bring along), safe with what SDL may hand it, and libxkbcommon's own otherwise.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <set>

namespace {

class XkbGuardTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    part = dlopen(ZR_WINDOW_PART, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(part, nullptr) << dlerror();
  }

  template <typename Function>
  static Function guard(const char* name) {
    void* found = dlsym(part, name);
    Dl_info info{};
    if (found == nullptr || dladdr(found, &info) == 0) return nullptr;
    // Found in one of the part's libraries, it would be no guard at all.
    void* own = dlsym(part, "zelto_race_module_build");
    Dl_info ownInfo{};
    if (dladdr(own, &ownInfo) == 0 || info.dli_fbase != ownInfo.dli_fbase) return nullptr;
    return reinterpret_cast<Function>(found);
  }

  void SetUp() override {
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    ASSERT_NE(context_, nullptr);
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    keymap_ = xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    ASSERT_NE(keymap_, nullptr);
    state_ = xkb_state_new(keymap_);
    ASSERT_NE(state_, nullptr);
  }
  void TearDown() override {
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
  }

  static inline void* part = nullptr;
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
};

constexpr xkb_keycode_t kKeyA = 38;  // evdev's KEY_A, as xkb numbers it

TEST_F(XkbGuardTest, ModifiersGoToARealStateAndNowhereWithoutOne) {
  const auto update = guard<decltype(&xkb_state_update_mask)>("xkb_state_update_mask");
  ASSERT_NE(update, nullptr);
  EXPECT_EQ(update(nullptr, 1, 0, 0, 0, 0, 0), 0);
  const xkb_mod_mask_t shift = 1u << xkb_keymap_mod_get_index(keymap_, XKB_MOD_NAME_SHIFT);
  EXPECT_NE(update(state_, shift, 0, 0, 0, 0, 0) & XKB_STATE_MODS_DEPRESSED, 0);
  EXPECT_EQ(xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED), shift);
}

TEST_F(XkbGuardTest, KeysAreVisitedOnlyInARealKeymap) {
  const auto forEach = guard<decltype(&xkb_keymap_key_for_each)>("xkb_keymap_key_for_each");
  ASSERT_NE(forEach, nullptr);
  std::set<xkb_keycode_t> visited;
  const auto visit = [](xkb_keymap*, xkb_keycode_t key, void* data) {
    static_cast<std::set<xkb_keycode_t>*>(data)->insert(key);
  };
  forEach(nullptr, visit, &visited);
  EXPECT_TRUE(visited.empty());
  forEach(keymap_, visit, &visited);
  EXPECT_EQ(visited.size(), xkb_keymap_max_keycode(keymap_) - xkb_keymap_min_keycode(keymap_) + 1);
}

TEST_F(XkbGuardTest, ASymbolIsLookedUpInTheFirstLayoutUntilOneIsKnown) {
  const auto lookUp = guard<decltype(&xkb_keymap_key_get_syms_by_level)>("xkb_keymap_key_get_syms_by_level");
  ASSERT_NE(lookUp, nullptr);
  const xkb_keysym_t* syms = nullptr;
  ASSERT_EQ(lookUp(keymap_, kKeyA, XKB_LAYOUT_INVALID, 1, &syms), 1);
  EXPECT_EQ(syms[0], XKB_KEY_A);
  ASSERT_EQ(lookUp(keymap_, kKeyA, 0, 0, &syms), 1);
  EXPECT_EQ(syms[0], XKB_KEY_a);
  EXPECT_EQ(lookUp(nullptr, kKeyA, 0, 0, &syms), 0);
  EXPECT_EQ(syms, nullptr);
}

}  // namespace
