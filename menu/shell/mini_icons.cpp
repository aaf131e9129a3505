/*
 * Creates the battle page's side icons, keeps track of those in play and spreads them over two
 * bars. A new icon starts inactive in a holder; once its feature has shown it, InitializeMiniIcons
 * takes it into a single slot or the promotion list. That call then raises IconsUpdated, whose
 * listener, set in Awake, runs SortMiniIcons to hang the icons into the bars. ReleaseIcon goes the
 * other way, back to the holder, and raises the same event so that the rest close up. Build must
 * come before icons are created or sorted, since both use the objects it makes.
 */
#include "menu/shell/mini_icons.h"

#include <algorithm>
#include <utility>

#include "battle/screen/battle_art.h"
#include "battle/screen/tooltip.h"
#include "gui/screen_parts.h"
#include "core/assets/addressable_handler.h"
#include "menu/shell/popup_manager.h"
#include "meta/economy/promotion_manager.h"
#include "platform/engine/transform.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace menu::shell {

namespace ui = platform::ui;
using Types = MiniIconTypes;

namespace {

// The first manager to wake, until it is destroyed; null otherwise.
MiniIconManager* gInstance = nullptr;

constexpr float kIconSize = 150, kBarWidth = 170, kBarTop = 560;
// A promotion paid in gems (its type).
constexpr int32_t kGemPromotion = 2;

}  // namespace

// Reads the icon's own flag, not whether its parents are visible, so hiding the page does not take
// an icon out of play.
bool MiniIconBase::GetIconActive() const { return gameObject().activeSelf(); }
void MiniIconBase::SetIconActive(bool active) { gui::parts::Show(&gameObject(), active); }
void MiniIconBase::SetIconClickable(bool clickable) {
  if (iconButton) iconButton->SetInteractable(clickable);
}
void MiniIconBase::SetOnClick(std::function<void()> onClick) {
  if (!iconButton) return;
  // Binding again must not stack actions, or one tap would run several. An empty function leaves
  // the button without a listener.
  iconButton->onClick.RemoveAllListeners();
  if (onClick) iconButton->onClick.AddListener(std::move(onClick));
}
void MiniIconBase::SetTimeText(const std::string& text) {
  if (timeText) timeText->SetText(text);
}
void MiniIconBase::SetCaption(const std::string& text) {
  if (captionText) captionText->SetText(text);
}

MiniIconManager* MiniIconManager::Instance() { return gInstance; }

void MiniIconManager::Awake() {
  // A second manager does not displace the first, but it still sorts its own icons through its own
  // event.
  if (!gInstance) gInstance = this;
  sortHandle_ = IconsUpdated.AddListener([this] { SortMiniIcons(); });
}

void MiniIconManager::OnDestroy() {
  IconsUpdated.RemoveListener(sortHandle_);
  // Only the registered manager clears the pointer, so destroying a second one leaves the first
  // reachable.
  if (gInstance == this) gInstance = nullptr;
}

void MiniIconManager::Build(ui::RectTransform& page) {
  // One anchor value serves as both anchor and pivot: 0 pins the bar's left edge to the page's
  // left side, 1 its right edge to the right side. The x offset therefore has to point inward, 10
  // on the left and -10 on the right.
  auto bar = [&](const char* name, float x, float anchor) {
    auto* object = ui::CreateUiObject(name, &page);
    auto& rt = ui::Rt(*object);
    rt.SetAnchors({anchor, 1}, {anchor, 1});
    rt.SetPivot({anchor, 1});
    rt.SetSizeDelta({kBarWidth, 4 * kIconSize});
    rt.SetAnchoredPosition({x, -kBarTop});
    auto* layout = object->AddComponent<ui::VerticalLayoutGroup>();
    layout->spacing = 16;
    // The layout only positions the icons; with size control off they keep the size given in
    // Create.
    layout->childControlWidth = false;
    layout->childControlHeight = false;
    layout->childAlignment = ui::TextAnchor::UpperCenter;
    return &rt;
  };
  leftBar_ = bar("LeftBar", 10, 0);
  rightBar_ = bar("RightBar", -10, 1);
  auto* holder = ui::CreateUiObject("MiniIconHolder", &page);
  parentTransform_ = &ui::Rt(*holder);
}

