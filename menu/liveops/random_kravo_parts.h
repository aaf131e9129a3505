// The random-deck panel's views, private to it (random_kravo_panel.h): a
// deck slot's card, an offer card of the draft and a reward strip entry,
// each building its widgets and drawing what the manager decides, and the
// building blocks of their looks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gui/widgets.h"
#include "platform/base/math.h"

namespace platform::engine {
class GameObject;
}
namespace platform::tween {
class TweenRunner;
}
namespace platform::ui {
class Button;
class Image;
class Material;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::liveops {

namespace kravo_parts {

inline constexpr platform::Color kPanelColour{0.10f, 0.12f, 0.22f, 0.98f}, kCardColour{0.22f, 0.26f, 0.40f, 1};
inline constexpr platform::Color kYellow{0.98f, 0.78f, 0.20f, 1}, kGreen{0.30f, 0.80f, 0.35f, 1},
    kGray{0.45f, 0.45f, 0.48f, 1};
inline constexpr platform::Color kGrayText{0.5f, 0.5f, 0.5f, 1}, kGreenText{0, 1, 0, 1};
// The strip's distance from one entry to the next.
inline constexpr float kEntryPitch = 230;

// The kit's builders (gui/widgets.h); the draft's button labels are 44 high.
using gui::parts::Btn;
using gui::parts::Click;
using gui::parts::Img;
using gui::parts::Show;
using gui::parts::Tweens;
using gui::parts::Txt;
inline constexpr float kLabelSize = 44;
// An empty object of `size` at `at` on `parent`, as its rectangle.
platform::ui::RectTransform& Rect(const std::string& name, platform::ui::RectTransform& parent, platform::Vector2 size,
                                  platform::Vector2 at = {});
// The shared grey-scale material of greyed widgets.
const std::shared_ptr<platform::ui::Material>& Grey();
// A reward icon: the game's picture of `artId` where the art holds one,
// else the hub's named sprite tinted as a placeholder.
void SetIcon(platform::ui::Image& icon, const std::string& sprite, const std::string& artId,
             platform::Color placeholder);
// The content index of a unit or hero id; -1 for an unknown id or "-1".
int32_t IndexOf(const std::string& id, bool isUnit);

}  // namespace kravo_parts

// One deck slot (element 0 the hero, 1 to 5 the units).
class RandomKravoDeckCard {
 public:
  void Build(platform::ui::RectTransform& parent, const std::string& objectName, platform::Vector2 size,
             platform::Vector2 at);
  // Index -1 (or a card the hub does not know): the placeholder, not
  // tappable. `playAnim`: the pick's bounce.
  void SetDeckCard(std::function<void()> action, int32_t index, int32_t level, bool isUnit, bool playAnim);

  platform::ui::RectTransform* rect = nullptr;
  platform::ui::Image* image = nullptr;
  platform::ui::Text *name = nullptr, *rankText = nullptr;
  platform::engine::GameObject *rankBar = nullptr, *legendary = nullptr;
  platform::ui::Button* button = nullptr;
};

// One offer of a pick, with its info and use buttons.
class RandomKravoDraftCard {
 public:
  void Build(platform::ui::RectTransform& parent, const std::string& objectName, platform::Vector2 at);
  void SetDraftCard(std::function<void()> cardAction, std::function<void()> useAction, std::function<void()> infoAction,
                    int32_t index, int32_t level, bool isUnit);
  void ToggleInfoPanel(bool active);
  // The card and use buttons (the info button stays as it is).
  void ToggleCardButtons(bool active);

  RandomKravoDeckCard card;
  platform::engine::GameObject* infoUsePanel = nullptr;
  platform::ui::Button *infoButton = nullptr, *useButton = nullptr;
};

// One reward strip entry; entry i is unlocked by win i + 1.
class RandomKravoReward {
 public:
  void Build(platform::ui::RectTransform& parent, int32_t index);
  // "_ShineLocation" of the claimable highlight while it shows.
  void SetClaimableShine(float t);
  void ToggleRewardButton(bool active);

  platform::ui::RectTransform* rect = nullptr;
  platform::ui::Image *background = nullptr, *icon = nullptr, *claimable = nullptr;
  platform::ui::Text *winText = nullptr, *amountText = nullptr, *emoji = nullptr;
  platform::engine::GameObject* tick = nullptr;
  platform::ui::Button* button = nullptr;
};

}  // namespace menu::liveops
