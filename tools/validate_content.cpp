// Checks the game's content files the way the game reads them and lists every
// problem with its file, record and field. Exit code 0 when all is well, 2 when
// anything is wrong (the code the game itself exits with on bad data).
//
//   validate_content [--assets DIR]
#include "common/GameSettings.h"
#include "common/PlayerSettings.h"
#include "engine/content/Assets.h"
#include "engine/content/Language.h"
#include "engine/core/Log.h"
#include "engine/render/Fonts.h"
#include "levels/LevelManager.h"
#include "market/CarSetup.h"
#include "market/CarVaryGroup.h"
#include "market/CatalogueLoader.h"
#include "progress/BaseChallengeGroup.h"
#include "progress/DailyRewardsManager.h"
#include "progress/UpgradeManager.h"
#include "scenes/GameTables.h"
#include "scenes/LevelTrackCheck.h"
#include "track/RoadFactory.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Loads each kind of content in turn with the game's own loaders and counts what they complain
// about. Every block fills its own error list and hands it to report, which prints the errors,
// adds to the shared problem count and writes one summary line. A failing block does not stop the
// later ones, so one run shows the problems of all. The texts block comes last and loads missions,
// levels and cars again to compare their wording with the English table. The final count decides
// the exit code.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--assets") == 0 && i + 1 < argc) {
            td::SetAssetsDirOverride(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: validate_content [--assets DIR]\n");
            return 2;
        }
    }
    // The problems are printed below; the log would print each a second time.
    td::Log::SetEnabled(false);

    int problems = 0;
    // Adds one problem per error, plus one when a loader fails without saying why, so that a
    // silent failure can't pass as success. Three errors add 3, a bare failure adds 1, and a
    // success with an empty list adds 0. Errors count even if ok is true.
    auto report = [&](const char* what, bool ok, const std::vector<std::string>& errors,
                      const std::string& summary) {
        for (const std::string& e : errors)
            std::fprintf(stderr, "%s\n", td::Log::Printable(e).c_str());
        problems += static_cast<int>(errors.size()) + (!ok && errors.empty() ? 1 : 0);
        std::printf("%-10s %s\n", what, ok ? summary.c_str() : "FAILED");
    };

    {
        CarVaryGroup cars, roads;
        std::vector<std::string> errors;
        const bool ok = CatalogueLoader::Load(cars, roads, errors);
        report("catalogue", ok, errors,
               std::to_string(cars.Count()) + " cars, " + std::to_string(roads.Count()) + " road skins");
    }
    {
        std::vector<std::string> errors;
        // The settings loader returns only a bool and takes no error list, so its messages are
        // collected from the log's event, errors only.
        auto id = td::Log::LogMessageReceived().Add([&](td::LogLevel level, std::string_view m) {
            if (level == td::LogLevel::Error) errors.emplace_back(m);
        });
        GameSettings settings;
        const bool ok = settings.Load();
        // The handler holds a reference to this block's error list, so it must be removed before
        // the block ends. Otherwise a later log message would write to a destroyed vector.
        td::Log::LogMessageReceived().Remove(id);
        report("settings", ok, errors, "ok");
    }

    {
        BaseChallengeGroup missions;
        std::vector<std::string> errors;
        const bool ok = BaseChallengeGroup::Load(missions, errors);
        report("missions", ok, errors, std::to_string(missions.Count()) + " missions");
    }
    {
        DailyRewardsSettings daily;
        std::vector<std::string> errors;
        const bool ok = daily.Load(errors);
        report("daily", ok, errors, std::to_string(daily.DailyCarImages.size()) + " daily cars");
    }
    {
        StandartVaryGroup levels;
        std::vector<std::string> errors;
        const bool ok = levels.Load({}, &errors);
        report("levels", ok, errors, std::to_string(levels.Count()) + " colour levels");
    }
    {
        // The hand-made levels as the game loads them, then each one laid and checked the way
        // level_preview --check does.
        RegisterGameTables();
        std::vector<CorvidGames::BaseLevel> list;
        std::vector<std::string> errors;
        const bool ok = CorvidGames::LevelManager::LoadFile({}, list, errors);
        // Laying the tracks needs a list that loaded properly. The faults found are added to the
        // same errors, which is why the report below tests the list again and not just ok.
        if (ok) LevelTrackCheck::CheckAll(list, errors);
        report("tracks", ok && errors.empty(), errors,
               std::to_string(list.size()) + " levels laid, no faults");
    }
    {
        CorvidGames::Upgrade::UpgradeContent upgrades;
        std::vector<std::string> errors;
        const bool ok = upgrades.Load(td::AssetPath("data/upgrades.json"), errors);
        report("upgrades", ok, errors, std::to_string(upgrades.items.size()) + " items");
    }

    {
        // The language tables: each one whole against English, every text drawable by the game's
        // fonts, and every text of the data (missions, levels, cars) known to the tables.
        PlayerSettings::RegisterLanguages();
        std::vector<std::string> errors;
        td::StringTable source;
        const std::string dir = td::AssetPath("lang");
        // English is the yardstick for the other tables and for the wording of the data, so it is
        // loaded before the loop.
        bool ok = source.LoadFile(dir + "/en.json", errors);
        std::size_t checked = 0;
        for (const td::Language::Info& l : td::Language::Available()) {
            td::StringTable table;
            const std::string file = dir + "/" + l.code + ".json";
            // A table that can't be read is left out of the further checks and of the language
            // count, but the remaining languages are still examined.
            if (!table.LoadFile(file, errors)) {
                ok = false;
                continue;
            }
            td::Language::CheckTable(source, table, l.code, file, errors);
            for (const auto& [id, text] : table.Entries())
                for (td::FontFace face : {td::FontFace::Title, td::FontFace::Heavy, td::FontFace::Body})
                    if (const std::uint32_t cp = td::Fonts::MissingGlyph(face, text)) {
                        char hex[16];
                        // Pads to at least four digits, so 0x41 would show as U+0041. Even eight
                        // digits fit in the buffer with the prefix and the ending zero.
                        std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
                        errors.push_back(file + ": \"" + id + "\": no font of the game draws " + hex);
                        break;
                    }
            ++checked;
        }
        // The lookup in known is given no table, so the English one has to be in use before any
        // data text is matched.
        if (ok) td::Language::Use("en", source, source);
        std::string id;
        std::vector<std::pair<std::string, std::string>> values;
        // An empty text is taken as not set and passes. The id and values are scratch space for
        // the match and are not read afterwards.
        auto known = [&](std::string_view group, const std::string& english, const std::string& where) {
            if (!english.empty() && !td::Language::MatchEnglish(group, english, id, values))
                errors.push_back(where + ": \"" + english + "\" matches no text under \"" +
                                 std::string(group) + "\" in " + dir + "/en.json");
        };
        BaseChallengeGroup missions;
        // These files were already loaded and reported by the blocks above. Their load errors go
        // into this separate list so that they are not counted twice.
        std::vector<std::string> ignored;
        BaseChallengeGroup::Load(missions, ignored);
        for (auto& m : missions)
            known("missions.goal.", m->Description, "data/missions.json");
        std::vector<CorvidGames::BaseLevel> levels;
        CorvidGames::LevelManager::LoadFile({}, levels, ignored);
        for (const auto& l : levels) {
            const std::string where = "data/levels.json: level " + l.Name;
            known("levels.names.", l.Description, where);
            // Goals and prizes are looked up under different groups, so a prize text that exists
            // only among the goals is still reported.
            for (const std::string* s : {&l.ThreeRequireString, &l.TwoRequireString, &l.OneRequireString})
                known("levels.goal.", *s, where);
            for (const std::string* s : {&l.ThreeStarString, &l.TwoStarString, &l.OneStarString})
                known("levels.prize.", *s, where);
        }
        CarVaryGroup cars, roads;
        CatalogueLoader::Load(cars, roads, ignored);
        for (const auto& skin : cars) {
            // Entries of another type have no level text to check and are passed over.
            const auto* c = dynamic_cast<const CarSetup*>(skin.get());
            if (!c) continue;
            // Names are looked up by key and not by their wording: a car with the key "x" needs an
            // entry "cars.x".
            if (!source.Has("cars." + c->Key))
                errors.push_back("data/cars.json: " + c->Key + " has no name in en.json");
            known("shop.unlock_at.", c->levelText, "data/cars.json: " + c->Key);
        }
        for (const auto& r : roads)
            if (r && !source.Has("roads." + r->Key))
                errors.push_back("data/roads.json: " + r->Key + " has no name in en.json");
        // The checks after loading only add to errors and leave ok alone, so both are needed to
        // decide whether this block passed.
        report("texts", ok && errors.empty(), errors,
               std::to_string(checked) + " languages, " + std::to_string(source.Size()) + " texts each");
    }

    std::printf("content in %s: %s\n", td::AssetsDir().c_str(),
                problems == 0 ? "ok" : (std::to_string(problems) + " problem(s)").c_str());
    // The count itself is not returned, because many systems keep only the low eight bits of an
    // exit code and 256 problems would then look like success.
    return problems == 0 ? 0 : CatalogueLoader::BadDataExitCode;
}
