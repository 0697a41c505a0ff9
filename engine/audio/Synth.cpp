/*
 * Renders tones and noise into a mono float Buffer and shapes the result with whole-buffer
 * effects. AddTone and AddNoise add to what is already there, so voices can overlap, and cut off
 * whatever passes the buffer's end. Both work in blocks: pitch and cutoff are set once per block,
 * while the amplitude runs in a straight line between block edges. Effects rewrite the samples in
 * place, so their order matters. Random values come from seeds held in the Tone or Noise, which
 * makes a render repeatable.
 */
#include "engine/audio/Synth.h"
#include <algorithm>
#include <cmath>

namespace td::synth {

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kPi = 3.14159265359f;
// Modulation (pitch, filter cutoff, envelope ends) is computed once per block;
// the envelope is interpolated in between so that fast attacks stay smooth.
constexpr int kBlock = 16;

// Shapes a 0..1 ramp: with a curve of 2 the midpoint 0.5 becomes 0.25, so a decay drops fast and
// then tails off. The common whole powers avoid the cost of pow.
float Bend(float x, float curve) {
    if (curve == 1.0f) return x;
    if (curve == 2.0f) return x * x;
    if (curve == 3.0f) return x * x * x;
    return std::pow(x, curve);
}

// Removes most of the aliasing of the hard edges of saw and square waves.
float PolyBlep(float t, float dt) {
    // t is the phase and dt its step per sample. The correction is non-zero only within one step
    // of the wrap, going from 0 up to 1 before it and from -1 back to 0 after it, so a saw crosses
    // its jump through the middle.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

float Oscillate(Wave wave, float phase, float dphase, float pulseWidth) {
    switch (wave) {
    case Wave::Sine:
        return std::sin(kTwoPi * phase);
    case Wave::Saw:
        return 2.0f * phase - 1.0f - PolyBlep(phase, dphase);
    case Wave::Square: {
        float v = phase < pulseWidth ? 1.0f : -1.0f;
        v += PolyBlep(phase, dphase);
        // Shifts the phase so that the falling edge at pulseWidth lands on 0, where PolyBlep
        // expects a jump.
        float t2 = phase + 1.0f - pulseWidth;
        if (t2 >= 1.0f) t2 -= 1.0f;
        v -= PolyBlep(t2, dphase);
        return v;
    }
    case Wave::Triangle:
        // Runs from -1 at phase 0 to 1 at phase 0.5 and back. It has no jumps, so it needs no
        // correction.
        return 1.0f - 4.0f * std::fabs(phase - 0.5f);
    }
    return 0.0f;
}

// A smooth random walk: a new target every period, eased between targets.
class Wander {
public:
    Wander(std::uint32_t seed, float hz) : rng_(seed), hz_(hz) {
        from_ = rng_.Bipolar();
        to_ = rng_.Bipolar();
    }
    float Step(float dt) {
        pos_ += hz_ * dt;
        // A loop rather than a test, because one step can cover more than a full period.
        while (pos_ >= 1.0f) {
            pos_ -= 1.0f;
            from_ = to_;
            to_ = rng_.Bipolar();
        }
        // The easing is flat at both ends, so successive targets join without a kink.
        const float s = pos_ * pos_ * (3.0f - 2.0f * pos_);
        return from_ + (to_ - from_) * s;
    }

private:
    Rng rng_;
    float hz_;
    float pos_ = 0, from_ = 0, to_ = 0;
};

float SweepCutoff(const Filter& f, float u) {
    if (f.cutoffEnd <= 0 || f.cutoffEnd == f.cutoff) return f.cutoff;
    // Moves by equal ratios, as pitch is heard: halfway from 7000 to 220 Hz is about 1241 Hz, not
    // 3610.
    return f.cutoff * std::pow(f.cutoffEnd / f.cutoff, std::clamp(u, 0.0f, 1.0f));
}

float FilterOut(Svf& svf, float x, const Filter& f) {
    return f.mode == FilterMode::None ? x : svf.Process(x, f.mode);
}

} // namespace

float MidiHz(float midiNote) {
    // Note 69 is 440 Hz and twelve notes double it, so 72 gives 523.3 Hz. Fractions of a note work
    // too.
    return 440.0f * std::exp2((midiNote - 69.0f) / 12.0f);
}

float Envelope::Level(float t, float hold) const {
    if (t < 0) return 0;
    auto ads = [this](float x) {
        // With a zero attack or decay these tests fail, so neither division sees a zero.
        if (x < attack) return x / attack;
        x -= attack;
        if (x < decay) return sustain + (1.0f - sustain) * Bend(1.0f - x / decay, curve);
        return sustain;
    };
    if (t < hold) return ads(t);
    if (release <= 0) return 0;
    const float x = (t - hold) / release;
    if (x >= 1.0f) return 0;
    // The release starts from the level reached at hold, not from sustain. With an attack of 0.1 s
    // and a hold of 0.05 s it falls from 0.5, without a jump.
    return ads(hold) * Bend(1.0f - x, curve);
}

Contour::Contour(std::initializer_list<std::pair<float, float>> points) {
    for (const auto& p : points) {
        // Points after the sixth are dropped. Times must rise, since At looks for the first later
        // point.
        if (count == 6) break;
        time[count] = p.first;
        hz[count] = p.second;
        ++count;
    }
}

float Contour::At(float t) const {
    if (count == 0) return 0;
    if (t <= time[0]) return hz[0];
    for (int i = 1; i < count; ++i)
        if (t < time[i]) {
            const float u = (t - time[i - 1]) / (time[i] - time[i - 1]);
            // Glides by ratio: between 45 Hz at 0 s and 125 Hz at 0.6 s, the value at 0.3 s is 75
            // Hz.
            return hz[i - 1] * std::pow(hz[i] / hz[i - 1], u);
        }
    return hz[count - 1];
}

// Without sustain or release the sound dies by its own decay, so attack plus decay give the length
// and hold does not.
static bool IsPluck(const Envelope& e) {
    return e.sustain <= 0 && e.release <= 0;
}

float Tone::Length() const {
    return IsPluck(env) ? env.attack + env.decay : hold + env.release;
}

float Noise::Length() const {
    return IsPluck(env) ? env.attack + env.decay : hold + env.release;
}

void Svf::Set(float cutoffHz, float q, float sampleRate) {
    // tan grows without bound as the cutoff nears half the sample rate, so it stops just short. At
    // a rate of 1000 Hz a 7000 Hz cutoff becomes 490 Hz.
    const float fc = std::clamp(cutoffHz, 10.0f, 0.49f * sampleRate);
    const float g = std::tan(kPi * fc / sampleRate);
    k_ = 1.0f / std::max(q, 0.05f);
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

float Svf::Process(float x, FilterMode mode) {
    const float v3 = x - ic2_;
    const float v1 = a1_ * ic1_ + a2_ * v3;
    const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    // Both states advance whichever output is chosen. They do not depend on the coefficients'
    // history, so Set can move the cutoff in mid-sound without a reset.
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    switch (mode) {
    case FilterMode::LowPass:
        return v2;
    case FilterMode::HighPass:
        return x - k_ * v1 - v2;
    case FilterMode::BandPass:
        return k_ * v1; // unity gain at the centre whatever the Q
    case FilterMode::None:
        break;
    }
    return x;
}

Buffer::Buffer(int sampleRate, float seconds)
    : rate_(std::max(sampleRate, 1)),
      data_(static_cast<std::size_t>(std::max(0.0f, std::round(seconds * static_cast<float>(rate_)))), 0.0f) {
}

std::size_t Buffer::Index(float seconds) const {
    if (seconds <= 0) return 0;
    // Capped at the size, so the result serves as an end bound but is not always a valid sample
    // index.
    return std::min(data_.size(), static_cast<std::size_t>(std::lround(seconds * static_cast<float>(rate_))));
}

AudioClip Buffer::ToClip(std::string_view name) {
    AudioClip clip = AudioClip::FromFloat(name, std::move(data_), 1, rate_);
    // The samples have been handed over; clearing leaves the buffer plainly empty, so it cannot be
    // turned into a second clip.
    data_.clear();
    return clip;
}

void AddTone(Buffer& buf, const Tone& tone) {
    const float sr = static_cast<float>(buf.SampleRate());
    const float length = tone.Length();
    // For a pluck, hold becomes the full length so that Level stays in the decay instead of
    // cutting to the zero release.
    const float hold = IsPluck(tone.env) ? length : tone.hold;
    const std::size_t begin = buf.Index(tone.start);
    const std::size_t end = buf.Index(tone.start + length);
    if (begin >= end) return;
    const float dt = 1.0f / sr;
    const float sweepRatio = tone.freqEnd > 0 ? tone.freqEnd / tone.freq : 1.0f;
    Wander jitter(tone.seed, std::max(tone.jitterHz, 0.01f));
    // A scrambled seed keeps the roughness from following the pitch jitter.
    Wander rough(tone.seed * 2654435761u + 1u, std::max(tone.jitterHz, 0.01f));
    Svf svf;
    float phase = 0;
    float vibPhase = 0, tremPhase = 0;
    float* out = buf.Data();
    const float blockDt = kBlock * dt;

    auto amplitudeAt = [&](float t) {
        float a = tone.env.Level(t, hold);
        if (tone.tremoloDepth > 0)
            a *= 1.0f - tone.tremoloDepth * (0.5f + 0.5f * std::sin(kTwoPi * tremPhase));
        return a;
    };

    float ampStart = amplitudeAt(0) * tone.gain;
    for (std::size_t i = begin; i < end; i += kBlock) {
        const std::size_t n = std::min<std::size_t>(kBlock, end - i);
        const float t = static_cast<float>(i - begin) * dt;
        float f;
        // A contour wins over freq and freqEnd. A plain sweep reaches freqEnd at tone.hold and
        // stays there.
        if (tone.contour.count > 0)
            f = tone.contour.At(t);
        else if (sweepRatio != 1.0f)
            f = tone.freq * std::pow(sweepRatio, std::min(t / std::max(tone.hold, 1e-4f), 1.0f));
        else
            f = tone.freq;
        if (tone.vibratoSemis != 0) f *= std::exp2(tone.vibratoSemis / 12.0f * std::sin(kTwoPi * vibPhase));
        float roughGain = 1.0f;
        if (tone.jitterHz > 0) {
            f *= 1.0f + tone.jitterAmount * jitter.Step(blockDt);
            roughGain = 1.0f - tone.roughness * (0.5f + 0.5f * rough.Step(blockDt));
        }
        vibPhase += tone.vibratoHz * blockDt;
        vibPhase -= std::floor(vibPhase);
        tremPhase += tone.tremoloHz * blockDt;
        tremPhase -= std::floor(tremPhase);
        if (tone.filter.mode != FilterMode::None)
            svf.Set(SweepCutoff(tone.filter, t / length), tone.filter.q, sr);
        // The tremolo phase has already advanced, so this is the level at the block's far edge. It
        // becomes the next block's start, which keeps the joins free of clicks.
        const float ampEnd = amplitudeAt(t + blockDt) * tone.gain * roughGain;
        const float ampFrom = ampStart;
        ampStart = ampEnd;
        // Half a cycle per sample is the highest pitch that can be represented, and the cap also
        // lets a single subtraction wrap the phase.
        const float dphase = std::min(f / sr, 0.5f);
        for (std::size_t j = 0; j < n; ++j) {
            // Divides by kBlock even in a short last block, so the slope stays right.
            const float a = ampFrom + (ampEnd - ampFrom) * (static_cast<float>(j) / kBlock);
            const float v = Oscillate(tone.wave, phase, dphase, tone.pulseWidth);
            out[i + j] += a * FilterOut(svf, v, tone.filter);
            phase += dphase;
            if (phase >= 1.0f) phase -= 1.0f;
        }
    }
}

void AddNoise(Buffer& buf, const Noise& noise) {
    const float sr = static_cast<float>(buf.SampleRate());
    const float length = noise.Length();
    const float hold = IsPluck(noise.env) ? length : noise.hold;
    const std::size_t begin = buf.Index(noise.start);
    const std::size_t end = buf.Index(noise.start + length);
    if (begin >= end) return;
    const float dt = 1.0f / sr;
    Rng rng(noise.seed);
    Svf svf;
    float* out = buf.Data();
    float held = 0;
    float ampStart = noise.env.Level(0, hold) * noise.gain;
    for (std::size_t i = begin; i < end; i += kBlock) {
        const std::size_t n = std::min<std::size_t>(kBlock, end - i);
        const float t = static_cast<float>(i - begin) * dt;
        if (noise.filter.mode != FilterMode::None)
            svf.Set(SweepCutoff(noise.filter, t / length), noise.filter.q, sr);
        const float ampEnd = noise.env.Level(t + kBlock * dt, hold) * noise.gain;
        const float ampFrom = ampStart;
        ampStart = ampEnd;
        for (std::size_t j = 0; j < n; ++j) {
            const float white = rng.Bipolar();
            // With a crackle of 0.85 about 15 percent of the samples take a new value, so each is
            // held for some 7 samples on average. At 0 the second draw is skipped and the noise is
            // plain white.
            if (noise.crackle <= 0 || (rng.Next() & 0xffff) > noise.crackle * 65535.0f) held = white;
            const float a = ampFrom + (ampEnd - ampFrom) * (static_cast<float>(j) / kBlock);
            out[i + j] += a * FilterOut(svf, held, noise.filter);
        }
    }
}

void AddArpeggio(Buffer& buf, Tone base, std::initializer_list<float> midiNotes, float step, float gainStep) {
    // Keeps the bend as a ratio: with 1.04, note 60 goes from 261.6 to 272.1 Hz. A contour in base
    // would override the notes' pitches.
    const float ratio = base.freqEnd > 0 ? base.freqEnd / base.freq : 0.0f;
    const float start = base.start;
    float gain = base.gain;
    int i = 0;
    for (float note : midiNotes) {
        Tone t = base;
        t.start = start + step * static_cast<float>(i);
        t.freq = MidiHz(note);
        t.freqEnd = ratio > 0 ? t.freq * ratio : 0.0f;
        t.gain = gain;
        t.seed = base.seed + static_cast<std::uint32_t>(i) * 101u;
        AddTone(buf, t);
        gain *= gainStep;
        ++i;
    }
}

void AddChord(Buffer& buf, Tone base, std::initializer_list<float> midiNotes) {
    AddArpeggio(buf, base, midiNotes, 0.0f, 1.0f);
}

void Mix(Buffer& dst, const Buffer& src, float at, float gain) {
    const std::size_t offset = dst.Index(at);
    // Index never passes the size, so the subtraction cannot wrap below zero.
    const std::size_t n = std::min(src.Size(), dst.Size() - offset);
    for (std::size_t i = 0; i < n; ++i)
        dst[offset + i] += gain * src[i];
}

void ApplyFilter(Buffer& buf, const Filter& f) {
    if (f.mode == FilterMode::None || buf.Size() == 0) return;
    Svf svf;
    const float sr = static_cast<float>(buf.SampleRate());
    const std::size_t size = buf.Size();
    for (std::size_t i = 0; i < size; i += kBlock) {
        svf.Set(SweepCutoff(f, static_cast<float>(i) / static_cast<float>(size)), f.q, sr);
        const std::size_t n = std::min<std::size_t>(kBlock, size - i);
        for (std::size_t j = 0; j < n; ++j)
            buf[i + j] = svf.Process(buf[i + j], f.mode);
    }
}

void Saturate(Buffer& buf, float drive) {
    if (drive <= 0) return;
    // Keeps full scale at full scale while lifting quieter samples: with a drive of 1.8, 1 stays 1
    // and 0.5 becomes about 0.76.
    const float norm = 1.0f / std::tanh(drive);
    for (std::size_t i = 0; i < buf.Size(); ++i)
        buf[i] = std::tanh(drive * buf[i]) * norm;
}

void FadeIn(Buffer& buf, float seconds) {
    const std::size_t n = buf.Index(seconds);
    for (std::size_t i = 0; i < n; ++i)
        buf[i] *= static_cast<float>(i) / static_cast<float>(n);
}

void FadeOut(Buffer& buf, float seconds) {
    const std::size_t n = buf.Index(seconds);
    const std::size_t size = buf.Size();
    // Counts back from the end, so the last sample becomes exactly 0. At 44100 Hz a 4 ms fade
    // covers 176 samples.
    for (std::size_t i = 0; i < n; ++i)
        buf[size - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

void RemoveDc(Buffer& buf) {
    // A one-pole high-pass at about 20 Hz.
    const float r = 1.0f - kTwoPi * 20.0f / static_cast<float>(buf.SampleRate());
    float x1 = 0, y1 = 0;
    for (std::size_t i = 0; i < buf.Size(); ++i) {
        // The difference of inputs cancels a constant offset, and r, about 0.997 at 44100 Hz, lets
        // slow content decay. x1 must take the input before the sample is overwritten.
        const float y = buf[i] - x1 + r * y1;
        x1 = buf[i];
        y1 = y;
        buf[i] = y;
    }
}

float Peak(const Buffer& buf) {
    float p = 0;
    for (std::size_t i = 0; i < buf.Size(); ++i)
        p = std::max(p, std::fabs(buf[i]));
    return p;
}

void Normalize(Buffer& buf, float peak) {
    const float p = Peak(buf);
    // A silent buffer is left alone rather than divided by almost nothing.
    if (p <= 1e-9f) return;
    const float k = std::clamp(peak, 0.0f, 1.0f) / p;
    for (std::size_t i = 0; i < buf.Size(); ++i)
        buf[i] *= k;
}

void MakeLoop(Buffer& buf, float crossfade) {
    const std::size_t x = buf.Index(crossfade);
    // With no crossfade, or one longer than half the buffer, nothing is blended and the full
    // length stays.
    if (x == 0 || 2 * x > buf.Size()) return;
    const std::size_t loopLen = buf.Size() - x;
    for (std::size_t i = 0; i < x; ++i) {
        const float w = static_cast<float>(i) / static_cast<float>(x) * (kPi * 0.5f);
        // At i = 0 the result is the sample that followed the loop's last one, so the wrap
        // continues the original sound. The squares of the two weights add up to 1, which holds
        // the loudness steady for unrelated signals.
        buf[i] = buf[i] * std::sin(w) + buf[loopLen + i] * std::cos(w);
    }
    buf.Truncate(loopLen);
}

} // namespace td::synth
