// Placeholder until the sound player is written.
#include "console/sound_player.h"

namespace console {
SoundPlayer::SoundPlayer(platform::Platform& platform) : platform_(platform) {}
bool SoundPlayer::tryEnqueue(const SoundEntry&, int64_t) { return true; }
bool SoundPlayer::idle() const { return true; }
bool SoundPlayer::finishedQueued() const { return true; }
void SoundPlayer::advanceTo(int64_t) {}
int SoundPlayer::stepUnit() { return 0; }
}  // namespace console
