/*
 * Builds one day's tile in code and switches it between three states. Build creates the widgets
 * and the animator; Initialize then fills in the reward and triggers the animation, while the two
 * Change methods recolour the tile and its badge. Coins and car are two sibling groups, of which
 * Initialize shows one. The tile keeps no state of its own: the caller passes the status to each
 * method, and must pass the same one for the parts to agree.
 */
#include "ui/DailyRewardButton.h"
#include "engine/animation/Animator.h"
#include "engine/content/Language.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/UiArt.h"
#include "engine/ui/UiBuild.h"
#include "progress/DailyRewardsManager.h"
#include "ui/RetentionArt.h"

using namespace td;
using namespace RetentionArt;

namespace {
// The index is the number the animator compares with, so the order must match the values of
// AwardDailyStatus, which Initialize casts to int.
constexpr const char* kStateNames[] = {"Waiting", "Ready", "Claimed"};
}

DailyRewardButton* DailyRewardButton::Build(SceneObject* parent, int day, Vec2 size) {
    UiRect* rect = UiBuild::NewRect(parent, "Day" + std::to_string(day), size);
    SceneObject* o = &rect->Object();
    auto* b = o->AddComponent<DailyRewardButton>();
    b->buttonBackground = o->AddComponent<UiImage>(b->backgroudInActive.color, 30);
    b->buttonBackground->SetShadow(Color{0, 0, 0, 0.35f}, {0, -6}, 12);
    b->buttonBackground->SetRaycastTarget(false);

    b->dayText = UiBuild::NewText(o, "Day", td::Language::Format("daily.day", {{"n", day}}), 40,
                                  FontFace::Title, kInk);
    b->dayText->GetRect()->SetAnchors({0, 1}, {1, 1});
    // A strip 60 high along the top edge, from 18 to 78 below it. The groups underneath keep a
    // margin of 80 to stay clear of it.
    b->dayText->GetRect()->SetOffsetMin({20, -78});
    b->dayText->GetRect()->SetOffsetMax({-20, -18});
    b->dayText->SetWrap(false);

    UiRect* amount = UiBuild::NewStretched(o, "Amount", 0, 0, 0, 80);
    b->amountGroup = &amount->Object();
    b->rubyIcon = Icon(b->amountGroup, "RubyIcon", "coin", Color::White(), {110, 110});
    Place(b->rubyIcon->GetRect(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 34}, {110, 110});
    b->amountText = UiBuild::NewText(b->amountGroup, "Amount", "+0", 50, FontFace::Heavy, kGold, {240, 70});
    Place(b->amountText->GetRect(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -62}, {240, 70});
    b->amountText->SetWrap(false);

    UiRect* car = UiBuild::NewStretched(o, "Car", 0, 0, 0, 80);
    b->carGroup = &car->Object();
    // The shadow is the car's own picture tinted black and shifted by 10, -14. It needs the same
    // size, rotation and sprite as carImage, or the outlines no longer match.
    b->carShadow = Icon(b->carGroup, "Shadow", "white", Color{0, 0, 0, 0.45f}, {150, 210});
    Place(b->carShadow->GetRect(), {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -14}, {150, 210});
    b->carImage = Icon(b->carGroup, "Picture", "white", Color::White(), {150, 210});
    Place(b->carImage->GetRect(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {150, 210});
    b->carImage->Object().SetLocalRotation(-90);
    b->carShadow->Object().SetLocalRotation(-90);
    b->carGroup->SetActive(false);

    b->rewardStateBackground = UiBuild::NewImage(o, "StateBack", b->rewardBackgroudInActive.color, {64, 64});
    b->rewardStateBackground->SetSprite(UiArt::Disc());
    b->rewardStateBackground->SetRaycastTarget(false);
    b->rewardStateBackground->SetShadow(Color{0, 0, 0, 0.3f}, {0, -3}, 6);
    Place(b->rewardStateBackground->GetRect(), {1, 1}, {0.5f, 0.5f}, {-14, -14}, {64, 64});
    b->rewardStateIcon =
        Icon(&b->rewardStateBackground->Object(), "State", "icon_lock", Color::White(), {38, 38});

    // "State" and "OnStateChange": the offered day breathes, the others rest.
    b->animator = o->AddComponent<Animator>();
    b->animator->AddInteger("State", 0);
    b->animator->AddTrigger("OnStateChange");
    // The resting clips key a scale of 1 so that a tile leaving the breathing state goes back to
    // its full size.
    AnimationClip restWaiting, restClaimed;
    restWaiting.Key(AnimProperty::Scale, 0, 1);
    restClaimed.Key(AnimProperty::Scale, 0, 1);
    AnimationClip breathe;
    breathe.Key(AnimProperty::Scale, 0, 1)
        .Key(AnimProperty::Scale, 0.5f, 1.06f, Ease::InOutSine)
        .Key(AnimProperty::Scale, 1.0f, 1, Ease::InOutSine)
        .SetLoop();
    b->animator->AddState(kStateNames[0], std::move(restWaiting));
    b->animator->AddState(kStateNames[1], std::move(breathe));
    b->animator->AddState(kStateNames[2], std::move(restClaimed));
    b->animator->SetEntryState(kStateNames[0]);
    // One transition from any state to each clip. The number picks the target and the trigger
    // makes it fire once per change: State 1 with the trigger set enters "Ready".
    for (int s = 0; s < 3; ++s)
        b->animator->AddTransition(Animator::kAnyState, kStateNames[s])
            .IfTrigger("OnStateChange")
            .IfInt("State", AnimCompare::Equals, s);
    return b;
}

void DailyRewardButton::Initialize(int amount, AwardDailyStatus state, int claimedCars) {
    // The label shows twice the amount passed in: 25 reads as 50.
    amountText->SetText(td::Language::Format("common.plus", {{"n", amount * 2}}));
    if (animator) {
        // The number is set before the trigger, since the transitions test both and would
        // otherwise see the old state.
        animator->SetInteger("State", static_cast<int>(state));
        animator->SetTrigger("OnStateChange");
    }
    if (!carGroup) return;
    DailyRewardsManager* m = DailyRewardsManager::Instance();
    // The car is shown for counts 0 to 3 that also have a picture in the manager's list; a
    // negative count, a 4 or a missing manager falls back to the coins. The sign is tested before
    // the cast, as a negative int would become a huge index.
    if (claimedCars >= 0 && claimedCars <= 3 && m &&
        static_cast<std::size_t>(claimedCars) < m->DailyCarImages.size()) {
        // Must stay ahead of the lookup by name below.
        EnsureCarPictures();
        SpritePtr picture =
            SpriteFactory::Instance().Get(m->DailyCarImages[static_cast<std::size_t>(claimedCars)]);
        amountGroup->SetActive(false);
        carGroup->SetActive(true);
        carImage->SetSprite(picture);
        carShadow->SetSprite(picture);
    } else {
        amountGroup->SetActive(true);
        carGroup->SetActive(false);
    }
}

void DailyRewardButton::ChangeRewardedStateIcon(AwardDailyStatus state) {
    // Any status other than Ready and Claimed gets the locked look. Of the back look only the
    // colour is used; the disc set in Build stays.
    const Look& icon = state == AwardDailyStatus::Ready     ? current
                       : state == AwardDailyStatus::Claimed ? rewarded
                                                            : locked;
    const Look& back = state == AwardDailyStatus::Ready     ? rewardBackgroudCurrent
                       : state == AwardDailyStatus::Claimed ? rewardBackgroudActive
                                                            : rewardBackgroudInActive;
    rewardStateIcon->SetSprite(SpriteFactory::Instance().Get(icon.sprite));
    rewardStateIcon->SetColor(icon.color);
    rewardStateBackground->SetColor(back.color);
}

void DailyRewardButton::ChangeButtonBcakground(AwardDailyStatus state) {
    // Ready and Claimed share one background, so only the badge and the animation tell them apart.
    buttonBackground->SetColor(state == AwardDailyStatus::Waiting ? backgroudInActive.color
                                                                  : backgroudActive.color);
}

SceneObject* DailyRewardButton::RubyPos() {
    // The start point for flying coins. Without an icon the tile itself serves, so the result is
    // not null.
    return rubyIcon ? &rubyIcon->Object() : &Object();
}
