#pragma once
// The SDL window: the 640 x 400 picture in a streaming texture, scaled by whole numbers with
// nearest-neighbour sampling (4:3 aspect correction on request), centred in a band of the
// border colour. Sizes are computed from the drawable, so high-DPI displays get a sharp picture.
//
// Where the window's own framebuffer has the drawable's size (X11, the offscreen driver), a
// software renderer draws straight into it and only the picture rows that changed are sent to
// the display: a blinking line costs a strip, not a whole window. Otherwise (a high-DPI window
// whose framebuffer is in points) the accelerated renderer redraws the whole drawable.
//
// SDL owns that framebuffer and replaces it whenever the window's size is set again (a resize, full
// screen, a window manager's configure, even to the same size): the next SDL_GetWindowSurface
// frees the old surface and hands out a new one. A software renderer made on the old one would go
// on drawing into freed memory, so the window drops its renderer as soon as SDL reports the change
// and only then asks for the new surface.
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_render.h>
#include <SDL2/SDL_video.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/shared/picture/picture.h"
#include "platform/sdl/sdl_platform.h"

namespace platform::sdl {

inline constexpr const char* kTitle = "Zelto Race";
inline constexpr const char* kPausedTitle = "Zelto Race (in pausa)";

// Width of the border band around the picture, in pixels, whatever the scale.
inline constexpr int kBorderBand = 16;
// Room left on the desktop for the window manager's frame: a title bar above the window, a thin
// edge on the other sides.
inline constexpr int kTitleBarRoom = 40;
inline constexpr int kFrameEdgeRoom = 8;

// The window's first size and place on a desktop whose usable area (without panels and docks) is
// `usable`: the picture at `requestedScale` (0: the largest that fits) with the border band, the
// whole window with its frame inside the usable area, centred there. A requested scale that does
// not fit is lowered to the one that does (never below 1), and `lowered` says so.
struct WindowPlacement {
  int scale = 1;
  bool lowered = false;
  SDL_Rect rect{};  // the window's inside, in desktop coordinates
};
WindowPlacement placeWindow(const SDL_Rect& usable, int requestedScale, bool aspectCorrection);

// Where the picture goes in a drawable of the given size: the largest whole-number scale that
// fits (shrunk to fit when even scale 1 does not), centred.
SDL_Rect pictureRect(int drawableWidth, int drawableHeight, bool aspectCorrection);

class Window {
 public:
  // nullptr, with one line on standard error naming --headless, when no display can be opened.
  static std::unique_ptr<Window> open(const WindowOptions& options, const picture::Image* icon = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Uploads `image`, draws what changed with the border and presents it. Only the image's pixel
  // rows [firstY, endY) are looked at: the caller knows the others are as last shown.
  void show(const picture::Image& image, picture::Rgb border, int firstY = 0, int endY = picture::kImageHeight);
  // Draws again what was shown last (after an expose or a resize).
  void redraw();
  // What was shown is gone or was never drawn (the framebuffer was replaced, a draw failed).
  bool stale() const { return renderer_ == nullptr || (framebuffer_ && surfaceReplaced_) || !shown_; }
  void toggleFullscreen();
  bool fullscreen() const { return fullscreen_; }
  // The mouse pointer: hidden while it lies over the picture in full screen, and everywhere once it
  // has rested kPointerRestMicros. `x`, `y` in the window's coordinates, times on any one clock.
  static constexpr int64_t kPointerRestMicros = 2'000'000;
  void pointerMoved(int x, int y, int64_t nowMicros);
  void updatePointer(int64_t nowMicros);
  // How long after `nowMicros` updatePointer has the pointer to hide (INT64_MAX: nothing to do).
  int64_t microsUntilPointerRests(int64_t nowMicros) const;
  SDL_Window* handle() const { return window_; }
  // Microseconds between two refreshes of the display.
  int64_t refreshMicros() const { return refreshMicros_; }
  // What the last show drew, read back from the renderer at drawable size.
  picture::Image capture();

 private:
  Window() = default;
  // The window's size in points (what pointer events use) and its drawable's size in pixels.
  struct Sizes {
    int width = 0;
    int height = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
  };
  Sizes sizes() const;
  bool createRenderer();
  void destroyRenderer();
  // A renderer bound to the window's current framebuffer, made anew after SDL replaced it or a
  // draw failed; false when none can be made (reported once on standard error).
  bool rendererReady();
  // Draws the border and picture rows [firstRow, endRow) (everything when `whole`); false when an
  // SDL call failed, and the renderer is then made anew before the next draw.
  bool draw(bool whole, int firstRow, int endRow);
  // An SDL call on the drawing path failed: the renderer goes, and the next draw is whole.
  bool failed(const char* what);
  // Watches SDL's events as they are queued: a size change marks the framebuffer as replaced.
  static int SDLCALL watchEvents(void* window, SDL_Event* event);
  SDL_Rect rowRect(const SDL_Rect& picture, int row) const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool framebuffer_ = false;  // drawing into the window's framebuffer
  bool surfaceReplaced_ = false;  // SDL will free the framebuffer that the renderer draws into
  bool shown_ = false;  // something was drawn since the renderer was made
  bool failureReported_ = false;
  int pointerX_ = -1;  // where the pointer was last seen; -1: not yet
  int pointerY_ = -1;
  int64_t pointerMovedMicros_ = 0;
  bool pointerShown_ = true;
  bool aspectCorrection_ = true;
  bool fullscreen_ = false;
  int64_t refreshMicros_ = 1000000 / 60;
  picture::Rgb border_{};
  std::vector<uint32_t> pixels_;  // the picture as last uploaded (ARGB)
  std::vector<picture::Rgb> shownImage_;  // the same as it came
  std::vector<uint8_t> rowsChanged_;  // picture rows uploaded since they were last drawn
};

}  // namespace platform::sdl
