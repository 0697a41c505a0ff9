/*
 * Reads the publisher's configuration from a JSON file into a struct that begins with its
 * defaults. A missing file or unusable text returns those defaults at once, while a bad field is
 * noted and the others are still read. Load tells its caller nothing of this; the notes of one
 * load are joined into a single log line.
 */
#include "services/Halyard/HalyardConfig.h"
#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace HalyardSDK::SetUp {

namespace {
std::string g_override;
std::string g_lastProblem;

void Problem(const std::string& path, const std::string& what) {
    const std::string line = "HalyardConfig: " + path + ": " + what;
    if (line == g_lastProblem) return; // the asset is read on every use: say it once
    g_lastProblem = line;
    td::Log::Error(line);
}
} // namespace

std::string HalyardConfig::FilePath() {
    return g_override.empty() ? td::AssetPath(std::string("data/") + kResourcePath + ".json") : g_override;
}

void HalyardConfig::SetFilePathOverride(std::string path) {
    g_override = std::move(path);
    // Forgetting the last problem lets the same line be logged again after the file is switched.
    g_lastProblem.clear();
}

HalyardConfig HalyardConfig::Load() {
    HalyardConfig c;
    const std::string path = FilePath();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Problem(path, "missing; using the default configuration");
        return c;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The two flags turn exceptions off, so bad text yields a discarded value instead of a throw,
    // and allow comments in the JSON.
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false, true);
    if (doc.is_discarded() || !doc.is_object()) {
        Problem(path, doc.is_discarded() ? "not valid JSON; using the default configuration"
                                         : "not a JSON object; using the default configuration");
        return c;
    }
    std::string bad;
    // Joins the notes with commas: a DebugEnable of 1 plus a field "foo" gives: "DebugEnable" is
    // not true or false, unknown field "foo".
    auto note = [&](const std::string& what) { bad += (bad.empty() ? "" : ", ") + what; };
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& k = it.key();
        if (k == "reportStatwell" || k == "DebugEnable") {
            if (!it->is_boolean()) {
                note("\"" + k + "\" is not true or false");
                continue;
            }
            (k == "reportStatwell" ? c.reportStatwell : c.DebugEnable) = it->get<bool>();
        } else if (k == "channelIndex") {
            // The text "7" and the number 7 both give "7"; 7.5 is noted and leaves the index
            // empty.
            if (it->is_string())
                c.channelIndex = it->get<std::string>();
            else if (it->is_number_integer())
                c.channelIndex = std::to_string(it->get<long long>());
            else
                note("\"channelIndex\" is not a string");
        } else {
            note("unknown field \"" + k + "\"");
        }
    }
    if (!bad.empty()) Problem(path, bad + "; the defaults stand for those");
    return c;
}

} // namespace HalyardSDK::SetUp
