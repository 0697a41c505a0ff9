#include "scenes/GameScenes.h"
#include "car/Car.h"
#include "car/SpeedParticle.h"
#include "car/StartLine.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Assets.h"
#include "engine/content/Json.h"
#include "engine/content/Language.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/RunReport.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/UiArt.h"
#include "engine/ui/UiBuild.h"
#include "feedback/CoinTemplates.h"
#include "feedback/EncourageColorHelper.h"
#include "feedback/Shake.h"
#include "framework/ObjectPooler.h"
#include "framework/ScreenDirectory.h"
#include "game/Autopilot.h"
#include "game/Camera2DFollow.h"
#include "game/GameManager.h"
#include "game/InputManager.h"
#include "game/LevelChangerUIHandler.h"
#include "game/RunTape.h"
#include "levels/LevelFactory.h"
#include "levels/LevelManager.h"
#include "market/CarSetup.h"
#include "market/CatalogueLoader.h"
#include "market/LoadingManager.h"
#include "market/RoadAttrs.h"
#include "progress/CarUserDataManager.h"
#include "progress/DailyRewardsManager.h"
#include "progress/MissionsManager.h"
#include "scenes/CarEffects.h"
#include "scenes/CoinHud.h"
#include "scenes/EconomyScreens.h"
#include "scenes/EndGameHud.h"
#include "scenes/FeedbackHud.h"
#include "scenes/GhostCar.h"
#include "scenes/HudParts.h"
#include "scenes/LeaderboardWiring.h"
#include "scenes/LevelHud.h"
#include "scenes/LevelScreens.h"
#include "scenes/MainMenu.h"
#include "scenes/MarketHud.h"
#include "scenes/MenuWiring.h"
#include "scenes/Replays.h"
#include "scenes/TrackScene.h"
#include "scenes/TutorialHud.h"
#include "services/AdsManager.h"
#include "services/GameCenterManager.h"
#include "services/Halyard/CrashLogManager.h"
#include "services/Halyard/Halyard.h"
#include "services/InitStatistic.h"
#include "services/ServicesHost.h"
#include "track/RoadFactory.h"
#include "track/TrackArt.h"
#include "ui/BackgroundHandler.h"
#include "ui/DailyRewardsPopup.h"
#include "ui/EndGameScript.h"
#include "ui/MissionButton.h"
#include "ui/MissionsPopup.h"
#include "ui/MusicPlayer.h"
#include "ui/ParallaxScenery.h"
#include "ui/PopupManager.h"
#include "ui/PopupPause.h"
#include "ui/SoundManager.h"
#include "ui/StartMenu.h"
#include "ui/economy/EconomyHost.h"
#include "ui/levels/EndLevelScript.h"
#include "ui/menu/MenuButtons.h"
#include <string>

using td::Color;
using td::SceneObject;
using td::Vec3;

namespace {
// A prize car must be a car of the catalogue that levels unlock.
void CheckLevelPrizes(const std::vector<CorvidGames::BaseLevel>& levels, const CarVaryGroup& cars,
                      std::vector<std::string>& errors) {
    for (const CorvidGames::BaseLevel& l : levels)
        for (const int id : {l.carId, l.rewardCarId}) {
            if (id < 0) continue;
            const SkinSetup* car = id < cars.Count() ? cars[id].get() : nullptr;
            if (!car || car->UnlockType != CarUnlockType::Level)
                errors.push_back("data/levels.json: level \"" + l.Name + "\": car " + std::to_string(id) +
                                 " is no car of the catalogue won in a level");
        }
}
} // namespace

bool GameContent::Load() {
    errors.clear();
    settings.Load({}, &errors);
    CatalogueLoader::Load(cars, roads, errors);
    BaseChallengeGroup::Load(missions, errors);
    daily.Load(errors);
    upgrades.Load(td::AssetPath("data/upgrades.json"), errors);
    roadLevels.Load({}, &errors);
    if (CorvidGames::LevelManager::LoadFile({}, levels, errors)) CheckLevelPrizes(levels, cars, errors);
    return errors.empty();
}

