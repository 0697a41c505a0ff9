/*
 * Input checks, digests, random ids and benchmark scores, with no state kept between calls. The
 * token and UUID makers draw their bytes through one helper that throws if the system generator
 * fails, and every digest, token and id is spelt out by one lower-case hex routine.
 */
#include "server/Protocol.h"
#include <chrono>
#include <cmath>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <random>
#include <stdexcept>

namespace tdserver {

bool ValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    bool printable = false;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == ' ' || c == '-' || c == '_';
        if (!ok) return false;
        // Despite its name, the flag means "something other than a space was seen": "   " passes
        // each character check but is refused at the end.
        if (c != ' ') printable = true;
    }
    return printable;
}

bool ValidUuid(std::string_view id) {
    if (id.size() != 36) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

namespace {
std::string Hex(const unsigned char* p, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out(n * 2, '0');
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = digits[p[i] >> 4];
        out[2 * i + 1] = digits[p[i] & 15];
    }
    return out;
}
void Random(unsigned char* p, int n) {
    // Throwing keeps a caller from ever using a buffer the generator did not fill.
    if (RAND_bytes(p, n) != 1) throw std::runtime_error("the system's random generator failed");
}
} // namespace

std::string Sha256Hex(std::string_view bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr);
    return Hex(md, len);
}

std::string RandomToken() {
    unsigned char b[32];
    Random(b, sizeof b);
    return Hex(b, sizeof b);
}

std::string RandomUuid() {
    unsigned char b[16];
    Random(b, sizeof b);
    // The top four bits become the version and, in byte 8, the top two become the variant: 0xAB
    // turns into 0x4B and 0xFF into 0xBF. The other 122 bits stay random.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    const std::string h = Hex(b, sizeof b);
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" +
           h.substr(20);
}

std::string TimeOrderedUuid() {
    unsigned char b[16];
    Random(b, sizeof b);
    const auto ms = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   std::chrono::system_clock::now().time_since_epoch())
                                                   .count());
    // The low 48 bits of the time go in most significant byte first, so comparing the hex text
    // compares the times. Ids from the same millisecond are ordered by their random bits.
    for (int i = 0; i < 6; ++i)
        b[i] = static_cast<unsigned char>(ms >> (40 - 8 * i));
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x70);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    const std::string h = Hex(b, sizeof b);
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" +
           h.substr(20);
}

std::vector<std::int64_t> MadeUpScores(std::size_t count, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::exponential_distribution<double> spread(1.0 / 60.0);
    std::vector<std::int64_t> out(count);
    // The cast drops the fraction, so a draw of 59.9 scores 59, and the rare long draws pile up at
    // 5000.
    for (auto& s : out)
        s = std::min<std::int64_t>(5000, static_cast<std::int64_t>(spread(rng)));
    return out;
}

} // namespace tdserver
