// Frames composed per second: a race frame (graphics screen, doubled both ways) and a full text
// frame of 80 columns with blinking cells; and PNG files written of each, as the headless `png` command does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/frame.h"
#include "platform/shared/picture/picture.h"
#include "platform/shared/png/png_writer.h"

namespace {

// A linear congruential generator modulo 2^32. Its lowest bits repeat quickly (bit 0 just
// alternates), so the shift drops eight of them and leaves 24.
uint32_t nextRandom(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// A course-like picture: background 10, palette 0, lanes of lines and scattered figures.
platform::Frame raceFrame() {
  platform::Frame frame;
  frame.mode = platform::ScreenMode::Graphics;
  frame.width = 40;
  frame.graphicsBackground = 10;
  frame.graphicsBright = true;
  // The fixed seed gives the same picture on every run. Rows 0, 24, 48 and so on are solid 3;
  // elsewhere one pixel in seven draws a value from 0 to 3, so about 3 in 28 are not 0.
  uint32_t state = 1;
  for (int y = 0; y < platform::kPixelHeight; ++y)
    for (int x = 0; x < platform::kPixelWidth; ++x)
      frame.pixel(x, y) = static_cast<uint8_t>(y % 24 == 0 ? 3 : (nextRandom(state) % 7 == 0 ? nextRandom(state) % 4 : 0));
  return frame;
}

platform::Frame textFrame() {
  platform::Frame frame;
  uint32_t state = 2;
  // The casts keep the low 8 of 24 bits, so both bytes range over 0 to 255; braces fix the order
  // of the two calls.
  for (auto& cell : frame.cells)
    cell = {static_cast<uint8_t>(nextRandom(state)), static_cast<uint8_t>(nextRandom(state))};
  frame.cursorVisible = true;
  frame.cursorRow = 12;
  frame.cursorColumn = 30;
  return frame;
}

// The phase flips on each pass, so the time is an average over both phases.
void composeFrames(benchmark::State& state, const platform::Frame& frame) {
  picture::Image image;
  bool phase = false;
  for (auto _ : state) {
    picture::compose(frame, phase, phase, image);
    phase = !phase;
    // Together with the clobber below, this makes the compiler treat the pixels as read, so the
    // composing is not optimized away.
    benchmark::DoNotOptimize(image.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ComposeRaceFrame(benchmark::State& state) { composeFrames(state, raceFrame()); }
void BM_ComposeTextFrame(benchmark::State& state) { composeFrames(state, textFrame()); }

// The picture is composed once, before the timed loop, so only the writing is measured.
void writePngFiles(benchmark::State& state, const platform::Frame& frame) {
  picture::Image image;
  picture::compose(frame, true, true, image);
  // The process id keeps benchmarks running at the same time off each other's file.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("picture_bench_" + std::to_string(getpid()) + ".png")).string();
  std::string error;
  for (auto _ : state) {
    if (!picture::writePng(path, image, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  // Each pass overwrites the same path, so this is the size of one file; it must be read before
  // the removal.
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations());
}

void BM_WritePngRaceFrame(benchmark::State& state) { writePngFiles(state, raceFrame()); }
void BM_WritePngTextFrame(benchmark::State& state) { writePngFiles(state, textFrame()); }

}  // namespace

BENCHMARK(BM_ComposeRaceFrame);
BENCHMARK(BM_ComposeTextFrame);
// File writing is reported in milliseconds, composing in the library's default nanoseconds.
BENCHMARK(BM_WritePngRaceFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePngTextFrame)->Unit(benchmark::kMillisecond);
