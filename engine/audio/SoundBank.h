#pragma once
// The game's sound set, synthesized at start-up: one clip per AudioTypes kind
// and the tyre screech variants (seamless loops). Deterministic: the same
// samples on every run and platform.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioTypes.h"
#include <type_traits>
#include <vector>

namespace td {

class AudioSystem;

class SoundBank {
public:
    static constexpr int kDefaultSampleRate = 44100;
    static constexpr int kTyreScreechCount = 3;

    // Synthesizes every clip (replacing earlier ones) and logs the time taken.
    void Build(int sampleRate = kDefaultSampleRate);
    bool IsBuilt() const { return !clips_.empty(); }

    // Null before Build or for a value outside the enumeration.
    const AudioClip* Clip(AudioTypes kind) const { return ClipAt(static_cast<int>(kind)); }
    // The game's own copy of the enumeration (same names and values).
    template <class Kind, std::enable_if_t<std::is_enum_v<Kind>, int> = 0>
    const AudioClip* Clip(Kind kind) const {
        return ClipAt(static_cast<int>(kind));
    }
    const AudioClip* ClipAt(int kindValue) const;
    // Variants 0..kTyreScreechCount-1; null otherwise.
    const AudioClip* TyreScreech(int variant) const;
    int TyreScreechCount() const { return IsBuilt() ? kTyreScreechCount : 0; }

    // Every clip: the kinds in enumeration order, then the tyre screech variants.
    std::size_t Count() const { return clips_.size(); }
    const AudioClip& At(std::size_t i) const { return clips_[i]; }

    // Converts every clip for the system's device, so no first play pays for it.
    void Preload(AudioSystem& audio) const;

    double BuildMilliseconds() const { return buildMs_; }

    // One bank for the whole app, built on first use.
    static const SoundBank& Shared();
    // A silent device needs only how long each clip lasts: asked before the first Shared(), the
    // shared bank is made at kTimingSampleRate (the same lengths, a fortieth of the work).
    static constexpr int kTimingSampleRate = 1000;
    static void SetTimingOnly(bool on);

    // The single clips, for tools and tests.
    static AudioClip Synthesize(AudioTypes kind, int sampleRate = kDefaultSampleRate);
    static AudioClip SynthesizeTyreScreech(int variant, int sampleRate = kDefaultSampleRate);

private:
    std::vector<AudioClip> clips_;
    double buildMs_ = 0;
};

} // namespace td
