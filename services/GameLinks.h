#pragma once
// The game's two addresses (build settings) and opening them through the platform's URL opener.
#include <string_view>

class GameLinks {
public:
    static std::string_view StorePageUrl();
    static std::string_view WebPageUrl();
    // False (logged) when the address could not be opened.
    static bool OpenStorePage();
    static bool OpenWebPage();
};