// Shared by the public creators, which add the widgets of their own kind afterwards. The type set
// here decides which slot InitializeMiniIcons uses, and the id is what ReleaseIcon matches for
// promotions.
template <class T>
T* MiniIconManager::Create(const std::string& name, Types type, const std::string& promotionId) {
  auto* object = gui::parts::Box(name, *parentTransform_, {kIconSize, kIconSize}, 0, {0.95f, 0.55f, 0.2f, 1});
  auto* icon = object->AddComponent<T>();
  icon->iconType = type;
  icon->id = promotionId;
  icon->iconImage = object->GetComponent<ui::Image>();
  icon->iconButton = object->AddComponent<ui::Button>();
  // The object's name is for the code; the caption is what the player reads.
  icon->captionText = gui::parts::Label("Label", ui::Rt(*object), "", 28, {kIconSize, 60}, 20);
  icon->timeText = gui::parts::Label("Time", ui::Rt(*object), "", 26, {kIconSize, 40}, -45);
  // Inactive icons are skipped by InitializeMiniIcons, so the icon stays out of the bars until its
  // owner shows it.
  object->SetActive(false);
  // The order of creation matters later: it decides which promotions are taken first and the order
  // of SortMiniIcons' general pass.
  miniIcons.push_back(icon);
  return icon;
}

MiniIconBase* MiniIconManager::CreateIcon(const std::string& name, Types type, const std::string& promotionId) {
  return Create<BasicMiniIcon>(name, type, promotionId);
}

PromotionMiniIcon* MiniIconManager::CreatePromotionIcon(const std::string& name, const std::string& promotionId) {
  return Create<PromotionMiniIcon>(name, Types::Promotion, promotionId);
}

SevenDayMiniIcon* MiniIconManager::CreateSevenDayIcon(const std::string& name) {
  return Create<SevenDayMiniIcon>(name, Types::SevenDay, {});
}

MiniTournamentMiniIcon* MiniIconManager::CreateMiniTournamentIcon(const std::string& name) {
  auto* icon = Create<MiniTournamentMiniIcon>(name, Types::MiniTournament, {});
  icon->tournamentRankingText = gui::parts::Label("Ranking", ui::Rt(icon->gameObject()), "", 26, {kIconSize, 40}, 60);
  return icon;
}

RobustEventMiniIcon* MiniIconManager::CreateRobustEventIcon(const std::string& name) {
  auto* icon = Create<RobustEventMiniIcon>(name, Types::RobustEvent, {});
  auto& rt = ui::Rt(icon->gameObject());
  icon->_notifPin = gui::parts::Box("NotifPin", rt, {48, 48}, 0, {0.86f, 0.16f, 0.18f, 1});
  battle::screen::DrawAsBadge(*icon->_notifPin->GetComponent<ui::Image>());
  ui::Rt(*icon->_notifPin).SetAnchoredPosition({55, 55});
  icon->_notifPinAmountText = gui::parts::Label("Amount", ui::Rt(*icon->_notifPin), "", 30, {48, 48});
  icon->_notifPin->SetActive(false);
  auto* tip = ui::CreateUiObject("Tooltip", &rt);
  ui::Rt(*tip).SetSizeDelta({400, 160});
  icon->tooltip = tip->AddComponent<battle::screen::Tooltip>();
  icon->tooltip->Build();
  tip->SetActive(false);
  return icon;
}

// ---- The icon kinds ----

void MiniIconBase::SetIconImage(const std::string& sprite) {
  if (iconImage) iconImage->SetSprite(sprite);
}

void PromotionMiniIcon::SetMiniIconFields(const meta::economy::UserPromotions& promotion, ui::Button* close,
                                          ui::Button* accept, const std::string& storeProductId) {
  iconType = Types::Promotion;
  id = promotion.id;
  // The tap handlers pass this key on, so it has to be set before the icon can be tapped.
  productId = promotion.type == kGemPromotion ? promotion.id : storeProductId;
  popUpType = PopUpType::Promotion;
  currentPriority = promotion.priority;
  closeButton = close;
  acceptButton = accept;
  price = static_cast<int32_t>(promotion.price);
  SetCaption(promotion.title);
  // The present picture also stays when the named one yields no texture.
  if (!promotion.miniIcon.empty()) {
    const std::string texture = core::AddressableHandler::GetTexture(promotion.miniIcon);
    if (!texture.empty()) SetIconImage(texture);
  }
  // Showing the icon only makes it eligible; it reaches a bar at the next InitializeMiniIcons or
  // sort.
  SetIconActive(true);
}

