/*
 * Finds the data folder by trying candidates on disk, starting from the running binary, and joins
 * relative names onto the result. The search runs again on each call unless the process-wide
 * override is set, which short-circuits it.
 */
#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include <filesystem>
#include <system_error>

#ifndef TD_SOURCE_ASSETS
#define TD_SOURCE_ASSETS "assets"
#endif

namespace td {
namespace fs = std::filesystem;

namespace {
std::string g_override;
} // namespace

void SetAssetsDirOverride(std::string dir) {
    std::error_code ec;
    // The error_code overload reports failure without throwing. A bad folder is still stored
    // below, so lookups do not quietly fall back to another one.
    if (!dir.empty() && !fs::is_directory(dir, ec))
        Log::Warning("assets: \"" + dir + "\" is not a folder; data files will not be found there");
    g_override = std::move(dir);
}

std::string ExecutableDir() {
    std::error_code ec;
    // Linux names the running binary here; elsewhere this fails and the caller falls back.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return exe.parent_path().string();
}

std::string AssetsDir() {
    if (!g_override.empty()) return g_override;
    const std::string exeDir = ExecutableDir();
    if (!exeDir.empty()) {
        std::error_code ec;
        // For a binary at /opt/game/bin/app this tests /opt/game/assets, then the next candidate
        // is /opt/game/bin/assets.
        const fs::path beside = fs::path(exeDir).parent_path() / "assets";
        if (fs::is_directory(beside, ec)) return beside.lexically_normal().string();
        const fs::path inside = fs::path(exeDir) / "assets";
        if (fs::is_directory(inside, ec)) return inside.string();
        // Installed: bin/tetherdrift with share/tetherdrift/assets (where the package puts it).
        const fs::path installed = fs::path(exeDir).parent_path() / "share" / "tetherdrift" / "assets";
        if (fs::is_directory(installed, ec)) return installed.lexically_normal().string();
    }
    // Last resort, returned without checking that it exists.
    return TD_SOURCE_ASSETS;
}

std::string AssetPath(std::string_view relative) {
    return (fs::path(AssetsDir()) / fs::path(relative)).string();
}

} // namespace td
