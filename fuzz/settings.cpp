// The game settings record, read from any text.
#include "common/GameSettings.h"
#include "engine/content/Json.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tdfuzz::Quiet();
    td::ContentFile file = td::ContentFile::Parse("settings.json", tdfuzz::Text(data, size));
    td::JsonReader root = file.Root();
    GameSettings settings;
    settings.Read(root);
    return 0;
}
