// Golden frames without an X server: the game's screens shown through SDL's offscreen video
// driver and read back from the renderer equal the stored PNGs of the same screens (the headless
// program's pictures, kept in tests/golden/window_scenes.expected/), at scale 1 and scaled with the
// aspect correction; the border band has the border's colour.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/run.h"
#include "platform/forwarding.h"
#include "platform/shared/picture/picture.h"
#include "platform/sdl/private/window.h"
#include "platform/sdl/private/window_platform.h"
#include "platform/shared/system/system.h"
#include "tests/support/environment.h"
#include "tests/support/png_file.h"

namespace {

namespace fs = std::filesystem;
using picture::Image;

// A window test's drivers: SDL's offscreen video, and its disk audio (the dummy driver writes past
// its buffer) into a file of the test's own, removed when the test ends (and no longer named to
// SDL). Made before the window, so that the window is closed first.
class OffscreenDrivers {
 public:
  explicit OffscreenDrivers(const std::string& test)
      : audioFile_(testing::TempDir() + "/" + test + "_audio_" + std::to_string(getpid()) + ".raw") {
    setEnvironment("SDL_VIDEODRIVER", "offscreen");
    setEnvironment("SDL_AUDIODRIVER", "disk");
    setEnvironment("SDL_DISKAUDIOFILE", audioFile_.c_str());
  }
  ~OffscreenDrivers() {
    unsetEnvironment("SDL_DISKAUDIOFILE");
    unsetEnvironment("SDL_AUDIODRIVER");
    std::error_code ignored;
    fs::remove(audioFile_, ignored);
  }

 private:
  std::string audioFile_;
};

// One screen: wait until a row shows `text`, capture it as `name`, then type `keys`.
struct Scene {
  std::string name;
  std::string text;  // code-page-437 bytes
  std::vector<SDL_Event> keys;  // the same keys as tests/golden/window_scenes.zr types
};

SDL_Event typed(const std::string& utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::snprintf(event.text.text, sizeof event.text.text, "%s", utf8.c_str());
  return event;
}

SDL_Event pressed(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 mod = KMOD_NONE) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = keycode;
  event.key.keysym.mod = mod;
  return event;
}

const SDL_Event kEnter = pressed(SDL_SCANCODE_RETURN, SDLK_RETURN);

std::vector<Scene> scenes() {
  return {
      {"title", "Premi un tasto per iniziare.", {typed(" ")}},
      {"menu", "per le istruzioni", {typed("1")}},
      {"instructions", "I S T R U Z I O N I", {typed("x")}},
      {"menu-again", "per le istruzioni", {typed("2")}},
      {"players", "Quanti giocatori", {typed("2"), kEnter}},
      // A name with an accented letter comes through text input as code page 437.
      {"name", "COME TI CHIAMI", {typed("L"), typed("\xC3\xB9"), typed("ca"), kEnter, typed("Ada"), kEnter}},
      {"bets", "su che cavallo", {}},
  };
}

bool shows(const platform::Frame& frame, const std::string& text) {
  for (int row = 1; row <= platform::kRows; ++row) {
    if (platform::rowCodes(frame, row).find(text) != std::string::npos) return true;
  }
  return false;
}

// Runs the game on the window backend, captures each scene as it appears and types its keys
// into SDL's event queue, so they take the same way as keys from the keyboard.
class SceneRunner : public platform::ForwardingPlatform {
 public:
  SceneRunner(platform::sdl::WindowPlatform& inner, std::vector<Scene> scenes)
      : ForwardingPlatform(inner), window_(inner), scenes_(std::move(scenes)), started_(std::chrono::steady_clock::now()) {}

