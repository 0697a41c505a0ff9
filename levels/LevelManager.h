#pragma once
// The list of hand-made levels in play order, read from assets/data/levels.json.
// Lives in the loader scene for the life of the app.
#include "framework/MonoSingleton.h"
#include "levels/LevelTypes.h"
#include <string>
#include <string_view>
#include <vector>

namespace CorvidGames {

class LevelManager : public MonoSingleton<LevelManager> {
public:
    std::vector<BaseLevel> levelList;

    // Reads the levels file (default assets/data/levels.json); false with every problem in
    // errors, each naming the file, the level and the field or string position.
    static bool LoadFile(const std::string& path, std::vector<BaseLevel>& out,
                         std::vector<std::string>& errors);
    static bool LoadText(std::string_view text, const std::string& fileName, std::vector<BaseLevel>& out,
                         std::vector<std::string>& errors);
    static std::string DefaultPath();
};

} // namespace CorvidGames