namespace {

GameOptions g_options;
RunSummary g_summary;

// Counts runs, turns, drifts, perfect drifts, crashes, transitions and coins for the run summary.
class RunRecorder : public td::Component {
public:
    void Awake() override {
        listener_ = MissionsManager::Reported().Add([](MissionsType type, int amount) {
            if (type == MissionsType::TotalPerfects) g_summary.perfectDrifts += amount;
            if (type == MissionsType::RubiesCollected) g_summary.coinsEarned += amount;
            if (type == MissionsType::Crashes) {
                g_summary.crashes += amount;
                if (GameManager* gm = GameManager::Instance()) g_summary.lastScore = gm->Score();
            }
        });
    }
    void OnDestroy() override { MissionsManager::Reported().Remove(listener_); }
    // After every update of the frame, so a rope let go this frame is counted with its judgement.
    void LateUpdate() override {
        GameManager* gm = GameManager::Instance();
        if (!gm) return;
        if (gm->IsStarted() && !started_) {
            ++g_summary.runs;
            score_ = 0;
        }
        started_ = gm->IsStarted();
        if (gm->IsResuming() && !resuming_) ++g_summary.continues;
        resuming_ = gm->IsResuming();
        // Each turn's index point raises the score to its number.
        if (started_ && gm->Score() > score_) {
            g_summary.turns += gm->Score() - score_;
            score_ = gm->Score();
        }
        const bool transition = gm->car && gm->car->isInTransition;
        if (transition && !transition_) ++g_summary.transitions;
        transition_ = transition;
        const bool roped = gm->car && gm->car->HasActiveRopeConnection;
        if (roped_ && !roped && !gm->IsFinished()) ++g_summary.drifts;
        roped_ = roped;
        if (auto* u = CarUserDataManager::Instance()) g_summary.bestScore = static_cast<int>(u->HighScore());
    }

private:
    td::ListenerId listener_ = 0;
    bool started_ = false;
    bool resuming_ = false;
    bool roped_ = false;
    bool transition_ = false;
    int score_ = 0;
};

std::shared_ptr<const TrackArt> g_art;

std::vector<RoadLook> RoadLooks(const CarVaryGroup& roads) {
    std::vector<RoadLook> looks;
    for (const auto& r : roads)
        if (auto* attrs = dynamic_cast<const RoadAttrs*>(r.get())) looks.push_back(attrs->Look);
    return looks;
}

td::TextRenderer* AddText(td::Engine& e, SceneObject* parent, const char* name, std::string_view text,
                          float size, Vec3 pos, Color color, td::FontFace face = td::FontFace::Title) {
    SceneObject* o = e.CreateObject(name, parent);
    o->SetLocalPosition(pos);
    auto* t = o->AddComponent<td::TextRenderer>(std::string_view{}, size, face);
    if (td::Language::Has(text))
        t->SetTextId(text);
    else
        t->SetText(text);
    // Inside the screen's width (9.5 units at rest), whatever the language makes of it.
    t->SetMaxWidth(8.8f);
    t->SetColor(color);
    t->SetSortingLayer("Overlay");
    t->SetShadow(Color{0, 0, 0, 0.45f}, td::Vec2{0.06f, -0.08f});
    return t;
}

// One car object per special car type, beside the plain one, each waiting inactive at the start
// until the game manager drives it or lends it to an opponent; spicialCars names the catalogue
// cars of the types that have a class of their own.
void AddSpecialCarObjects(td::Engine& e, GameManager& gm, const CarVaryGroup& catalogue,
                          const TrackScene& track) {
    for (int t = 1; t < kCarTypesCount; ++t) {
        const auto type = static_cast<CarTypes>(t);
        Car* car = BuildCar(e, "PlayerCar", false, 0, track.art.get(), nullptr, type);
        car->Object().SetPosition(track.playerCar->Object().Position());
        car->Object().SetActive(false);
        gm.cars[static_cast<std::size_t>(t)] = car;
    }
    for (const auto& record : catalogue)
        if (auto* c = dynamic_cast<const CarSetup*>(record.get()))
            if (c->Type == CarTypes::PoliceCar || c->Type == CarTypes::BatCar ||
                c->Type == CarTypes::PinkCar || c->Type == CarTypes::RainbowCar)
                gm.spicialCars.push_back(c->Id);
}

// "REPLAY" and the score the run made, at the foot of the screen while a replay plays.
void AddReplayBadge(td::Engine& e, SceneObject* camObj, const replay::ReplayHeader& run) {
    SceneObject* badge = e.CreateObject("ReplayBadge", camObj);
    badge->SetLocalPosition(Vec3{0, -7.55f, 10});
    auto* plate = badge->AddComponent<td::SpriteRenderer>(td::SpriteFactory::Instance().Get("pill"),
                                                          Color{0.05f, 0.04f, 0.13f, 0.82f});
    plate->SetDrawMode(td::DrawMode::Sliced);
    plate->SetSize({5.4f, 0.9f});
    plate->SetSortingLayer("Overlay");
    plate->SetSortingOrder(-1);
    SceneObject* dotObj = e.CreateObject("Dot", badge);
    dotObj->SetLocalPosition(Vec3{-2.25f, 0, 0});
    auto* dot = dotObj->AddComponent<td::SpriteRenderer>(td::SpriteFactory::Instance().Get("pill"),
                                                         Color::Hex(0xFF3B5C));
    dot->SetDrawMode(td::DrawMode::Sliced);
    dot->SetSize({0.34f, 0.34f});
    dot->SetSortingLayer("Overlay");
    std::string score = "SCORE " + std::to_string(run.claimedScore);
    if (run.mode == replay::Mode::Level) score = "LEVEL " + std::to_string(run.level + 1);
    AddText(e, badge, "ReplayWord", "REPLAY", 0.5f, Vec3{-1.15f, 0.02f, 0}, Color::White(),
            td::FontFace::Heavy);
    AddText(e, badge, "ReplayScore", score, 0.44f, Vec3{1.0f, 0.02f, 0}, Color::Hex(0xFFD43B),
            td::FontFace::BodyBold);
}

void BuildLoader(td::Engine& e) {
    GameContent& content = *g_options.content;
    // The publisher bridge first: it starts analytics before any start-up event is sent.
    e.CreateObject("Halyard")->AddComponent<HalyardSDK::Halyard>();
    e.CreateObject("CrashLogManager")->AddComponent<HalyardSDK::CrashLogManager>();
    e.CreateObject("InitStatistic")->AddComponent<InitStatistic>();
    e.CreateObject("GameCenterManager")->AddComponent<GameCenterManager>();
    BuildLeaderboardScreen(e, g_options.games);
    auto* pool = e.CreateObject("ObjectPooler")->AddComponent<CorvidGames::ObjectPooler>();
    g_art = TrackArt::Paint(RoadLooks(content.roads));
    // Catalogue pictures (PaintCataloguePreviews) are painted by the screens that show them;
    // the road only needs the cars it puts on the track, which paint themselves.
    AddRoadPoolEntries(*pool, g_art, 20);
    AddWheelTrailPoolEntry(*pool);
    CoinTemplates::AddCoinPoolEntries(*pool);
    pool->ItemsToPool.push_back(CorvidGames::ObjPoolEntry::Of<SoundObject>(
        [](SceneObject* parent) {
            auto* o = td::Engine::Current().CreateObject("SoundObject", parent);
            o->AddComponent<td::AudioSource>();
            o->AddComponent<SoundObject>();
            return o;
        },
        20, true));

    pool->ItemsToPool.push_back(
        CorvidGames::ObjPoolEntry::Of<MissionButton>(&MissionButton::Build, 60, true));
    AddLevelPoolEntries(*pool);

    auto* user = e.CreateObject("UserData")->AddComponent<CarUserDataManager>();
    user->carDetails = content.cars;
    user->roadDetails = content.roads;

    // The upgrade levels live for the whole run of the app, like the player's store.
    e.CreateObject("UpgradeManager")->AddComponent<CorvidGames::Upgrade::UpgradeManager>()->UpgradeInfo =
        content.upgrades.MakeGroup();

    auto* sound = e.CreateObject("SoundManager")->AddComponent<SoundManager>();
    sound->LoadDefaultBank();
    e.CreateObject("MusicPlayer")->AddComponent<MusicPlayer>()->Build();

    AddServiceObjects(e);
    e.CreateObject("RunRecorder")->AddComponent<RunRecorder>();
    if (g_options.autopilot) {
        auto* pilot = e.CreateObject("Autopilot")->AddComponent<Autopilot>();
        pilot->noiseMs = g_options.autopilotNoiseMs;
        pilot->chaseMissions = g_options.autopilotChasesMissions;
        pilot->decline = g_options.autopilotDecline;
    }

    e.CreateObject("LevelManager")->AddComponent<CorvidGames::LevelManager>()->levelList = content.levels;
    auto* levels = e.CreateObject("LevelFactory")->AddComponent<CorvidGames::LevelFactory>();
    if (g_options.startLevel >= 0 && g_options.startLevel < static_cast<int>(content.levels.size())) {
        // The fields only: the stored choice stays as the player left it.
        levels->currentLevel = g_options.startLevel;
        levels->isLevelMode = true;
    }

    auto* loader = e.CreateObject("Loader")->AddComponent<CarLoadingManager>();
    loader->InitialScene = "Menu";
}

bool GhostWanted() {
    if (g_options.ghost >= 0) return g_options.ghost == 1;
    return td::Prefs::Current().GetInt(RunTape::kGhostSettingKey, 0) == 1;
}

void BuildContent(td::Engine& e) {
    GameContent& content = *g_options.content;
    // Racing the ghost of the best run: the run starts from that run's random sequence, so endless
    // mode lays the same road under both cars.
    replay::ReplayFile ghostRun;
    GhostTrack ghostTrack;
    bool ghost = false;
    if (GhostWanted() && !RunTape::Shared().Playing()) {
        const auto* levels = CorvidGames::LevelFactory::Instance();
        const bool level = levels && levels->isLevelMode;
        ghost = LoadGhost(g_options.dataDir, level ? replay::Mode::Level : replay::Mode::Endless,
                          level ? levels->currentLevel : -1, ghostRun, ghostTrack);
        if (ghost) td::Random::SetState(ghostRun.header.random, td::Random::Seed());
    }
    // Before anything of the scene draws a random number: the run's starting state.
    RunTape& tape = RunTape::Shared();
    tape.SceneBuilding(0);
    // A run that RETRY started at once is played back the same way.
    if (tape.Playing() && tape.File().header.startsAtOnce) StartMenu::SkipNextOnce();
    const bool runStartsAtOnce = StartMenu::SkipsNext();
    tape.NoteStartsAtOnce(runStartsAtOnce);

    // Camera: the rig follows, the camera inside it shakes.
    SceneObject* rig = e.CreateObject("CameraRig");
    rig->SetPosition(Vec3{0, 4.0f, -10});
    auto* follow = rig->AddComponent<Camera2DFollow>();
    // The view is under ten units wide: a short look-ahead and a quick catch-up keep the car in frame.
    follow->damping = 0.25f;
    follow->lookAheadFactor = 1.5f;
    SceneObject* camObj = e.CreateObject("MainCamera", rig);
    camObj->SetTag("MainCamera");
    auto* cam = camObj->AddComponent<td::Camera>();
    follow->view = cam;
    cam->SetOrthographicSize(8.5f);
    auto* shake = camObj->AddComponent<Shake>();
    auto* zoom = rig->AddComponent<LevelChangerUIHandler>();
    zoom->currentCamera = cam;
    zoom->postProcessing = g_options.post;

    // A faint pattern and vignette over the background so motion reads.
    SceneObject* vignette = e.CreateObject("Vignette", camObj);
    vignette->SetLocalPosition(Vec3{0, 0, 5});
    auto* vig = vignette->AddComponent<td::SpriteRenderer>(td::SpriteFactory::Instance().Get("vignette"),
                                                           Color{0, 0, 0, 0.55f});
    vig->SetDrawMode(td::DrawMode::Sliced);
    vig->SetSize({14.0f, 24.0f});
    vig->SetSortingLayer("Effects");

    TrackSetup setup;
    setup.pooler = CorvidGames::ObjectPooler::Instance();
    setup.art = g_art;
    setup.addPoolEntries = false;
    setup.roadLevels = &content.roadLevels;
    TrackScene track = BuildTrack(e, setup);
    if (auto* levels = CorvidGames::LevelFactory::Instance()) levels->ApplyToTrack(*track.factory);
    track.factory->SetBackgroundColor();
    track.factory->speedParticle = BuildSpeedLines(e, camObj);
    auto* background = camObj->AddComponent<BackgroundHandler>();
    ParallaxScenery::Build(e);
    track.factory->camBackground.Set(
        [background](Color c, float fade) { background->ChangeBackgroundColor(c, fade > 0); });

    e.CreateObject("InputManager")->AddComponent<InputManager>();

    auto* gm = e.CreateObject("GameManager")->AddComponent<GameManager>();
    gm->Settings = &content.settings;
    gm->car = track.playerCar;
    gm->cars.assign(kCarTypesCount, track.playerCar);
    AddSpecialCarObjects(e, *gm, content.cars, track);
    if (ghost) BuildGhost(e, *track.playerCar, std::move(ghostTrack), ghostRun.header.levelPassed);
    gm->aiCars = track.aiCars;
    gm->ppp = g_options.post;
    gm->camera2DFollow = follow;
    gm->cameraZoom = zoom;
    gm->shake = shake;
    // By streak: 10 and more, 2 to 4, 5 to 9 in fever; no fever; the streak just lost.
    gm->pointerIndexColors.assign(std::begin(EncourageColorHelper::kDefaultColors),
                                  std::end(EncourageColorHelper::kDefaultColors));
    FeedbackHud hud = BuildFeedbackHud(e, camObj, cam, shake);
    gm->perfectText = hud.perfectText;
    gm->encourageCounter = hud.encourageCounter;
    zoom->throwCommentHandler = hud.throwCommentHandler;
    track.factory->levelUIHandler = zoom;
    DressHighScoreLine(e, track.highScoreLine);
    gm->ropeColor = Color::Hex(0xFFD43B);
    gm->CurrencyPanel = BuildCoinHud(e, cam).currency;
    gm->Tutorial = BuildTutorialHud(e);

    // The start line across the third piece, just ahead of the car.
    SceneObject* startObj = e.CreateObject("StartLine");
    startObj->SetPosition(Vec3{0, 2.6f, 0});
    startObj->AddComponent<td::BoxCollider2D>(td::Vec2{3.2f, 0.3f}, true);
    auto* startLine = startObj->AddComponent<StartLine>();
    startLine->OnCrossed.Add([follow] { follow->StartFollowing(); });
    SceneObject* stripe = e.CreateObject("Stripe", startObj);
    auto* stripeSprite = stripe->AddComponent<td::SpriteRenderer>(td::SpriteFactory::Instance().Get("white"),
                                                                  Color{1, 1, 1, 0.9f});
    stripeSprite->SetDrawMode(td::DrawMode::Sliced);
    stripeSprite->SetSize({3.0f, 0.18f});
    stripeSprite->SetSortingLayer("Road");
    stripeSprite->SetSortingOrder(5);
    startLine->line = stripeSprite;
    startLine->text =
        AddText(e, startObj, "Caption", "world.start", 0.8f, Vec3{0, 0.7f, 0}, Color{1, 1, 1, 0.95f});
    startLine->text->SetSortingLayer("Road");
    startLine->text->SetSortingOrder(6);
    startLine->text->SetAutoSize(true);
    startLine->text->SetSize({3.0f, 0.9f});

    // The start screen, fixed to the camera.
    SceneObject* menu = e.CreateObject("StartMenu", camObj);
    menu->SetLocalPosition(Vec3{0, 0, 10});
    auto* start = menu->AddComponent<StartMenu>();
    start->Closed.Add([] {
        if (GameManager* run = GameManager::Instance()) run->StartGame();
    });
    auto* title = AddText(e, menu, "Title", "world.title", 1.9f, Vec3{0, 4.6f, 0}, Color::Hex(0xFFFFFF),
                          td::FontFace::Heavy);
    title->SetLineSpacing(0.85f);
    title->Object().AddComponent<Logo>();
    // The tagline rides on a dark plate, so the road's edge lines never run through its letters.
    SceneObject* plateObj = e.CreateObject("TaglinePlate", menu);
    plateObj->SetLocalPosition(Vec3{0, 2.55f, 0.1f});
    auto* plate = plateObj->AddComponent<td::SpriteRenderer>(td::SpriteFactory::Instance().Get("pill"),
                                                             Color{0.04f, 0.03f, 0.12f, 0.78f});
    plate->SetDrawMode(td::DrawMode::Sliced);
    plate->SetSize({6.9f, 0.78f});
    plate->SetSortingLayer("Overlay");
    plate->SetSortingOrder(-1);
    auto* tagline = AddText(e, menu, "Tagline", "world.tagline", 0.42f, Vec3{0, 2.55f, 0},
                            Color::Hex(0xFFD43B), td::FontFace::BodyBold);
    auto* prompt =
        AddText(e, menu, "TapToStart", "world.tap_to_start", 0.75f, Vec3{0, -4.3f, 0}, Color::White());
    prompt->Object().AddComponent<TapToStart>();
    start->display = {title, plate, tagline, prompt};
    if (RunTape::Shared().Playing()) AddReplayBadge(e, camObj, RunTape::Shared().File().header);
    const MainMenu mainMenu = BuildMainMenu(e, *start, gm->CurrencyPanel);
    start->menuButton = mainMenu.buttons;

    auto* missions = e.CreateObject("MissionsManager")->AddComponent<MissionsManager>();
    missions->Missions = content.missions;
    missions->BaseSkipPrice = content.settings.BaseSkipPrice;
    missions->IncrementalSkipPrice = content.settings.IncrementalSkipPrice;
    missions->coinCounter = gm->CurrencyPanel;
    missions->spendCurrency = [gm](int price) { return gm->SpendCurrency(price); };

    auto* daily = e.CreateObject("DailyRewardsManager")->AddComponent<DailyRewardsManager>();
    daily->Apply(content.daily);
    daily->holdPopup = runStartsAtOnce;
    // A replay shows the run, not the day's reward.
    if (!RunTape::Shared().Playing())
        daily->popupTemplate = []() -> IDailyRewardsPopup* { return DailyRewardsPopup::Show(); };
    if (auto* loader = CarLoadingManager::Instance()) daily->IsInitialLoad = &loader->IsInitialLoad;
    daily->coinCounter = gm->CurrencyPanel;
    if (mainMenu.buttons)
        mainMenu.buttons->unclaimedMissions = [missions] { return missions->GetUnclaimedMissionCount(); };
    CorvidGames::EconomyHost* economy = BuildEconomyScreens(e, *start, gm->CurrencyPanel, content.upgrades,
                                                            g_options.autopilot, mainMenu.upgrades);
    BuildMenuForms(e, g_options.dataDir);
    e.CreateObject("BackKey")->AddComponent<BackKeyHandler>();
    hud::BuildPauseButton(e);

    BuildMarketLayer(e, content.settings);

    // The end of a run: game over, the continue offer, the 3-2-1 and the new-best badge.
    // In the scene's popup layer, under the coin counter, so a bonus is seen landing.
    CorvidGames::Popup::PopupManager* layer = nullptr;
    if (economy && economy->popupParent && economy->popupParent->Parent())
        if (SceneObject* o = economy->popupParent->Parent()->Find("PopupManager"))
            layer = o->GetComponent<CorvidGames::Popup::PopupManager>();
    EndGameHud endHud = BuildEndGameHud(e, content.settings, layer);
    gm->endGamePanel = endHud.endGame;
    gm->resumeCountdownText = endHud.resumeCountdown;
    td::SceneObject* badge = endHud.newBestBadge;
    gm->OnPassedBest.Add([badge] { badge->SetActive(true); });
    // Shown by a level only; endless runs keep it invisible.
    gm->carTachometer = BuildCarTachometer(e);
    const LevelHud levelHud = BuildLevelHud(e);
    gm->timerText = levelHud.timerText;
    gm->timerGroup = levelHud.timerGroup;
    gm->collectedText = levelHud.collectedText;
    gm->collectedGroup = levelHud.collectedGroup;
    // The level-end panel and its gift box share the popup layer; the level map lies under the road.
    if (!layer) layer = CorvidGames::Popup::PopupManager::Instance();
    gm->levelEndPanel = BuildLevelScreens(e, layer).endLevel;
}

} // namespace

