// Writes every synthesized sound as a WAV file, with its length, peak and RMS,
// so that sound changes can be listened to and compared outside the game. The
// music loops (one per colour level) go into OUT_DIR/music.
//
//   render_sounds [OUT_DIR] [--rate HZ] [--repeat N]
//
// --repeat builds the bank N times and reports the fastest and median build.
#include "engine/audio/MusicBank.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/Wav.h"
#include "engine/core/Log.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Synthesizes the sound bank and the music loops, writes each clip as a WAV file and prints a
// table of their measurements. The sound bank can be built several times to time it, and the clips
// written are those it holds after the last build; the music is built once and timed apart. A clip
// that can't be written does not stop the run but makes the exit code 1 at the end, while bad
// options give 2.
int main(int argc, char** argv) {
    std::string outDir = "sounds";
    int rate = td::SoundBank::kDefaultSampleRate;
    int repeat = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option given last without its value fails this test and ends up in the unknown option
        // branch, because it starts with a dash.
        if ((a == "--rate" || a == "--repeat") && i + 1 < argc) {
            const int v = std::atoi(argv[++i]);
            // Also catches words, since atoi reads them as 0. Keeping repeat at 1 or more ensures
            // that there is at least one build time to report.
            if (v <= 0) {
                std::fprintf(stderr, "render_sounds: %s needs a positive number\n", a.c_str());
                return 2;
            }
            (a == "--rate" ? rate : repeat) = v;
        } else if (a == "--help" || a == "-h") {
            std::puts("usage: render_sounds [OUT_DIR] [--rate HZ] [--repeat N]");
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "render_sounds: unknown option %s\n", a.c_str());
            return 2;
        } else {
            outDir = a;
        }
    }
    std::error_code ec;
    // Creates the output directory and its music directory in one call. Directories that already
    // exist are no error, and the error code form reports failure without throwing.
    std::filesystem::create_directories(outDir + "/music", ec);
    if (ec) {
        std::fprintf(stderr, "render_sounds: cannot create %s: %s\n", outDir.c_str(), ec.message().c_str());
        return 1;
    }
    td::Log::SetConsoleLevel(td::LogLevel::Warning);

    td::SoundBank bank;
    std::vector<double> times;
    for (int i = 0; i < repeat; ++i) {
        bank.Build(rate);
        times.push_back(bank.BuildMilliseconds());
    }
    // Sorted so that the first entry is the fastest build and the middle one the median.
    std::sort(times.begin(), times.end());

    std::printf("%-16s %8s %7s %7s\n", "clip", "seconds", "peak", "rms");
    double total = 0;
    int failed = 0;
    for (std::size_t i = 0; i < bank.Count(); ++i) {
        const td::AudioClip& c = bank.At(i);
        total += c.Length();
        std::printf("%-16s %8.3f %7.3f %7.3f\n", c.Name().c_str(), c.Length(), c.Peak(), c.Rms());
        // Failures are only counted here, so one bad file does not keep the remaining clips from
        // being written.
        if (!td::SaveWav(c, outDir + "/" + c.Name() + ".wav")) ++failed;
    }
    td::MusicBank music;
    const auto musicStart = std::chrono::steady_clock::now();
    // The same rate is used as for the sounds, but --repeat has no effect on the music.
    music.Build(rate);
    const double musicMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - musicStart).count();
    double musicTotal = 0;
    for (int i = 0; i < music.Count(); ++i) {
        const td::AudioClip& c = *music.Loop(i);
        musicTotal += c.Length();
        std::printf("%-16s %8.3f %7.3f %7.3f  %.0f bpm\n", c.Name().c_str(), c.Length(), c.Peak(), c.Rms(),
                    td::MusicBank::Style(i).bpm);
        if (!td::SaveWav(c, outDir + "/music/" + c.Name() + ".wav")) ++failed;
    }
    std::printf("%zu clips, %.2f s of sound at %d Hz, written to %s\n", bank.Count(), total, rate,
                outDir.c_str());
    std::printf("%d music loops, %.2f s, written to %s/music (synthesis %.1f ms)\n", music.Count(),
                musicTotal, outDir.c_str(), musicMs);
    // With an even number of builds the median is the upper of the two middle times: for 4 builds
    // it is index 2, the third fastest.
    std::printf("synthesis: fastest %.2f ms, median %.2f ms over %d build(s)\n", times.front(),
                times[times.size() / 2], repeat);
    return failed ? 1 : 0;
}
