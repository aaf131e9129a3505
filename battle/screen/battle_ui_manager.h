// The battle screen of a match on the client: the board with both players'
// units and the enemies on their paths, the opponent's name and lives, the
// wave panel, the local player's deck row with power-up prices, the summon
// panel with mana and cost, the hero spell button, the emote panel, the
// surrender dialog and the result panel. It draws what the client's copy of
// the match holds and sends the player's presses as requests; the match
// server decides what happens.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "battle/flow/match_types.h"
#include "battle/screen/battle_presentations.h"
#include "battle/screen/battle_result_panel.h"
#include "battle/screen/battle_sounds.h"
#include "battle/screen/battle_settings.h"
#include "battle/screen/damage_value.h"
#include "battle/screen/emoji_battle_manager.h"
#include "battle/screen/tooltip.h"
#include "battle/screen/deck_panels.h"
#include "battle/screen/local_match.h"
#include "battle/screen/ping_display.h"
#include "battle/units/unit_merge_input.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"
#include "platform/ui/event_types.h"

namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace battle::screen {

class EffectPool;
class EnemyViews;
class GFXManager;
class HeroParticleController;
class PlayerBoardVFX;
class TrapViews;
class ThrownObjectViews;
class UnitBeams;
class EffectTriggers;
class HeroLooks;

// A top-down orthographic camera over the board rectangle: world x runs
// left to right and world z bottom to top across the rectangle; rays go
// straight down from above the board.
class BattleCamera {
 public:
  static constexpr float MIN_X = -1, MAX_X = 21, MIN_Z = -8.5f, MAX_Z = 26;
  static constexpr float HEIGHT = 50;

  void SetView(const platform::ui::RectTransform* board) { board_ = board; }
  // Share of the board rectangle (0..1 each way) a world point falls on.
  platform::Vector2 WorldToView(platform::Vector3 world) const;
  // The world point on the ground under a screen point.
  platform::Vector3 ScreenToWorld(platform::Vector2 screen) const;
  platform::Vector2 WorldToScreen(platform::Vector3 world) const;

 private:
  const platform::ui::RectTransform* board_ = nullptr;
};

// The hero spell button of one side: the first countdown value after its
// creation is swallowed, later ones show the fill and the ready look.
class NewHeroSpellButton {
 public:
  static constexpr platform::Color greyColour{140 / 255.0f, 140 / 255.0f, 140 / 255.0f, 1};
  NewHeroSpellButton(platform::ui::Image* hero, platform::ui::Image* fill, platform::ui::Button* button, bool isUser)
      : hero_(hero), fill_(fill), button_(button), isUserButton(isUser) {}
  // The hero's card art on both images, grey, with the fill shown.
  void SetHeroRenderTimerText(const std::string& sprite, float spellTimer);
  // The hero's picture over the disc, under the cool-down fill.
  void ShowHeroArt(const std::string& sprite);
  void SetCountDownText(float percentage, bool forceSet);
  // Greys the button out (active) or releases it, for the tutorial.
  void SetGrayScale(bool active);
  void HeroSpellReadyAnimation() {}
  bool firstInit = false;
  // The tutorial match before the first one was finished: a cooldown
  // leaves colour and material as they are.
  bool tutorialLook = false;
  // The four highlights shown when the spell is ready (all or none).
  std::array<platform::engine::GameObject*, 4> highlights{};
  // Called each time the ready look is shown with every highlight present.
  std::function<void()> onReadySound;
  bool ready() const { return ready_; }

 private:
  platform::ui::Image* hero_;
  platform::ui::Image* fill_;
  platform::ui::Button* button_;
  bool isUserButton;
  bool ready_ = false;
};

// The side indices of the screen's operations: 0 the local player's side,
// 1 the opponent's (in co-op, the partner's).
inline constexpr int kUserSide = 0, kOpponentSide = 1;

// The spell clip of a hero kind (its deck index): the summoner, the monkey
// king and Medusa have one; every other hero casts silently ("").
std::string_view HeroSpellClip(int heroIndex);

class BattleUIManager : public platform::engine::Behaviour,
                        public flow::MatchScreenPort,
                        public units::MergeInputPort {
 public:
  BattleUIManager();
  ~BattleUIManager() override;

  // The match it shows and sends requests to; set before the first frame.
  void Bind(ShownMatch* match);
  // After the result panel (and the survey): the player's choice.
  std::function<void(bool playAgain)> battleCompleted;
  // The player's standing for the result page and the survey (the match's
  // kind and outcome are filled in at the end).
  SurveyContext resultContext;
  core::AnalyticsServices* analytics = nullptr;
  BattleResultPanel& resultPanel() { return *resultPanel_; }
  // What the result panel shows besides the match: the avatar and chest
  // records and the passive events with the player's progress; `Bind`
  // takes them from the match's content.
  std::vector<core::AvatarSO> avatars;
  std::map<std::string, core::ChestSO> chests;
  std::vector<PassiveEvent> passiveEvents;

  // The side's life-loss flash (0 the own side): its image goes to opaque
  // red in 0.15 s and back in 0.15 s; a new loss restarts it from clear.
  void DamageFlashEffect(int side);
  static constexpr float FLASH_HALF_SECONDS = 0.15f;

  // ---- player buttons ----
  void OnSummonButtonPressed();
  void OnUpgradeButtonPressed(int index);
  void OnHeroSpellButtonPressed();
  void OnSurrenderButtonPressed();
  void OnSurrenderYesPressed();
  void OnSurrenderNoPressed();
  void OnSurrenderButtonOutPressed();
  void OnResignButtonPressed();

  // ---- MatchScreenPort ----
  void OnManaChanged(int mana, int summonCost) override;
  void OnEmoji(int side, int emojiIndex) override;
  void OnUnitUpgrade(bool isOwnPlayer, int deckSlot, int newLevel) override;
  void OnAfterMerge(int serverPlayerIndex, bool success) override;
  void CancelDragIfUnitIsSelected() override { merge_.ClearAllDragEnd(); }
  void OnWaveTimer(float seconds) override;
  void OnStartPanel(int bossIndex, const std::string& modifierId, bool isFirstWave) override;
  void OnWaveEnd() override;
  void OnHeroSpellEnabled(int side, bool enabled, float cooldown) override;
  // The local player's cast plays its hero's spell clip.
  void OnHeroSpell(int serverPlayerIndex) override;
  void OnPlayerHealth(int side, int lives) override;
  void OnPlayerHealthShown(int side, int lives) override;
  void OnHealthRefilled(int side) override;
  void OnCoopWaveEnd(int wave, int keys, int keysAdded) override;
  void OnCoopWaveReset(int waveNumber, int keys) override;
  void OnCoopRewardsRefreshed(int wave, int keys, int keysAdded) override { OnCoOpRewardsRefreshed(wave, keys, keysAdded); }
  void OnReconnectionClear() override { ReconnectionClear(); }
  void OnBattleDataReady() override;
  void ActivateBattleEndPanel(const flow::MatchResultValues& result, const std::string& gameModeId,
                              int userGameModeScore, int opponentGameModeScore,
                              std::array<int, 2> criticalDamages) override;

  // ---- MergeInputPort ----
  units::Unit* RaycastFromCamera(platform::Vector2 touch, int layerMask) override;
  units::Unit* RaycastDown(platform::Vector3 origin, int layerMask) override;
  platform::Vector3 TouchToWorld(platform::Vector2 touch) override { return camera_.ScreenToWorld(touch); }
  bool HasMatchManager() const override;
  bool IsPlaying() const override;
  void MergeUnits(units::Unit& dragged, units::Unit& target, int userIndex) override;
  void ShowMergeableUnits(units::Unit& dragged, int userIndex) override;
  void SetMergeableColor(units::Unit& unit, units::Unit& dragged, int userIndex) override;
  void ActivateAllUnits(int userIndex) override;

  // Touch input of the board (from its pointer events).
  void BoardTouch(units::TouchPhase phase, platform::Vector2 screen);

  // ---- deck panels ----
  // Fills both deck rows and hero buttons once per match.
  void SetDecks(const std::vector<flow::BattleDeckElement>& userDeck,
                const std::vector<flow::BattleDeckElement>& opponentDeck, int userHeroIndex, int opponentHeroIndex);
  void RefreshUpgradeCostTexts();
  void OnSummonCostChanged(int cost, int currentUserMana) { currentSummonCost = cost; }
  void SetDoubleIncomeVFX();
  void UpdateUserUnitMergeLevels(bool isUser, const std::array<int, 5>& totalUnitMergeLevels);
  void SetOpponentUserName(const std::string& name);

  // ---- hero buttons ----
  void SetDefaultUserHeroSpellTime(int userIndex, float time);
  void OnUserHeroSpellTimerChanged(float timerPercentage);
  void OnOpponentHeroSpellTimerChanged(float timerPercentage);
  void SetHeroSpellButtonActiveOnReconnection(int playerIndex);

  // ---- heroes and bosses on their pedestals ----
  // For a hero 1 to 8 shows its model on that side and answers true.
  bool ChangeSelectedUserHeroAndReturnAnimator(int heroIndex);
  bool ChangeSelectedOpponentHeroAndReturnAnimator(int heroIndex);
  void HeroExplodeOnLose(int userIndex);
  void SetBossModels(int bossIndex);
  void DeactiveBosses(int bossIndex);
  void SetCurrentBossIndex(int bossIndex) { currentBossIndex = bossIndex; }
  // Boss-phase light sources of a side, gathered until the phase starts.
  void EnemyEffectsPrep(int playerIndex, platform::Vector3 position);
  void StartBossPhaseLightEffects();
  // The light effects spawned so far (each flies to its side's boss pedestal).
  int lightEffectsSpawned() const { return lightEffectsSpawned_; }

  // ---- presentations ----
  float StartBattleAnimation(int bossIndex, bool isFirstWave);
  void OnWaveTimerChanged(float waveTime) { waveInfoPanel.SetWaveTimer(waveTime); }
  void CloseBossPanelOnReconnect() { bossStartAnimation.CloseBossStartPanel(); }
  void ToggleBossButton(bool active);
  void OnBossInfoClicked();
  // A press on an opponent deck panel: its unit's tooltip while playing.
  void ShowOpponentUnitInfo(int deckSlot);
  void SetModifierInfoButton();
  BattleStartAnimation battleStartAnimation;
  BossStartAnimation bossStartAnimation;
  BossDisplayCanvas bossDisplayCanvas;
  WaveInfoPanel waveInfoPanel;
  FactionInitialEffect factionInitialEffect;
  ArenaInfo arenaInfo;
  ArenaShuffle arenaShuffle;
  BattleSettingsPanel settingsPanel;
  BattleGeneralNegativeSpace negativeSpace;
  BattleTooltip* battleTooltip() const { return battleTooltip_; }
  // The round-trip text and the high-latency icon in the top bar.
  PingIndicator pingDisplay;
  // Restarts the ping display after a rejoin's state restore.
  void SetPingDisplayOnReconnection() { pingDisplay.Initialize(); }
  DamageValuePool& damageValues() { return *damageValues_; }
  // The local player's trophies (the presentation's choice reads them).
  int userTrophy = 0;

  // ---- arena ----
  void SetArenaBackground(int currentArenaIndex);
  void SetArenaBackgroundVfx(int currentArenaIndex);
  void ActivateHeroSpellDebuffVFX(bool active);
  void ActivateManaBoostEffect();

  // ---- co-op counters ----
  void SetCoopRewardsText();
  void OnCoOpRewardsRefreshed(int wave, int keyCount, int keyAddition);
  void ShowCoopWave(int myWaveCount);
  void CoopWaveReconnectionReset(int waveCount, int keyAmount);
  int ReturnWaveCount() const;
  void SetActiveTapToScreenPanel(bool active, const std::string& text);

  // ---- connection ----
  void ToggleForEmoteLayout(bool active);
  // The emoji panel and bubbles.
  EmojiBattleManager* emojiBattleManager = nullptr;
  void ShowReconnectionCountdown(int remainingTime);
  void ReconnectionClear();

  // ---- deck deployment ----
  void UserDeckDeploymentAnimation(std::function<void()> then = nullptr);
  void OpponentDeckDeploymentAnimation();
  void TutorialUserDeckDeploymentAnimation(std::function<void()> callback) {
    UserDeckDeploymentAnimation(std::move(callback));
  }
  void RewindDeckPanels();
  void OnReconnectUserPanel();
  void OnReconnectOpponentPanel();
  // Seconds between the deck hand-over and the deployment.
  static constexpr float DEPLOYMENT_DELAY = 1.0f;
  static constexpr float surrenderPopupScale = 0.85f;

  const BattleCamera& camera() const { return camera_; }
  // The screen's root canvas object ("BattleCanvas").
  platform::engine::GameObject* canvasObject() const { return root_; }
  units::UnitMerge& unitMerge() { return merge_; }
  EffectPool* effects() const { return effects_.get(); }
  EnemyViews* enemyViews() const { return enemyViews_.get(); }
  TrapViews* trapViews() const { return trapViews_.get(); }
  ThrownObjectViews* thrownViews() const { return thrownViews_.get(); }
  UnitBeams* unitBeams() const { return unitBeams_.get(); }
  EffectTriggers* effectTriggers() const { return effectTriggers_.get(); }
  HeroLooks* heroLooks() const { return heroLooks_; }
  GFXManager* unitGraphics(int board, int slot) const;
  PlayerBoardVFX* blizzardLook(int side) const { return blizzardVFX_[side == 1 ? 1 : 0]; }
  HeroParticleController* heroParticles(int side) const { return heroParticles_[side == 1 ? 1 : 0]; }
  int currentMana = 100;
  int currentSummonCost = 10;
  std::array<int, 5> currentUnitCosts{100, 100, 100, 100, 100};
  std::array<float, 2> heroSpellTimes{0, 0};
  int previousBossIndex = -1;
  int currentBossIndex = 0;
  int waveCount = 0;
  bool isFinalBossAndIsKilled = false;
  bool isTutoManaPrevention = false;
  bool decksInitialized = false;
  // Power-up buttons follow mana (false only in the tutorial until it releases them).
  bool firstMatchTutorialManaChangeRelease = true;
  // The match's kind, read from the manager's options once bound.
  bool isCoop = false, isTutorial = false;
  const std::array<UserPowerUpUnitPanel, 5>& userPanels() const { return userPanels_; }
  const std::array<OpponentPowerUpUnitPanel, 5>& opponentPanels() const { return opponentPanels_; }
  std::array<OpponentPowerUpUnitPanel, 5>& opponentPanels() { return opponentPanels_; }
  UserSummonPanel& userSummonPanel() { return summonPanel_; }
  NewHeroSpellButton& userHeroButton() { return *heroButton_; }
  NewHeroSpellButton& opponentHeroButton() { return *opponentHeroButton_; }
  bool resultShown() const;

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  struct UnitView;
  struct Pedestal;
  struct Vector2Anchor {
    platform::Vector2 min, max;
  };
  void Build();
  void InitializeBattleUI();
  void BuildResultPanel();
  void BuildEmojiPanel();
  std::string HeroName(int heroIndex) const;
  std::string BossName(int bossIndex) const;
  // Content ids of a hero and a boss, for their pictures.
  platform::ui::Image* arenaMotif_ = nullptr;
  std::string HeroArtId(int heroIndex) const;
  std::string BossArtId(int bossIndex) const;
  void BuildBoard();
  void BuildTopBar();
  void BuildUserPanel();
  void BuildOpponentRow(platform::ui::RectTransform* bar);
  void BuildPedestals();
  void BuildOverlays();
  NewHeroSpellButton* BuildHeroButton(platform::ui::RectTransform* parent, const std::string& name, bool isUser,
                                      Vector2Anchor anchor, platform::Vector2 position, float size);
  void SyncUnits();
  void SyncEnemies();
  void SyncHud();
  bool Discounted() const;
  flow::BaseGameManager* Manager() const;
  units::Unit* UnitOfCollider(const platform::engine::GameObject* object) const;

  ShownMatch* match_ = nullptr;
  BattleCamera camera_;
  units::UnitMerge merge_{*this};
  platform::engine::GameObject* root_ = nullptr;
  platform::ui::RectTransform* board_ = nullptr;
  std::vector<std::unique_ptr<UnitView>> units_;  // 15 own, then 15 opponent's
  std::unique_ptr<EffectPool> effects_;
  std::unique_ptr<EnemyViews> enemyViews_;
  BossSpellSounds bossSounds_;
  HitSounds hitSounds_;
  std::unique_ptr<TrapViews> trapViews_;
  std::unique_ptr<ThrownObjectViews> thrownViews_;
  // Lives with this screen: a trap synchroniser's throw hook left behind
  // after it plays nothing.
  std::shared_ptr<int> throwGuard_ = std::make_shared<int>(0);
  std::unique_ptr<UnitBeams> unitBeams_;
  std::unique_ptr<EffectTriggers> effectTriggers_;
  HeroLooks* heroLooks_ = nullptr;
  std::array<UserPowerUpUnitPanel, 5> userPanels_;
  std::array<OpponentPowerUpUnitPanel, 5> opponentPanels_;
  std::array<platform::ui::Text*, 5> deckInitials_{}, opponentInitials_{};
  UserSummonPanel summonPanel_;
  OpponentInfo opponentInfo_;
  platform::ui::Text *userMergeInfo_ = nullptr, *opponentMergeInfo_ = nullptr;
  std::array<std::unique_ptr<Pedestal>, 2> heroPedestals_, bossPedestals_;
  // Per side (0 the own): the blizzard's board look and the hero's particles,
  // and the Siren timers its units carried last frame.
  std::array<PlayerBoardVFX*, 2> blizzardVFX_{};
  std::array<HeroParticleController*, 2> heroParticles_{};
  std::array<std::array<platform::tween::Tween, 15>, 2> sirenTimers_{};
  std::vector<platform::Vector3> playerEnemyPositions_, opponentEnemyPositions_;
  int lightEffectsSpawned_ = 0;
  platform::ui::Image* boardBackground_ = nullptr;
  std::vector<platform::engine::GameObject*> arenaVfx_;
  std::array<platform::engine::GameObject*, 2> slowSpellVfx_{};
  platform::engine::GameObject* manaBoostEffect_ = nullptr;
  platform::engine::GameObject *coopWavePanel_ = nullptr, *coopKeyRewardParent_ = nullptr;
  platform::ui::Image* coopWaveImage_ = nullptr;
  platform::ui::Text *coopWaveText_ = nullptr, *coopTotalKeyText_ = nullptr, *coopKeyRewardAnimatedText_ = nullptr,
                     *afkText_ = nullptr, *countdownText_ = nullptr;
  platform::ui::Image* reconnectionCountdownImage_ = nullptr;
  platform::engine::GameObject *userSummonPanelObject_ = nullptr, *opponentRow_ = nullptr;
  std::array<platform::engine::GameObject*, 5> userDeckPanelObjects_{}, userPowerUpObjects_{},
      opponentDeckPanelObjects_{};
  platform::engine::GameObject *userHeroObject_ = nullptr, *opponentHeroObject_ = nullptr;
  int userHeroIndex_ = -1;  // the local deck's hero, from SetDecks
  std::vector<platform::engine::GameObject*> manaIcons_;
  std::vector<platform::tween::TweenRef> coopTweens_;
  platform::tween::Sequence userDeployment_, opponentDeployment_;
  platform::tween::Tween deploymentDelay_;
  std::vector<platform::engine::GameObject*> colliders_;  // one per grid slot, same order as slots_
  std::vector<platform::engine::GameObject*> slots_;      // own board's 15, then the opponent's
  platform::ui::Text *opponentName_ = nullptr, *opponentLives_ = nullptr, *userLives_ = nullptr;
  platform::ui::Text *waveText_ = nullptr, *waveTimer_ = nullptr, *manaText_ = nullptr, *costText_ = nullptr;
  std::unique_ptr<BattleResultPanel> resultPanel_;
  BattleTooltip* battleTooltip_ = nullptr;
  std::unique_ptr<DamageValuePool> damageValues_;
  // Each client enemy's health as last shown, for the damage numbers.
  std::vector<std::pair<const void*, int>> enemyHealth_;
  void SyncDamageNumbers();
  std::string modifierId_;
  bool settingsInitialized_ = false;
  std::string BossDescription(int bossIndex) const;
  platform::ui::Button* summonButton_ = nullptr;
  std::unique_ptr<NewHeroSpellButton> heroButton_, opponentHeroButton_;
  platform::engine::GameObject* surrenderPanel_ = nullptr;
  std::array<units::Unit*, 2> pendingMerge_{nullptr, nullptr};
  double pendingMergeAt_ = 0;
  std::array<float, 2> lastHeroTimer_{-1, -1};
  std::array<std::array<int, 5>, 2> shownMergeTotals_{{{-1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}}};
  std::array<platform::ui::Image*, 2> damageFlash_{nullptr, nullptr};
  std::array<platform::tween::Tween, 2> flashIn_{}, flashOut_{};
  std::array<int, 2> lives_{5, 5};
  int shownWave_ = -1;
};

// Pointer events of the board rectangle, handed to the screen's merge input.
class BoardInput : public platform::engine::Behaviour,
                   public platform::ui::IPointerDownHandler,
                   public platform::ui::IPointerUpHandler,
                   public platform::ui::IBeginDragHandler,
                   public platform::ui::IDragHandler,
                   public platform::ui::IEndDragHandler {
 public:
  explicit BoardInput(BattleUIManager* screen) : screen_(screen) {}
  void OnPointerDown(platform::ui::PointerEventData& e) override;
  void OnPointerUp(platform::ui::PointerEventData& e) override;
  void OnBeginDrag(platform::ui::PointerEventData& e) override;
  void OnDrag(platform::ui::PointerEventData& e) override;
  void OnEndDrag(platform::ui::PointerEventData&) override {}

 private:
  BattleUIManager* screen_;
};

}  // namespace battle::screen