void RegisterGameScenes(td::Engine& engine, const GameOptions& options) {
    g_options = options;
    g_summary = {};
    engine.RegisterScene(kLoaderScene, [&engine](td::Scene&) { BuildLoader(engine); });
    engine.RegisterScene("Menu", [&engine](td::Scene&) { BuildContent(engine); });
    engine.RegisterScene("GameScene", [&engine](td::Scene&) { BuildContent(engine); });
    engine.SceneUnloading.Add([](td::Scene& s) {
        if (s.Name() == "Menu" || s.Name() == "GameScene") ReplaySceneEnding();
    });
}

td::Scene* LoadStartScene(td::Engine& engine, std::string_view name) {
    if (name.empty() || name == kLoaderScene) return engine.LoadSceneAdditive(kLoaderScene);
    const bool content = name == "Menu" || name == "GameScene";
    if (!engine.HasScene(name)) return nullptr;
    // The loader sees a content scene already there and keeps it instead of loading "Menu".
    if (content && !engine.FindScene(kLoaderScene) && !engine.LoadSceneAdditive(kLoaderScene)) return nullptr;
    return engine.LoadSceneAdditive(name);
}

namespace {
// The end panel of the current game scene over the run as it stands. It waits a moment
// for a rewarded video, so that the offers it makes can be taken.
bool OpenEndPanel(bool withContinue) {
    static int tries = 0;
    GameManager* gm = GameManager::Instance();
    auto* end = td::Engine::Current().FindObjectOfType<EndGameScript>();
    if (!gm || !end) return false;
    AdsManager* ads = AdsManager::Instance();
    if (ads && !ads->isRewardReady() && ++tries < 240) return false;
    tries = 0;
    auto* user = CarUserDataManager::Instance();
    end->ShowEndRoutine(gm->Score(), user ? static_cast<int>(user->HighScore()) : 0, false, withContinue);
    return true;
}
} // namespace

