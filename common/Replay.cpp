/*
 * Turns a recorded run into a compact, checksummed byte string and back, and moves such bytes to
 * and from disk. The layout is magic, version, total length and build key at fixed places, then a
 * length-prefixed header, the event count, the events and a CRC over everything before it. Encode
 * and Decode mirror each other through Writer and Reader, and WriteHeader and ReadHeader must list
 * the same fields in the same order, because nothing in the bytes names them. Decode treats its
 * input as possibly damaged and hands out a result only when every check has passed.
 */
#include "common/Replay.h"
#include "ReplayBuildKey.h"
#include "engine/core/BitCast.h"
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace replay {

namespace {

// Comes to 17 bytes: the length sits at offset 5, the build key at 9, and the header section
// starts at 17.
constexpr std::size_t kFixedPart = 4 + 1 + 4 + 8; // magic, version, length, build key
constexpr std::size_t kCrcSize = 4;
constexpr std::size_t kMaxSettings = 64;
constexpr std::size_t kMaxKeyLength = 64;
constexpr std::size_t kMaxPlayerLength = 32; // a player id: decimal digits

// Appends values to a byte vector, lowest byte first whatever the machine's own order, so files
// can move between platforms. It enforces no limits: the caps on settings, strings and events are
// checked only when reading.
class Writer {
public:
    std::vector<std::uint8_t> bytes;
    void U8(std::uint8_t v) { bytes.push_back(v); }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void U64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
    // Zero still takes one byte.
    void Var(std::uint64_t v) {
        while (v >= 0x80) {
            bytes.push_back(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        bytes.push_back(static_cast<std::uint8_t>(v));
    }
    // Folds the sign into the lowest bit so small negatives stay short: 0, -1, 1, -2 become 0, 1,
    // 2, 3. The right shift gives all ones for a negative value, and the xor then flips the other
    // bits.
    void Zig(std::int64_t v) {
        Var((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
    }
    // Floats go out as their bit pattern, so they come back exactly, with no rounding through
    // text.
    void F32(float v) { U32(td::BitCast<std::uint32_t>(v)); }
    void F64(double v) { U64(td::BitCast<std::uint64_t>(v)); }
    void Str(const std::string& s) {
        Var(s.size());
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
};

// Reads what Writer wrote, with a failure that sticks: after the first bad or missing byte ok()
// stays false and further reads give zero or empty. Callers can therefore read a run of fields and
// test once, but must do so before relying on the values. It only views the bytes, which have to
// outlive it.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
    bool ok() const { return ok_; }
    bool AtEnd() const { return pos_ == b_.size(); }
    std::size_t Pos() const { return pos_; }
    std::uint8_t U8() { return Need(1) ? b_[pos_++] : 0; }
    std::uint32_t U32() {
        if (!Need(4)) return 0;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(b_[pos_++]) << (8 * i);
        return v;
    }
    std::uint64_t U64() {
        if (!Need(8)) return 0;
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<std::uint64_t>(b_[pos_++]) << (8 * i);
        return v;
    }
    std::uint64_t Var() {
        std::uint64_t v = 0;
        // Ten bytes at most, with shifts from 0 to 63; a tenth byte that still asks for more is an
        // error.
        for (int shift = 0; shift < 64; shift += 7) {
            if (!Need(1)) return 0;
            const std::uint8_t c = b_[pos_++];
            v |= static_cast<std::uint64_t>(c & 0x7F) << shift;
            if (!(c & 0x80)) return v;
        }
        ok_ = false; // longer than any 64-bit value
        return 0;
    }
    std::int64_t Zig() {
        const std::uint64_t u = Var();
        // Undoes Zig of the writer: the lowest bit becomes a mask of all zeros or all ones. For 3,
        // 3 >> 1 = 1, and 1 xor -1 = -2.
        return static_cast<std::int64_t>(u >> 1) ^ -static_cast<std::int64_t>(u & 1);
    }
    std::int32_t I32() {
        const std::int64_t v = Zig();
        if (v < INT32_MIN || v > INT32_MAX) ok_ = false;
        return static_cast<std::int32_t>(v);
    }
    float F32() { return td::BitCast<float>(U32()); }
    double F64() { return td::BitCast<double>(U64()); }
    bool Bool() {
        const std::uint8_t v = U8();
        if (v > 1) ok_ = false;
        return v == 1;
    }
    std::string Str(std::size_t maxLength) {
        const std::uint64_t n = Var();
        // The cap is tested on the 64-bit number first, so the narrowing to size_t cannot lose
        // bits where size_t is 32 bits wide.
        if (n > maxLength || !Need(static_cast<std::size_t>(n))) {
            ok_ = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(b_.data() + pos_), static_cast<std::size_t>(n));
        pos_ += static_cast<std::size_t>(n);
        return s;
    }

private:
    bool Need(std::size_t n) {
        // Compares with what is left rather than adding n to pos_, which could wrap for a huge n.
        // pos_ never passes the end, so the subtraction cannot wrap either.
        if (!ok_ || b_.size() - pos_ < n) {
            ok_ = false;
            return false;
        }
        return true;
    }
    std::span<const std::uint8_t> b_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// The build key is not written here; Encode puts it in the fixed part. A new field belongs at the
// end, as the last two do, with a matching optional read in ReadHeader, or existing files stop
// decoding under the same version.
void WriteHeader(Writer& w, const ReplayHeader& h) {
    w.U8(static_cast<std::uint8_t>(h.mode));
    w.Zig(h.level);
    w.Zig(h.car);
    w.Zig(h.road);
    w.F32(h.bestAtStart);
    w.Zig(h.recordedAt);
    w.Var(h.runNumber);
    w.U64(h.seed);
    for (std::uint32_t r : h.random)
        w.U32(r);
    const Clock& c = h.clock;
    w.F64(c.time);
    w.F64(c.unscaledTime);
    w.F64(c.fixedTime);
    for (float f : {c.deltaTime, c.unscaledDeltaTime, c.fixedDeltaTime, c.timeScale, c.maximumDeltaTime,
                    c.accumulator, c.frameDelta})
        w.F32(f);
    w.Zig(c.frameCount);
    w.Zig(c.maxStepsPerFrame);
    w.U8(c.inFixedStep ? 1 : 0);
    w.Var(h.settings.size());
    for (const StoredSetting& s : h.settings) {
        w.Str(s.key);
        w.Zig(s.value);
    }
    w.Zig(h.claimedScore);
    w.Var(h.frames);
    w.Zig(h.drifts);
    w.Zig(h.perfectDrifts);
    w.Zig(h.coins);
    w.U8(h.levelPassed ? 1 : 0);
    w.Zig(h.stars);
    w.F32(h.finishSeconds);
    w.Str(h.player);
    w.U8(h.startsAtOnce ? 1 : 0);
}

// On false, h may be partly filled, so the caller has to discard it.
bool ReadHeader(Reader& r, ReplayHeader& h) {
    const std::uint8_t mode = r.U8();
    if (mode > 1) return false;
    h.mode = static_cast<Mode>(mode);
    h.level = r.I32();
    h.car = r.I32();
    h.road = r.I32();
    h.bestAtStart = r.F32();
    h.recordedAt = r.Zig();
    h.runNumber = static_cast<std::uint32_t>(r.Var());
    h.seed = r.U64();
    for (std::uint32_t& v : h.random)
        v = r.U32();
    Clock& c = h.clock;
    c.time = r.F64();
    c.unscaledTime = r.F64();
    c.fixedTime = r.F64();
    for (float* f : {&c.deltaTime, &c.unscaledDeltaTime, &c.fixedDeltaTime, &c.timeScale, &c.maximumDeltaTime,
                     &c.accumulator, &c.frameDelta})
        *f = r.F32();
    c.frameCount = r.Zig();
    c.maxStepsPerFrame = r.I32();
    c.inFixedStep = r.Bool();
    const std::uint64_t n = r.Var();
    // Checked before the resize, so a damaged count cannot ask for a huge allocation.
    if (n > kMaxSettings) return false;
    h.settings.resize(static_cast<std::size_t>(n));
    for (StoredSetting& s : h.settings) {
        s.key = r.Str(kMaxKeyLength);
        s.value = r.I32();
    }
    h.claimedScore = r.I32();
    const std::uint64_t frames = r.Var();
    if (frames > kMaxFrames) return false;
    h.frames = static_cast<std::uint32_t>(frames);
    h.drifts = r.I32();
    h.perfectDrifts = r.I32();
    h.coins = r.I32();
    h.levelPassed = r.Bool();
    h.stars = r.I32();
    h.finishSeconds = r.F32();
    h.player.clear();
    // The last two fields are optional: a header that ends here gives an empty player and
    // startsAtOnce false. One that ends partway through either is refused.
    if (r.ok() && !r.AtEnd()) h.player = r.Str(kMaxPlayerLength);
    h.startsAtOnce = r.ok() && !r.AtEnd() && r.Bool();
    if (!r.ok()) return false;
    // A clock that could not have run, or a level in endless mode.
    const bool finite = std::isfinite(c.time) && std::isfinite(c.unscaledTime) &&
                        std::isfinite(c.fixedTime) && std::isfinite(c.accumulator) &&
                        std::isfinite(c.timeScale) && std::isfinite(c.fixedDeltaTime) && c.fixedDeltaTime > 0;
    if (!finite || c.maxStepsPerFrame < 1 || c.frameCount < 0) return false;
    // Level mode and a level of zero or more must go together: Level with 3 passes, Level with -1
    // fails, and the other mode passes only with a negative level.
    if ((h.mode == Mode::Level) != (h.level >= 0)) return false;
    // At least one word of the random state must be non-zero.
    return (h.random[0] | h.random[1] | h.random[2] | h.random[3]) != 0;
}

ReadResult Fail(ReadError e, std::string reason) {
    return ReadResult{e, std::move(reason)};
}

} // namespace

std::uint64_t BuildKey() {
    return TD_REPLAY_BUILD_KEY;
}

std::string BuildKeyText(std::uint64_t key) {
    // Sixteen hex digits and the terminator; leading zeros are kept, so 0x1A gives
    // 000000000000001a.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(key));
    return text;
}

const char* ReadErrorName(ReadError e) {
    switch (e) {
    case ReadError::None:
        return "";
    case ReadError::NotAReplay:
        return "not-a-replay";
    case ReadError::OtherVersion:
        return "version";
    case ReadError::Cut:
        return "cut";
    case ReadError::Checksum:
        return "checksum";
    case ReadError::Malformed:
        return "malformed";
    case ReadError::OtherBuild:
        return "build";
    }
    // Reached only by a value outside the enumerators.
    return "malformed";
}

// The common reflected CRC-32, as used by zip and PNG: the ASCII text 123456789 gives CBF43926,
// and empty input gives 0. The table is built once, on the first call.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Events must be in tick order, since only the step forward from the previous one is stored. The
// header is built in a Writer of its own because its length has to stand in front of it.
std::vector<std::uint8_t> Encode(const ReplayFile& file) {
    Writer header;
    WriteHeader(header, file.header);
    Writer w;
    w.bytes.reserve(kFixedPart + header.bytes.size() + 8 + file.events.size() * 2 + kCrcSize);
    for (char c : kMagic)
        w.U8(static_cast<std::uint8_t>(c));
    w.U8(kFormatVersion);
    w.U32(0); // the length, filled in below
    w.U64(file.header.build);
    w.Var(header.bytes.size());
    w.bytes.insert(w.bytes.end(), header.bytes.begin(), header.bytes.end());
    w.Var(file.events.size());
    std::uint32_t last = 0;
    for (const Event& e : file.events) {
        const std::uint32_t delta = e.tick >= last ? e.tick - last : 0;
        // The kind takes the low three bits and the step the rest: kind 1, ten ticks after the
        // last event, is 10 * 8 + 1 = 81. Steps up to 15 fit in one byte.
        w.Var((static_cast<std::uint64_t>(delta) << 3) | static_cast<std::uint64_t>(e.kind));
        last = e.tick;
    }
    // Counts the CRC, which is not there yet: 40 bytes so far record 44. The length has to be
    // patched in before the CRC is taken, as the CRC covers it.
    const auto total = static_cast<std::uint32_t>(w.bytes.size() + kCrcSize);
    for (int i = 0; i < 4; ++i)
        w.bytes[5 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(total >> (8 * i));
    w.U32(Crc32(w.bytes));
    // A member of a local is not moved out on its own; without the move the whole buffer would be
    // copied.
    return std::move(w.bytes);
}

// Checks run from the outside in, so the error names the most basic problem: magic, size, version,
// length, checksum, header, events, and last the build. On failure out is left empty. An
// expectBuild of 0 accepts a replay from any build.
ReadResult Decode(std::span<const std::uint8_t> bytes, ReplayFile& out, std::uint64_t expectBuild) {
    out = {};
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 4) != 0)
        return Fail(ReadError::NotAReplay, "not a replay file (it does not begin with \"TDRP\")");
    if (bytes.size() < kFixedPart + kCrcSize)
        return Fail(ReadError::Cut, "the file is cut: " + std::to_string(bytes.size()) + " bytes");
    if (bytes[4] != kFormatVersion)
        return Fail(ReadError::OtherVersion, "replay format version " + std::to_string(bytes[4]) +
                                                 "; this game reads version " +
                                                 std::to_string(kFormatVersion));
    Reader fixed(bytes.subspan(5, 12));
    const std::uint32_t total = fixed.U32();
    const std::uint64_t build = fixed.U64();
    // Too few bytes is reported as a cut file, too many as a length mismatch under Checksum.
    if (bytes.size() < total)
        return Fail(ReadError::Cut, "the file is cut: " + std::to_string(bytes.size()) + " of " +
                                        std::to_string(total) + " bytes");
    if (bytes.size() > total || total < kFixedPart + kCrcSize)
        return Fail(ReadError::Checksum, "the file's length (" + std::to_string(bytes.size()) +
                                             " bytes) is not the one it records (" + std::to_string(total) +
                                             ")");
    const auto body = bytes.first(bytes.size() - kCrcSize);
    Reader crc(bytes.last(kCrcSize));
    if (crc.U32() != Crc32(body))
        return Fail(ReadError::Checksum, "the checksum does not match: the file is damaged");

    Reader r(body.subspan(kFixedPart));
    const std::uint64_t headerLength = r.Var();
    // This bound also keeps the sum of hs and headerLength below from wrapping.
    if (!r.ok() || headerLength > body.size())
        return Fail(ReadError::Malformed, "the header's length is wrong");
    ReplayFile f;
    f.header.build = build;
    // The header section is read from its own slice, so a field can never read into the events.
    const std::size_t hs = kFixedPart + r.Pos();
    if (hs + headerLength > body.size()) return Fail(ReadError::Malformed, "the header runs past the file");
    Reader hr(body.subspan(hs, static_cast<std::size_t>(headerLength)));
    // The fields must use up the slice exactly; leftover bytes are as wrong as missing ones.
    if (!ReadHeader(hr, f.header) || !hr.AtEnd())
        return Fail(ReadError::Malformed, "the header's fields make no sense");
    Reader er(body.subspan(hs + static_cast<std::size_t>(headerLength)));
    const std::uint64_t count = er.Var();
    if (!er.ok() || count > kMaxEvents) return Fail(ReadError::Malformed, "the event count makes no sense");
    f.events.resize(static_cast<std::size_t>(count));
    std::uint64_t tick = 0;
    for (Event& e : f.events) {
        const std::uint64_t v = er.Var();
        const auto kind = static_cast<std::uint8_t>(v & 7);
        // Reverses the packing in Encode: 81 gives kind 1 and ten ticks on. Each tick is held to
        // the header's frame count, itself capped, so the sum cannot overflow and the cast to 32
        // bits below loses nothing. A tick equal to the frame count passes.
        tick += v >> 3;
        if (!er.ok() || kind >= kEventKinds || tick > f.header.frames)
            return Fail(ReadError::Malformed, "an event makes no sense");
        e.tick = static_cast<std::uint32_t>(tick);
        e.kind = static_cast<EventKind>(kind);
    }
    if (!er.AtEnd()) return Fail(ReadError::Malformed, "bytes follow the last event");
    // Tested after everything else, so a damaged file is reported as damaged and not as one from
    // another build.
    if (expectBuild != 0 && build != expectBuild)
        return Fail(ReadError::OtherBuild, "recorded by another build of the game (build " +
                                               BuildKeyText(build) + ", this is " +
                                               BuildKeyText(expectBuild) + ")");
    out = std::move(f);
    return {};
}

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& out, std::string& reason) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = "cannot open " + path;
        return false;
    }
    // Replaces what out held. An empty file succeeds with no bytes, and Decode then reports that
    // it is not a replay.
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        reason = "cannot read " + path;
        return false;
    }
    return true;
}

// Writes a neighbour named path plus ".part" and renames it over the target, so a failed write
// leaves the earlier file as it was. Two writers of the same path would share that temporary name.
bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string& reason) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(path);
    // An error here is not looked at; if the folder is missing, opening the file fails and is
    // reported below.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    const fs::path temp = target.string() + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered bytes out before the test, or a full disk might show only on closing.
        // The enclosing block then closes the stream ahead of the rename.
        out.flush();
        if (!out) {
            reason = "cannot write " + temp.string();
            out.close();
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        // The message is built before the remove, which overwrites ec.
        reason = "cannot replace " + path + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace replay
