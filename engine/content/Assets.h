#pragma once
// Where the game's data files live. In order: the folder given with SetAssetsDirOverride
// (the `--assets DIR` option), `<exe dir>/../assets`, `<exe dir>/assets`, `<exe
// dir>/../share/tetherdrift/assets` (installed) and finally the source tree's assets folder the build was
// configured with.
#include <string>
#include <string_view>

namespace td {

// An empty dir removes the override.
void SetAssetsDirOverride(std::string dir);
std::string AssetsDir();
// `AssetsDir()/relative`.
std::string AssetPath(std::string_view relative);
// The folder of the running executable; empty where the platform cannot tell.
std::string ExecutableDir();

} // namespace td
