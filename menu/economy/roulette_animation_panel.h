// RouletteAnimationPanel: the full-screen spin shown once the backend has
// decided a roulette's result. A vertical strip of reward slots scrolls up
// under a ticking pin; it is filled beforehand so that the slot at
// `objectResultIndex` shows the result. The shop themes reveal it by a pulse
// and a shine on that slot, the event theme by reward cards that fly in
// (CardMover). Serves the shop roulette (Gem, Ad) and, through
// core::RouletteSpinServices, the themed event's roulette (one spin or ten).
//
// CardMover flies reward cards from one start point to their slots with a
// size pulse: one card, or a row one after another.
//
// Objects: "RouletteAnimationPanel" with "Background", "Pattern", "Banner",
// "Ornaments", "Glow", "Strip/Slot<i>", "Pin", "Shine", "ShardShine",
// "CardMover" (its cards), "CloseButton". Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/roulette.h"
#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"

namespace platform::anim {
class ParticleEffect;
}
namespace platform::ui {
class Button;
class Image;
class RectTransform;
}  // namespace platform::ui

namespace menu::economy {

class RewardSlot;

// The spin screen's pattern: its motif drawn as dots, `tiles` a side over the
// rectangle, scrolled by the texture origin `origin` (in tiles), so moving
// the origin right and up moves the dots left and down.
class PatternDots final : public platform::ui::Graphic {
 public:
  PatternDots() { raycastTarget = false; }
  platform::Vector2 origin{2, 1};
  float tiles = 15;
  void Populate(platform::ui::MeshWriter& out, const platform::ui::Rect& local) override;
};

class CardMover final : public platform::engine::Behaviour {
 public:
  // The scale factor over the normalised flight time; by default the card
  // grows to 1.2 at mid-flight and is back to its size on landing.
  using SizeCurve = std::function<float(float)>;
  static float DefaultSizeCurve(float t);

  void SetCards(std::vector<platform::ui::RectTransform*> list) { cards = std::move(list); }
  void SetSingleCard(platform::ui::RectTransform* card) { singleCard = card; }
  void ClearCards() { cards.clear(); }
  // One flight to `target`, the card's particles playing; `landed` runs when
  // it completes.
  void MoveCard(platform::ui::RectTransform& card, platform::Vector2 target, std::function<void()> landed = {});
  // Card i starts 1.0 + 0.9 i s after the call (overlapping flights); each
  // card's particles stop as it lands.
  void MoveCardsInSequence();
  // The row one after another, their particles left playing; the last waits
  // `lastCardDelayTime` first and `onComplete` runs 1 s after it lands. An
  // empty row ends at once.
  void MoveCards(std::function<void()> onComplete);
  // 3.1 s after the call the single card flies to `singleTarget` and this
  // object scales to 1.3 over 1 s; the card's particles are stopped right
  // after the flight starts.
  void MoveCardSingular();
  // Every particle effect among the card's children plays or stops.
  static void ToggleUIParticleEffects(platform::ui::RectTransform& card, bool isActive);

  platform::Vector2 firstPosition{0, -600};
  std::vector<platform::ui::RectTransform*> cards;
  std::vector<platform::Vector2> targets;
  platform::ui::RectTransform* singleCard = nullptr;
  platform::Vector2 singleTarget{0, 0};
  float moveDuration = 1, lastCardDelayTime = 0.5f;
  SizeCurve sizeCurve;
  // Cards landed so far in the running row (for the screen and tests).
  int32_t landed = 0;

 private:
  void Next(size_t i, std::function<void()> onComplete, int64_t run);
  int64_t run_ = 0;
};

class RouletteAnimationPanel final : public platform::engine::Behaviour, public core::RouletteSpinServices {
 public:
  static constexpr int32_t kMaxFillSteps = 151;
  static constexpr float kStripStartY = -730, kShopRevealDelay = 2.9f;
  // The window the strip shows through (three 180-high slots).
  static constexpr platform::Vector2 kWindowSize{240, 540};

  // A panel with `slots` strip slots under `parent`; it provides itself as
  // the Runtime's core::RouletteSpinServices.
  static RouletteAnimationPanel* Create(platform::ui::RectTransform& parent, int32_t slots = 12,
                                        int32_t resultIndex = 6);

  void SetSpinRewards(const std::vector<core::GameModeEventReward>& rewards, int32_t resultIndex,
                      core::RoulettePanelTheme theme, bool isRewardShard) override;
  void SetSingleSpinReward(const nlohmann::json& reward) override;
  void SetTensPinRewards(const nlohmann::json& rewards) override;
  void SetFinishAction(std::function<void()> action) override;
  void ClearFinishAction() override { onSpinEnd.clear(); }
  void SetPanelEnabled(bool enabled, int32_t animIndex) override;
  // The close control: 1 s later the panel hides and the finish actions run once.
  void ClosePanel();
  // The end of the ten-card flight: hides without the finish actions.
  void Close();

  bool Shown() const;
  bool PinTicking() const { return pinTicking_; }
  float PinAngle() const;

  std::vector<RewardSlot*> slots;
  int32_t objectResultIndex = 6;
  platform::ui::RectTransform *moveObjects = nullptr, *pin = nullptr, *root = nullptr;
  // The masked window the strip (moveObjects) shows through.
  platform::ui::RectTransform* window = nullptr;
  float DelayMove = 0.2f, moveDuration = 1, moveDistance = 3;
  platform::ui::Image *background = nullptr, *patterns = nullptr, *glow = nullptr;
  platform::engine::GameObject *ornaments = nullptr, *banner = nullptr, *shine = nullptr, *shardShine = nullptr;
  // The smoke puffs each opening launches.
  std::vector<platform::anim::ParticleEffect*> smokeFader;
  RewardSlot* singleResourceCard = nullptr;
  RewardSlot* singleCardRewardUI = nullptr;
  std::vector<RewardSlot*> resourceCards, cardRewards, usedResourceCards, usedCardRewards;
  std::vector<platform::ui::RectTransform*> cards;
  CardMover* cardMover = nullptr;
  platform::ui::Button* closeButton = nullptr;
  int32_t animIndex = 0;
  bool isTenSpin = false, isRewardShard = false;
  core::RoulettePanelTheme theme = core::RoulettePanelTheme::Default;
  std::vector<std::function<void()>> onSpinEnd;
  // The pattern loop's last texture rectangle origin, and the dots it scrolls.
  platform::Vector2 patternOffset{2, 1};
  PatternDots* patternDots = nullptr;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void SetPanelTheme(core::RoulettePanelTheme t);
  void ShopReveal();
  void ResetCards();
  RewardSlot* TakeCard(std::vector<RewardSlot*>& pool, std::vector<RewardSlot*>& used, const std::string& kind);
  void StartPin(float seconds);

  platform::tween::Tween patternLoop_;
  bool pinTicking_ = false;
  float pinTotal_ = 0, pinElapsed_ = 0, pinSwing_ = 0.05f, pinSwingElapsed_ = 0, pinTime_ = 0;
  bool pinForward_ = true, pinFirstGrowth_ = true;
  float pinAngle_ = 0;
  bool provided_ = false;
};

}  // namespace menu::economy
