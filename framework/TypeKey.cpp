/*
 * Turns a compiler type name into readable text in three stages: demangle, swap each "::" for a
 * point, then cut down to the last part.
 */
#include "framework/TypeKey.h"
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace CorvidGames {

std::string DemangledName(const std::type_info& t) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. On failure
    // the raw name is returned instead.
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status),
                                             std::free);
    return status == 0 && d ? std::string(d.get()) : std::string(t.name());
}

std::string QualifiedTypeName(const std::type_info& t) {
    std::string s = DemangledName(t);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == ':' && i + 1 < s.size() && s[i + 1] == ':') {
            out += '.';
            // Skips the second colon, so a pair yields one point.
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string ShortTypeName(const std::type_info& t) {
    std::string s = QualifiedTypeName(t);
    auto dot = s.rfind('.');
    return dot == std::string::npos ? s : s.substr(dot + 1);
}

} // namespace CorvidGames
