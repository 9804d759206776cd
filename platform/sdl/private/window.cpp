#include "platform/sdl/private/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/shared/system/system.h"

namespace platform::sdl {

namespace {

constexpr int kAspectHeight = 480;  // 640 x 400 shown with the shape of 640 x 480

int pictureHeight(bool aspectCorrection) { return aspectCorrection ? kAspectHeight : picture::kImageHeight; }


// The window's class, and its application id on Wayland: the name of the desktop entry, so that
// desktops match the window to zelto-race.desktop. The environment may still name another.
constexpr const char* kWindowClass = "zelto-race";

bool hasVideoDriver(const char* name) {
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    if (std::strcmp(SDL_GetVideoDriver(i), name) == 0) return true;
  }
  return false;
}

bool openDisplay() {
  system::setEnvironmentDefault("SDL_VIDEO_X11_WMCLASS", kWindowClass);
  system::setEnvironmentDefault("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass);
  auto named = [](const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
  };
  const bool chosen = named("SDL_VIDEODRIVER");
  // A Wayland display comes first: there the window is drawn at the display's own scale, where one
  // through X11 (XWayland) would be scaled up blurred. X11 is the fallback. Only the displays that
  // the environment names are tried: asking the Wayland client library for a socket that is not
  // there prints a line of its own on standard error. Without an X or Wayland display (an empty
  // variable names none) only the console's own display is worth a try.
  // A system whose SDL has neither (Windows) keeps SDL's own choice.
  if (!chosen && hasVideoDriver("x11")) {
    const bool wayland = named("WAYLAND_DISPLAY");
    const bool x11 = named("DISPLAY");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland ? (x11 ? "wayland,x11" : "wayland") : x11 ? "x11" : "KMSDRM");
  }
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

void setIcon(SDL_Window* window, const picture::Image& icon) {
  // The image's rows are packed RGB bytes.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<picture::Rgb*>(icon.pixels.data()), icon.width,
                                                            icon.height, 24, icon.width * 3, SDL_PIXELFORMAT_RGB24);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

}  // namespace

SDL_Rect pictureRect(int drawableWidth, int drawableHeight, bool aspectCorrection) {
  const int width = picture::kImageWidth;
  const int height = pictureHeight(aspectCorrection);
  int scale = std::min(drawableWidth / width, drawableHeight / height);
  SDL_Rect rect{};
  if (scale >= 1) {
    rect.w = width * scale;
    rect.h = height * scale;
  } else if (drawableWidth * height <= drawableHeight * width) {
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

WindowPlacement placeWindow(const SDL_Rect& usable, int requestedScale, bool aspectCorrection) {
  const int roomWidth = usable.w - 2 * kFrameEdgeRoom - 2 * kBorderBand;
  const int roomHeight = usable.h - kTitleBarRoom - kFrameEdgeRoom - 2 * kBorderBand;
  const int fits = std::max(1, std::min(roomWidth / picture::kImageWidth, roomHeight / pictureHeight(aspectCorrection)));
  WindowPlacement placement;
  placement.scale = requestedScale > 0 ? std::min(requestedScale, fits) : fits;
  placement.lowered = requestedScale > placement.scale;
  SDL_Rect& rect = placement.rect;
  rect.w = placement.scale * picture::kImageWidth + 2 * kBorderBand;
  rect.h = placement.scale * pictureHeight(aspectCorrection) + 2 * kBorderBand;
  // Centred in what the frame leaves; where even scale 1 is too large, the title bar stays on the
  // desktop and the window runs off its far edges.
  rect.x = usable.x + std::max(kFrameEdgeRoom, (usable.w - rect.w) / 2);
  rect.y = usable.y + kTitleBarRoom + std::max(0, (usable.h - kTitleBarRoom - kFrameEdgeRoom - rect.h) / 2);
  return placement;
}

std::unique_ptr<Window> Window::open(const WindowOptions& options, const picture::Image* icon) {
  if (!openDisplay()) return nullptr;
  std::unique_ptr<Window> window(new Window());
  window->aspectCorrection_ = options.aspectCorrection;
  window->fullscreen_ = options.fullscreen;
  // The desktop less its panels; where the system cannot tell, a display of 640 x 480.
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 && SDL_GetDisplayBounds(0, &usable) != 0) usable = {0, 0, 640, 480};
  const WindowPlacement placement = placeWindow(usable, options.scale, options.aspectCorrection);
  if (placement.lowered) {
    std::fprintf(stderr, "zelto-race: --scale %d does not fit the desktop (%d x %d free); using --scale %d\n",
                 options.scale, usable.w, usable.h, placement.scale);
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const SDL_Rect& rect = placement.rect;
  window->window_ = SDL_CreateWindow(kTitle, rect.x, rect.y, rect.w, rect.h, flags);
  if (window->window_ != nullptr && icon != nullptr) setIcon(window->window_, *icon);
  window->pixels_.assign(static_cast<size_t>(picture::kImageWidth) * picture::kImageHeight, 0xFF000000u);
  window->shownImage_.assign(window->pixels_.size(), picture::Rgb{});
  window->rowsChanged_.assign(picture::kImageHeight, 0);
  if (window->window_ == nullptr || !window->createRenderer()) {
    std::fprintf(stderr, "zelto-race: cannot open the window (%s); run with --headless to play without a window\n",
                 SDL_GetError());
    return nullptr;
  }
  SDL_AddEventWatch(&Window::watchEvents, window.get());
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(std::max(SDL_GetWindowDisplayIndex(window->window_), 0), &mode) == 0 &&
      mode.refresh_rate > 0) {
    window->refreshMicros_ = 1000000 / mode.refresh_rate;
  }
  return window;
}

Window::Sizes Window::sizes() const {
  Sizes sizes;
  SDL_GetWindowSize(window_, &sizes.width, &sizes.height);
  SDL_GetWindowSizeInPixels(window_, &sizes.pixelWidth, &sizes.pixelHeight);
  return sizes;
}

bool Window::createRenderer() {
  // A window whose size in points is its size in pixels has a framebuffer of its drawable's size.
  const auto [width, height, pixelWidth, pixelHeight] = sizes();
  SDL_Surface* surface = nullptr;
  // The system's own framebuffer (shared memory on X11), not one that SDL emulates with a GPU
  // texture and redraws whole at every update.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  surfaceReplaced_ = false;
  if (framebuffer_ || (width == pixelWidth && height == pixelHeight)) surface = SDL_GetWindowSurface(window_);
  framebuffer_ = surface != nullptr;
  renderer_ = framebuffer_ ? SDL_CreateSoftwareRenderer(surface) : SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) return false;
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, picture::kImageWidth,
                               picture::kImageHeight);
  if (texture_ == nullptr || SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest) != 0 ||
      SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE) != 0 ||
      SDL_UpdateTexture(texture_, nullptr, pixels_.data(), picture::kImageWidth * 4) != 0) {
    destroyRenderer();
    return false;
  }
  shown_ = false;
  return true;
}