void RegisterGameScreens() {
    // Each screen adds its opener here as it is built: CorvidGames::ScreenDirectory::Register(name, open).
    CorvidGames::ScreenDirectory::Register("missions", [] { return MissionsPopup::Open() != nullptr; });
    CorvidGames::ScreenDirectory::Register("daily", [] { return DailyRewardsPopup::OpenFromManager(); });
    CorvidGames::ScreenDirectory::Register("leaderboard", [] {
        GameCenterManager* gc = GameCenterManager::Instance();
        // Opened from the command line, the board waits for the sign-in to answer.
        if (!gc || gc->IsSigningIn() || !LeaderboardScreenReady()) return false;
        gc->ShowLeaderboard();
        return true;
    });
    CorvidGames::ScreenDirectory::Register("game-over", [] { return OpenEndPanel(false); });
    CorvidGames::ScreenDirectory::Register("continue-offer", [] { return OpenEndPanel(true); });
    RegisterServiceScreens();
    RegisterEconomyScreens();
    RegisterMenuScreens();
    RegisterLevelScreens();
    CorvidGames::ScreenDirectory::Register("market", [] { return OpenMarket(0) != nullptr; });
    CorvidGames::ScreenDirectory::Register("market:roads", [] { return OpenMarket(1) != nullptr; });
    // The pause overlay opens once a run is going (with --autopilot, soon after the start).
    CorvidGames::ScreenDirectory::Register("pause", [] { return PopupPause::OpenInRun(); });
}

RunSummary CollectRunSummary() {
    RunSummary s = g_summary;
    // A run still going reports the score it has reached.
    if (GameManager* gm = GameManager::Instance(); gm && gm->IsStarted() && !gm->IsFinished())
        s.lastScore = gm->Score();
    return s;
}
