// The two signals as sound, in Web Audio: X on the left, sin(2 pi f t), Y on
// the right, (A/100) cos(m 2 pi f t + p pi/6), f = 220 Hz, Y clipped past
// full scale. Runs before page.js in the page's script; page.js builds the
// graph on a running AudioContext, and the page's tests build the same
// graph on an OfflineAudioContext.
//
// Oscillators with PeriodicWaves, not an AudioWorklet: the browser runs
// them natively on its audio thread with no script per sample, a worklet's
// module would have to come from a blob: or data: address that a content
// policy may forbid and that file: pages load unevenly, and rendering them
// offline is the same graph. X is an oscillator at f whose wave is its first
// harmonic, sin; Y is an oscillator at f too, whose wave is harmonic |m|
// alone, with Y's amplitude and phase, so that Y stays locked to X: all
// oscillators start at one instant, and a new wave keeps the oscillator's
// phase. A key changes Y by a short crossfade between two such oscillators,
// the new wave on the silent one, with no click and no timer.
var xyscopeSound = (function () {
  "use strict";
  const F = 220;
  // The highest tone a person hears.
  const AUDIBLE = 20000;
  // A key's crossfade, and the fade in and out, in seconds: short enough to
  // follow a held key (a press every 50 ms), long enough to make no click.
  const RAMP = 0.015;
  // Full scale on both channels is this much of the device's: a comfortable
  // level for a room, not the loudest.
  const VOLUME = 0.3;
  // The graph's sample rate, which the browser converts to the device's. A
  // PeriodicWave leaves out the harmonics that lie in the top third or so
  // below half the sample rate: at 48 kHz it would fade Y's harmonic from
  // some 15 kHz on and drop it past 19 kHz; at 96 kHz it keeps each up to
  // 30 kHz, so every tone to 20 kHz sounds at its amplitude.
  const RATE = 96000;

  // Why Y gives no tone, in words for the page's note, or "".
  function whySilent({ amplitude, multiplier }, sampleRate) {
    const hz = Math.abs(multiplier) * F;
    if (multiplier === 0) return "при множителе частоты 0 сигнал Y постоянен и звука не даёт";
    if (amplitude === 0) return "при амплитуде 0 сигнала Y нет";
    const tone = `${Math.abs(multiplier)} × ${F} Гц = ${hz} Гц`;
    if (2 * hz > sampleRate) return `${tone} — выше половины частоты дискретизации (${sampleRate / 2} Гц), и такой тон исказился бы`;
    if (hz > AUDIBLE) return `${tone} — выше 20 кГц, такой звук не слышен`;
    return "";
  }

  // Y's wave: harmonic |m| of f with (A/100) and the phase; cos(-x + a) is
  // cos(x - a), so a negative m turns the phase back. Nothing when silent.
  // As a PeriodicWave takes them: real[k] cos(k w t) + imag[k] sin(k w t).
  function coefficients({ amplitude, multiplier, phase }, why) {
    const harmonic = why ? 1 : Math.abs(multiplier);
    const real = new Float32Array(harmonic + 1);
    const imag = new Float32Array(harmonic + 1);
    if (!why) {
      const a = amplitude / 100;
      const turn = Math.sign(multiplier) * phase * (Math.PI / 6);
      real[harmonic] = a * Math.cos(turn);
      imag[harmonic] = -a * Math.sin(turn);
    }
    return { real, imag, harmonic };
  }

  // The graph on context, its output a stereo node to connect.
  function sound(context) {
    const wave = (real, imag) => context.createPeriodicWave(real, imag, { disableNormalization: true });
    const output = context.createGain();
    const merger = context.createChannelMerger(2);
    merger.connect(output);
    const x = context.createOscillator();
    x.frequency.value = F;
    x.setPeriodicWave(wave(new Float32Array([0, 0]), new Float32Array([0, 1])));
    x.connect(merger, 0, 0);
    // Past +-1 the curve's ends hold: the clip of an overdriven input.
    const clip = context.createWaveShaper();
    clip.curve = new Float32Array([-1, 1]);
    clip.connect(merger, 0, 1);
    const voices = [0, 1].map(() => {
      const osc = context.createOscillator();
      osc.frequency.value = F;
      const fade = context.createGain();
      fade.gain.value = 0;
      osc.connect(fade).connect(clip);
      return { osc, fade };
    });
    const start = context.currentTime;
    output.gain.setValueAtTime(0, start);
    output.gain.linearRampToValueAtTime(VOLUME, start + RAMP);
    for (const node of [x, ...voices.map((v) => v.osc)]) node.start(start);

    let active = 1;
    let shown = null;
    // Ramps a gain from where it is now to `to`.
    const rampTo = (param, to, at) => {
      param.cancelScheduledValues(at);
      param.setValueAtTime(param.value, at);
      param.linearRampToValueAtTime(to, at + RAMP);
    };
    return {
      output,
      // Sounds Y for the settings { amplitude, multiplier, phase }; returns
      // why it is silent, or "".
      set(settings) {
        const why = whySilent(settings, context.sampleRate);
        const { real, imag, harmonic } = coefficients(settings, why);
        const now = context.currentTime;
        const next = voices[1 - active];
        next.osc.setPeriodicWave(wave(real, imag));
        rampTo(next.fade.gain, 1, now);
        rampTo(voices[active].fade.gain, 0, now);
        active = 1 - active;
        shown = { ...settings, harmonic, real: real[harmonic], imag: imag[harmonic], silent: why };
        return why;
      },
      // What Y now sounds, for the page's tests.
      state: () => shown,
      // Fades out, then calls done once the sound has ended.
      stop(done) {
        const now = context.currentTime;
        rampTo(output.gain, 0, now);
        x.onended = done;
        for (const node of [x, ...voices.map((v) => v.osc)]) node.stop(now + RAMP);
      },
    };
  }

  return Object.assign(sound, { F, AUDIBLE, RAMP, VOLUME, RATE, whySilent });
})();
