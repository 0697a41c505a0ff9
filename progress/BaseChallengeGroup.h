#pragma once
// The ordered mission list, read from assets/data/missions.json. Each problem of the
// file is one message naming the file, the record and the field; a list with any
// problem is refused as a whole (the app then exits with BadDataExitCode).
#include "framework/VaryGroup.h"
#include "progress/BaseChallenge.h"
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class BaseChallengeGroup : public CorvidGames::VaryGroup<std::shared_ptr<BaseChallenge>> {
public:
    static constexpr const char* MissionsFile = "data/missions.json";
    static constexpr int BadDataExitCode = 2;
    // The car missions (30, 40, 50) must exist.
    static constexpr int MinimumCount = 50;

    // The shipped file. True when it reads cleanly; then `out` holds the list. Otherwise false,
    // `out` is left as it was and `errors` receives every problem (each is also logged).
    static bool Load(BaseChallengeGroup& out, std::vector<std::string>& errors);
    static bool LoadFile(const std::string& path, BaseChallengeGroup& out, std::vector<std::string>& errors);
    // The same for text in memory; `name` stands for the file in messages.
    static bool Parse(std::string name, std::string_view text, BaseChallengeGroup& out,
                      std::vector<std::string>& errors);
};
