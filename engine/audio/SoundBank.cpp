/*
 * Synthesizes the game's sound effects from tones and filtered noise, with no sound files. Each
 * kind has a recipe of length, peak level and render function; Synthesize renders it into a
 * buffer, fades, normalizes and turns it into a clip. The tyre screeches take a path of their own
 * because they have to loop. Build stores the clips by kind value with the screeches after them,
 * and ClipAt and TyreScreech rely on that layout. Shared builds one bank at its first call, at a
 * rate that SetTimingOnly has to choose before then.
 */
#include "engine/audio/SoundBank.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
#include <chrono>
#include <cstdio>
#include <string>

namespace td {

using namespace synth;

namespace {

// Peak of every clip: a decibel of headroom at most, quieter for the small UI sounds.
constexpr float kLoud = 0.89f;

// The seed fixes the noise pattern, so two bursts with the same seed repeat the same noise;
// layered or repeated bursts are given their own. Arguments are positional, which is why calls
// with a seed also write out the default hold of 0.1.
Noise Hiss(float start, float gain, Envelope env, Filter filter, float hold = 0.1f, std::uint32_t seed = 7) {
    Noise n;
    n.start = start;
    n.gain = gain;
    n.env = env;
    n.filter = filter;
    n.hold = hold;
    n.seed = seed;
    return n;
}

// These helpers leave cutoffEnd at 0 for a filter that stays put; a second frequency makes it
// sweep there. A q of 0.707 is the flattest response without a resonant peak, and higher values
// make the cutoff ring.
Filter Lp(float cutoff, float cutoffEnd = 0, float q = 0.707f) {
    return {FilterMode::LowPass, cutoff, cutoffEnd, q};
}
Filter Hp(float cutoff, float cutoffEnd = 0, float q = 0.707f) {
    return {FilterMode::HighPass, cutoff, cutoffEnd, q};
}
Filter Bp(float cutoff, float cutoffEnd = 0, float q = 1.0f) {
    return {FilterMode::BandPass, cutoff, cutoffEnd, q};
}

// A struck bell-like note: the fundamental with a few decaying partials.
void Bell(Buffer& b, float start, float freq, float gain, float decay) {
    AddTone(b, MakeTone(Wave::Sine, start, freq, gain, Envelope::Pluck(0.002f, decay, 2.0f)));
    AddTone(b, MakeTone(Wave::Sine, start, freq * 2.0f, gain * 0.35f,
                        Envelope::Pluck(0.001f, decay * 0.6f, 2.0f)));
    // At 3.01 times the fundamental instead of 3, the top partial is slightly out of tune, as in
    // struck metal. It also decays in about a third of the time, so the note starts bright and
    // ends nearly pure.
    AddTone(b, MakeTone(Wave::Sine, start, freq * 3.01f, gain * 0.12f,
                        Envelope::Pluck(0.001f, decay * 0.35f, 2.0f)));
}

// A two-step coin ping: a short low note, then the ringing upper one.
void Coin(Buffer& b, float start, float freq, float gain, float ring = 0.3f) {
    Tone low = MakeTone(Wave::Square, start, freq, gain * 0.5f, {0.001f, 0.0f, 1.0f, 0.01f, 1.0f}, 0.06f);
    low.filter = Lp(6000);
    AddTone(b, low);
    const float hi = freq * 4.0f / 3.0f; // up a fourth
    // Starts at 0.06, just as the low note's hold ends, so the two join without a gap. If one of
    // these times changes, the other has to follow.
    Tone up = MakeTone(Wave::Square, start + 0.06f, hi, gain * 0.45f, Envelope::Pluck(0.001f, ring, 2.0f));
    up.filter = Lp(7000);
    AddTone(b, up);
    AddTone(b, MakeTone(Wave::Sine, start + 0.06f, hi * 2.0f, gain * 0.25f,
                        Envelope::Pluck(0.001f, ring * 0.7f, 2.0f)));
}

// An engine: a narrow pulse at the firing rate through a low-pass that opens
// with the revs, plus intake noise.
void EngineVoice(Buffer& b, float start, const Contour& revs, float length, float gain, float cutoff,
                 float cutoffEnd, std::uint32_t seed) {
    Tone e = MakeTone(Wave::Square, start, revs.hz[0], gain, {0.03f, 0.0f, 1.0f, 0.2f, 2.0f}, length - 0.2f);
    e.contour = revs;
    e.pulseWidth = 0.22f;
    e.jitterHz = 25;
    e.jitterAmount = 0.02f;
    e.roughness = 0.25f;
    e.filter = Lp(cutoff, cutoffEnd, 1.2f);
    e.seed = seed;
    AddTone(b, e);
    // Copied after the pulse is complete, so it follows the same revs. Every contour point is
    // halved, not just the first, to keep it an octave below all the way: 125 Hz in the pulse is
    // 62.5 Hz here.
    Tone sub = e; // the body: a saw an octave down
    sub.wave = Wave::Saw;
    sub.gain = gain * 0.6f;
    for (int i = 0; i < sub.contour.count; ++i)
        sub.contour.hz[i] *= 0.5f;
    sub.filter = Lp(cutoff * 0.5f, cutoffEnd * 0.5f, 0.9f);
    // Separate seeds keep the random wander of pulse, saw and noise from moving in step.
    sub.seed = seed + 3;
    AddTone(b, sub);
    AddNoise(b, Hiss(start, gain * 0.25f, {0.05f, 0.0f, 1.0f, 0.2f, 2.0f}, Bp(cutoff, cutoffEnd, 0.8f),
                     length - 0.2f, seed + 5));
}

// The gains set the balance between the voices, since Synthesize normalizes the result. They also
// decide how hard the sum drives Saturate, so raising one voice changes the grit of the whole
// crash.
void KillCar(Buffer& b) {
    // Impact: a broadband burst that darkens, a low thump, metal ringing, debris.
    AddNoise(b, Hiss(0.0f, 1.0f, Envelope::Pluck(0.001f, 0.75f, 2.5f), Lp(7000, 220, 0.9f)));
    Tone thump = MakeTone(Wave::Sine, 0.0f, 150, 1.0f, Envelope::Pluck(0.001f, 0.3f, 2.0f));
    thump.freqEnd = 42;
    thump.hold = 0.25f;
    AddTone(b, thump);
    const float metal[] = {523.0f, 797.0f, 1187.0f, 1643.0f};
    for (int i = 0; i < 4; ++i) {
        // The pitches are not multiples of one another, so they read as bent metal and not as a
        // chord. Higher ones die sooner: the decay runs from 0.35 down to 0.20 seconds.
        Tone m = MakeTone(Wave::Triangle, 0.005f, metal[i], 0.16f,
                          Envelope::Pluck(0.001f, 0.35f - 0.05f * i, 3.0f));
        m.jitterHz = 30;
        m.jitterAmount = 0.01f;
        m.seed = 11 + i;
        AddTone(b, m);
    }
    AddNoise(b, Hiss(0.11f, 0.5f, Envelope::Pluck(0.002f, 0.3f, 3.0f), Bp(2200, 900, 1.2f), 0.1f, 21));
    Noise crunch = Hiss(0.02f, 0.35f, Envelope::Pluck(0.002f, 0.5f, 2.0f), Bp(3500, 1200, 1.0f), 0.1f, 23);
    crunch.crackle = 0.85f;
    AddNoise(b, crunch);
    Saturate(b, 1.8f);
    // Comes after Saturate because distorting an uneven wave can shift its middle away from zero,
    // which would cost headroom when the clip is normalized.
    RemoveDc(b);
}

void Success(Buffer& b) {
    // A rising major arpeggio of bells, the top note left to ring.
    const float notes[] = {72, 76, 79, 84};
    // The last bell starts at 0.225 and rings for 0.55, ending near 0.78 in a clip of 0.85
    // seconds.
    for (int i = 0; i < 4; ++i)
        Bell(b, 0.075f * i, MidiHz(notes[i]), i == 3 ? 0.5f : 0.38f, i == 3 ? 0.55f : 0.35f);
}

void BtnClickDown(Buffer& b) {
    Tone t = MakeTone(Wave::Sine, 0.0f, 1700, 0.8f, Envelope::Pluck(0.001f, 0.035f, 3.0f));
    t.freqEnd = 750;
    t.hold = 0.03f;
    AddTone(b, t);
    AddNoise(b, Hiss(0.0f, 0.35f, Envelope::Pluck(0.0005f, 0.008f, 2.0f), Hp(3000)));
}

void MenuScroll(Buffer& b) {
    AddTone(b, MakeTone(Wave::Triangle, 0.0f, 2400, 0.7f, Envelope::Pluck(0.0005f, 0.022f, 3.0f)));
    AddNoise(b, Hiss(0.0f, 0.3f, Envelope::Pluck(0.0003f, 0.005f, 2.0f), Bp(5000, 0, 1.5f)));
}

void Switch(Buffer& b) {
    // Two clicks, the second higher: a toggle flipping over.
    Tone first = MakeTone(Wave::Square, 0.0f, 900, 0.5f, Envelope::Pluck(0.0005f, 0.025f, 3.0f));
    first.pulseWidth = 0.3f;
    first.filter = Lp(5000);
    AddTone(b, first);
    // The copy keeps the pulse width and filter, so both clicks sound like the same switch; only
    // start, pitch and decay differ.
    Tone second = first;
    second.start = 0.06f;
    second.freq = 1400;
    second.env = Envelope::Pluck(0.0005f, 0.05f, 3.0f);
    AddTone(b, second);
    AddNoise(b, Hiss(0.0f, 0.3f, Envelope::Pluck(0.0003f, 0.006f, 2.0f), Hp(2500)));
    AddNoise(b, Hiss(0.06f, 0.3f, Envelope::Pluck(0.0003f, 0.006f, 2.0f), Hp(2500), 0.1f, 9));
}

void RopeFling(Buffer& b) {
    // Air rushing past a thrown line, rising, with a faint whistle of the rope.
    AddNoise(b, Hiss(0.0f, 0.9f, {0.12f, 0.0f, 1.0f, 0.2f, 1.5f}, Bp(350, 3200, 1.8f), 0.16f));
    Tone whistle = MakeTone(Wave::Sine, 0.02f, 320, 0.22f, {0.08f, 0.0f, 1.0f, 0.18f, 2.0f}, 0.16f);
    whistle.freqEnd = 1100;
    AddTone(b, whistle);
    // The line snapping taut.
    AddNoise(b, Hiss(0.27f, 0.35f, Envelope::Pluck(0.001f, 0.03f, 2.0f), Bp(2500, 0, 2.0f), 0.1f, 13));
}

void CoinGet(Buffer& b) {
    Coin(b, 0.0f, MidiHz(83), 1.0f); // B5 then E6
}

// Shared by both countdown sounds, which differ in pitch and hold. The release adds 0.06 to the
// hold, so 0.12 fits the 0.2 second clip and 0.34 the one of 0.42.
void TimeCount(Buffer& b, float freq, float hold) {
    AddTone(b, MakeTone(Wave::Sine, 0.0f, freq, 0.7f, {0.003f, 0.02f, 0.8f, 0.06f, 2.0f}, hold));
    Tone edge = MakeTone(Wave::Square, 0.0f, freq, 0.18f, {0.003f, 0.02f, 0.6f, 0.05f, 2.0f}, hold);
    // Tied to the pitch so that both counts keep the same colour: the cutoff sits at the square's
    // third harmonic, 2640 Hz for a note of 880.
    edge.filter = Lp(freq * 3.0f);
    AddTone(b, edge);
}

void PowerUp(Buffer& b) {
    // A fast rising arpeggio over two octaves, each note bending upwards.
    Tone base = MakeTone(Wave::Square, 0.0f, 440, 0.35f, {0.002f, 0.02f, 0.7f, 0.03f, 2.0f}, 0.045f);
    base.pulseWidth = 0.25f;
    base.freqEnd = 440 * 1.04f;
    base.filter = Lp(6000);
    // The notes list sets the pitches, so the 440 in base is only a reference for the bend of
    // 1.04. Seven notes 0.05 apart end at 0.35, exactly where the top note enters.
    AddArpeggio(b, base, {60, 64, 67, 72, 76, 79, 84}, 0.05f);
    Tone top = MakeTone(Wave::Square, 0.35f, MidiHz(88), 0.35f, Envelope::Pluck(0.002f, 0.15f, 2.0f));
    top.pulseWidth = 0.25f;
    top.vibratoHz = 12;
    top.vibratoSemis = 0.3f;
    top.filter = Lp(6000);
    AddTone(b, top);
}

void DailyDialog(Buffer& b) {
    // A soft bubble pop (a quick upward chirp) and a little chime after it.
    Tone pop = MakeTone(Wave::Sine, 0.0f, 420, 0.9f, Envelope::Pluck(0.002f, 0.09f, 2.0f));
    pop.freqEnd = 1150;
    pop.hold = 0.05f;
    AddTone(b, pop);
    Bell(b, 0.05f, MidiHz(91), 0.22f, 0.18f);
}

void Fanfare(Buffer& b, std::initializer_list<float> lead, float step, std::initializer_list<float> chord,
             float chordAt, float chordHold) {
    // Brass: saws through a low-pass, a little vibrato on the held chord.
    Tone brass = MakeTone(Wave::Saw, 0.0f, 440, 0.3f, {0.01f, 0.05f, 0.8f, 0.04f, 1.0f}, step * 0.8f);
    brass.filter = Lp(2600, 0, 1.0f);
    AddArpeggio(b, brass, lead, step);
    Tone held = brass;
    held.start = chordAt;
    held.hold = chordHold;
    held.gain = 0.22f;
    held.env = {0.015f, 0.1f, 0.75f, 0.25f, 2.0f};
    held.vibratoHz = 5.5f;
    held.vibratoSemis = 0.12f;
    held.filter = Lp(3200, 1800, 1.0f);
    AddChord(b, held, chord);
    Tone bright = held; // a square an octave up for shine
    bright.wave = Wave::Square;
    bright.gain = 0.08f;
    AddArpeggio(b, bright, chord, 0.0f);
}

void ShopUnlockDaily(Buffer& b) {
    Fanfare(b, {67, 72, 76}, 0.1f, {72, 76, 79, 84}, 0.3f, 0.35f);
    // The gift's sparkle over the chord.
    const float sparkle[] = {96, 100, 103, 98, 101, 105};
    for (int i = 0; i < 6; ++i)
        Bell(b, 0.34f + 0.075f * i, MidiHz(sparkle[i]), 0.1f, 0.15f);
}

void ShopUnlock(Buffer& b) {
    Fanfare(b, {72, 76, 79}, 0.07f, {76, 79, 84}, 0.22f, 0.3f);
}

void CoinReward(Buffer& b) {
    // A shower of coins, pitches drawn from a pentatonic scale, thinning out.
    Rng rng(77);
    const float scale[] = {79, 81, 83, 86, 88, 91, 93, 95};
    float t = 0;
    float gain = 0.7f;
    for (int i = 0; i < 10; ++i) {
        const int pick = static_cast<int>(rng.Next() % 8);
        Coin(b, t, MidiHz(scale[pick]), gain, 0.22f);
        // The gaps grow from 0.055 to 0.091 seconds while the gain falls from 0.7 to about 0.33.
        // The ten gaps sum to 0.73, so the closing coin starts at 0.75 and its ring ends near
        // 1.09, just inside the 1.1 second clip. Adding coins means lengthening the recipe.
        t += 0.055f + 0.004f * i;
        gain *= 0.92f;
    }
    Coin(b, t + 0.02f, MidiHz(95), 0.8f, 0.28f);
}

void Error(Buffer& b) {
    // Two low detuned buzzes: the beating reads as "no".
    for (int i = 0; i < 2; ++i) {
        const float start = 0.18f * i;
        const float hold = i == 0 ? 0.12f : 0.15f;
        const Envelope env{0.004f, 0.02f, 0.85f, 0.03f, 1.0f};
        Tone a = MakeTone(Wave::Square, start, 165, 0.35f, env, hold);
        a.freqEnd = 150;
        a.filter = Lp(2200);
        AddTone(b, a);
        // 172 Hz against 165 beats about 7 times a second, and the ends, 156 against 150, about 6
        // times, so the roughness lasts through the fall in pitch.
        Tone c = a;
        c.freq = 172;
        c.freqEnd = 156;
        AddTone(b, c);
        Tone low = a;
        low.wave = Wave::Saw;
        low.freq = 82;
        low.freqEnd = 75;
        low.gain = 0.3f;
        AddTone(b, low);
    }
}

void BtnSlide(Buffer& b) {
    AddNoise(b, Hiss(0.0f, 1.0f, {0.05f, 0.0f, 1.0f, 0.13f, 1.5f}, Bp(700, 6000, 2.0f), 0.1f));
    AddNoise(b, Hiss(0.0f, 0.25f, {0.03f, 0.0f, 1.0f, 0.1f, 2.0f}, Hp(4000), 0.1f, 19));
}

void EngineStart(Buffer& b) {
    // Starter motor cranking, then the engine catches, revs and settles to idle.
    for (int i = 0; i < 4; ++i) {
        const float t = 0.085f * i;
        Tone crank = MakeTone(Wave::Sine, t, 95, 0.55f, Envelope::Pluck(0.004f, 0.06f, 2.0f));
        crank.freqEnd = 60;
        crank.hold = 0.06f;
        AddTone(b, crank);
        AddNoise(b, Hiss(t, 0.25f, Envelope::Pluck(0.003f, 0.05f, 2.0f), Lp(1200), 0.1f, 31 + i));
    }
    // The whine holds for 0.32 seconds and fades over 0.03, overlapping the engine's entry at 0.33
    // so that no gap opens between starter and engine.
    AddNoise(b, Hiss(0.0f, 0.12f, {0.01f, 0.0f, 1.0f, 0.03f, 1.0f}, Bp(1800, 0, 3.0f), 0.32f, 41)); // whine
    const Contour revs{{0.0f, 32}, {0.08f, 45}, {0.28f, 125}, {0.55f, 78}, {0.95f, 55}};
    // Starts at 0.33 and lasts 0.95, ending at 1.28 in a clip of 1.3 seconds.
    EngineVoice(b, 0.33f, revs, 0.95f, 0.6f, 700, 900, 51);
    Saturate(b, 1.4f);
    RemoveDc(b);
}

void DriftIndex(Buffer& b) {
    Tone t = MakeTone(Wave::Sine, 0.0f, 1320, 0.8f, Envelope::Pluck(0.004f, 0.085f, 2.0f));
    t.freqEnd = 1480;
    t.hold = 0.03f;
    AddTone(b, t);
    AddTone(b, MakeTone(Wave::Sine, 0.0f, 2640, 0.12f, Envelope::Pluck(0.003f, 0.04f, 2.0f)));
}

void LevelUp(Buffer& b) {
    // Rising arpeggio into a held major chord with vibrato.
    Tone base = MakeTone(Wave::Triangle, 0.0f, 440, 0.45f, {0.003f, 0.04f, 0.6f, 0.04f, 2.0f}, 0.06f);
    // Five notes 0.07 apart are done by 0.35, just ahead of the chord at 0.37.
    AddArpeggio(b, base, {67, 72, 76, 79, 84}, 0.07f);
    Tone edge = base;
    edge.wave = Wave::Square;
    edge.gain = 0.12f;
    edge.filter = Lp(5000);
    AddArpeggio(b, edge, {67, 72, 76, 79, 84}, 0.07f);
    Tone chord = MakeTone(Wave::Triangle, 0.37f, 440, 0.3f, {0.01f, 0.12f, 0.7f, 0.3f, 2.0f}, 0.3f);
    chord.vibratoHz = 6;
    chord.vibratoSemis = 0.15f;
    AddChord(b, chord, {79, 84, 88});
    // The same tone is changed in place and played again as a quiet square layer, so these changes
    // have to stay after the first AddChord.
    chord.wave = Wave::Square;
    chord.gain = 0.07f;
    chord.filter = Lp(5000);
    AddChord(b, chord, {79, 84, 88});
}

void Accelerator1(Buffer& b) {
    const Contour revs{{0.0f, 45}, {0.6f, 125}, {0.8f, 130}};
    EngineVoice(b, 0.0f, revs, 0.8f, 0.7f, 600, 2200, 61);
    Saturate(b, 1.3f);
    RemoveDc(b);
}

void Accelerator2(Buffer& b) {
    // Harder: a gear change dips the revs half way, then they climb higher.
    const Contour revs{{0.0f, 50}, {0.42f, 140}, {0.5f, 92}, {0.92f, 175}, {1.0f, 178}};
    EngineVoice(b, 0.0f, revs, 1.0f, 0.75f, 800, 2800, 71);
    Saturate(b, 1.5f);
    RemoveDc(b);
}

void Lost(Buffer& b) {
    // The sad trombone: four falling notes, the last one long and wavering.
    const float notes[] = {67, 66, 65, 64};
    for (int i = 0; i < 4; ++i) {
        const bool last = i == 3;
        Tone t = MakeTone(Wave::Saw, 0.27f * i, MidiHz(notes[i]), 0.5f,
                          {0.03f, 0.08f, 0.8f, last ? 0.18f : 0.05f, 1.0f}, last ? 0.3f : 0.18f);
        // The last note sags by about a semitone, the others by roughly a third of one. It starts
        // at 0.81 and, with its hold of 0.3 and release of 0.18, ends at 1.29 in a clip of 1.3
        // seconds.
        t.freqEnd = t.freq * (last ? 0.94f : 0.98f);
        t.filter = Lp(500, last ? 900 : 1800, 2.0f); // the mute opening: "wah"
        if (last) {
            t.vibratoHz = 5;
            t.vibratoSemis = 0.35f;
        }
        AddTone(b, t);
    }
}

void NumberHit(Buffer& b) {
    Tone t = MakeTone(Wave::Square, 0.0f, MidiHz(84), 0.5f, Envelope::Pluck(0.001f, 0.06f, 2.5f));
    // The glide covers two semitones, and the sine below sits an octave above its starting note.
    t.freqEnd = MidiHz(86);
    t.hold = 0.02f;
    t.filter = Lp(6000);
    AddTone(b, t);
    AddTone(b, MakeTone(Wave::Sine, 0.0f, MidiHz(96), 0.2f, Envelope::Pluck(0.001f, 0.04f, 2.0f)));
}

// The buffer is exactly seconds long, so that value has to cover the latest voice of the render
// function. Changing a start, hold or decay there means checking it here. The peak is the level
// the finished clip is scaled to, whatever the voices add up to.
struct Recipe {
    float seconds;
    float peak;
    void (*render)(Buffer&);
};

// A value without a case falls through to a recipe with a null render function, which Synthesize
// tests before it makes a buffer. A new kind needs a case here, or its clip stays empty.
Recipe RecipeFor(AudioTypes kind) {
    switch (kind) {
    case AudioTypes::KillCar:
        return {0.85f, kLoud, KillCar};
    case AudioTypes::Success:
        return {0.85f, 0.8f, Success};
    case AudioTypes::BtnClickDown:
        return {0.05f, 0.6f, BtnClickDown};
    case AudioTypes::MenuScroll:
        return {0.03f, 0.45f, MenuScroll};
    case AudioTypes::Switch:
        return {0.12f, 0.6f, Switch};
    case AudioTypes::RopeFling:
        return {0.38f, 0.75f, RopeFling};
    case AudioTypes::CoinGet:
        return {0.38f, 0.7f, CoinGet};
    case AudioTypes::TimeCount1:
        // The lambda captures nothing, so it converts to the plain function pointer that Recipe
        // holds. The second count plays an octave higher and longer.
        return {0.2f, 0.55f, [](Buffer& b) { TimeCount(b, 880, 0.12f); }};
    case AudioTypes::TimeCount2:
        return {0.42f, 0.6f, [](Buffer& b) { TimeCount(b, 1760, 0.34f); }};
    case AudioTypes::PowerUp:
        return {0.52f, 0.6f, PowerUp};
    case AudioTypes::DailyDialog:
        return {0.25f, 0.65f, DailyDialog};
    case AudioTypes::ShopUnlockDaily:
        return {1.0f, 0.8f, ShopUnlockDaily};
    case AudioTypes::ShopUnlock:
        return {0.8f, 0.8f, ShopUnlock};
    case AudioTypes::CoinReward:
        return {1.1f, 0.75f, CoinReward};
    case AudioTypes::Error:
        return {0.38f, 0.6f, Error};
    case AudioTypes::BtnSlide:
        return {0.25f, 0.55f, BtnSlide};
    case AudioTypes::EngineStart:
        return {1.3f, 0.85f, EngineStart};
    case AudioTypes::DriftIndex:
        return {0.1f, 0.5f, DriftIndex};
    case AudioTypes::LevelUp:
        return {1.0f, 0.8f, LevelUp};
    case AudioTypes::Accelerator1:
        return {0.8f, 0.8f, Accelerator1};
    case AudioTypes::Accelerator2:
        return {1.0f, 0.85f, Accelerator2};
    case AudioTypes::Lost:
        return {1.3f, 0.65f, Lost};
    case AudioTypes::NumberHit:
        return {0.07f, 0.55f, NumberHit};
    }
    return {0.0f, 0.0f, nullptr};
}

constexpr float kScreechSeconds = 1.2f;
constexpr float kScreechCrossfade = 0.15f;

// Indexes the shapes without a check; SynthesizeTyreScreech has already refused a variant out of
// range.
void RenderScreech(Buffer& b, int variant) {
    // Rubber squealing: a wandering tone with a couple of partials over
    // band-passed hiss; rendered past its end and folded into a loop.
    struct Shape {
        float freq, wander, rate, partial, hiss, hissCentre;
    };
    // Sized by the count and not by the rows: raising kTyreScreechCount without adding a row would
    // compile and leave a shape of zeros.
    static const Shape kShapes[SoundBank::kTyreScreechCount] = {
        {1150, 0.06f, 9, 2.0f, 0.35f, 2400},
        {950, 0.08f, 6, 2.5f, 0.5f, 1900},
        {1400, 0.05f, 13, 2.05f, 0.3f, 3000},
    };
    const Shape& s = kShapes[variant];
    // The whole buffer, 1.35 seconds with the crossfade included. Flat envelopes held this long
    // keep the level even right to the end, so the crossfade has steady sound on both sides.
    const float hold = b.Seconds();
    Tone squeal = MakeTone(Wave::Triangle, 0.0f, s.freq, 0.55f, Envelope::Flat(), hold);
    squeal.jitterHz = s.rate;
    squeal.jitterAmount = s.wander;
    squeal.roughness = 0.45f;
    squeal.seed = 101 + static_cast<std::uint32_t>(variant) * 17u;
    AddTone(b, squeal);
    // A second, slightly sharp squeal wandering on its own: the beating between
    // the two is the tyre's chatter.
    Tone chatter = squeal;
    // 1.5 percent sharp: 1150 Hz against about 1167 beats some 17 times a second. The seed offsets
    // here and on the upper partial keep the three wanders apart.
    chatter.freq = s.freq * 1.015f;
    chatter.gain = 0.3f;
    chatter.jitterHz = s.rate * 2.3f;
    chatter.seed += 9;
    AddTone(b, chatter);
    Tone upper = squeal;
    upper.wave = Wave::Sine;
    upper.freq = s.freq * s.partial;
    upper.gain = 0.2f;
    upper.seed += 5;
    AddTone(b, upper);
    AddNoise(b, Hiss(0.0f, s.hiss, Envelope::Flat(), Bp(s.hissCentre, 0, 2.5f), hold,
                     211 + static_cast<std::uint32_t>(variant)));
    AddNoise(b,
             Hiss(0.0f, 0.12f, Envelope::Flat(), Hp(1500), hold, 307 + static_cast<std::uint32_t>(variant)));
    // Has to come after the last voice, since a voice added later would not be folded and would
    // break the seam.
    MakeLoop(b, kScreechCrossfade);
}

} // namespace

// Failure gives an empty clip and a log line, so a caller that stores clips by position still has
// something to store.
AudioClip SoundBank::Synthesize(AudioTypes kind, int sampleRate) {
    const Recipe r = RecipeFor(kind);
    if (!r.render) {
        Log::Error("SoundBank: no sound for kind " + std::to_string(static_cast<int>(kind)));
        return {};
    }
    Buffer b(sampleRate, r.seconds);
    r.render(b);
    // Every voice ends inside its clip; a short fade guards the last sample.
    FadeOut(b, 0.004f);
    // Follows the fade, so the peak comes out right even if the loudest sample lay in the faded
    // part.
    Normalize(b, r.peak);
    return b.ToClip(AudioTypeName(kind));
}

// Variants count from 0 but the clip names from 1, so variant 0 is named TireScreech1. No FadeOut
// here, unlike Synthesize: it would put a dip at the seam of the loop.
AudioClip SoundBank::SynthesizeTyreScreech(int variant, int sampleRate) {
    if (variant < 0 || variant >= kTyreScreechCount) {
        Log::Error("SoundBank: no tyre screech variant " + std::to_string(variant));
        return {};
    }
    Buffer b(sampleRate, kScreechSeconds + kScreechCrossfade);
    RenderScreech(b, variant);
    Normalize(b, 0.6f);
    return b.ToClip("TireScreech" + std::to_string(variant + 1));
}

// A rebuild destroys the old clips first, so pointers handed out by ClipAt or TyreScreech do not
// survive it.
void SoundBank::Build(int sampleRate) {
    const auto t0 = std::chrono::steady_clock::now();
    clips_.clear();
    clips_.reserve(kAudioTypesCount + kTyreScreechCount);
    // Each kind adds one clip, an empty one if it has no recipe, so the index stays equal to the
    // kind's value and the screeches start at kAudioTypesCount.
    for (int i = 0; i < kAudioTypesCount; ++i)
        clips_.push_back(Synthesize(static_cast<AudioTypes>(i), sampleRate));
    for (int i = 0; i < kTyreScreechCount; ++i)
        clips_.push_back(SynthesizeTyreScreech(i, sampleRate));
    for (AudioClip& c : clips_)
        c.LetDeviceFreeSamples(); // the mixer keeps its own copy
    buildMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    char line[96];
    std::snprintf(line, sizeof line, "SoundBank: %zu clips synthesized in %.1f ms", clips_.size(), buildMs_);
    Log::Info(line);
}

// Takes a plain int, so a value outside the enum gives null and not a read past the kinds into the
// screeches.
const AudioClip* SoundBank::ClipAt(int kindValue) const {
    return IsBuilt() && kindValue >= 0 && kindValue < kAudioTypesCount ? &clips_[kindValue] : nullptr;
}

const AudioClip* SoundBank::TyreScreech(int variant) const {
    return IsBuilt() && variant >= 0 && variant < kTyreScreechCount ? &clips_[kAudioTypesCount + variant]
                                                                    : nullptr;
}

// Does nothing on a bank that has no clips yet, so Build has to come first.
void SoundBank::Preload(AudioSystem& audio) const {
    for (const AudioClip& c : clips_)
        audio.Preload(c);
}

namespace {
bool g_timingOnly = false;
} // namespace

// Read only when Shared builds the bank; switching it afterwards leaves the clips at the rate they
// were made with.
void SoundBank::SetTimingOnly(bool on) {
    g_timingOnly = on;
}

// The first call synthesizes every clip on the calling thread before it returns; later calls find
// the bank built.
const SoundBank& SoundBank::Shared() {
    static SoundBank bank;
    if (!bank.IsBuilt()) bank.Build(g_timingOnly ? kTimingSampleRate : kDefaultSampleRate);
    return bank;
}

} // namespace td
