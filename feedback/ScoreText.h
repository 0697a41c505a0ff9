#pragma once
// A score readout: shows what it is given, and a zero distance until then.
#include "framework/VexBehaviour.h"
#include <string_view>

namespace td {
class TextRenderer;
}

class ScoreText : public CorvidGames::VexBehaviour {
public:
    static constexpr std::string_view kInitialText = "0.0 m";

    td::TextRenderer* meshPro = nullptr; // none: the text on this object

    void SetText(std::string_view text);
    std::string_view Text() const;

    void Start() override;

private:
    td::TextRenderer* Label();
};