void Window::destroyRenderer() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
}

Window::~Window() {
  SDL_DelEventWatch(&Window::watchEvents, this);
  destroyRenderer();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int SDLCALL Window::watchEvents(void* data, SDL_Event* event) {
  auto* self = static_cast<Window*>(data);
  // SDL sends SIZE_CHANGED from the very place where it marks the framebuffer as stale; the old
  // surface is freed at the next SDL_GetWindowSurface. Anything else is for the event queue.
  if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
      event->window.windowID == SDL_GetWindowID(self->window_)) {
    self->surfaceReplaced_ = true;
  }
  return 0;
}

bool Window::rendererReady() {
  // The accelerated renderer follows the window's size by itself.
  if (renderer_ != nullptr && !(framebuffer_ && surfaceReplaced_)) return true;
  // The old renderer goes first, while the surface it draws into still exists (destroying its
  // texture runs what it still has queued).
  destroyRenderer();
  if (createRenderer()) return true;
  if (!failureReported_) {
    failureReported_ = true;
    std::fprintf(stderr, "zelto-race: cannot draw into the window (%s)\n", SDL_GetError());
  }
  return false;
}

bool Window::failed(const char* what) {
  if (!failureReported_) {
    failureReported_ = true;
    std::fprintf(stderr, "zelto-race: %s failed (%s); drawing the window again\n", what, SDL_GetError());
  }
  destroyRenderer();
  return false;
}

