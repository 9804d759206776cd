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
#include <utility>
#include <vector>

#include "console/host.h"
#include "console/sound.h"
#include "platform/forwarding.h"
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

// Samples split at their silences: the sound without them, and where in it each silence between two
// sounds falls, with its length. A sound is never 0 (the ramps start one step above it), so the
// zeros are the silences.
struct Silences {
  std::vector<int16_t> sound;
  std::vector<std::pair<size_t, size_t>> gaps;  // (samples of sound before it, its length)
};

Silences splitAtSilences(const std::vector<int16_t>& samples) {
  Silences split;
  size_t zeros = 0;
  for (int16_t sample : samples) {
    if (sample == 0) {
      ++zeros;
      continue;
    }
    if (zeros > 0 && !split.sound.empty()) split.gaps.emplace_back(split.sound.size(), zeros);
    zeros = 0;
    split.sound.push_back(sample);
  }
  return split;
}

// What the output renders of the entries the player reported: an entry that starts as the one
// before it ends follows it without a gap, any other comes after silence. How long a silence lasts
// on the output is not the player's: the output catches up with the player there.
std::vector<int16_t> renderedEntries(const std::vector<platform::SoundEvent>& events) {
  std::vector<int> list;
  int64_t end = 0;
  for (const platform::SoundEvent& event : events) {
    if (event.kind == platform::SoundEvent::Kind::Bell) continue;
    if (!list.empty() && event.atMicros != end) list.push_back(0);
    const int frequency = event.kind == platform::SoundEvent::Kind::Tone ? event.frequencyHz : 0;
    list.insert(list.end(), static_cast<size_t>(event.lengthUnits), frequency);
    end = event.atMicros + event.lengthUnits * platform::sound::ToneSchedule::kMicrosPerUnit;
  }
  list.push_back(0);  // the last ramp down
  UnitList source(list);
  ToneRenderer renderer(&source);
  return renderAll(renderer, static_cast<int>(list.size()) * kUnit);
}

// How long this thread has waited to run, in microseconds, as the kernel counts it (0 where it
// does not say).
int64_t waitedToRunMicros() {
  std::ifstream stat("/proc/thread-self/schedstat");
  int64_t runningNs = 0;
  int64_t waitingNs = 0;
  return stat >> runningNs >> waitingNs ? waitingNs / 1000 : 0;
}

// Between the program and the window: keeps the entries the player reports, and how late the
// program came to feed the audio output because the kernel kept it from running. After each feed
// the output says when it needs the next; a feed after that moment is late by the time past it,
// but only as far as this thread waited to run meanwhile (a process stopped whole stops the device
// with it, and a feed late for that leaves no silence).
class EntryLog : public platform::ForwardingPlatform {
 public:
  explicit EntryLog(platform::sdl::WindowPlatform& window) : ForwardingPlatform(window), output_(*window.audio()) {}

  void soundEvent(const platform::SoundEvent& event) override {
    events.push_back(event);
    ForwardingPlatform::soundEvent(event);
  }
  void feedAudio(int64_t settledMicros) override {
    const int64_t now = inner().clockMicros();
    const int64_t waited = waitedToRunMicros();
    if (due_ != platform::Wait::kNever) starvedMicros += std::max<int64_t>(std::min(now - due_, waited - waited_), 0);
    waited_ = waited;
    ForwardingPlatform::feedAudio(settledMicros);
    const int64_t fed = inner().clockMicros();
    const int64_t until = output_.microsUntilNeeded(fed);
    due_ = until == platform::Wait::kNever ? until : fed + until;
  }

  std::vector<platform::SoundEvent> events;
  int64_t starvedMicros = 0;

 private:
  const platform::sdl::AudioOutput& output_;
  int64_t due_ = platform::Wait::kNever;
  int64_t waited_ = 0;
};