  void pollKeys(platform::KeySink& sink) override {
    // A screen is taken one poll after its text appeared: some screens finish a line after their
    // first poll (the menu writes its status line after each one).
    if (found_) {
      found_ = false;
      captures[scenes_[next_].name] = window_.capture(true, true);
      borders[scenes_[next_].name] = frame_->border;
      for (SDL_Event event : scenes_[next_].keys) SDL_PushEvent(&event);
      ++next_;
    } else if (frame_ && next_ < scenes_.size() && shows(*frame_, scenes_[next_].text)) {
      found_ = true;
    }
    window_.pollKeys(sink);
  }
  void present(const platform::Frame& frame) override {
    frame_ = &frame;
    window_.present(frame);
  }
  void soundEvent(const platform::SoundEvent&) override {}
  void feedAudio(int64_t) override {}
  std::optional<int> quitRequested() override {
    if (next_ == scenes_.size()) return 0;
    if (std::chrono::steady_clock::now() - started_ > std::chrono::seconds(30)) return 1;
    return window_.quitRequested();
  }

  std::map<std::string, Image> captures;
  std::map<std::string, int> borders;

 private:
  platform::sdl::WindowPlatform& window_;
  std::vector<Scene> scenes_;
  size_t next_ = 0;
  bool found_ = false;
  const platform::Frame* frame_ = nullptr;
  std::chrono::steady_clock::time_point started_;
};

// The stored pictures of the same scenes: the headless program's PNGs, kept in the golden folder
// of tests/golden/window_scenes.zr (which the golden-folder test checks against the program).
std::map<std::string, Image> storedPngs(const std::vector<Scene>& list) {
  const fs::path folder = fs::path(ZR_SOURCE_ROOT) / "tests/golden/window_scenes.expected";
  std::map<std::string, Image> pngs;
  for (const Scene& scene : list) {
    if (auto image = testing_support::readPng((folder / (scene.name + ".png")).string())) pngs[scene.name] = *image;
  }
  return pngs;
}

struct Layout {
  const char* name;
  int scale;
  bool aspectCorrection;
};

class GoldenFrames : public testing::TestWithParam<Layout> {
 protected:
  const OffscreenDrivers drivers_{"window_golden"};
};

TEST_P(GoldenFrames, GameScreensMatchTheStoredPngs) {
  const Layout layout = GetParam();
  const std::vector<Scene> list = scenes();
  const std::map<std::string, Image> expected = storedPngs(list);
  ASSERT_EQ(expected.size(), list.size()) << "tests/golden/window_scenes.expected lacks some of the scenes' PNGs";

  std::unique_ptr<platform::Platform> opened = platform::sdl::openWindow({1, false, layout.aspectCorrection});
  ASSERT_TRUE(opened);
  auto& window = dynamic_cast<platform::sdl::WindowPlatform&>(*opened);
  // The offscreen desktop is too small for the larger scales: the window is made larger by hand,
  // as a player would, which also replaces its framebuffer once.
  const int pictureHeight = layout.aspectCorrection ? 480 : 400;
  const int band = platform::sdl::kBorderBand;
  SDL_SetWindowSize(window.window().handle(), 640 * layout.scale + 2 * band, pictureHeight * layout.scale + 2 * band);
  SceneRunner runner(window, list);
  ASSERT_EQ(app::runGame(runner), 0) << "the scenes did not all appear in time";
  ASSERT_EQ(runner.captures.size(), list.size());

  for (const Scene& scene : list) {
    SCOPED_TRACE(scene.name);
    const Image& want = expected.at(scene.name);
    const Image& got = runner.captures.at(scene.name);
    ASSERT_EQ(got.width, 640 * layout.scale + 2 * band);
    ASSERT_EQ(got.height, pictureHeight * layout.scale + 2 * band);
    // The picture at the chosen scale, the band's width on every side.
    const SDL_Rect rect{band, band, 640 * layout.scale, pictureHeight * layout.scale};
    // Every picture pixel, sampled at the middle of the rows it covers and in every column it
    // covers: independent of how a renderer rounds the edges of stretched rows.
    int wrong = 0;
    for (int y = 0; y < 400 && wrong < 5; ++y) {
      const int row = rect.y + (2 * y + 1) * rect.h / 800;
      for (int x = 0; x < 640; ++x) {
        for (int dx = 0; dx < layout.scale; ++dx) {
          const picture::Rgb& pixel = got.at(rect.x + x * layout.scale + dx, row);
          if (pixel != want.at(x, y) && wrong++ < 5) {
            ADD_FAILURE() << "picture pixel " << x << "," << y << " differs";
          }
        }
      }
    }
    // The band around the picture shows the border's colour (the headless picture has none).
    const picture::Rgb border = picture::paletteColour(runner.borders.at(scene.name));
    int wrongBand = 0;
    for (int y = 0; y < got.height; ++y) {
      for (int x = 0; x < got.width; ++x) {
        const bool inPicture = x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h;
        if (!inPicture && got.at(x, y) != border) ++wrongBand;
      }
    }
    EXPECT_EQ(wrongBand, 0) << "band pixels not in border colour " << runner.borders.at(scene.name);
  }
}

