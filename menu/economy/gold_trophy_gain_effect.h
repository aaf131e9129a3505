// The top bar's gain animation: a handful of currency icons burst from their
// start point and fly into the counter of their currency while the counter's
// number counts up from the old amount to the new one; a callback (as a rule
// the top bar's refresh) runs when the count is done.
//
// One object per currency; which currencies an object flies is set by its
// five flags. The menu shell places the icons, the targets and the labels and
// hands the object to the economy controller as its fly-in.
//
// A new call stops the running count where it is. The stopped count's end
// callback runs first, so whatever waited on it (the top bar's refresh, the
// menu's unlock after a new milestone) is never left waiting.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "meta/economy/economy_manager.h"
#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace platform::engine {
class Runtime;
}
namespace platform::ui {
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::economy {

class GoldTrophyGainEffect final : public platform::engine::Behaviour, public meta::economy::CurrencyFlyIn {
 public:
  static constexpr float kSoundDelay = 0.45f;
  static constexpr float kCountDelay = 0.3f, kCountSeconds = 0.75f, kTrophyPause = 0.75f;

  // The flight targets: the counters' icons, under the same parent as the flying icons.
  platform::ui::RectTransform *GoldIcon = nullptr, *TrophyIcon = nullptr, *GemIcon = nullptr, *KeyIcon = nullptr,
                              *TokenIcon = nullptr;
  bool isGold = false, isTrophy = false, isGem = false, isKey = false, isToken = false;
  // The flying icons, hidden while idle.
  std::vector<platform::ui::RectTransform*> Icons;
  platform::tween::Tween gainSequence;
  platform::tween::Sequence seq;
  platform::Vector3 IconsStartPos;
  platform::ui::Text *GoldText = nullptr, *TrophyText = nullptr, *GemText = nullptr;
  int32_t userTrophy = 0, userGold = 0, userGem = 0, userCoopKey = 0, userToken = 0;
  // Plays a menu sound by clip name; the audio manager's menu sound unless replaced.
  std::function<void(std::string_view)> playSound;

  // `isInstantAnimation` false: the player's amounts already hold the gains
  // and the counters count from amount - gain; true: they do not yet and the
  // counters count from amount to amount + gain.
  void AnimateGoldAndTrophy(int32_t goldGain, int32_t TrophyGain, int32_t gemGain, int32_t keyGain,
                            std::function<void()> AnimationEndCallBack, bool isInstantAnimation) override;

  // Makes `count` flying icons of `sprite` under `parent`, hidden, at the
  // first one's place (the editor's icons in a scene built in code).
  void CreateIcons(platform::ui::RectTransform& parent, int count, const std::string& sprite,
                   platform::Vector2 start, platform::Vector2 size = {90, 90});

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Fly(platform::ui::RectTransform& icon, int index, platform::ui::RectTransform* target, bool trophy);
  // The end callback of the count that is running, until it completes.
  std::function<void()> pendingEnd_;
};

// The top bar's counters: the fly-ins count on them and fly to them. Null
// counters get no fly-in of their own and no count.
struct TopBarCounters {
  platform::ui::Text *gold = nullptr, *trophy = nullptr, *gem = nullptr;
};

// The counters by their object names under `page`: "Gold", "Trophies" and
// "Gems" (the first of each, depth first); a missing one stays null.
TopBarCounters FindTopBarCounters(platform::ui::RectTransform& page);

// Builds the five fly-ins (gold, trophies, gems, co-op keys, pass tokens)
// under `parent`, the parent of the counters, with their flight targets on
// the counters, and links them to the scene's economy controller. Without
// the controller nothing is built (logged); returns the gold fly-in or null.
GoldTrophyGainEffect* BuildCurrencyFlyIns(platform::engine::Runtime& runtime, platform::ui::RectTransform& parent,
                                          const TopBarCounters& counters);

}  // namespace menu::economy