SDL_Rect Window::rowRect(const SDL_Rect& picture, int row) const {
  const int top = picture.y + row * picture.h / picture::kImageHeight;
  const int bottom = picture.y + (row + 1) * picture.h / picture::kImageHeight;
  return SDL_Rect{picture.x, top, picture.w, bottom - top};
}

void Window::show(const picture::Image& image, picture::Rgb border, int firstY, int endY) {
  const bool borderChanged = !(border == border_);
  border_ = border;
  int firstRow = picture::kImageHeight;
  int endRow = 0;
  for (int y = std::max(firstY, 0); y < std::min(endY, picture::kImageHeight) &&
                                    static_cast<size_t>(y + 1) * picture::kImageWidth <= image.pixels.size();
       ++y) {
    // Rows are compared as they came; only a row that changed is converted.
    const size_t start = static_cast<size_t>(y) * picture::kImageWidth;
    const picture::Rgb* in = image.pixels.data() + start;
    picture::Rgb* shown = shownImage_.data() + start;
    if (std::memcmp(in, shown, sizeof(picture::Rgb) * picture::kImageWidth) == 0) continue;
    std::memcpy(shown, in, sizeof(picture::Rgb) * picture::kImageWidth);
    uint32_t* out = pixels_.data() + start;
    for (int x = 0; x < picture::kImageWidth; ++x) {
      out[x] = 0xFF000000u | (uint32_t{in[x].r} << 16) | (uint32_t{in[x].g} << 8) | uint32_t{in[x].b};
    }
    rowsChanged_[static_cast<size_t>(y)] = 1;
    firstRow = std::min(firstRow, y);
    endRow = y + 1;
  }
  // A renderer made now uploads the whole picture itself.
  const bool fresh = renderer_ == nullptr || (framebuffer_ && surfaceReplaced_);
  if (!rendererReady()) return;
  if (endRow > firstRow && !fresh) {
    const SDL_Rect rows{0, firstRow, picture::kImageWidth, endRow - firstRow};
    if (SDL_UpdateTexture(texture_, &rows, &pixels_[static_cast<size_t>(firstRow) * picture::kImageWidth],
                          picture::kImageWidth * 4) != 0) {
      failed("SDL_UpdateTexture");
      return;
    }
  }
  const bool whole = !framebuffer_ || borderChanged || !shown_;
  if (!whole && endRow <= firstRow) return;
  draw(whole, firstRow, endRow);
}

bool Window::draw(bool whole, int firstRow, int endRow) {
  int width = 0;
  int height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return failed("SDL_GetRendererOutputSize");
  const SDL_Rect picture = pictureRect(width, height, aspectCorrection_);
  if (whole) {
    if (SDL_SetRenderDrawColor(renderer_, border_.r, border_.g, border_.b, 255) != 0) {
      return failed("SDL_SetRenderDrawColor");
    }
    if (SDL_RenderClear(renderer_) != 0) return failed("SDL_RenderClear");
    firstRow = 0;
    endRow = picture::kImageHeight;
  }
  if (!framebuffer_) {
    if (SDL_RenderCopy(renderer_, texture_, nullptr, &picture) != 0) return failed("SDL_RenderCopy");
    SDL_RenderPresent(renderer_);
    shown_ = true;
    return true;
  }
  // Row by row, so that a strip drawn alone lands exactly where the whole picture puts it; only
  // the rows that changed, each run of them one strip for the display.
  std::vector<SDL_Rect> strips;
  for (int row = firstRow; row < endRow; ++row) {
    if (!whole && !rowsChanged_[static_cast<size_t>(row)]) continue;
    const SDL_Rect source{0, row, picture::kImageWidth, 1};
    const SDL_Rect target = rowRect(picture, row);
    if (target.h <= 0) continue;
    if (SDL_RenderCopy(renderer_, texture_, &source, &target) != 0) return failed("SDL_RenderCopy");
    if (!strips.empty() && strips.back().y + strips.back().h == target.y) {
      strips.back().h += target.h;
    } else {
      strips.push_back(target);
    }
  }
  std::fill(rowsChanged_.begin() + firstRow, rowsChanged_.begin() + endRow, 0);
  if (SDL_RenderFlush(renderer_) != 0) return failed("SDL_RenderFlush");
  // A size change queued since the renderer was made: the framebuffer drawn into is no longer the
  // window's, and the next draw starts afresh on the new one.
  if (surfaceReplaced_) return false;
  int updated = 0;
  if (whole) {
    updated = SDL_UpdateWindowSurface(window_);
  } else if (!strips.empty()) {
    updated = SDL_UpdateWindowSurfaceRects(window_, strips.data(), static_cast<int>(strips.size()));
  }
  if (updated != 0) return failed("SDL_UpdateWindowSurface");
  shown_ = true;
  return true;
}

