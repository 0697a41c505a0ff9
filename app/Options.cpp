/*
 * Turns the command line into an Options record, or into one error message that main prints above
 * the usage text. ParseOptions walks the arguments once from left to right and hands values to
 * small parsers, which check the whole text and its range before they write a result. Options the
 * command line leaves out keep the defaults set in Options, several of which (-1, an empty string)
 * mean "not given" to main, so the accepted ranges stay clear of them. Checks that need the game's
 * data, such as whether a level or scene exists, are left to main. On failure the record may be
 * partly filled, and main then stops with exit code 2.
 */
#include "app/Options.h"
#include "common/PlayerSettings.h"
#include "engine/content/Language.h"
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

// Decimal text and nothing else: an optional minus, digits, and for fractions a point and an
// exponent. No blanks, no plus sign, no hexadecimal, no "inf" or "nan".
bool PlainDecimal(std::string_view t, bool fraction) {
    // The scan accepts "5.", ".5" and "-2e+3" when fractions are allowed, and refuses "", "-", "."
    // and "1e". It exists because strtoll and strtod alone would skip leading blanks and take a
    // plus sign.
    std::size_t i = 0;
    if (i < t.size() && t[i] == '-') ++i;
    const std::size_t digits0 = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i;
    // Digits may stand on either side of the point, but at least one is needed somewhere; a lone
    // minus or point fails here.
    bool any = i > digits0;
    if (fraction && i < t.size() && t[i] == '.') {
        const std::size_t f0 = ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        any = any || i > f0;
    }
    if (!any) return false;
    if (fraction && i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
        const std::size_t e0 = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        if (i == e0) return false;
    }
    // Anything left over, such as the "px" of "12px", or the point of "1.5" when fractions are
    // off, makes the whole text invalid.
    return i == t.size();
}