// Where the picture goes in a window of any size: the largest whole scale that fits, centred;
// shrunk to fit when even scale 1 does not.
TEST(WindowLayout, PictureRectForDrawableSizes) {
  struct Case {
    int width, height;
    bool aspectCorrection;
    SDL_Rect rect;
  };
  const Case cases[] = {
      {640, 400, false, {0, 0, 640, 400}},
      {640, 480, true, {0, 0, 640, 480}},
      {1920, 1080, true, {320, 60, 1280, 960}},
      {1920, 1080, false, {320, 140, 1280, 800}},
      {3840, 2160, true, {640, 120, 2560, 1920}},     // a high-DPI drawable: scale 4
      {2560, 1600, false, {0, 0, 2560, 1600}},
      {1279, 959, true, {319, 239, 640, 480}},        // one pixel short of scale 2
      {1300, 480, true, {330, 0, 640, 480}},
      {320, 240, true, {0, 0, 320, 240}},             // shrunk, keeping the shape
      {2000, 300, true, {800, 0, 400, 300}},
      {320, 1000, false, {0, 400, 320, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.aspectCorrection ? " 4:3" : ""));
    const SDL_Rect rect = platform::sdl::pictureRect(c.width, c.height, c.aspectCorrection);
    EXPECT_EQ(rect.x, c.rect.x);
    EXPECT_EQ(rect.y, c.rect.y);
    EXPECT_EQ(rect.w, c.rect.w);
    EXPECT_EQ(rect.h, c.rect.h);
  }
}

// The window's first size and place: the largest scale whose window, with a band of fixed width
// and room for the frame, fits the desktop's usable area; the title bar's room on the desktop.
TEST(WindowLayout, PlacementOnDesktops) {
  struct Case {
    const char* desktop;
    SDL_Rect usable;
    int requested;
    bool aspectCorrection;
    int scale;
    bool lowered;
    SDL_Rect rect;
  };
  const Case cases[] = {
      {"1920x1080", {0, 0, 1920, 1080}, 0, true, 2, false, {304, 60, 1312, 992}},
      {"1920x1080 with a top panel", {0, 27, 1920, 1053}, 0, true, 2, false, {304, 73, 1312, 992}},
      {"1920x1080 square pixels", {0, 0, 1920, 1080}, 0, false, 2, false, {304, 140, 1312, 832}},
      {"1920x1080, --scale 3", {0, 0, 1920, 1080}, 3, true, 2, true, {304, 60, 1312, 992}},
      {"1920x1080, --scale 1", {0, 0, 1920, 1080}, 1, true, 1, false, {624, 300, 672, 512}},
      {"1366x768 less a panel", {0, 0, 1366, 741}, 0, true, 1, false, {347, 130, 672, 512}},
      {"2560x1440", {0, 0, 2560, 1440}, 0, true, 2, false, {624, 240, 1312, 992}},
      {"2560x1440 square pixels", {0, 0, 2560, 1440}, 0, false, 3, false, {304, 120, 1952, 1232}},
      {"3840x2160", {0, 0, 3840, 2160}, 0, true, 4, false, {624, 120, 2592, 1952}},
      {"a second screen on the right", {1920, 0, 1920, 1080}, 0, true, 2, false, {2224, 60, 1312, 992}},
      {"640x480, too small for scale 1", {0, 0, 640, 480}, 0, true, 1, false, {8, 40, 672, 512}},
      {"640x480, --scale 2", {0, 0, 640, 480}, 2, true, 1, true, {8, 40, 672, 512}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desktop);
    const platform::sdl::WindowPlacement placement = platform::sdl::placeWindow(c.usable, c.requested, c.aspectCorrection);
    EXPECT_EQ(placement.scale, c.scale);
    EXPECT_EQ(placement.lowered, c.lowered);
    EXPECT_EQ(placement.rect.x, c.rect.x);
    EXPECT_EQ(placement.rect.y, c.rect.y);
    EXPECT_EQ(placement.rect.w, c.rect.w);
    EXPECT_EQ(placement.rect.h, c.rect.h);
    // The title bar's room lies on the desktop.
    EXPECT_GE(placement.rect.y - platform::sdl::kTitleBarRoom, c.usable.y);
  }
}

