// Tones and music strings on the virtual clock: a call is refused cleanly (nothing queued, the
// default length kept) or played to its end without a gap, and it always returns.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "console/host.h"
#include "console/sound.h"
#include "tests/support/test_platform.h"

namespace {

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "music fuzz: %s\n", what);
  std::abort();
}

// Every entry starts where the one before ends; returns the units of them all.
int64_t checkedUnits(const testing_support::TestPlatform& platform, size_t from) {
  int64_t units = 0;
  for (size_t i = from; i < platform.sounds.size(); ++i) {
    const platform::SoundEvent& event = platform.sounds[i];
    if (event.lengthUnits < 1 || event.lengthUnits > 65535) fault("entry length");
    if (i > from) {
      const platform::SoundEvent& before = platform.sounds[i - 1];
      if (event.atMicros != before.atMicros + before.lengthUnits * console::kMicrosPerUnit) fault("gap between entries");
    }
    units += event.lengthUnits;
  }
  return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Long tunes only take longer on the virtual clock; short ones reach every path.
  if (size < 6 || size > 512) return 0;
  testing_support::TestPlatform platform;
  console::Host host(platform);
  console::Sound sound(host);

  int16_t frequencyHz;
  float durationTicks;
  std::memcpy(&frequencyHz, data, sizeof frequencyHz);
  std::memcpy(&durationTicks, data + 2, sizeof durationTicks);
  if (sound.tone(frequencyHz, durationTicks)) {
    if (frequencyHz < 0 || (frequencyHz > 0 && frequencyHz < 37)) fault("illegal frequency accepted");
    if (platform.sounds.size() > 1) fault("one tone, several entries");
    if (!platform.sounds.empty() && platform.sounds[0].frequencyHz != frequencyHz) fault("tone pitch");
  } else if (!platform.sounds.empty()) {
    fault("refused tone sounded");
  }

  const std::string music(reinterpret_cast<const char*>(data + 6), size - 6);
  const int defaultLength = sound.music().defaultLength;
  const size_t first = platform.sounds.size();  // the tone's entry, reported as it started
  const bool played = sound.play(music);
  if (played && !host.player().finishedQueued()) fault("returned before the tune's last unit");
  // Let whatever is still sounding end, so that every entry has been reported.
  platform.advance(65536 * console::kMicrosPerUnit);
  host.now();
  if (!host.player().idle()) fault("player still busy long after the end");
  checkedUnits(platform, 0);
  if (!played) {
    if (platform.sounds.size() != first) fault("refused string queued entries");
    if (sound.music().defaultLength != defaultLength) fault("refused string changed the default length");
  } else {
    const std::set<int> pitches = {0, 1047, 1175, 1319, 1397, 1568, 1760, 1976};
    for (size_t i = first; i < platform.sounds.size(); ++i) {
      if (!pitches.count(platform.sounds[i].frequencyHz)) fault("pitch outside octave 4");
    }
    if (sound.music().defaultLength < 1 || sound.music().defaultLength > 64) fault("default length out of range");
  }
  return 0;
}
