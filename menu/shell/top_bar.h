// The widgets above the battle page's buttons that show counts and
// shortcuts: the top bar (MainMenuTopButtons: the profile button with the
// avatar, level and experience bar, the maintenance announcement, the quest
// button's badges) and the currency bar (ResourcePanel: gold and gems with
// their info tooltips and shop shortcuts). They hold nothing beyond what
// they show; the menu controller and the feature managers write them.
//
// Objects on the page: "UserProfileButton" ("Avatar", "LevelText",
// "LevelSlider"), "Announcement", "ResourcePanel" ("Gold", "Gems",
// "GoldInfoButton", "GemInfoButton", "MoreGoldButton", "MoreGemButton",
// "ResourceBarTooltip"); the quest button's "Badges" and "QuestShine".
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace battle::screen {
class Tooltip;
}
namespace platform::engine {
class Runtime;
}
namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Slider;
class Text;
}  // namespace platform::ui

namespace menu::shell {

class NotifBadgeHandler;
class UIManager;

// The counters of the quest features behind the quest button's badge.
struct QuestButtonCounts {
  int daily = 0, seasonal = 0, career = 0, beginnerUnclaimed = 0, zeroToHeroUnclaimed = 0, themed = 0;
  bool beginnerComplete = false, zeroToHeroComplete = false;
};
// The zero-to-hero event's counters shared with the quest button (kept by
// the event's manager while it runs; nothing counts while it never ran).
struct ZeroToHeroQuestState {
  static inline int32_t unclaimed = 0;
  static inline bool complete = false;
};
// The quest button's green count: after the beginner quests the daily and
// seasonal quests ready, the career, the themed event and zero-to-hero while
// it runs; before them no daily quests count but the beginner ones do.
int QuestButtonTotal(const QuestButtonCounts& counts);
// The scene's quest, career and beginner-quest managers' counters, the
// themed event's unclaimed quests and zero-to-hero's unclaimed items.
QuestButtonCounts SceneQuestCounts();

class MainMenuTopButtons final : public platform::engine::Behaviour {
 public:
  // Builds the profile button and the announcement on `page`; the badges
  // and shine go on `questButton` (the quest screen's opener) when given.
  void Build(platform::ui::RectTransform& page, platform::ui::Button* questButton);

  // Level text and the experience bar from the player's level table (an
  // empty range shows a full bar; a level outside the table is clamped).
  void SetLevel();
  void SetProfileAvatar(const std::string& sprite);
  // None hides the banner; any text (even empty) shows it.
  void ActivateAnnouncement(const std::optional<std::string>& text);
  void UpdateQuestButtonIndicator();
  // The count, then the first-visit "new" label while the quest screen was never opened.
  void CheckIfQuestsRefreshed();
  void OnQuestButtonClicked();
  void SetRewardShineForQuest(float t);

  std::function<QuestButtonCounts()> questCounts = SceneQuestCounts;
  std::function<void()> openUserContent;

  platform::ui::Button *userProfileButton = nullptr, *questButton = nullptr;
  platform::ui::Text *levelText = nullptr, *announcementText = nullptr;
  platform::ui::Slider* levelSlider = nullptr;
  platform::ui::Image* userProfileAvatar = nullptr;
  platform::engine::GameObject* announcementParent = nullptr;
  platform::ui::Image* questNotificationBackground = nullptr;
  NotifBadgeHandler* questNotifBadgeHandler = nullptr;

 protected:
  // Starts the quest button's shine loop (-1 to 1.7 over 2 s).
  void Start() override;
  void OnDestroy() override;

 private:
  platform::tween::Tween shine_;
};

class ResourcePanel final : public platform::engine::Behaviour {
 public:
  // Builds the bar on `page`; the shop shortcuts run `goToShop(isGold)`.
  void Build(platform::ui::RectTransform& page, std::function<void(bool isGold)> goToShop);
  void SetGoldAmount(const std::string& amount);
  void SetGemAmount(const std::string& amount);
  void OnGoldInfoButtonClicked();
  void OnGemInfoButtonClicked();

  platform::ui::Text *goldText = nullptr, *gemText = nullptr;
  platform::ui::RectTransform *goldTooltipRT = nullptr, *gemTooltipRT = nullptr;
  platform::ui::Button *goldInfoButton = nullptr, *gemInfoButton = nullptr, *moreGoldButton = nullptr,
                       *moreGemButton = nullptr;
  battle::screen::Tooltip* resourceBarTooltip = nullptr;
};

// The top bar and the currency bar on the menu's battle page, tied to the
// menu controller (its resource counters, the shop shortcuts, the quest
// button's badge through the career and beginner-quest managers).
MainMenuTopButtons* BuildTopBar(platform::engine::Runtime& runtime, UIManager& shell);

}  // namespace menu::shell
