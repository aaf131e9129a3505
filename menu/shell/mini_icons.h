// The side icons of the battle page: time-limited offers and events show a
// small icon in a left or a right side bar. `MiniIconManager` takes the
// icons in play, hangs them into the bars in a fixed order of preference
// and takes them out when their feature ends. The features own their icons
// (built with `MiniIconManager::CreateIcon`) and show or hide them.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/ui/event_types.h"

namespace battle::screen {
class Tooltip;
}
namespace meta::economy {
struct UserPromotions;
}
namespace platform::ui {
class Button;
class Image;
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

enum class PopUpType : int32_t;

class MiniIconBase : public platform::engine::Behaviour {
 public:
  MiniIconTypes iconType = MiniIconTypes::Default;
  MiniIconPosition iconPosition = MiniIconPosition::Left;
  platform::ui::Image* iconImage = nullptr;
  platform::ui::Button* iconButton = nullptr;
  platform::ui::Text* timeText = nullptr;
  // The line a player reads on the icon; empty until its owner names it.
  platform::ui::Text* captionText = nullptr;
  // A promotion icon's promotion id.
  std::string id;

  bool GetIconActive() const;
  void SetIconActive(bool active);
  // Nothing without a button.
  void SetIconClickable(bool clickable);
  MiniIconTypes GetIconType() const { return iconType; }
  void SetIconType(MiniIconTypes type) { iconType = type; }
  MiniIconPosition GetIconPosition() const { return iconPosition; }
  void SetIconPosition(MiniIconPosition position) { iconPosition = position; }
  void SetIconImage(const std::string& sprite);
  platform::ui::Button* GetButton() const { return iconButton; }
  // Replaces the icon's tap listeners.
  void SetOnClick(std::function<void()> onClick);
  void SetTimeText(const std::string& text);
  void SetCaption(const std::string& text);
};

// A plain icon whose kind comes with the scene.
class BasicMiniIcon final : public MiniIconBase {};

// The queue's place of a popup the player tapped for: before every popup
// waiting (the queue shows its lowest priority first), so the tap opens
// what was tapped and the others follow it.
inline constexpr int32_t kTappedPopupPriority = std::numeric_limits<int32_t>::min();

// A running promotion's icon: a tap queues its popup ahead of the waiting
// ones and shows it.
class PromotionMiniIcon final : public MiniIconBase {
 public:
  // The queue's add forms the taps run: the store product's and the gem promotion's.
  using ProductAdd = std::function<void(PopUpType, platform::ui::Button* closeButton, platform::ui::Button* acceptButton,
                                        int32_t priority, const std::string& productKey, const std::string& popupData,
                                        bool isShowcase, bool addToEnd)>;
  using GemAdd = std::function<void(PopUpType, platform::ui::Button* closeButton, platform::ui::Button* acceptButton,
                                    int32_t priority, const std::string& popupData, bool addToEnd, int32_t price)>;

  // A gem promotion's product key is its own id, any other's the store
  // product id given; a named picture replaces the default one.
  void SetMiniIconFields(const meta::economy::UserPromotions& promotion, platform::ui::Button* closeButton,
                         platform::ui::Button* acceptButton, const std::string& storeProductId = {});
  const std::string& GetPromotionID() const { return id; }
  void SetOnClick(ProductAdd add);
  void SetGemOnClick(GemAdd add);
  // The queue's next popup after a tap (PopUpManager.CheckNextPopup).
  std::function<void()> checkNextPopup;

  std::string productId;
  int32_t price = 0, currentPriority = 0;
  PopUpType popUpType{};
  platform::ui::Button *closeButton = nullptr, *acceptButton = nullptr;
  int64_t CurrentExpireTime = 0;
};

class SevenDayMiniIcon final : public MiniIconBase {
 public:
  void SetMiniIconFields(bool isActive, std::function<void()> action);
};

class MiniTournamentMiniIcon final : public MiniIconBase {
 public:
  void SetRankingText(const std::string& text);
  platform::ui::Text* tournamentRankingText = nullptr;
};

class RobustEventMiniIcon final : public MiniIconBase {
 public:
  // The event tutorial's hint beside the icon, its pointer toward the bar's side.
  void SetTutoTooltipActive(bool active, const std::string& txt);
  // The claimable-quest pin; its number shows from 1 up.
  void TogglePin(bool active, int amount);
  battle::screen::Tooltip* tooltip = nullptr;
  platform::engine::GameObject* _notifPin = nullptr;
  platform::ui::Text* _notifPinAmountText = nullptr;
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
  // The same with the icon's kind (and its own widgets).
  PromotionMiniIcon* CreatePromotionIcon(const std::string& name, const std::string& promotionId);
  SevenDayMiniIcon* CreateSevenDayIcon(const std::string& name);
  MiniTournamentMiniIcon* CreateMiniTournamentIcon(const std::string& name);
  RobustEventMiniIcon* CreateRobustEventIcon(const std::string& name);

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
  template <class T>
  T* Create(const std::string& name, MiniIconTypes type, const std::string& promotionId);
  void Place(MiniIconBase& icon, MiniIconPosition side, int (&counts)[2]);
  platform::ui::RectTransform *leftBar_ = nullptr, *rightBar_ = nullptr, *parentTransform_ = nullptr;
  platform::ui::ListenerHandle sortHandle_;
};

}  // namespace menu::shell
