// The speaker as samples: the reported entries laid out as units, one unit every 120 rendered
// samples, the square wave, its ramps and the bell; and the whole path through SDL's disk audio driver.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/host.h"
#include "console/sound.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/shared/sound/tone_renderer.h"
#include "platform/shared/sound/tone_schedule.h"
#include "platform/sdl/private/window_platform.h"
#include "tests/support/environment.h"
#include "tests/support/test_platform.h"

namespace {

using platform::sound::ToneRenderer;
constexpr int kUnit = ToneRenderer::kSamplesPerUnit;
constexpr int kFull = ToneRenderer::kAmplitude;
constexpr int kRamp = ToneRenderer::kRampSamples;

// Plays a list of units (a frequency each), then silence; counts the steps.
class UnitList : public platform::sound::UnitSource {
 public:
  explicit UnitList(std::vector<int> units) : units_(std::move(units)) {}
  int nextUnit() override {
    const size_t step = steps++;
    return step < units_.size() ? units_[step] : 0;
  }
  size_t steps = 0;

 private:
  std::vector<int> units_;
};

std::vector<int> units(int frequencyHz, int count) { return std::vector<int>(static_cast<size_t>(count), frequencyHz); }

std::vector<int> concat(std::vector<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<int16_t> renderAll(ToneRenderer& renderer, int samples, int chunk = ToneRenderer::kSampleRateHz) {
  std::vector<int16_t> out(static_cast<size_t>(samples));
  for (int done = 0; done < samples; done += chunk) renderer.render(out.data() + done, std::min(chunk, samples - done));
  return out;
}

// Frequency from the sign changes of a square wave over [from, to).
double measuredHz(const std::vector<int16_t>& samples, size_t from, size_t to) {
  int changes = 0;
  for (size_t i = from + 1; i < to; ++i) changes += (samples[i] > 0) != (samples[i - 1] > 0);
  return changes / 2.0 * ToneRenderer::kSampleRateHz / static_cast<double>(to - from);
}

TEST(SdlToneRenderer, StepsThePlayerOnceEvery120RenderedSamples) {
  struct Case {
    int samples;
    int chunk;  // the audio device's buffer size
    size_t steps;
  };
  const Case cases[] = {
      {1, 1, 1}, {120, 120, 1}, {121, 121, 2}, {240, 1, 2}, {4800, 480, 40}, {4800, 512, 40}, {4801, 37, 41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.samples << " samples in chunks of " << c.chunk);
    UnitList source({});
    ToneRenderer renderer(&source);
    renderAll(renderer, c.samples, c.chunk);
    EXPECT_EQ(source.steps, c.steps);
  }
}

TEST(SdlToneRenderer, SquareWaveAtTheUnitsFrequency) {
  for (int frequency : {37, 200, 500, 1047, 1568, 1976}) {
    SCOPED_TRACE(frequency);
    UnitList source(units(frequency, 400));
    ToneRenderer renderer(&source);
    const std::vector<int16_t> out = renderAll(renderer, 400 * kUnit);
    EXPECT_NEAR(measuredHz(out, kRamp, out.size()), frequency, frequency * 0.01 + 1.5);
    EXPECT_EQ(*std::max_element(out.begin() + kRamp, out.end()), kFull);
    EXPECT_EQ(*std::min_element(out.begin() + kRamp, out.end()), -kFull);
  }
}

// The volume scales the tone and the bell; at 0 nothing comes out, but the units are taken at the
// same pace, so that every wait on the player keeps its length.
TEST(SdlToneRenderer, VolumeScalesTheSoundAndKeepsThePace) {
  struct Case {
    int volume;
    int peak;
  };
  const Case cases[] = {{0, 0}, {1, kFull / 50}, {25, kFull / 2}, {50, kFull}, {100, 2 * kFull}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume);
    UnitList source(concat({units(500, 40), units(0, 10)}));
    ToneRenderer renderer(&source);
    renderer.setVolume(c.volume);
    const std::vector<int16_t> tone = renderAll(renderer, 50 * kUnit, 480);
    EXPECT_EQ(source.steps, 50u);
    EXPECT_EQ(*std::max_element(tone.begin(), tone.end()), c.peak);
    EXPECT_EQ(*std::min_element(tone.begin(), tone.end()), -c.peak);
    renderer.ringBell();
    const std::vector<int16_t> bell = renderAll(renderer, ToneRenderer::kBellSamples, 480);
    EXPECT_EQ(*std::max_element(bell.begin(), bell.end()), c.peak);
  }
}

// A tone lasts exactly its units; its start and end ramp over a few samples instead of jumping.
TEST(SdlToneRenderer, ToneLastsItsUnitsWithRampedEdges) {
  UnitList source(concat({units(0, 10), units(1000, 11), units(0, 10)}));
  ToneRenderer renderer(&source);
  const std::vector<int16_t> out = renderAll(renderer, 31 * kUnit, 480);
  const size_t start = 10 * kUnit;
  const size_t end = 21 * kUnit;
  for (size_t i = 0; i < start; ++i) ASSERT_EQ(out[i], 0) << i;
  // Ramp up: no sample jumps by more than one ramp step until the gain is full.
  EXPECT_NE(out[start], 0);
  for (size_t i = start; i < start + kRamp; ++i) EXPECT_LE(std::abs(out[i]), kFull * static_cast<int>(i - start + 1) / kRamp) << i;
  for (size_t i = start + kRamp; i < end; ++i) ASSERT_EQ(std::abs(out[i]), kFull) << i;
  // Ramp down after the last unit, then silence.
  for (size_t i = end; i < end + kRamp; ++i) {
    EXPECT_LT(std::abs(out[i]), kFull) << i;
    EXPECT_LE(std::abs(out[i]), kFull * static_cast<int>(end + kRamp - i) / kRamp) << i;
  }
  EXPECT_NE(out[end], 0);
  for (size_t i = end + kRamp; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
}

// Tones back to back: full amplitude straight through the change, and the wave keeps its phase
// (the half periods at the boundary are neither cut short nor doubled).
TEST(SdlToneRenderer, TonesBackToBackKeepAmplitudeAndPhase) {
  UnitList source(concat({units(500, 11), units(200, 15)}));
  ToneRenderer renderer(&source);
  const std::vector<int16_t> out = renderAll(renderer, 26 * kUnit, 512);
  const int boundary = 11 * kUnit;
  for (int i = kRamp; i < 26 * kUnit; ++i) ASSERT_EQ(std::abs(out[static_cast<size_t>(i)]), kFull) << i;
  // The run of equal signs that spans the boundary lies between a 500 Hz and a 200 Hz half period.
  int first = boundary;
  while (first > 0 && (out[static_cast<size_t>(first - 1)] > 0) == (out[static_cast<size_t>(boundary)] > 0)) --first;
  int last = boundary;
  while (last + 1 < 26 * kUnit && (out[static_cast<size_t>(last + 1)] > 0) == (out[static_cast<size_t>(boundary)] > 0)) ++last;
  const int run = last - first + 1;
  EXPECT_GE(run, 1);
  EXPECT_LE(run, ToneRenderer::kSampleRateHz / 200 / 2 + 1);
  EXPECT_NEAR(measuredHz(out, 0, static_cast<size_t>(boundary)), 500, 10);
  EXPECT_NEAR(measuredHz(out, static_cast<size_t>(boundary), out.size()), 200, 10);
}

TEST(SdlToneRenderer, BellSoundsATenthOfASecondAt800Hz) {
  UnitList source({});
  ToneRenderer renderer(&source);
  renderAll(renderer, 480);
  renderer.ringBell();
  const std::vector<int16_t> out = renderAll(renderer, ToneRenderer::kSampleRateHz / 5, 480);
  const size_t length = ToneRenderer::kSampleRateHz / 10;
  EXPECT_NEAR(measuredHz(out, 0, length), 800, 10);
  EXPECT_EQ(*std::max_element(out.begin(), out.begin() + static_cast<long>(length)), kFull);
  for (size_t i = length; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
  EXPECT_LE(std::abs(out[0]), kFull / kRamp);
  EXPECT_LE(std::abs(out[length - 1]), kFull / kRamp);
}

// The console's player reports its entries; laid out on the grid they keep exactly their units,
// one after another without a gap; after silence an entry starts at the next unit.
TEST(SdlToneSchedule, ReportedEntriesKeepTheirUnitsAndOrder) {
  struct Recorder : testing_support::TestPlatform {
    void soundEvent(const platform::SoundEvent& event) override {
      TestPlatform::soundEvent(event);
      if (event.kind != platform::SoundEvent::Kind::Bell)
        schedule.add(event.kind == platform::SoundEvent::Kind::Tone ? event.frequencyHz : 0, event.lengthUnits,
                     event.atMicros);
    }
    platform::sound::ToneSchedule schedule;
  } platform;
  console::Host host(platform);
  console::Sound sound(host);
  ASSERT_TRUE(sound.tone(500, 0.5f));
  ASSERT_TRUE(sound.tone(400, 0.15f));
  ASSERT_TRUE(sound.play("l8g"));
  while (!host.player().idle()) {
    host.pump();
    host.idle({});
  }
  ASSERT_EQ(platform.sounds.size(), 4u);
  const int64_t first = platform.sounds.front().atMicros;
  platform::sound::ToneSchedule& schedule = platform.schedule;
  schedule.skipSilence(first - 1000);
  EXPECT_TRUE(schedule.startsNext()) << "nothing can come before an entry already known";
  EXPECT_EQ(schedule.gridMicros(), first);
  std::vector<int> heard;
  while (schedule.nextUnitKnown(first)) heard.push_back(schedule.nextUnit());
  EXPECT_EQ(heard, concat({units(500, 11), units(400, 3), units(1568, 87), units(0, 12)}));
  EXPECT_FALSE(schedule.playing());
  EXPECT_FALSE(schedule.nextUnitKnown(schedule.gridMicros() - 1))
      << "silence past the last entry is settled only once the player has passed it";
  EXPECT_TRUE(schedule.nextUnitKnown(schedule.gridMicros()));

  // Silence before a tone is passed over up to the tone's time; units rendered while the grid
  // stands short of a tone's time are silent, and the tone starts at the first unit at or after it.
  const int64_t silent = schedule.gridMicros();
  schedule.add(300, 2, silent + 10'000);
  EXPECT_TRUE(schedule.nextUnitKnown(INT64_MIN)) << "a known entry settles the silence before it";
  EXPECT_EQ(schedule.nextUnit(), 0);  // at 0, 2.5, 5 and 7.5 ms: before the tone
  EXPECT_EQ(schedule.nextUnit(), 0);
  EXPECT_EQ(schedule.nextUnit(), 0);
  EXPECT_EQ(schedule.nextUnit(), 0);
  EXPECT_EQ(schedule.nextUnit(), 300);
  EXPECT_EQ(schedule.nextUnit(), 300);
  EXPECT_EQ(schedule.nextUnit(), 0);
  schedule.add(200, 1, silent + 60'000);
  schedule.skipSilence(INT64_MIN);
  EXPECT_EQ(schedule.gridMicros(), silent + 60'000) << "the silence up to a known tone is passed over at once";
  EXPECT_EQ(schedule.nextUnit(), 200);
}

std::vector<int16_t> readRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  std::copy_n(bytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
  return samples;
}

// Through SDL's disk driver: a tone of 24 ticks comes out as exactly 528 units of samples, behind
// the output's lead of silence; tones queued back to back, as the sirens are, follow each other
// without a gap.
TEST(SdlAudioDevice, TonesThroughTheDiskDriver) {
  // A name of this process's own: runs side by side must not share the file.
  const std::string file = testing::TempDir() + "sdl_audio_test." + std::to_string(getpid()) + ".raw";
  setEnvironment("SDL_VIDEODRIVER", "offscreen");
  setEnvironment("SDL_AUDIODRIVER", "disk");
  setEnvironment("SDL_DISKAUDIOFILE", file.c_str());
  std::unique_ptr<platform::Platform> window = platform::sdl::openWindow({1, false, false});
  ASSERT_TRUE(window);
  auto& backend = dynamic_cast<platform::sdl::WindowPlatform&>(*window);
  double renderMs = 0;
  double aheadMs = 0;
  double deviceMs = 0;
  int onsetAheadSamples = 0;
  int leadSamples = 0;
  {
    console::Host host(backend);
    console::Sound sound(host);
    ASSERT_NE(backend.audio(), nullptr) << "the disk driver did not open";
    host.countSteps(200);  // 0.1 s of silence first
    const auto called = std::chrono::steady_clock::now();
    ASSERT_TRUE(sound.tone(1568, 24));
    while (!host.player().idle()) {
      host.pump();
      host.idle({});
    }
    const auto onset = backend.audio()->lastOnset();
    ASSERT_TRUE(onset);
    renderMs = std::chrono::duration<double, std::milli>(onset->renderedAt - called).count();
    aheadMs = onset->queuedAheadSamples * 1000.0 / ToneRenderer::kSampleRateHz;
    deviceMs = backend.audio()->deviceSamples() * 1000.0 / ToneRenderer::kSampleRateHz;
    onsetAheadSamples = onset->queuedAheadSamples;
    leadSamples = backend.audio()->leadSamples();
    host.countSteps(200);
    // A falling siren: 3-unit tones one after another.
    for (int frequency = 450; frequency >= 400; --frequency) ASSERT_TRUE(sound.tone(frequency, 0.15f));
    while (!host.player().idle()) {
      host.pump();
      host.idle({});
    }
    host.countSteps(200);
  }
  window.reset();  // closes the device and flushes the file
  // The time from the call to the first sample is wall-clock time: printed for scripts/bench.sh,
  // never asserted. What the program decides is asserted: after silence nothing is queued but the
  // lead of silence put ahead of the tone (the device may have taken some of it meanwhile).
  std::printf("tone call to its first sample: rendered after %.2f ms behind %.2f ms of queued sound, "
              "then a device buffer of %.2f ms\n", renderMs, aheadMs, deviceMs);
  // The same as one key=value line for scripts.
  std::printf("zr-audio-latency render_ms=%.2f queued_ms=%.2f device_ms=%.2f total_ms=%.2f\n", renderMs, aheadMs,
              deviceMs, renderMs + aheadMs + deviceMs);
  EXPECT_LE(onsetAheadSamples, leadSamples);

  const std::vector<int16_t> samples = readRaw(file);
  const auto loud = [](int16_t s) { return std::abs(s) > kFull / 2; };
  const auto silent = [](int16_t s) { return s == 0; };
  const auto onset = std::find_if(samples.begin(), samples.end(), loud);
  ASSERT_NE(onset, samples.end());
  const auto toneEnd = std::find_if(onset, samples.end(), silent);
  // The ramps put both edges half a ramp late, so the loud stretch is the tone's exact length.
  const auto loudEnd = std::find_if(std::make_reverse_iterator(toneEnd), samples.rend(), loud).base();
  EXPECT_NEAR(loudEnd - onset, 528 * kUnit, 2);
  const size_t from = static_cast<size_t>(onset - samples.begin()) + kRamp;
  EXPECT_NEAR(measuredHz(samples, from, from + 480 * kUnit), 1568, 5);

  // The siren: 51 tones of 3 units, loud from the first to the last without a silent sample.
  const auto sirenStart = std::find_if(toneEnd, samples.end(), loud);
  ASSERT_NE(sirenStart, samples.end());
  const auto sirenSilence = std::find_if(sirenStart, samples.end(), silent);
  const auto sirenEnd = std::find_if(std::make_reverse_iterator(sirenSilence), samples.rend(), loud).base();
  EXPECT_NEAR(sirenEnd - sirenStart, 51 * 3 * kUnit, 2);
  const size_t sirenFrom = static_cast<size_t>(sirenStart - samples.begin()) + kRamp;
  EXPECT_NEAR(measuredHz(samples, sirenFrom, sirenFrom + 50 * 3 * kUnit), 425, 10);
  if (!getenv("ZR_KEEP_RAW")) std::remove(file.c_str());
}

}  // namespace
