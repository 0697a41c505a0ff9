/*
 * Passes web addresses to a replaceable opener and logs failures instead of raising them.
 */
#include "platform/UrlOpener.h"
#include "engine/core/Log.h"
#include "engine/core/OpenUrl.h"

namespace CorvidGames {

namespace {
// Not owned: an opener set here must outlive its use or be replaced first.
IUrlOpener* g_opener = nullptr;
}

bool SystemUrlOpener::OpenURL(std::string_view url, std::string& error) {
    return td::OpenUrl(url, error);
}

bool LoggingUrlOpener::OpenURL(std::string_view url, std::string&) {
    td::Log::Info("Not opening " + std::string(url) + " (no browser in this run)");
    // Reports success, so callers of Open behave as if the address had been handed over.
    return true;
}

bool UrlOpener::Open(std::string_view url) {
    static SystemUrlOpener system;
    IUrlOpener& opener = g_opener ? *g_opener : system;
    std::string error;
    if (url.empty()) {
        td::Log::Warning("Could not open a link: the address is empty");
        return false;
    }
    if (!opener.OpenURL(url, error)) {
        td::Log::Warning("Could not open " + std::string(url) + ": " + error);
        return false;
    }
    return true;
}

void UrlOpener::SetOpener(IUrlOpener* opener) {
    g_opener = opener;
}

} // namespace CorvidGames
