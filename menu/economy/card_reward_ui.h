// Card reward tiles: one unit or hero card the player has just gained, with
// its picture, name, rarity, level, the copies gained and the upgrade
// progress (copies owned over copies needed for the next level), shown at
// once or counting up from the old to the new amount.
//
//   CardRewardUI          the plain tile of lists and summaries
//   VFXCardRewardUI       the reveal tile: rarity glow, fire-flies, bar shine
//                         and, for legendary cards, LegendaryCardEffect
//   CardRewardUIExtension a rarity label with a progress bar
//
// The popups that own the tiles pick the card and the moment; the tiles only
// display. Object names under a tile: "UnitIcon", "GainedAmount", "UnitName",
// "RarityText", "AmountSlider/Fill", "AmountSlider/SliderAmountText",
// "AmountSlider/LevelPin/LevelText". Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/assets/art_records.h"
#include "core/enums.h"
#include "core/event.h"
#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace platform::engine {
class Runtime;
}
namespace platform::ui {
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::economy {

// The costs of a card's next level as the tiles read them: gold (0 at the
// top level or where the table has no cell) and the copies or shards it needs.
struct CardStepCosts {
  int64_t upgradeCost = 0;
  int32_t required = 0;
  // The gold the level-up look asks for (a hero's own upgrade price).
  int64_t gold = 0;
};
inline constexpr int32_t kTopRank = 12;
// Units: the table's gold (no discount) and copies. Heroes: the shard cost
// stands for the upgrade cost and the requirement, the gold is the price the
// hero upgrade pays.
CardStepCosts UnitStepCosts(const platform::engine::Runtime& runtime, const core::UnitCardSO& card);
CardStepCosts HeroStepCosts(const platform::engine::Runtime& runtime, const core::HeroCardSO& card);

// A count-up runs 0.5 s below 10 copies gained, else 1 s.
float CardCountSeconds(int32_t gainedAmount);
// "Common", "Rare", "Epic", "Legendary"; empty for another value.
std::string RarityName(core::Rarity rarity);

// What both tiles share: the labels, the bar with its two looks, the three
// count-ups.
class CardTileBase : public platform::engine::Behaviour {
 public:
  platform::ui::Image* unitIcon = nullptr;
  platform::ui::Text *gainedAmount = nullptr, *unitName = nullptr, *rarityText = nullptr;
  // The bar's value 0 to 1 is the fill's amount.
  platform::engine::GameObject* amountSlider = nullptr;
  platform::ui::Text* sliderAmountText = nullptr;
  platform::ui::Text* levelText = nullptr;
  platform::ui::Image *sliderFill = nullptr, *sliderLevelPin = nullptr;
  platform::engine::GameObject *legendaryUnitGlow = nullptr, *legendaryHeroGlow = nullptr;
  std::string defaultSliderFill = "bar_fill_default", levelUpSliderFill = "bar_fill_levelup";
  std::string defaultPin = "level_pin_default", levelUpPin = "level_pin_levelup";
  platform::Color commonColor{0.85f, 0.85f, 0.85f, 1}, rareColor{0.25f, 0.6f, 1, 1}, epicColor{0.75f, 0.3f, 1, 1},
      legendaryColor{1, 0.8f, 0.1f, 1};
  // The progress count-up, the plain counter, the fully-upgraded counter.
  platform::tween::Tween sequence, sequence2, sequence3;

  void SetLevelText(int32_t level);
  // Toward the next level; the level-up look needs the gold and the copies.
  void SetSlider(int32_t amount, int32_t gainedAmount, int32_t requiredAmount, int64_t upgradeCost, bool animate);
  // A fully upgraded card: a full bar, the copies alone.
  void SetSliderMaxLevel(int32_t amount, int32_t gainedAmount, bool animate);
  // A plain counter on a full bar in the default look.
  void SetSlider(int32_t currentAmount, int32_t gainedAmount, bool animate);
  void SetNameTextsActive(bool active);

  // Test points: the bar, its text, which look shows, whether the
  // can-upgrade animation runs.
  float sliderValue() const;
  std::string sliderText() const;
  bool levelUpLook() const { return levelUpLook_; }
  bool upgradeAnimating() const { return upgradeable_.IsActive(); }

 protected:
  // A full bar whose text counts the copies from `amount` to `amount + gained`
  // (at once unless `animate`), on `counter`.
  void CountOnFullBar(platform::tween::Tween& counter, int32_t amount, int32_t gained, bool animate);
  // Builds the editor's layout under this tile's object.
  void BuildLayout(platform::Vector2 size);
  platform::Color RarityColor(core::Rarity rarity) const;
  void FillCommon(const std::string& name, int32_t gained, int32_t rank, const std::string& picture, bool keepAspect);
  // `gold`: what the level-up look asks the player to hold (without animation).
  void UpdateSlider(int32_t amount, int32_t gainedAmount, int32_t requiredAmount, bool animate, int64_t gold);
  void ShowProgress(float count, int32_t requiredAmount);
  void DefaultLook();
  void LevelUpLook();
  virtual void OnLook(bool levelUp) { (void)levelUp; }
  void OnDestroy() override;

  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 private:
  bool levelUpLook_ = false;
  platform::tween::Tween upgradeable_;
};

class CardRewardUI final : public CardTileBase {
 public:
  static constexpr platform::Vector2 kSize{300, 440};
  // A tile "name" under `parent`, laid out.
  static CardRewardUI* Create(platform::ui::RectTransform& parent, const std::string& name);

  // `updateSlider` fills the bar; `substract`: the record already holds the gain.
  void SetCardRewardUI(const core::UnitCardSO& unitCardSo, int32_t gainedAmount, bool updateSlider, bool animate,
                       bool substract);
  void SetCardRewardUI(const core::HeroCardSO& heroCardSo, int32_t gainedAmount, bool updateSlider, bool animate,
                       bool substract);
  // "<Rarity> CARD" in the rarity's colour.
  void SetRarityText(core::Rarity rarity);
  void SetGlow(core::Rarity rarity, bool isHero);
};

// The legendary reveal over the reveal tile: it covers the card, plays, and
// uncovers it at its reveal point; the owning popup ignores taps meanwhile.
class LegendaryCardEffect final : public platform::engine::Behaviour {
 public:
  static constexpr float kRevealAt = 0.9f, kLength = 1.6f;
  platform::engine::GameObject *legendaryUnitMask = nullptr, *legendaryHeroMask = nullptr, *cardGlow = nullptr,
                               *cardGlowHero = nullptr, *slider = nullptr, *unitName = nullptr, *rarityText = nullptr;
  std::string unitMaskGraphic = "legendary_mask_unit", heroMaskGraphic = "legendary_mask_hero";
  platform::ui::Image* maskImage = nullptr;
  // false: ignore taps; true: accept them again.
  core::Event<bool> EnableClickAction;
  bool isUnit = false;

  // The overlay's animation: Activate at its reveal point, AnimationEnd at its end.
  void StartAnimation();
  void SetUIElementsActive(bool active, bool isunit);
  void Activate();
  void AnimationEnd();
  bool playing() const { return animation_.IsActive(); }

 protected:
  void OnDestroy() override;

 private:
  platform::tween::Sequence animation_;
};

// A rarity glow that plays for a while and reports when its particles stop.
class CardGlow final : public platform::engine::Behaviour {
 public:
  static constexpr float kSeconds = 1.5f;
  core::Event<> ParticleSystemStopped;
  void Play();
  void Stop();
  bool playing() const { return playing_; }

 protected:
  void OnDestroy() override;

 private:
  platform::tween::Tween timer_;
  bool playing_ = false;
};

class VFXCardRewardUI final : public CardTileBase {
 public:
  static constexpr platform::Vector2 kSize{420, 600};
  static constexpr float kShineFrom = -1, kShineTo = 1.7f, kShineSeconds = 1.5f;
  // A tile "name" under `parent`, laid out. `onFinished` is registered on
  // OnCardAnimationFinished before the glows are hooked up, as the owning
  // popup does.
  static VFXCardRewardUI* Create(platform::ui::RectTransform& parent, const std::string& name,
                                 std::function<void()> onFinished = nullptr);

  platform::engine::GameObject *commonFireFlyEffect = nullptr, *rareFireFlyEffect = nullptr,
                               *epicFireFlyEffect = nullptr, *legendaryFireFlyEffect = nullptr;
  platform::engine::GameObject* currentFireFlyEffect = nullptr;
  CardGlow *commonCardGlow = nullptr, *commonCardGlowHero = nullptr, *rareCardGlow = nullptr,
           *rareCardGlowHero = nullptr, *epicCardGlow = nullptr, *epicCardGlowHero = nullptr;
  LegendaryCardEffect* legendaryCardEffect = nullptr;
  CardGlow* legendaryCardGlow = nullptr;
  platform::engine::GameObject *unitMask = nullptr, *heroMask = nullptr;
  float legendaryRevealDelay = 1.484f;
  core::Event<> OnCardAnimationStarted, OnCardAnimationFinished;
  CardGlow* currentParticleSystem = nullptr;
  platform::tween::Tween legendaryDelayEffect, barShineTween;

  void SetCardRewardUI(const core::UnitCardSO& unitCardSo, int32_t gainedAmount, bool updateSlider, bool animate,
                       bool substract, bool playLegendaryEffect);
  void SetCardRewardUI(const core::HeroCardSO& heroCardSo, int32_t gainedAmount, bool updateSlider, bool animate,
                       bool substract, bool playLegendaryEffect);
  // The localized rarity word and "CARD" or "HERO SHARDS".
  void SetRarityText(core::Rarity rarity, bool isUnit);
  void SetGlow(core::Rarity rarity, bool isUnit);
  void SetFireFlyEffect(core::Rarity rarity);
  void SetFireFlyEffectActive(bool active);
  void SetRarityVFX(core::Rarity rarity, bool isUnit);
  void SetRarityFXActive(bool active);
  void StopCurrentParticleSystem();
  void ToggleBarShine(bool active);
  void LegendaryDelayEffect(bool isUnit);
  void StopLegendaryEffect();

  bool barShineOn() const;
  float shineLocation() const;

 protected:
  void Start() override;
  void OnLook(bool levelUp) override { ToggleBarShine(levelUp); }

 private:
  void RevealLegendary(bool isUnit);
  void HookGlows();
};

class CardRewardUIExtension final : public platform::engine::Behaviour {
 public:
  static CardRewardUIExtension* Create(platform::ui::RectTransform& parent, const std::string& name);
  platform::ui::Text* rarityText = nullptr;
  platform::ui::Image* slider = nullptr;
  platform::ui::Text* sliderText = nullptr;
  // The rarity's name in its colour (green, cyan, magenta, gold).
  void SetRarityText(core::Rarity rarity);
  // amount / max (a zero max: an empty bar) and "amount/max".
  void SetSlider(int32_t amount, int32_t max);
};

}  // namespace menu::economy
