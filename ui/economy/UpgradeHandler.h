#pragma once
// The upgrades screen: one tab per upgradeable item in a row, and a detail
// panel for the selected item with its name, description, level, price and an
// upgrade button. Tabs and the button pulse when the next level is affordable,
// and a one-time tutorial points at the first item the first time it is. The
// screen neither takes coins nor raises levels: it reports the player's intent
// (OnUpgrade, OnTabChange) and is told the spendable amount by its host.
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "framework/VexBehaviour.h"
#include "progress/UpgradeManager.h"
#include <functional>
#include <memory>
#include <vector>

namespace td {
class SceneObject;
class UiButton;
class UiGroup;
class UiImage;
class UiRect;
class UiText;
} // namespace td

namespace CorvidGames::Upgrade {

class TabItem : public VexBehaviour {
public:
    static constexpr float kActiveHeight = 96;
    static constexpr float kInactiveHeight = 86;

    bool IsActiveTab = false;
    int Index = 0;
    td::UiImage* tabImage = nullptr;
    td::UiGroup* canvasGroup = nullptr;
    td::UiRect* rectTransform = nullptr;
    td::SceneObject* notificationIcon = nullptr;
    td::Event<TabItem*> onTabChange;
    std::shared_ptr<UpgradeInfo> setupDetails;
    bool IsDisabled = false;

    // Colours the tab and shows the item's icon.
    void Setup(std::shared_ptr<UpgradeInfo> info);
    void TabChanged(int currentTab, bool withAnimation);
    void UpdateHighlight(bool canHighlight);
    void OnTabTap();
    bool IsHighlighted() const { return highlighted_; }
    td::UiImage* Background();

private:
    void SetHeight(float h);
    bool highlighted_ = false;
};

class TabDetail : public VexBehaviour {
public:
    UpgradeUserDetail* UpgradeDetails = nullptr;
    td::UiImage* tabLine = nullptr;
    td::UiText* levelText = nullptr;
    td::UiText* typeText = nullptr;
    td::UiText* typeDescText = nullptr;
    td::UiText* feeText = nullptr;
    td::UiButton* upgradeButton = nullptr;
    // Shows the item's icon large; optional.
    td::UiImage* iconImage = nullptr;
    td::Event<TabDetail*> OnUpgrade;

    void OnUpgradeButtonTap();
    void UpdateUI(double currentOwned, UpgradeUserDetail* upgradeDetails);
    bool IsButtonPulsing() const { return pulsing_; }

    // The description with "{0}" replaced by the total bonus in percent at `level`.
    static std::string DescriptionFor(const UpgradeInfo& info, int level);

private:
    td::UiImage* ButtonImage() const;
    void StartPulse();
    void StopPulse();
    bool pulsing_ = false;
};

class UpgradeHandler : public VexBehaviour {
public:
    static constexpr const char* UPGRADE_TUTORIAL_KEY = "Corvid_UpgradeTutorial";
    static constexpr const char* lastTabKey = "LastTabIndexKey";

    TabDetail* tabDetail = nullptr;
    // Makes one tab under the given parent (the tab template).
    std::function<TabItem*(td::SceneObject*)> tabObject;
    td::SceneObject* tabParent = nullptr;
    td::SceneObject* blurMaskPanel = nullptr;
    td::UiImage* maskImage = nullptr;
    // The tutorial's dark layer (its group fades the whole layer).
    td::UiGroup* maskedImage = nullptr;

    td::Event<int> OnUpgrade;
    td::Event<int> OnTabChange;
    int lastSelectedIndex = 0;
    std::vector<TabItem*> tabList;
    bool isTutorial = false;

    double OwnedAmount() const { return ownedAmount; }
    void SetOwnedAmount(double amount);
    void ChangeTabManually(int index);
    void HideTabWithId(int id);
    void ShowWithId(int id);
    void CheckTutorial();
    // Redraws the panel and the pulses (after a level change the amount may not have moved).
    void Refresh();

    void Start() override;
    void OnEnable() override;

private:
    UpgradeUserDetail* ItemAt(int index);
    bool CanAfford(int index);
    void OnTabChanged(TabItem* tab);
    void OnUpgradeUsed();
    void RefreshPanel();
    void ShowTutorial();
    void HideTutorial();
    td::Routine MaskPulse();
    void SelectedIndexFromStore();

    double ownedAmount = 0;
    bool built_ = false;
    td::Vec3 maskScale_{1, 1, 1};
};

} // namespace CorvidGames::Upgrade