void PromotionMiniIcon::SetOnClick(ProductAdd add) {
  // The fields are read at the tap, not at binding, so a later SetMiniIconFields takes effect
  // without binding again. The product and gem forms share one button, and whichever is bound last
  // replaces the other.
  MiniIconBase::SetOnClick([this, add = std::move(add)] {
    gui::parts::Click();
    // The popup is queued before checkNextPopup runs, so it is already among the candidates when
    // the next one is chosen.
    if (add) add(popUpType, closeButton, acceptButton, kTappedPopupPriority, productId, id, false, false);
    if (checkNextPopup) checkNextPopup();
  });
}

void PromotionMiniIcon::SetGemOnClick(GemAdd add) {
  MiniIconBase::SetOnClick([this, add = std::move(add)] {
    gui::parts::Click();
    // This form has no separate product key: productId goes in as the popup data, which for a gem
    // promotion equals its id, and the price follows.
    if (add) add(popUpType, closeButton, acceptButton, kTappedPopupPriority, productId, true, price);
    if (checkNextPopup) checkNextPopup();
  });
}

void SevenDayMiniIcon::SetMiniIconFields(bool isActive, std::function<void()> action) {
  // The active flag has to be set before InitializeMiniIcons below, which passes over inactive
  // icons.
  SetIconActive(isActive);
  SetOnClick(std::move(action));
  iconType = Types::SevenDay;
  // Shown after the menu's load (the menu tutorial's end): it takes its
  // place in the side bars rather than waiting in the page's middle.
  if (auto* manager = MiniIconManager::Instance(); manager && isActive) manager->InitializeMiniIcons();
}

void MiniTournamentMiniIcon::SetRankingText(const std::string& text) {
  if (tournamentRankingText) tournamentRankingText->SetText(text);
}

void RobustEventMiniIcon::SetTutoTooltipActive(bool active, const std::string& txt) {
  if (!tooltip) return;
  using battle::screen::PointerAlignment;
  using battle::screen::PointerDirection;
  // The side is the one Place last recorded, or left before the first placement. An icon moved to
  // the other bar while its hint is open keeps the old pointer until the next call.
  const auto direction = iconPosition == MiniIconPosition::Left ? PointerDirection::Left : PointerDirection::Right;
  tooltip->InitializeTooltipAsChild(&ui::Rt(gameObject()), txt, direction, PointerAlignment::Middle, "", 0, false);
  if (active) tooltip->OpenTooltip(false, false);
  else tooltip->CloseTooltip();
}

void RobustEventMiniIcon::TogglePin(bool active, int amount) {
  // The number sits inside the pin and hides with it. TogglePin(true, 0) shows a bare pin,
  // TogglePin(true, 3) one reading 3, and TogglePin(false, 3) nothing.
  gui::parts::Show(_notifPin, active);
  if (!_notifPinAmountText) return;
  gui::parts::Show(&_notifPinAmountText->gameObject(), amount >= 1);
  if (amount >= 1) _notifPinAmountText->SetText(std::to_string(amount));
}

// Returns the slot's address so that callers can fill or clear it as well as read it. Promotions
// give null because they live in activePromotions; a default icon has no slot either.
MiniIconBase** MiniIconManager::SingleField(Types type) {
  switch (type) {
    case Types::SevenDay: return &sevenDayMiniIcon;
    case Types::MiniTournament: return &miniTournamentMiniIcon;
    case Types::PromotionSlideshow: return &promotionSlideShow;
    case Types::RobustEvent: return &robustEventMiniIcon;
    default: return nullptr;
  }
}

void MiniIconManager::InitializeMiniIcons() {
  for (auto* icon : miniIcons) {
    if (!icon->GetIconActive()) continue;
    if (icon->iconType == Types::Promotion) {
      // A refresh runs this again over icons already taken: each is taken once.
      const bool taken = std::find(activePromotions.begin(), activePromotions.end(), icon) != activePromotions.end();
      // At most two promotions are taken, in order of creation. With A, B and C active, A and B
      // are in; once A is released, the next call takes C.
      if (!taken && activePromotions.size() < 2) activePromotions.push_back(icon);
    } else if (auto** field = SingleField(icon->iconType); field && !*field) {
      *field = icon;
    }
  }
  // Raised even when nothing new was taken, so each call also lays the bars out afresh.
  IconsUpdated.Invoke();
}