// Through SDL's disk driver: a tone of 24 ticks and then a falling siren of 3-unit tones queued
// back to back come out sample for sample as the renderer makes the entries the player reported:
// the tone exactly its 528 units behind the output's lead of silence, and the siren's tones one
// after another without a gap wherever the player let one follow the other (a program that comes
// later than the follow-on time to queue the next tone has a gap there, decided by the player).
// SDL plays silence of its own where its queue ran dry: no longer than the program came late to
// feed it because the kernel kept it waiting.
TEST(SdlAudioDevice, TonesThroughTheDiskDriver) {
  // A name of this process's own: runs side by side must not share the file.
  const std::string file = testing::TempDir() + "sdl_audio_test." + std::to_string(getpid()) + ".raw";
  setEnvironment("SDL_VIDEODRIVER", "offscreen");
  setEnvironment("SDL_AUDIODRIVER", "disk");
  setEnvironment("SDL_DISKAUDIOFILE", file.c_str());
  std::unique_ptr<platform::Platform> window = platform::sdl::openWindow({1, false, false});
  ASSERT_TRUE(window);
  auto& backend = dynamic_cast<platform::sdl::WindowPlatform&>(*window);
  ASSERT_NE(backend.audio(), nullptr) << "the disk driver did not open";
  const platform::sdl::AudioOutput& output = *backend.audio();
  EntryLog log(backend);
  double renderMs = 0;
  double aheadMs = 0;
  double deviceMs = 0;
  int onsetAheadSamples = 0;
  {
    console::Host host(log);
    console::Sound sound(host);
    host.countSteps(200);  // 0.1 s of silence first
    const auto called = std::chrono::steady_clock::now();
    ASSERT_TRUE(sound.tone(1568, 24));
    while (!host.player().idle()) {
      host.pump();
      host.idle({});
    }
    const auto onset = output.lastOnset();
    ASSERT_TRUE(onset);
    renderMs = std::chrono::duration<double, std::milli>(onset->renderedAt - called).count();
    aheadMs = onset->queuedAheadSamples * 1000.0 / ToneRenderer::kSampleRateHz;
    deviceMs = output.deviceSamples() * 1000.0 / ToneRenderer::kSampleRateHz;
    onsetAheadSamples = onset->queuedAheadSamples;
    // 0.1 s of silence, through the waits the log sees.
    for (const int64_t until = host.now() + 100'000; host.now() < until;) {
      host.pump();
      host.idle({until});
    }
    // A falling siren: 3-unit tones one after another.
    for (int frequency = 450; frequency >= 400; --frequency) ASSERT_TRUE(sound.tone(frequency, 0.15f));
    // The device's thread may have waited to run too, and the output trails the player by that
    // much: the device is closed once it has taken every sample (within 5 s).
    for (int wait = 0; wait < 500 && (!host.player().idle() || output.busy()); ++wait) {
      host.pump();
      host.idle({host.now() + 10'000});
    }
    ASSERT_FALSE(output.busy()) << "the output did not play out";
  }
  const int leadSamples = output.leadSamples();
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

  // The entries are the calls': the tone, then the siren, each of its length.
  std::vector<std::pair<int, int>> entries;
  for (const platform::SoundEvent& event : log.events) entries.emplace_back(event.frequencyHz, event.lengthUnits);
  std::vector<std::pair<int, int>> called = {{1568, 528}};
  for (int frequency = 450; frequency >= 400; --frequency) called.emplace_back(frequency, 3);
  ASSERT_EQ(entries, called);

  const Silences played = splitAtSilences(readRaw(file));
  const Silences rendered = splitAtSilences(renderedEntries(log.events));
  ASSERT_EQ(played.sound.size(), rendered.sound.size()) << "samples of sound";
  const auto differ = std::mismatch(played.sound.begin(), played.sound.end(), rendered.sound.begin());
  EXPECT_EQ(differ.first, played.sound.end()) << "the sound differs from sample " << differ.first - played.sound.begin();
  // Every silence between two of the player's entries is played; any other is SDL's.
  size_t decided = 0;
  size_t drySamples = 0;
  for (const auto& [at, length] : played.gaps) {
    const auto theirs = [at = at](const auto& gap) { return gap.first == at; };
    if (std::any_of(rendered.gaps.begin(), rendered.gaps.end(), theirs)) {
      ++decided;
    } else {
      drySamples += length;
    }
  }
  EXPECT_EQ(decided, rendered.gaps.size()) << "silences of the player's left out";
  const double dryMs = drySamples * 1000.0 / ToneRenderer::kSampleRateHz;
  std::printf("the siren in %zu piece(s); SDL's queue ran dry for %.2f ms, the program came %.2f ms late to feed it\n",
              rendered.gaps.size(), dryMs, log.starvedMicros / 1000.0);
  EXPECT_LE(dryMs, log.starvedMicros / 1000.0) << "the output ran dry with the program on time to feed it";
  if (!getenv("ZR_KEEP_RAW")) std::remove(file.c_str());
}

}  // namespace
