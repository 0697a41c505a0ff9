#pragma once
// Opens an address in the system's browser or store application.
#include <string>
#include <string_view>

namespace td {

// False with the system's reason when nothing could open it.
bool OpenUrl(std::string_view url, std::string& error);

} // namespace td