void MiniIconManager::Place(MiniIconBase& icon, MiniIconPosition side, int (&counts)[2]) {
  auto& rt = ui::Rt(icon.gameObject());
  rt.SetParent(side == MiniIconPosition::Left ? leftBar_ : rightBar_, false);
  // Moving the icon to the end, even within the bar it is already in, makes the order of Place
  // calls the order from top to bottom.
  icon.gameObject().transform().SetSiblingIndex(icon.gameObject().transform().parent()->childCount() - 1);
  icon.iconPosition = side;
  // The enum values 0 and 1 double as indexes into counts, so they must stay that way.
  ++counts[static_cast<int>(side)];
}

void MiniIconManager::SortMiniIcons() {
  // Counting starts from zero because a sort places the icons again instead of adding to the last
  // layout.
  int counts[2] = {0, 0};
  const auto L = MiniIconPosition::Left, R = MiniIconPosition::Right;
  // Picks the emptier bar; a tie goes left.
  auto balanced = [&] { return counts[0] > counts[1] ? R : L; };
  const size_t promotions = activePromotions.size();
  // A pair of offers heads the bars, one on each side. With two promotions and all three other
  // icons, the bars go 1/1, the tournament makes it 2/1, the seven-day icon finds the left full
  // and makes it 2/2, and the event goes left on the tie. Without the tournament, the seven-day
  // icon goes left and the event right.
  if (promotions == 2 || (promotions == 1 && promotionSlideShow)) {
    Place(*activePromotions[0], L, counts);
    if (promotionSlideShow) Place(*promotionSlideShow, R, counts);
    else Place(*activePromotions[1], R, counts);
    if (miniTournamentMiniIcon) Place(*miniTournamentMiniIcon, L, counts);
    if (sevenDayMiniIcon) Place(*sevenDayMiniIcon, counts[0] < 2 ? L : R, counts);
    if (robustEventMiniIcon) Place(*robustEventMiniIcon, balanced(), counts);
    return;
  }
  // Without such a pair the tournament leads on the left and the other active icons alternate in
  // order of creation: after 1/0 the next goes right, the one after that left again on the tie.
  if (miniTournamentMiniIcon) Place(*miniTournamentMiniIcon, L, counts);
  for (auto* icon : miniIcons) {
    if (!icon->GetIconActive() || icon == miniTournamentMiniIcon) continue;
    Place(*icon, balanced(), counts);
  }
}

void MiniIconManager::ReleaseIcon(Types miniIconType, const std::string& promotionID) {
  if (miniIconType == Types::Promotion) {
    // Promotions are matched by id, as several can be in play. An unknown id changes no icon, but
    // the event is still raised.
    auto it = std::find_if(activePromotions.begin(), activePromotions.end(),
                           [&](MiniIconBase* icon) { return icon->id == promotionID; });
    if (it != activePromotions.end()) {
      // The icon is disabled while the iterator still points to it; erasing first would invalidate
      // it.
      DisableIcon(**it);
      activePromotions.erase(it);
    }
  } else if (auto** field = SingleField(miniIconType); field && *field) {
    // Hiding the icon matters as much as clearing its slot, because the general pass of
    // SortMiniIcons goes by the active flag.
    DisableIcon(**field);
    *field = nullptr;
  }
  IconsUpdated.Invoke();
}

void MiniIconManager::DisableIcon(MiniIconBase& icon) {
  // Leaving the bar frees the icon's place in the layout. It stays in miniIcons, so its feature
  // can show it again.
  SetParentToMainObject(icon.gameObject());
  icon.gameObject().SetActive(false);
}

void MiniIconManager::SetMiniIconsClickable(bool active) {
  for (auto* icon : miniIcons) icon->SetIconClickable(active);
}

// Changes only the active flags; slots, promotions and bars stay as they were. While the icons are
// hidden, InitializeMiniIcons takes none of them.
void MiniIconManager::SetMiniIconsActive(bool active, bool isSevenDay) {
  for (auto* icon : miniIcons) {
    if (isSevenDay && icon->iconType == Types::SevenDay) continue;
    icon->SetIconActive(active);
  }
}

void MiniIconManager::SetParentToMainObject(platform::engine::GameObject& iconObject) {
  ui::Rt(iconObject).SetParent(parentTransform_, false);
}

}  // namespace menu::shell
