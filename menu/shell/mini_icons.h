// The side icons of the battle page: time-limited offers and events show a
// small icon in a left or a right side bar. `MiniIconManager` takes the
// icons in play, hangs them into the bars in a fixed order of preference
// and takes them out when their feature ends. The features own their icons
// (built with `MiniIconManager::CreateIcon`) and show or hide them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/ui/event_types.h"

namespace platform::ui {
class Button;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::shell {

enum class MiniIconTypes : int32_t {
  Default = 0,
  Promotion = 1,
  SevenDay = 2,
  MiniTournament = 3,
  PromotionSlideshow = 4,
  RobustEvent = 5,
};
enum class MiniIconPosition : int32_t { Left = 0, Right = 1 };

class MiniIconBase : public platform::engine::Behaviour {
 public:
  MiniIconTypes iconType = MiniIconTypes::Default;
  MiniIconPosition iconPosition = MiniIconPosition::Left;
  platform::ui::Button* iconButton = nullptr;
  platform::ui::Text* timeText = nullptr;
  // A promotion icon's promotion id.
  std::string id;

  bool GetIconActive() const;
  void SetIconActive(bool active);
  void SetIconClickable(bool clickable);
  // Replaces the icon's tap listeners.
  void SetOnClick(std::function<void()> onClick);
  void SetTimeText(const std::string& text);
};

class MiniIconManager final : public platform::engine::Behaviour {
 public:
  static MiniIconManager* Instance();

  // Builds the two bars along the sides of `page` and the holder of the
  // icons not in play.
  void Build(platform::ui::RectTransform& page);
  // A new icon of `type`, not in play (inactive, in the holder), added to
  // the scene's list.
  MiniIconBase* CreateIcon(const std::string& name, MiniIconTypes type, const std::string& promotionId = {});

  void InitializeMiniIcons();
  void InvokeIconsUpdatedEvent() { IconsUpdated.Invoke(); }
  void SortMiniIcons();
  void ReleaseIcon(MiniIconTypes miniIconType, const std::string& promotionID = {});
  void DisableIcon(MiniIconBase& icon);
  void SetMiniIconsClickable(bool active);
  // With `isSevenDay` the seven-day icons are left as they are.
  void SetMiniIconsActive(bool active, bool isSevenDay);
  void SetParentToMainObject(platform::engine::GameObject& iconObject);

  std::vector<MiniIconBase*> miniIcons;
  MiniIconBase *sevenDayMiniIcon = nullptr, *miniTournamentMiniIcon = nullptr, *robustEventMiniIcon = nullptr,
               *promotionSlideShow = nullptr;
  std::vector<MiniIconBase*> activePromotions;
  platform::ui::UiEvent<> IconsUpdated;
  platform::ui::RectTransform& leftBar() const { return *leftBar_; }
  platform::ui::RectTransform& rightBar() const { return *rightBar_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  MiniIconBase** SingleField(MiniIconTypes type);
  void Place(MiniIconBase& icon, MiniIconPosition side, int (&counts)[2]);
  platform::ui::RectTransform *leftBar_ = nullptr, *rightBar_ = nullptr, *parentTransform_ = nullptr;
  platform::ui::ListenerHandle sortHandle_;
};

}  // namespace menu::shell