// The bounds are inclusive, and out is written only on success, so a caller's old value survives a
// bad text.
bool ParseInt(std::string_view text, long long lo, long long hi, long long& out) {
    if (!PlainDecimal(text, false)) return false;
    // strtoll needs a terminated string, and a view may be a slice of a longer argument, such as
    // the "540" of "540x960"; hence the copy.
    std::string s(text);
    char* end = nullptr;
    // strtoll reports overflow only through errno and never resets it, so a value left by an
    // earlier call would fail a good number.
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Works like ParseInt but takes a fraction and an exponent. A text such as "1e999" has the right
// form yet overflows to infinity; the errno and isfinite checks refuse it.
bool ParseNumber(std::string_view text, double lo, double hi, double& out) {
    if (!PlainDecimal(text, true)) return false;
    std::string s(text);
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Up to a 4K screen (in either orientation): beyond, one frame takes seconds and gigabytes.
constexpr long long kMaxWindowSide = 4096;
// A second limit beside the side length: 4096x2025 is exactly 8294400 pixels and passes, while
// 4096x2160 is refused although both sides are allowed. 2160x3840 passes as well as 3840x2160.
constexpr long long kMaxWindowPixels = 3840LL * 2160;

// Splits at the first lowercase x. In "540x960x2" the second half is "960x2", which ParseInt
// refuses. w and h change only when both sides and the area are accepted.
bool ParseSize(std::string_view text, int& w, int& h) {
    auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    long long a, b;
    if (!ParseInt(text.substr(0, x), 64, kMaxWindowSide, a) ||
        !ParseInt(text.substr(x + 1), 64, kMaxWindowSide, b))
        return false;
    // Both sides are already at most 4096, so the product cannot overflow.
    if (a * b > kMaxWindowPixels) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// The actions --do knows, and whether each takes an argument after a colon.
struct ActionForm {
    const char* name;
    // Also the placeholder shown in the error text: "upgrade" without a key is answered with "as
    // in --do upgrade:KEY".
    const char* argument; // nullptr: none
};
// Names are matched exactly, so the order of the entries does not matter. The list in Usage() is
// written by hand and has to be kept in step with this one.
constexpr ActionForm kActions[] = {
    {"buy-car", "ID"},          {"buy-road", "N"},
    {"random-car", nullptr},    {"upgrade", "KEY"},
    {"claim-mission", nullptr}, {"skip-mission", nullptr},
    {"claim-daily", nullptr},   {"collect-offline", nullptr},
    {"collect-level", nullptr}, {"feedback", "TEXT"},
};

// Checks only the form of an action, at start-up, so that a typing error stops the program before
// a long run. The action itself is run later by main, which passes the whole text, colon included,
// to ActionDirectory::TryRun.
bool CheckAction(std::string_view action, std::string& error) {
    const auto colon = action.find(':');
    // Without a colon, find gives npos and substr returns the whole text. Only the first colon
    // separates, so "feedback:a:b" has the argument "a:b".
    const std::string_view name = action.substr(0, colon);
    for (const ActionForm& f : kActions) {
        if (name != f.name) continue;
        if (!f.argument && colon != std::string_view::npos) {
            error = "--do " + std::string(name) + " takes no argument";
            return false;
        }
        // "upgrade" and "upgrade:" are both refused: an empty argument counts as none.
        if (f.argument && (colon == std::string_view::npos || colon + 1 == action.size())) {
            error = "--do " + std::string(name) + " needs " + f.argument + ", as in --do " +
                    std::string(name) + ":" + f.argument;
            return false;
        }
        // Only these two take numbers, from 0 to 1000000. The other arguments are free text that
        // merely must not be empty.
        if (f.argument && (name == "buy-car" || name == "buy-road")) {
            long long n = 0;
            if (!ParseInt(action.substr(colon + 1), 0, 1000000, n)) {
                error = "--do " + std::string(name) + " needs a whole number, got \"" +
                        std::string(action.substr(colon + 1)) + "\"";
                return false;
            }
        }
        return true;
    }
    error = "--do: unknown action \"" + std::string(action) + "\"";
    return false;
}

} // namespace

// One string literal joined from its pieces, so the caller has nothing to free. main prints it to
// stdout for --help and to stderr after an error.
const char* Usage() {
    return "usage: tetherdrift [options]\n"
           "  --window WxH          window size (default: 9:16, up to 540x960, fitting the screen; at most\n"
           "                        4096 a side, 3840x2160 in all; headless pictures are 540x960)\n"
           "  --mute                start silent\n"
           "  --data-dir DIR        where saves live (default $XDG_DATA_HOME/tetherdrift)\n"
           "  --prefs-dump          print every stored key and exit\n"
           "  --seed S              seed the random generator (a run is then reproducible)\n"
           "  --scene NAME          start in the named scene\n"
           "  --headless            no window: fixed 60 Hz clock, no sound\n"
           "  --frames N            run N frames, then exit\n"
           "  --screenshot FILE     save the last frame as PNG\n"
           "  --screenshot-every N  with --screenshot: also save FILE-NNNNN.png every N frames\n"
           "  --autopilot           let the computer play\n"
           "  --autopilot-noise MS  human-like reaction jitter for the autopilot\n"
           "  --assets DIR          content folder (default: found next to the program)\n"
           "  --seconds N           run N simulated seconds, then exit (wins over --frames)\n"
           "  --report FILE.json    write the run summary as JSON\n"
           "  --pose-trace FILE     write, each frame, one digest of where every physics body is\n"
           "  --open NAME           open a screen or popup after start-up (--open list: the names)\n"
           "  --clock-offset DAYS   move the game's clock by DAYS (may be negative or fractional)\n"
           "  --ads SETTINGS        simulated ad network: fill=F,latency=MS,expire=S,offline\n"
           "  --remote KEY=VALUE    a remote configuration value (repeatable)\n"
           "  --analytics-off       write no analytics file\n"
           "  --games-offline       the games service (sign-in, leaderboard) cannot be reached\n"
           "  --autopilot-decline   the autopilot declines every offer\n"
           "  --draw                headless: draw every frame\n"
           "  --level N             play level N (0 is the first) in level mode, for this run only\n"
           "  --do ACTION           press a button once start-up settles (repeatable, in order):\n"
           "                        buy-car:ID buy-road:N random-car upgrade:KEY claim-mission\n"
           "                        skip-mission claim-daily collect-offline collect-level feedback:TEXT\n"
           "  --audio-out FILE.wav  also write the game's mixed sound to FILE.wav (16-bit PCM), headless "
           "too\n"
           "  --server URL          the game server (http://HOST:PORT), kept as a setting; off: play "
           "offline\n"
           "  --lang CODE           show the texts in a language: en, es, fr, de, pt-BR or ru\n"
           "                        (default: the one chosen in the settings, else the system's)\n"
           "  --reduce-flashing     this run: no full-screen flashes, softer bloom, no fever strobe\n"
           "  --no-shake            this run: the camera never shakes\n"
           "  --record-dir DIR      also write every run of this session there, one file per run\n"
           "  --replay FILE         play a replay back (in a window at normal speed, or headless)\n"
           "  --verify FILE         re-simulate a replay headless and print the verdict as JSON;\n"
           "                        exit 0 valid, 3 refused (score differs), 2 unreadable\n"
           "  --ghost on|off        race the best run's ghost (default: the GHOST setting)\n"
           "  --help                this text\n";
}

// Starts at 1 because argv[0] is the program's name. When an option is repeated the last value
// wins, except for --remote and --do, which add to their lists in order.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // It is taken even if it starts with a minus, which "--clock-offset -3" relies on.
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc) {
                error = "option " + std::string(a) + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string_view v;
        long long n = 0;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--mute") {
            o.mute = true;
        } else if (a == "--prefs-dump") {
            o.prefsDump = true;
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--analytics-off") {
            o.analyticsOff = true;
        } else if (a == "--games-offline") {
            o.gamesOffline = true;
        } else if (a == "--autopilot-decline") {
            o.autopilotDecline = true;
        } else if (a == "--reduce-flashing") {
            o.reduceFlashing = true;
        } else if (a == "--no-shake") {
            o.noShake = true;
        } else if (a == "--lang") {
            if (!value(v)) return false;
            // The languages have to be registered before IsAvailable and Available are asked about
            // them. main registers them again later, so the call must stand being repeated.
            PlayerSettings::RegisterLanguages();
            if (!td::Language::IsAvailable(v)) {
                error = "--lang needs one of";
                for (const td::Language::Info& l : td::Language::Available())
                    error += " " + l.code;
                error += ", got \"" + std::string(v) + "\"";
                return false;
            }
            o.lang = v;
        } else if (a == "--draw") {
            o.draw = true;
        } else if (a == "--seconds") {
            double d = 0;
            if (!value(v)) return false;
            // Zero is a real value, which ends the run before its first frame; the default of -1
            // stands for "not given". Headless, main turns seconds into frames at 60 a second, so
            // 1.5 becomes 90.
            if (!ParseNumber(v, 0, 1e7, d)) {
                error =
                    "--seconds needs a number of seconds from 0 to 10000000, got \"" + std::string(v) + "\"";
                return false;
            }
            o.seconds = d;
        } else if (a == "--clock-offset") {
            double d = 0;
            if (!value(v)) return false;
            // main converts days to milliseconds and then to file-time ticks; 0.5 becomes 43200000
            // ms.
            if (!ParseNumber(v, -36500, 36500, d)) {
                error =
                    "--clock-offset needs a number of days within 100 years, got \"" + std::string(v) + "\"";
                return false;
            }
            o.clockOffsetDays = d;
        } else if (a == "--remote") {
            if (!value(v)) return false;
            const auto eq = v.find('=');
            // An empty key ("=5") is refused, an empty value ("key=") is accepted. The pair is
            // stored unsplit and goes to ServicesHost::Configure.
            if (eq == 0 || eq == std::string_view::npos) {
                error = "--remote needs KEY=VALUE, got \"" + std::string(v) + "\"";
                return false;
            }
            o.remote.emplace_back(v);
        } else if (a == "--do") {
            if (!value(v)) return false;
            if (!CheckAction(v, error)) return false;
            o.actions.emplace_back(v);
        } else if (a == "--server") {
            if (!value(v)) return false;
            // rfind with position 0 looks only at the start of the text, so this is a prefix test.
            const bool web = v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0;
            if (v != "off" &&
                (!web || v.size() < 10 || v.find_first_of(" \t\r\n\"") != std::string_view::npos)) {
                error = "--server needs http://HOST:PORT (or off), got \"" + std::string(v) + "\"";
                return false;
            }
            o.server = std::string(v);
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad option later on the line still ends in an error
            // instead of the help text.
            o.help = true;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            if (!ParseInt(v, 0, 100000000, n)) {
                error = "--frames needs a whole number of frames, got \"" + std::string(v) + "\"";
                return false;
            }
            o.frames = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!value(v)) return false;
            // The range is that of a signed 64-bit number, so the upper half of the unsigned seed
            // cannot be given here.
            if (!ParseInt(v, 0, 9223372036854775807LL, n)) {
                error = "--seed needs a non-negative whole number, got \"" + std::string(v) + "\"";
                return false;
            }
            o.seed = static_cast<std::uint64_t>(n);
            // Tells "--seed 0" from no seed at all, for which main takes one from the clock.
            o.seedSet = true;
        } else if (a == "--level") {
            if (!value(v)) return false;
            // The upper bound only keeps the number well inside an int. main compares it with the
            // number of levels once the content is loaded.
            if (!ParseInt(v, 0, 1000000, n)) {
                error =
                    "--level needs a level number from 0 (the first level), got \"" + std::string(v) + "\"";
                return false;
            }
            o.level = static_cast<int>(n);
        } else if (a == "--screenshot-every") {
            if (!value(v)) return false;
            // Starts at 1 because 0 is the default that turns the extra pictures off.
            if (!ParseInt(v, 1, 1000000, n)) {
                error = "--screenshot-every needs a whole number of frames, got \"" + std::string(v) + "\"";
                return false;
            }
            o.screenshotEvery = static_cast<int>(n);
        } else if (a == "--autopilot-noise") {
            if (!value(v)) return false;
            if (!ParseInt(v, 0, 2000, n)) {
                error = "--autopilot-noise needs milliseconds from 0 to 2000, got \"" + std::string(v) + "\"";
                return false;
            }
            o.autopilotNoiseMs = static_cast<int>(n);
        } else if (a == "--window") {
            if (!value(v)) return false;
            // main passes the size to a window only when this is set; otherwise it passes 0x0 and
            // the window picks its own. Headless pictures use windowW and windowH either way.
            o.windowSet = true;
            if (!ParseSize(v, o.windowW, o.windowH)) {
                error = "--window needs WIDTHxHEIGHT such as 540x960, each side 64 to 4096 and at most "
                        "3840x2160 pixels in all, got \"" +
                        std::string(v) + "\"";
                return false;
            }
        } else if (a == "--data-dir" || a == "--scene" || a == "--screenshot" || a == "--assets" ||
                   a == "--report" || a == "--open" || a == "--ads" || a == "--audio-out" ||
                   a == "--record-dir" || a == "--replay" || a == "--verify" || a == "--pose-trace") {
            if (!value(v)) return false;
            // An empty string means "not given" in these fields, so accepting one, say from an
            // unset shell variable, would silently ignore the option.
            if (v.empty()) {
                error = std::string(a) + " needs a non-empty value";
                return false;
            }
            std::string s(v);
            // A new option of this kind needs its name in the condition above and a line here;
            // with only the first it would be accepted and dropped.
            if (a == "--data-dir") o.dataDir = s;
            if (a == "--scene") o.scene = s;
            if (a == "--screenshot") o.screenshot = s;
            if (a == "--assets") o.assets = s;
            if (a == "--report") o.report = s;
            if (a == "--open") o.open = s;
            if (a == "--ads") o.ads = s;
            if (a == "--audio-out") o.audioOut = s;
            if (a == "--record-dir") o.recordDir = s;
            if (a == "--replay") o.replay = s;
            if (a == "--verify") o.verify = s;
            if (a == "--pose-trace") o.poseTrace = s;
        } else if (a == "--ghost") {
            if (!value(v)) return false;
            if (v != "on" && v != "off") {
                error = "--ghost needs on or off, got \"" + std::string(v) + "\"";
                return false;
            }
            o.ghost = v == "on" ? 1 : 0;
        } else {
            error = "unknown option \"" + std::string(a) + "\"";
            return false;
        }
    }
    // Checked after the loop since the two may come in either order. main handles --verify first
    // and returns, so the replay would otherwise never be played.
    if (!o.replay.empty() && !o.verify.empty()) {
        error = "--replay and --verify cannot be given together";
        return false;
    }
    return true;
}
