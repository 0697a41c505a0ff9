#pragma once
// The look shared by the missions and daily-rewards popups: palette and the small
// building blocks (a rounded panel with a header, an icon, a coin amount).
#include "engine/core/Math.h"
#include <string_view>

namespace td {
class SceneObject;
class UiButton;
class UiImage;
class UiRect;
class UiText;
class ScrollView;
} // namespace td

namespace RetentionArt {

constexpr td::Color kPanel = td::Color::Hex(0x1B1F33);
constexpr td::Color kPanelDeep = td::Color::Hex(0x141728);
constexpr td::Color kHeader = td::Color::Hex(0x6C5CE7);
constexpr td::Color kInk = td::Color::Hex(0xFFFFFF);
constexpr td::Color kMuted = td::Color::Hex(0x9AA3C0);
constexpr td::Color kGold = td::Color::Hex(0xFFD43B);
constexpr td::Color kGreen = td::Color::Hex(0x22C55E);
constexpr td::Color kOrange = td::Color::Hex(0xFF9F1C);
constexpr td::Color kGrey = td::Color::Hex(0x4B5270);

td::UiImage* Icon(td::SceneObject* parent, std::string_view name, std::string_view sprite, td::Color c,
                  td::Vec2 size);
void Place(td::UiRect* r, td::Vec2 anchor, td::Vec2 pivot, td::Vec2 pos, td::Vec2 size);
// A popup body: rounded panel with a shadow and a header band with title, subtitle and close button.
struct Frame {
    td::UiText* title = nullptr;
    td::UiText* subtitle = nullptr;
    td::UiButton* close = nullptr;
};
Frame BuildFrame(td::SceneObject* root, std::string_view title, std::string_view subtitle,
                 float headerHeight);
// The scrolling well under a popup's header: a rounded panel holding a masked viewport and the
// content column the rows go into (anchored to the top, growing downwards).
struct ScrollWell {
    td::UiImage* well = nullptr;
    td::ScrollView* scroll = nullptr;
    td::SceneObject* content = nullptr;
};
ScrollWell BuildScrollWell(td::SceneObject* root, std::string_view name, td::Color fill, float headerHeight);
// A sprite painted for a catalogue car (painted on first use).
void EnsureCarPictures();

} // namespace RetentionArt