// The pointer: shown while it moves, hidden after 2 s at rest; in full screen hidden over the
// picture at once, shown over the border band while it moves there.
TEST(WindowPointer, HiddenAtRestAndOverThePictureInFullScreen) {
  const OffscreenDrivers drivers("window_pointer");
  std::unique_ptr<platform::Platform> opened = platform::sdl::openWindow({1, false, true});
  ASSERT_TRUE(opened);
  platform::sdl::Window& window = dynamic_cast<platform::sdl::WindowPlatform&>(*opened).window();
  auto shown = [] { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; };
  constexpr int64_t kRest = platform::sdl::Window::kPointerRestMicros;
  const int64_t t = 50'000'000;
  // In a window (672 x 512): over the picture and over the band alike.
  window.pointerMoved(300, 200, t);
  EXPECT_TRUE(shown());
  // The event wait ends when the pointer is to hide, and not for it once it is hidden.
  EXPECT_EQ(window.microsUntilPointerRests(t + 500), kRest - 500);
  window.updatePointer(t + kRest - 1);
  EXPECT_TRUE(shown());
  window.updatePointer(t + kRest);
  EXPECT_FALSE(shown());
  EXPECT_EQ(window.microsUntilPointerRests(t + kRest), INT64_MAX);
  window.pointerMoved(5, 5, t + kRest + 10);
  EXPECT_TRUE(shown()) << "a move shows it again";

  window.toggleFullscreen();
  ASSERT_TRUE(window.fullscreen());
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window.handle(), &width, &height);
  const SDL_Rect picture = platform::sdl::pictureRect(width, height, true);
  const int64_t u = t + 10 * kRest;
  window.pointerMoved(picture.x + picture.w / 2, picture.y + picture.h / 2, u);
  EXPECT_FALSE(shown()) << "over the picture in full screen";
  if (picture.x > 0) {
    window.pointerMoved(picture.x - 1, picture.y, u + 1000);
    EXPECT_TRUE(shown()) << "over the band in full screen";
    window.updatePointer(u + 1000 + kRest);
    EXPECT_FALSE(shown());
  }
}

// At a blink or cursor phase turn the window draws again only the rows that can change: whatever
// moment it is looked at, it shows the whole frame composed at one pair of phases, never rows of
// an older phase beside rows of the new one; and it goes through every pair (they turn within
// half a second: 10 s is room enough on a busy machine).
TEST(WindowPhases, APhaseTurnShowsTheWholeFrameAtItsPhases) {
  const OffscreenDrivers drivers("window_phases");
  std::unique_ptr<platform::Platform> opened = platform::sdl::openWindow({1, false, false});
  ASSERT_TRUE(opened);
  auto& backend = dynamic_cast<platform::sdl::WindowPlatform&>(*opened);
  platform::Frame frame;
  for (int column = 1; column <= 80; ++column) {
    frame.cell(2, column) = {static_cast<uint8_t>('A' + column % 26), platform::makeAttribute(14, 1, false)};
    frame.cell(5, column) = {static_cast<uint8_t>('a' + column % 26), platform::makeAttribute(15, 4, column % 3 == 0)};
    frame.cell(20, column) = {0xDB, platform::makeAttribute(10, 0, column > 70)};
  }
  frame.cursorVisible = true;
  frame.cursorRow = 12;
  frame.cursorColumn = 33;
  std::vector<Image> phases;
  for (const bool blink : {true, false}) {
    for (const bool cursor : {true, false}) {
      Image image;
      picture::compose(frame, blink, cursor, image);
      phases.push_back(image);
    }
  }
  constexpr int band = platform::sdl::kBorderBand;
  std::vector<bool> seen(phases.size(), false);
  backend.present(frame);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end && seen != std::vector<bool>(phases.size(), true)) {
    backend.refreshDisplay();
    const Image shown = backend.window().capture();
    ASSERT_EQ(shown.width, 640 + 2 * band);
    size_t match = phases.size();
    for (size_t i = 0; i < phases.size() && match == phases.size(); ++i) {
      bool same = true;
      for (int y = 0; y < 400 && same; ++y) {
        for (int x = 0; x < 640 && same; ++x) same = shown.at(band + x, band + y) == phases[i].at(x, y);
      }
      if (same) match = i;
    }
    ASSERT_LT(match, phases.size()) << "the window shows no whole frame at any pair of phases";
    seen[match] = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(seen, std::vector<bool>(phases.size(), true)) << "some pair of phases was never shown";
}

