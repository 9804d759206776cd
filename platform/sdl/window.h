#pragma once
// The SDL window: the 640 x 400 picture in a streaming texture, scaled by whole numbers with
// nearest-neighbour sampling (4:3 aspect correction on request), centred in a band of the
// border colour. Sizes are computed from the drawable, so high-DPI displays get a sharp picture.
//
// Where the window's own framebuffer has the drawable's size (X11, the offscreen driver), a
// software renderer draws straight into it and only the picture rows that changed are sent to
// the display: a blinking line costs a strip, not a whole window. Otherwise (a high-DPI window
// whose framebuffer is in points) the accelerated renderer redraws the whole drawable.
#include <SDL2/SDL_render.h>
#include <SDL2/SDL_video.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/picture/picture.h"
#include "platform/sdl/sdl_platform.h"

namespace platform::sdl {

// Width of the border band around the picture at scale 1, in picture pixels.
inline constexpr int kBorderBand = 16;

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

  // Uploads `image`, draws what changed with the border and presents it.
  void show(const picture::Image& image, picture::Rgb border);
  // Draws again what was shown last (after an expose or a resize).
  void redraw();
  void toggleFullscreen();
  // Microseconds between two refreshes of the display.
  int64_t refreshMicros() const { return refreshMicros_; }
  // What the last show drew, read back from the renderer at drawable size.
  picture::Image capture();

 private:
  Window() = default;
  bool createRenderer();
  void destroyRenderer();
  // Framebuffer path: (re)binds the renderer to the window's framebuffer when its size changed.
  bool surfaceCurrent();
  // Draws the border and picture rows [firstRow, endRow) (everything when `whole`).
  void draw(bool whole, int firstRow, int endRow);
  SDL_Rect rowRect(const SDL_Rect& picture, int row) const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool framebuffer_ = false;  // drawing into the window's framebuffer
  int surfaceWidth_ = 0;
  int surfaceHeight_ = 0;
  bool shown_ = false;  // something was drawn since the renderer was made
  bool aspectCorrection_ = true;
  bool fullscreen_ = false;
  int64_t refreshMicros_ = 1000000 / 60;
  picture::Rgb border_{};
  std::vector<uint32_t> pixels_;  // the picture as last uploaded (ARGB)
};

}  // namespace platform::sdl