void Window::redraw() {
  if (rendererReady()) draw(true, 0, picture::kImageHeight);
}

void Window::toggleFullscreen() {
  if (SDL_SetWindowFullscreen(window_, fullscreen_ ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    std::fprintf(stderr, "zelto-race: cannot switch full screen %s (%s)\n", fullscreen_ ? "off" : "on", SDL_GetError());
    return;
  }
  fullscreen_ = !fullscreen_;
}

void Window::pointerMoved(int x, int y, int64_t nowMicros) {
  pointerX_ = x;
  pointerY_ = y;
  pointerMovedMicros_ = nowMicros;
  updatePointer(nowMicros);
}

void Window::updatePointer(int64_t nowMicros) {
  bool overPicture = false;
  if (fullscreen_ && pointerX_ >= 0) {
    // The picture is placed in pixels; the pointer comes in the window's points.
    const auto [width, height, pixelWidth, pixelHeight] = sizes();
    if (width > 0 && height > 0) {
      const SDL_Rect picture = pictureRect(pixelWidth, pixelHeight, aspectCorrection_);
      const SDL_Point at{pointerX_ * pixelWidth / width, pointerY_ * pixelHeight / height};
      overPicture = SDL_PointInRect(&at, &picture) == SDL_TRUE;
    }
  }
  const bool shown = !overPicture && nowMicros - pointerMovedMicros_ < kPointerRestMicros;
  if (shown == pointerShown_) return;
  // A pointer that cannot be hidden stays as it is: the next update tries again.
  if (SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE) >= 0) pointerShown_ = shown;
}

int64_t Window::microsUntilPointerRests(int64_t nowMicros) const {
  if (!pointerShown_) return INT64_MAX;
  // A pointer that could not be hidden is tried again a second later.
  const int64_t left = pointerMovedMicros_ + kPointerRestMicros - nowMicros;
  return left > 0 ? left : 1'000'000;
}

picture::Image Window::capture() {
  if (!rendererReady()) return picture::Image{0, 0, {}};
  if (!framebuffer_) {
    // The drawable holds nothing readable after a present: draw once more, read, then present.
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return picture::Image{0, 0, {}};
    const SDL_Rect picture = pictureRect(width, height, aspectCorrection_);
    if (SDL_SetRenderDrawColor(renderer_, border_.r, border_.g, border_.b, 255) != 0 ||
        SDL_RenderClear(renderer_) != 0 || SDL_RenderCopy(renderer_, texture_, nullptr, &picture) != 0) {
      return picture::Image{0, 0, {}};
    }
  }
  int width = 0;
  int height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return picture::Image{0, 0, {}};
  std::vector<uint32_t> argb(static_cast<size_t>(width) * static_cast<size_t>(height));
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4) != 0) return picture::Image{0, 0, {}};
  if (!framebuffer_) SDL_RenderPresent(renderer_);
  picture::Image image;
  image.width = width;
  image.height = height;
  image.pixels.resize(argb.size());
  for (size_t i = 0; i < argb.size(); ++i) {
    image.pixels[i] = {static_cast<uint8_t>(argb[i] >> 16), static_cast<uint8_t>(argb[i] >> 8),
                       static_cast<uint8_t>(argb[i])};
  }
  return image;
}

}  // namespace platform::sdl
