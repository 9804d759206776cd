/*
 * Opens an SDL window and draws the picture centred over the border colour. Window::open must
 * succeed first, since the other methods use the renderer and texture unchecked. Window::show
 * converts an image into pixels_, uploads it to the texture and ends in redraw, which can repeat
 * the last picture without a new image because the texture and border_ persist. Window::capture
 * goes through the same draw but reads the result back before presenting it.
 */
#include "platform/sdl/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform::sdl {

namespace {

constexpr int kAspectHeight = 480;  // 640 x 400 shown with the shape of 640 x 480

int pictureHeight(bool aspectCorrection) { return aspectCorrection ? kAspectHeight : picture::kImageHeight; }

// The largest whole-number scale at which the window, border band included, fits the desktop.
int fittingScale(bool aspectCorrection) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  // Leave room for the window's decorations.
  const int width = usable.w - 32;
  const int height = usable.h - 64;
  // Integer division rounds down: a usable 1920 x 1040 leaves 1888 x 976, and 672 x 512 (scale 1,
  // aspect corrected) fits twice by width but once by height, so the scale is 1.
  const int byWidth = width / (picture::kImageWidth + 2 * kBorderBand);
  const int byHeight = height / (pictureHeight(aspectCorrection) + 2 * kBorderBand);
  // A desktop too small for scale 1 gives 0 above, which would make an empty window.
  return std::max(1, std::min(byWidth, byHeight));
}

// On success the video subsystem stays initialised until ~Window quits it; a refused fallback
// driver is shut down here, as no Window exists yet to do so.
bool openDisplay() {
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  const bool chosen = requested != nullptr && *requested != '\0';
  // Without an X or Wayland display only the console's own display is worth a try; asking the
  // Wayland client for a socket that is not there only prints noise.
  if (!chosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "KMSDRM");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "zelto-race: no display available (%s); run with --headless to play without a window\n",
                 SDL_GetError());
    return false;
  }
  // SDL falls back to drivers that show nothing; they serve only when asked for by name.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (!chosen && (driver == "offscreen" || driver == "dummy")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    std::fputs("zelto-race: no display available; run with --headless to play without a window\n", stderr);
    return false;
  }
  return true;
}

}  // namespace

SDL_Rect pictureRect(int drawableWidth, int drawableHeight, bool aspectCorrection) {
  const int width = picture::kImageWidth;
  const int height = pictureHeight(aspectCorrection);
  // For example, 1920 x 1080 with aspect correction gives min(3, 2) = 2: a 1280 x 960 picture at
  // (320, 60).
  int scale = std::min(drawableWidth / width, drawableHeight / height);
  SDL_Rect rect{};
  if (scale >= 1) {
    rect.w = width * scale;
    rect.h = height * scale;
  } else if (drawableWidth * height <= drawableHeight * width) {
    // The width is the tighter limit: 500 x 400 with aspect correction compares 240000 with 256000
    // and gives 500 x 375. The lower bound of 1 keeps the rectangle from being empty.
    rect.w = std::max(drawableWidth, 1);
    rect.h = std::max(drawableWidth * height / width, 1);
  } else {
    rect.h = std::max(drawableHeight, 1);
    rect.w = std::max(drawableHeight * width / height, 1);
  }
  rect.x = (drawableWidth - rect.w) / 2;
  rect.y = (drawableHeight - rect.h) / 2;
  return rect;
}

std::unique_ptr<Window> Window::open(const WindowOptions& options) {
  if (!openDisplay()) return nullptr;
  // The constructor is private, so make_unique cannot be used. From here on, an early return runs
  // the destructor, which releases whatever was created.
  std::unique_ptr<Window> window(new Window());
  window->aspectCorrection_ = options.aspectCorrection;
  window->fullscreen_ = options.fullscreen;
  const int scale = options.scale > 0 ? options.scale : fittingScale(options.aspectCorrection);
  const int width = scale * (picture::kImageWidth + 2 * kBorderBand);
  const int height = scale * (pictureHeight(options.aspectCorrection) + 2 * kBorderBand);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window->window_ =
      SDL_CreateWindow("Zelto Race", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  // Each step runs only if the one before succeeded, so the single test of texture_ below covers
  // the window, the renderer and the texture.
  if (window->window_ != nullptr) window->renderer_ = SDL_CreateRenderer(window->window_, -1, 0);
  if (window->renderer_ != nullptr) {
    window->texture_ = SDL_CreateTexture(window->renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         picture::kImageWidth, picture::kImageHeight);
  }
  if (window->texture_ == nullptr) {
    std::fprintf(stderr, "zelto-race: cannot open the window (%s); run with --headless to play without a window\n",
                 SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureScaleMode(window->texture_, SDL_ScaleModeNearest);
  SDL_DisplayMode mode{};
  // A failed display lookup is negative and becomes display 0. A rate of 0 means unspecified, and
  // refreshMicros_ then keeps its 60 Hz default.
  if (SDL_GetCurrentDisplayMode(std::max(SDL_GetWindowDisplayIndex(window->window_), 0), &mode) == 0 &&
      mode.refresh_rate > 0) {
    window->refreshMicros_ = 1000000 / mode.refresh_rate;
  }
  // Opaque black, so that a redraw before the first show has defined texture contents.
  window->pixels_.assign(static_cast<size_t>(picture::kImageWidth) * picture::kImageHeight, 0xFF000000u);
  SDL_UpdateTexture(window->texture_, nullptr, window->pixels_.data(), picture::kImageWidth * 4);
  return window;
}

Window::~Window() {
  // Children go before their owners: destroying the renderer frees its textures too, so the
  // texture must be destroyed first.
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::show(const picture::Image& image, picture::Rgb border) {
  border_ = border;
  for (size_t i = 0; i < pixels_.size() && i < image.pixels.size(); ++i) {
    const picture::Rgb& p = image.pixels[i];
    // Packs opaque ARGB: r 0x12, g 0x34, b 0x56 becomes 0xFF123456.
    pixels_[i] = 0xFF000000u | (uint32_t{p.r} << 16) | (uint32_t{p.g} << 8) | uint32_t{p.b};
  }
  SDL_UpdateTexture(texture_, nullptr, pixels_.data(), picture::kImageWidth * 4);
  redraw();
}

void Window::draw() {
  int width = 0;
  int height = 0;
  // Asked anew for each draw, so a resize or a fullscreen switch needs no other bookkeeping.
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  SDL_SetRenderDrawColor(renderer_, border_.r, border_.g, border_.b, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect rect = pictureRect(width, height, aspectCorrection_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &rect);
}

void Window::redraw() {
  draw();
  SDL_RenderPresent(renderer_);
}

void Window::toggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

picture::Image Window::capture() {
  // The back buffer is undefined after a present, so the picture is drawn again before it is read.
  draw();
  picture::Image image;
  SDL_GetRendererOutputSize(renderer_, &image.width, &image.height);
  std::vector<uint32_t> argb(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  image.pixels.assign(argb.size(), picture::Rgb{});
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), image.width * 4) == 0) {
    for (size_t i = 0; i < argb.size(); ++i) {
      image.pixels[i] = {static_cast<uint8_t>(argb[i] >> 16), static_cast<uint8_t>(argb[i] >> 8),
                         static_cast<uint8_t>(argb[i])};
    }
  } else {
    // A failed read returns an empty 0 x 0 image instead of a black one.
    image = picture::Image{0, 0, {}};
  }
  SDL_RenderPresent(renderer_);
  return image;
}

}  // namespace platform::sdl