// The keys around a pause as SDL queues them: Pause, then a key with its text, which resumes and
// reaches nothing; the keys after it reach the game as usual. Window commands (Alt+S) give the
// game nothing either, letter included.
TEST(WindowPause, TheKeyThatResumesReachesNothing) {
  const OffscreenDrivers drivers("window_pause");
  // The picture goes to the user's pictures folder: a folder of the test's own where the
  // environment names it, the Pictures folder of Wine's prefix on Windows.
  const std::string ownFolder = testing::TempDir() + "/window_pause_pictures_" + std::to_string(getpid());
  fs::remove_all(ownFolder);
  fs::create_directories(ownFolder);
  setEnvironment("XDG_PICTURES_DIR", ownFolder.c_str());
  const fs::path pictures = platform::system::nativePath(platform::system::picturesFolder());
  const auto pictureFiles = [&pictures] {
    std::set<fs::path> found;
    for (const auto& entry : fs::directory_iterator(pictures)) {
      if (entry.path().extension() == ".png") found.insert(entry.path());
    }
    return found;
  };
  const std::set<fs::path> before = pictureFiles();
  std::unique_ptr<platform::Platform> opened = platform::sdl::openWindow({1, false, true});
  ASSERT_TRUE(opened);
  auto& window = dynamic_cast<platform::sdl::WindowPlatform&>(*opened);
  platform::Frame frame{};
  window.present(frame);
  struct Keys : platform::KeySink {
    void keyDown(const platform::KeyEvent& key) override { characters += static_cast<char>(key.character); }
    std::string characters;
  } sink;
  std::vector<SDL_Event> events = {pressed(SDL_SCANCODE_PAUSE, SDLK_PAUSE), pressed(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT),
                                   pressed(SDL_SCANCODE_X, SDLK_x), typed("x"), pressed(SDL_SCANCODE_Y, SDLK_y),
                                   typed("y"), pressed(SDL_SCANCODE_S, SDLK_s, KMOD_LALT), typed("s"),
                                   pressed(SDL_SCANCODE_Z, SDLK_z), typed("z")};
  for (SDL_Event& event : events) SDL_PushEvent(&event);
  window.pollKeys(sink);
  EXPECT_EQ(sink.characters, "yz");
  EXPECT_STREQ(SDL_GetWindowTitle(window.window().handle()), "Zelto Race");
  std::set<fs::path> added = pictureFiles();
  for (const fs::path& old : before) added.erase(old);
  EXPECT_EQ(added.size(), 1u);
  for (const fs::path& picture : added) fs::remove(picture);
  unsetEnvironment("XDG_PICTURES_DIR");
  fs::remove_all(ownFolder);
}

INSTANTIATE_TEST_SUITE_P(Layouts, GoldenFrames,
                         testing::Values(Layout{"scale1", 1, false}, Layout{"scale2_aspect", 2, true},
                                         Layout{"scale3_aspect", 3, true}),
                         [](const testing::TestParamInfo<Layout>& layout) { return layout.param.name; });

}  // namespace
