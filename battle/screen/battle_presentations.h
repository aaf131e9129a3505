// The wave presentations of the battle screen: the start of each wave shows
// the wave's boss (the single presentation) or the boss with the arena
// modifier (the double one), after the faction start effect on the first
// wave of a faction match; the boss start panel, the boss display canvas
// and the boss info panel; the wave panel with its timer and boss info
// button. Each presentation is a timeline player over a timeline of its own
// clips (scale in, hold, fade), standing in for the scene's animations.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/tween/tween.h"

namespace platform::engine {
class GameObject;
class Runtime;
}  // namespace platform::engine
namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Text;
class TimelinePlayer;
}  // namespace platform::ui

namespace battle::screen {

class FactionInitialEffect;

inline constexpr int MIN_TROPHY_FOR_FACTION = 200;
inline constexpr int MIN_TROPHY_FOR_ARENA_MODIFIER = 400;

struct PresentationChoice {
  bool isDouble = false;
  bool withFaction = false;
};
// coop: a co-op match; modifiersAtCoop: arena modifiers are on in co-op;
// hasModifier: a modifier is current this wave.
PresentationChoice ChoosePresentation(bool coop, bool modifiersAtCoop, int trophies, bool hasModifier,
                                      bool isFirstWave);

// What a presentation shows of the wave's boss and modifier.
struct PresentationContent {
  std::string bossName;
  std::string bossIcon;  // sprite name
  std::string modifierName;
  std::string modifierIcon;
};

class BattleStartAnimation {
 public:
  float gameStartAnimationDuration = 4.3f;
  float IconMovementAnimationDuration = 1.2f;
  float arenaModifierCenterOffset = 1500;
  float factionAnimationDuration = 0;

  // The two presentations' objects (built by the screen).
  struct Set {
    platform::engine::GameObject* animObject = nullptr;
    platform::ui::TimelinePlayer* timeline = nullptr;
    platform::ui::Image* factionImage = nullptr;
    platform::ui::Text* factionText = nullptr;
    platform::ui::Image* fakeFactionImage = nullptr;
    platform::ui::Image* modifierImage = nullptr;  // double only
    platform::ui::Text* modifierText = nullptr;    // double only
  };
  Set solo, dbl;
  platform::ui::Image* fakeArenaModifierImage = nullptr;
  platform::ui::RectTransform* modifierIconTarget = nullptr;
  FactionInitialEffect* factionInitialEffect = nullptr;

  // Builds both sets under `parent` and the modifier slot under `slotParent`.
  void Build(platform::ui::RectTransform* parent, platform::ui::RectTransform* slotParent);
  // The wave's presentation; answers its length in seconds.
  float StartBattleAnimation(const PresentationChoice& choice, const PresentationContent& content);
  float PlaySingleAnimation(const PresentationContent& content, bool isFactionIncluded);
  float PlayDoubleAnimation(const PresentationContent& content, bool isFactionIncluded);
  void PlayFactionAnimation(bool isDouble);
  void PlayBossIconAnimation(bool isDouble);
  void PlayArenaModifierAnimation();
  void Kill();
  bool playing() const;

 private:
  float Play(Set& set, bool isDouble, const PresentationContent& content, bool isFactionIncluded);
  std::vector<platform::tween::TweenRef> tweens_;
};

// The boss start panel with its shuffling boss picture.
class BossStartAnimation {
 public:
  float shuffleAnimationTime = 1;
  float animationTime = 2.5f;
  platform::engine::GameObject* bossStartAnimationGO = nullptr;
  platform::ui::Image *bossImage = nullptr, *bossShuffleImage = nullptr;
  platform::ui::Text *bossHeaderText = nullptr, *bossDescriptionText = nullptr;
  platform::ui::TimelinePlayer* bossTimeline = nullptr;
  // Sprite of each boss kind.
  std::function<std::string(int)> bossSprite;
  std::function<std::string(int)> bossNameOf, bossDescriptionOf;

  void Build(platform::ui::RectTransform* parent);
  float StartBossAnimation(int bossIndex);
  // Eight draws among the boss kinds other than the co-op final boss, 100 ms
  // apart, then the boss of the wave.
  void BossShuffleAnimation(int bossIndex);
  void CloseBossStartPanel();
  // The sprites the shuffle showed, in order.
  const std::vector<std::string>& shuffled() const { return shuffled_; }

 private:
  std::vector<platform::tween::TweenRef> tweens_;
  std::vector<std::string> shuffled_;
};

class BossDisplayCanvas {
 public:
  platform::engine::GameObject *canvas = nullptr, *BossParticleCam = nullptr;
  platform::ui::RectTransform* parentTransform = nullptr;
  platform::ui::Image* bossIcon = nullptr;
  platform::ui::Text* bossNameText = nullptr;
  void Build(platform::ui::RectTransform* parent);
  float OpenPanel(int bossIndex, const std::string& name, const std::string& sprite);
  void ClosePanel();

 private:
  platform::tween::TweenRef close_;
};

class WaveInfoPanel {
 public:
  platform::ui::Text* waveTimer = nullptr;
  platform::ui::Button* bossInfoButton = nullptr;
  platform::ui::Button* BossInfoButton() const { return bossInfoButton; }
  void SetWaveTimer(float waveTime);
};

}  // namespace battle::screen

namespace battle::screen {

// The faction start effect: a burst and the skill's icon in the middle,
// then trails on arcs to every deck card of the picked faction on both
// sides, and a glow on each of them; everything closes after `closetime`.
class FactionInitialEffect {
 public:
  struct EffectContainer {
    platform::engine::GameObject* parent = nullptr;
    bool emitting = false;
    void FireEffects() { emitting = true; }
    void StopEffects() { emitting = false; }
  };
  EffectContainer explosionEffects, iconEffects;
  std::array<EffectContainer, 5> trailParticlesUser, trailParticlesOpponent, cardGlowParticlesUser,
      cardGlowParticlesOpponent;
  std::array<platform::ui::RectTransform*, 5> cardTransformsUser{}, cardTransformsOpponent{};
  std::array<float, 5> centerOffsetsUser{120, 80, 40, 80, 120}, centerOffsetsOpponent{120, 80, 40, 80, 120};
  std::vector<int> userIndexes, opponentIndexes;
  float closetime = 5;
  std::string icon;

  void Build(platform::ui::RectTransform* parent);
  void SetLists(std::vector<int> user, std::vector<int> opponent) {
    userIndexes = std::move(user);
    opponentIndexes = std::move(opponent);
  }
  void SetParticleEffectIcon(const std::string& sprite);
  void StartEffect();
  void CreateSlerpAnimation(int index, bool isUser);
  void CloseEffects();
  void Kill();

 private:
  platform::ui::RectTransform* root_ = nullptr;
  platform::ui::Image* iconImage_ = nullptr;
  std::vector<platform::tween::TweenRef> tweens_;
};

}  // namespace battle::screen
