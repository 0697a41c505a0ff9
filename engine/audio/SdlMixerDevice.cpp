#include "engine/audio/SdlMixerDevice.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/Wav.h"
#include "engine/audio/WavFileDevice.h"
#include "engine/core/Log.h"
#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace td {

namespace {

// SDL_mixer, and the players it brings for formats the game never plays (MIDI synthesis, tracker
// music, compressed audio: about 2 MB of libraries), is opened with the first sound device, not
// at start: a run without sound (headless, the replay verifier) never maps it.
struct MixerApi {
    decltype(&Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&Mix_SetPostMix) SetPostMix = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
    decltype(&Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
    decltype(&Mix_Playing) Playing = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    decltype(&Mix_Pause) Pause = nullptr;
    decltype(&Mix_Resume) Resume = nullptr;
    std::string problem; // why it could not be opened; empty once it is
};

#ifndef __EMSCRIPTEN__
template <typename F> bool Bind(void* lib, const char* name, F& f, std::string& problem) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    if (!f && problem.empty()) problem = std::string("SDL_mixer has no ") + name;
    return f != nullptr;
}
#endif

const MixerApi& Mixer() {
    static MixerApi api;
    static std::once_flag once;
    std::call_once(once, [] {
#ifdef __EMSCRIPTEN__
        // Linked in: a browser build has no libraries to open.
        api = {&Mix_OpenAudioDevice,
               &Mix_AllocateChannels,
               &Mix_QuerySpec,
               &Mix_SetPostMix,
               &Mix_HaltChannel,
               &Mix_FreeChunk,
               &Mix_CloseAudio,
               &Mix_QuickLoad_RAW,
               &Mix_LoadWAV_RW,
               &Mix_PlayChannelTimed,
               &Mix_Playing,
               &Mix_Volume,
               &Mix_Pause,
               &Mix_Resume,
               {}};
#else
        void* lib = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            api.problem = std::string("SDL_mixer could not be loaded: ") + (why ? why : "not found");
            return;
        }
        // Never closed: its chunks and its audio thread live until the process ends.
        std::string& p = api.problem;
        (void)(Bind(lib, "Mix_OpenAudioDevice", api.OpenAudioDevice, p) &&
               Bind(lib, "Mix_AllocateChannels", api.AllocateChannels, p) &&
               Bind(lib, "Mix_QuerySpec", api.QuerySpec, p) && Bind(lib, "Mix_SetPostMix", api.SetPostMix, p) &&
               Bind(lib, "Mix_HaltChannel", api.HaltChannel, p) && Bind(lib, "Mix_FreeChunk", api.FreeChunk, p) &&
               Bind(lib, "Mix_CloseAudio", api.CloseAudio, p) &&
               Bind(lib, "Mix_QuickLoad_RAW", api.QuickLoad_RAW, p) &&
               Bind(lib, "Mix_LoadWAV_RW", api.LoadWAV_RW, p) &&
               Bind(lib, "Mix_PlayChannelTimed", api.PlayChannelTimed, p) &&
               Bind(lib, "Mix_Playing", api.Playing, p) && Bind(lib, "Mix_Volume", api.Volume, p) &&
               Bind(lib, "Mix_Pause", api.Pause, p) && Bind(lib, "Mix_Resume", api.Resume, p));
#endif
    });
    return api;
}

// SDL_mixer is one global mixer; a second device would steal its channels.
bool g_mixerOpen = false;
constexpr int kMixerChannels = 1;
// Each opened device takes a new serial, so a chunk pointer that a closed device left in a clip's
// cache no longer matches and is made anew.
std::uint64_t g_nextSerial = 1;

