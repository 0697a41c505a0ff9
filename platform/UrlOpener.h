#pragma once
// The platform's URL opener. A failure is written to the log; it never stops the game.
#include <string>
#include <string_view>

namespace CorvidGames {

class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    // False with the reason when the address could not be opened.
    virtual bool OpenURL(std::string_view url, std::string& error) = 0;
};

// The system's browser or store (desktop: through the engine).
class SystemUrlOpener : public IUrlOpener {
public:
    bool OpenURL(std::string_view url, std::string& error) override;
};

// Opens nothing and says so in the log (headless runs, tests).
class LoggingUrlOpener : public IUrlOpener {
public:
    bool OpenURL(std::string_view url, std::string& error) override;
};

class UrlOpener {
public:
    // True when the address was handed over.
    static bool Open(std::string_view url);
    // Null: the system opener.
    static void SetOpener(IUrlOpener* opener);
};

} // namespace CorvidGames
