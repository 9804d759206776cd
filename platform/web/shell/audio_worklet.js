// The speaker: plays the units the program posts, each at the audio frame it was rendered for,
// and silence wherever nothing was posted. Units come as 16-bit samples at 48 kHz.
class ZeltoRaceSpeaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.units = [];       // {frame, samples}, in the order of their frames
    this.recording = null; // every unit received, while a test asks for it
    this.port.onmessage = (event) => {
      const message = event.data;
      if (message.samples) {
        this.units.push(message);
        // `at`: the worklet's frame when the unit came; one whose own frame is before it came late.
        if (this.recording) this.recording.push({ frame: message.frame, at: currentFrame, samples: Array.from(message.samples) });
      } else if ('record' in message) {
        this.recording = message.record ? [] : null;
      } else if (message.report) {
        this.port.postMessage({ recorded: this.recording || [] });
      }
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const start = currentFrame;
    const end = start + out.length;
    out.fill(0);
    while (this.units.length > 0) {
      const unit = this.units[0];
      const unitEnd = unit.frame + unit.samples.length;
      if (unitEnd <= start) {
        this.units.shift();  // came too late to be heard
        continue;
      }
      if (unit.frame >= end) break;
      const from = Math.max(start, unit.frame);
      const to = Math.min(end, unitEnd);
      for (let frame = from; frame < to; ++frame) out[frame - start] = unit.samples[frame - unit.frame] / 32768;
      if (unitEnd > end) break;
      this.units.shift();
    }
    return true;
  }
}

registerProcessor('zelto-race-speaker', ZeltoRaceSpeaker);