bool TryOpen(int sampleRate, std::string& error) {
    // The mixer is loaded before SDL's audio starts: a failed open shuts the audio down again, and
    // that waits for ALSA's device watcher, which sleeps once its first look is done.
    if (!Mixer().problem.empty()) {
        error = Mixer().problem;
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // Every sound of the game is mono and nothing is panned: the mixer works in mono (each sound
    // kept at half the size a stereo copy takes) and SDL spreads the mix to both speakers.
    if (Mixer().OpenAudioDevice(sampleRate, AUDIO_S16SYS, kMixerChannels, 1024, nullptr,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

bool DriverIsDummy() {
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver && std::strcmp(driver, "dummy") == 0;
}

} // namespace

std::unique_ptr<SdlMixerDevice> SdlMixerDevice::Open(int channels, int sampleRate, std::string& error) {
    error.clear();
    if (g_mixerOpen) {
        error = "the mixer is already open";
        return nullptr;
    }
    bool fallback = false;
    if (!TryOpen(sampleRate, error)) {
        // No sound card (servers, CI): the dummy driver consumes sound in real
        // time, so channels still end when their clips would. The override
        // outranks an SDL_AUDIODRIVER naming the driver that just failed; it
        // is only needed while the driver is chosen.
        std::string retryError;
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        const bool opened = TryOpen(sampleRate, retryError);
#if SDL_VERSION_ATLEAST(2, 24, 0)
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
#endif
        if (!opened) {
            error += "; dummy driver: " + retryError;
            return nullptr;
        }
        fallback = true;
    }
    std::unique_ptr<SdlMixerDevice> dev(new SdlMixerDevice());
    dev->fallback_ = fallback;
    dev->dummy_ = DriverIsDummy();
    dev->channels_ = Mixer().AllocateChannels(std::max(channels, 1));
    dev->serial_ = g_nextSerial++;
    int freq = 0, chans = 0;
    Uint16 format = 0;
    if (Mixer().QuerySpec(&freq, &format, &chans)) dev->outputRate_ = freq;
    g_mixerOpen = true;
    if (fallback) error = "default driver: " + error;
    return dev;
}

bool SdlMixerDevice::StartCapture(const std::string& path, std::string& error) {
    int freq = 0, chans = 0;
    Uint16 format = 0;
    if (!Mixer().QuerySpec(&freq, &format, &chans) || format != AUDIO_S16SYS || chans < 1 || chans > 2) {
        error = "the sound output is not 16-bit mono or stereo, it cannot be written to " + path;
        return false;
    }
    // The file is stereo whatever the mixer's layout: what both speakers play.
    if (!capture_.Open(path, 2, freq, error)) return false;
    capturing_ = true;
    captureMono_ = chans == 1;
    // Runs on the sound thread with the final mix of each buffer.
    Mixer().SetPostMix(
        [](void* self, Uint8* stream, int len) {
            auto* dev = static_cast<SdlMixerDevice*>(self);
            const auto* in = reinterpret_cast<const std::int16_t*>(stream);
            if (!dev->captureMono_) {
                dev->capture_.Append(in, static_cast<std::size_t>(len) / (sizeof(std::int16_t) * 2));
                return;
            }
            // Both speakers' samples, a block at a time (no allocation on the sound thread).
            std::int16_t both[2 * 512];
            std::size_t frames = static_cast<std::size_t>(len) / sizeof(std::int16_t);
            while (frames > 0) {
                const std::size_t n = std::min<std::size_t>(frames, 512);
                for (std::size_t f = 0; f < n; ++f)
                    both[2 * f] = both[2 * f + 1] = in[f];
                dev->capture_.Append(both, n);
                in += n;
                frames -= n;
            }
        },
        this);
    return true;
}

bool SdlMixerDevice::FinishCapture() {
    if (!capturing_) return true;
    Mixer().SetPostMix(nullptr, nullptr);
    capturing_ = false;
    return capture_.Close();
}

SdlMixerDevice::~SdlMixerDevice() {
    FinishCapture();
    Mixer().HaltChannel(-1);
    for (Mix_Chunk* c : chunks_)
        Mixer().FreeChunk(c);
    Mixer().CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_mixerOpen = false;
}

namespace {

std::int16_t ToS16(float v) {
    const float scaled = std::round(v * 32767.0f);
    if (scaled > 32767.0f) return 32767;
    if (scaled < -32768.0f) return -32768;
    return static_cast<std::int16_t>(scaled);
}

// The clip in the mixer's own format (16-bit mono or stereo at its rate), made straight into the
// buffer the mixer plays from: one copy, where going through a WAV file in memory made three at once.
// A stereo clip is left to the WAV path on a mono mixer (which mixes it down).
Mix_Chunk* DirectChunk(const AudioClip& clip, int outputRate) {
    int freq = 0, chans = 0;
    Uint16 format = 0;
    if (!Mixer().QuerySpec(&freq, &format, &chans) || format != AUDIO_S16SYS || chans < 1 || chans > 2 ||
        freq != outputRate || clip.SampleRate() != freq || clip.Channels() < 1 || clip.Channels() > chans ||
        !clip.IsValid())
        return nullptr;
    const std::size_t frames = clip.Frames();
    const auto out = static_cast<std::size_t>(chans);
    auto* buf = static_cast<std::int16_t*>(SDL_malloc(frames * out * sizeof(std::int16_t)));
    if (!buf) return nullptr;
    const int ch = clip.Channels();
    const std::int16_t* ints = clip.Int16Data();
    const float* floats = clip.FloatData();
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t c = 0; c < out; ++c) {
            const std::size_t i = f * static_cast<std::size_t>(ch) + (ch == 2 ? c : 0);
            buf[out * f + c] = ints ? ints[i] : ToS16(floats[i]);
        }
    Mix_Chunk* chunk = Mixer().QuickLoad_RAW(reinterpret_cast<Uint8*>(buf),
                                             static_cast<Uint32>(frames * out * sizeof(std::int16_t)));
    if (!chunk) {
        SDL_free(buf);
        return nullptr;
    }
    chunk->allocated = 1; // the mixer frees the buffer with the chunk
    return chunk;
}

} // namespace

bool SdlMixerDevice::Prepare(const AudioClip& clip) {
    AudioClip::DeviceCache& cache = clip.Cache();
    if (cache.serial == serial_ && cache.data) return true;
    Mix_Chunk* chunk = DirectChunk(clip, outputRate_);
    if (!chunk) {
        if (!EncodeWav(clip, wav_)) return false;
        SDL_RWops* rw = SDL_RWFromConstMem(wav_.data(), static_cast<int>(wav_.size()));
        chunk = rw ? Mixer().LoadWAV_RW(rw, 1) : nullptr;
        wav_.clear();
        wav_.shrink_to_fit(); // a loop's worth of bytes is not kept for nothing
    }
    if (!chunk) {
        Log::Error("Audio: the mixer refused clip \"" + clip.Name() + "\": " + SDL_GetError());
        return false;
    }
    chunks_.push_back(chunk);
    cache.serial = serial_;
    cache.data = chunk;
    clip.DeviceHasCopy();
    return true;
}

bool SdlMixerDevice::Play(int channel, const AudioClip& clip, bool loop, float volume) {
    if (!Valid(channel) || !Prepare(clip)) return false;
    SetVolume(channel, volume);
    if (Mixer().PlayChannelTimed(channel, static_cast<Mix_Chunk*>(clip.Cache().data), loop ? -1 : 0, -1) <
        0) {
        if (!playErrorLogged_) Log::Warning(std::string("Audio: cannot start a channel: ") + SDL_GetError());
        playErrorLogged_ = true;
        return false;
    }
    return true;
}

void SdlMixerDevice::Stop(int channel) {
    if (Valid(channel)) Mixer().HaltChannel(channel);
}

bool SdlMixerDevice::IsPlaying(int channel) const {
    return Valid(channel) && Mixer().Playing(channel) != 0;
}

void SdlMixerDevice::SetVolume(int channel, float volume) {
    if (!Valid(channel)) return;
    Mixer().Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void SdlMixerDevice::Pause(int channel) {
    if (Valid(channel)) Mixer().Pause(channel);
}

void SdlMixerDevice::Resume(int channel) {
    if (Valid(channel)) Mixer().Resume(channel);
}

std::unique_ptr<AudioDevice> OpenAudioDevice(AudioBackend backend, int channels, int sampleRate,
                                             const std::string& outFile, std::string* outError) {
    auto silent = [&]() -> std::unique_ptr<AudioDevice> {
        if (outFile.empty()) return std::make_unique<NullAudioDevice>(channels);
        std::string fileError;
        if (auto wav = WavFileDevice::Open(outFile, channels, sampleRate, fileError)) return wav;
        if (outError) *outError = fileError;
        return std::make_unique<NullAudioDevice>(channels);
    };
    if (backend == AudioBackend::Null) return silent();
    std::string error;
    std::unique_ptr<SdlMixerDevice> dev = SdlMixerDevice::Open(channels, sampleRate, error);
    if (!dev) {
        Log::Warning("Audio: no sound output (" + error + "); running silent on the null device");
        return silent();
    }
    if (dev->UsedFallback())
        Log::Warning("Audio: no sound device (" + error + "); running silent on SDL's dummy driver");
    if (!outFile.empty()) {
        std::string fileError;
        if (!dev->StartCapture(outFile, fileError) && outError) *outError = fileError;
    }
    return dev;
}

} // namespace td
