// The main-menu tutorial's controls by name: its names map onto the menu's
// own objects (the battle page's buttons, the switch bar); any other name is
// looked up under the menu canvas, where the features hang their buttons.
// A name the menu does not hold is left alone.
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "gui/screen_parts.h"
#include "menu/shell/ui_manager.h"
#include "platform/engine/transform.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace menu::shell {

namespace ui = platform::ui;
using platform::engine::GameObject;

namespace {

struct Alias {
  std::string_view name, path;
};
constexpr Alias kAliases[] = {
    {"battleButton", "Strip/BattlePage/PvpButton"},
    {"BattleButtonComponent", "Strip/BattlePage/PvpButton"},
    {"PvpButton", "Strip/BattlePage/PvpButton"},
    {"coopButton", "Strip/BattlePage/CoopButton"},
    {"CoopButton", "Strip/BattlePage/CoopButton"},
    {"FriendlyPvpButton", "Strip/BattlePage/FriendlyPvpButton"},
    {"FriendlyCoopButton", "Strip/BattlePage/FriendlyCoopButton"},
    {"BattleSwipeButton", "SwitchPanel/BattleButton"},
    {"BattleSwipeButtonComponent", "SwitchPanel/BattleButton"},
    {"DeckBuilidingButtonImage", "SwitchPanel/DeckButton"},
    {"DeckBuilidingButtonImageComponent", "SwitchPanel/DeckButton"},
    {"ShopButton", "SwitchPanel/ShopButton"},
    {"ShopButtonComponent", "SwitchPanel/ShopButton"},
    {"EventsButtonComponent", "SwitchPanel/EventsButton"},
    {"ClanButton", "SwitchPanel/SocialButton"},
    {"ClanButtonComponent", "SwitchPanel/SocialButton"},
    {"DeckBuildingButton", "SwitchPanel/DeckButton"},
    {"BattleMenuButton", "SwitchPanel/BattleButton"},
    {"bottomSwipePanel", "SwitchPanel"},
    {"TrophyButtonHighlightPos", "Strip/BattlePage/TrophyRoadButton"},
    {"TrophyRoadButtonComponent", "Strip/BattlePage/TrophyRoadButton"},
    {"SettingsButton", "Strip/BattlePage/SettingsButton"},
};

// The tutorial's own layer: highlights with their hands, the blocker and
// the speech bubble, hidden until the tutorial shows them.
constexpr const char* kHighlights[] = {
    "BattleButtonHighlightObject", "NavigationighlightObject",    "CardHighlightObject",
    "TallCardHighlightObject",     "UpgradeHighlightObject",      "CloseHighlightObject",
    "TrophyHighlightObject",       "TrophyRewardHighlightObject", "SettingsHighlightObject",
    "SettingsButtonHighlightObject", "GeneralHighlightObject"};

GameObject* Child(const GameObject& parent, std::string_view name) {
  const auto& t = parent.transform();
  for (int i = 0; i < t.childCount(); ++i)
    if (t.GetChild(i)->gameObject().name == name) return &t.GetChild(i)->gameObject();
  return nullptr;
}

GameObject* Descendant(const GameObject& root, std::string_view name) {
  const auto& t = root.transform();
  for (int i = 0; i < t.childCount(); ++i) {
    auto& child = t.GetChild(i)->gameObject();
    if (child.name == name) return &child;
    if (auto* found = Descendant(child, name)) return found;
  }
  return nullptr;
}

// "a/b/c" from `root` down, each part a child's name.
GameObject* AtPath(const GameObject& root, std::string_view path) {
  const GameObject* at = &root;
  while (at && !path.empty()) {
    const size_t cut = path.find('/');
    at = Child(*at, path.substr(0, cut));
    path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
  }
  return const_cast<GameObject*>(at);
}

// The tutorial's pointing hand, drawn once into the sprites: a raised index
// finger over a fist and a thumb, skin-coloured with a dark rim.
void BakeTutorialHand(ui::SpriteCatalog& sprites) {
  if (sprites.Has(kTutorialHandSprite)) return;
  struct Part {
    int x, y, w, h;
    float radius;
  };
  constexpr Part kParts[] = {
      {24, 2, 16, 38, 8},   // the index finger
      {14, 30, 40, 30, 10},  // the fist
      {6, 34, 14, 20, 7},   // the thumb
  };
  constexpr platform::Color kSkin{0.99f, 0.86f, 0.70f, 1}, kRim{0.25f, 0.16f, 0.10f, 1};
  ui::Pixels hand(64, 64);
  for (const auto& p : kParts)
    ui::bake::Blit(hand, ui::bake::RoundedRectangle(p.w + 4, p.h + 4, p.radius + 2, kRim), p.x - 2, p.y - 2);
  for (const auto& p : kParts) ui::bake::Blit(hand, ui::bake::RoundedRectangle(p.w, p.h, p.radius, kSkin), p.x, p.y);
  // The folded fingers' lines across the fist.
  for (int x : {30, 38, 46}) ui::bake::Blit(hand, ui::bake::Rectangle(2, 12, kRim), x, 32);
  sprites.AddSprite(kTutorialHandSprite, std::move(hand));
}

// A hand of the tutorial layer: the drawn hand, taking no taps.
GameObject* Hand(const std::string& name, ui::RectTransform& parent, float y) {
  auto* hand = gui::parts::Box(name, parent, {90, 90}, y, {1, 1, 1, 1});
  auto* image = hand->GetComponent<ui::Image>();
  image->SetSprite(kTutorialHandSprite);
  image->raycastTarget = false;
  return hand;
}

}  // namespace

void UIManager::BuildTutorialLayer() {
  BakeTutorialHand(ui::UiSystem::Of(runtime()).sprites());
  auto* layer = ui::CreateUiObject("TutorialLayer", &CanvasRoot());
  ui::Rt(*layer).Stretch();
  auto* blocker = gui::parts::Box("blockerImage", ui::Rt(*layer), {0, 0}, 0, {0, 0, 0, 0.4f});
  ui::Rt(*blocker).Stretch();
  blocker->SetActive(false);
  // A highlight is a bright frame round the one control it is moved onto
  // (MoveTo sizes it), over a light wash; it takes no taps.
  for (const char* name : kHighlights) {
    auto* highlight = gui::parts::Box(name, ui::Rt(*layer), {600, 200}, 0, {1, 0.9f, 0.3f, 0.18f});
    highlight->GetComponent<ui::Image>()->raycastTarget = false;
    // Its four edges, inside its rectangle.
    struct Edge {
      const char* name;
      platform::Vector2 min, max, size, at;
    };
    constexpr float kEdge = 8;
    constexpr Edge kEdges[] = {{"Top", {0, 1}, {1, 1}, {0, kEdge}, {0, -kEdge / 2}},
                               {"Bottom", {0, 0}, {1, 0}, {0, kEdge}, {0, kEdge / 2}},
                               {"Left", {0, 0}, {0, 1}, {kEdge, 0}, {kEdge / 2, 0}},
                               {"Right", {1, 0}, {1, 1}, {kEdge, 0}, {-kEdge / 2, 0}}};
    for (const auto& e : kEdges) {
      auto* edge = gui::parts::Box(std::string("Frame") + e.name, ui::Rt(*highlight), {0, 0}, 0, {1, 0.82f, 0.1f, 1});
      edge->GetComponent<ui::Image>()->raycastTarget = false;
      auto& rt = ui::Rt(*edge);
      rt.SetAnchors(e.min, e.max);
      rt.SetSizeDelta(e.size);
      rt.SetAnchoredPosition(e.at);
    }
    Hand("tutorialHand", ui::Rt(*highlight), -110);
    highlight->SetActive(false);
  }
  // The hand that points at the battle button after the tutorial sits on
  // that button: it goes with the battle page and shows on no other.
  GameObject* battleButton = FindControl("battleButton");
  auto* hand = Hand("battleTutorialHand", battleButton ? ui::Rt(*battleButton) : ui::Rt(*layer), battleButton ? -70 : 80);
  if (battleButton) ui::Rt(*hand).SetAnchoredPosition({ui::Rt(*battleButton).rect().width / 2 - 30, -70});
  hand->SetActive(false);
  // The step's words; a finger reaches the menu through them.
  auto* bubble = gui::parts::Box("SpeechBubbleObject", ui::Rt(*layer), {900, 200}, -500, {1, 1, 1, 0.95f});
  bubble->GetComponent<ui::Image>()->raycastTarget = false;
  auto* words = gui::parts::Label("SpeechBubbleText", ui::Rt(*bubble), "", 46, {860, 180});
  words->SetColor({0.1f, 0.1f, 0.1f, 1});
  words->raycastTarget = false;
  bubble->SetActive(false);
}

GameObject* UIManager::FindControl(std::string_view name) const {
  if (const auto anchor = tutorialAnchors.find(name); anchor != tutorialAnchors.end() && anchor->second)
    return anchor->second();
  for (const auto& a : kAliases)
    if (a.name == name) return AtPath(*canvas_, a.path);
  if (name.find('/') != std::string_view::npos) {
    const size_t cut = name.find('/');
    GameObject* head = Descendant(*canvas_, name.substr(0, cut));
    return head ? AtPath(*head, name.substr(cut + 1)) : nullptr;
  }
  return Descendant(*canvas_, name);
}

void UIManager::SetEnabled(std::string_view control, bool enabled) {
  GameObject* object = FindControl(control);
  if (!object) return;
  if (auto* selectable = object->GetComponent<ui::Selectable>()) {
    selectable->SetInteractable(enabled);
  } else if (auto* graphic = object->GetComponent<ui::Graphic>()) {
    graphic->raycastTarget = enabled;
  }
}

void UIManager::SetShown(std::string_view object, bool shown) { gui::parts::Show(FindControl(object), shown); }

namespace {

// An object to place by another and its parent's rectangle, or nothing when
// either is missing or the object has no parent rectangle.
struct Placing {
  GameObject* moved;
  ui::RectTransform* parent;
  ui::Rect by;  // the other object's screen rectangle, in the parent's units
};
std::optional<Placing> PlacingOf(GameObject* moved, GameObject* by) {
  if (!moved || !by) return std::nullopt;
  auto* parent = ui::Rt(*moved).parentRect();
  if (!parent) return std::nullopt;
  const ui::Rect r = ui::Rt(*by).ScreenRect();
  const platform::Vector2 lo = parent->ScreenToLocal({r.x, r.y}), hi = parent->ScreenToLocal({r.x + r.width, r.y + r.height});
  return Placing{moved, parent, ui::Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y)};
}

}  // namespace

void UIManager::MoveTo(std::string_view object, std::string_view anchor, float offsetY) {
  const auto p = PlacingOf(FindControl(object), FindControl(anchor));
  if (!p) return;
  auto& rt = ui::Rt(*p->moved);
  const platform::Vector2 centre = p->by.center(), room = p->parent->rect().center();
  // A world unit is a hundred canvas units.
  rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt.SetAnchoredPosition({centre.x - room.x, centre.y - room.y + offsetY * 100});
  // A highlight frames the one control, a margin round it, with the hand
  // on the control's right half.
  if (std::string_view(p->moved->name).ends_with("ighlightObject")) {  // the navigation one's name lacks its H
    constexpr float kMargin = 14;
    const float width = std::abs(p->by.width), height = std::abs(p->by.height);
    rt.SetSizeDelta({width + 2 * kMargin, height + 2 * kMargin});
    if (GameObject* hand = Child(*p->moved, "tutorialHand")) ui::Rt(*hand).SetAnchoredPosition({width / 4, -20});
  }
}

void UIManager::PlaceBeside(std::string_view object, std::string_view anchor) {
  const auto p = PlacingOf(FindControl(object), FindControl(anchor));
  if (!p) return;
  auto& rt = ui::Rt(*p->moved);
  const float bottom = p->by.y, top = p->by.y + p->by.height;
  const ui::Rect room = p->parent->rect();
  // The gap clears what stands out of a control (the battle tab's raised icon).
  const float half = rt.rect().height / 2, gap = 110;
  // Above the control when there is more room there, else below it.
  const float y = room.y + room.height - top >= bottom - room.y ? top + gap + half : bottom - gap - half;
  rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt.SetAnchoredPosition({0, y - room.center().y});
}

void UIManager::ShiftByHeightOf(std::string_view object, std::string_view of, int direction) {
  GameObject* moved = FindControl(object);
  GameObject* measure = FindControl(of);
  if (!moved || !measure) return;
  auto& rt = ui::Rt(*moved);
  rt.SetAnchoredPosition(rt.anchoredPosition() +
                         platform::Vector2{0, static_cast<float>(direction) * ui::Rt(*measure).rect().height});
}

void UIManager::SetText(std::string_view object, const std::string& text) {
  if (GameObject* found = FindControl(object))
    if (auto* label = found->GetComponent<ui::Text>()) label->SetText(text);
}

void UIManager::AddBattleButtonClick(std::function<void()> onClick) {
  if (onClick) battleClicks_.push_back(std::move(onClick));
}

void UIManager::HideSideMiniIconsExceptSevenDay() {
  if (tutorialHooks.hideMiniIconsExceptSevenDay) tutorialHooks.hideMiniIconsExceptSevenDay();
}
void UIManager::HidePromotionOffers() {
  if (tutorialHooks.hidePromotionOffers) tutorialHooks.hidePromotionOffers();
}
void UIManager::UnlockSettingsPanel() {
  if (tutorialHooks.unlockSettingsPanel) tutorialHooks.unlockSettingsPanel();
}
void UIManager::ShowSeasonPassOpenButton() {
  if (tutorialHooks.showSeasonPassOpenButton) tutorialHooks.showSeasonPassOpenButton();
}
void UIManager::OpenSevenDayLoginIcon() {
  if (tutorialHooks.openSevenDayLoginIcon) tutorialHooks.openSevenDayLoginIcon();
}
void UIManager::Deck(core::DeckTutorialAction action) {
  // The page strip is the deck's neighbour: the tutorial's scrolling lock covers it.
  if (action == core::DeckTutorialAction::DisableScrolling) EnableMainMenuSwipe(false);
  if (tutorialHooks.deck) tutorialHooks.deck(action);
}
void UIManager::ScrollCollectionToStart(std::function<void()> done) {
  if (tutorialHooks.scrollCollectionToStart) tutorialHooks.scrollCollectionToStart(std::move(done));
  else if (done) done();
}
void UIManager::TrophyRoad(core::TrophyRoadTutorialAction action) {
  if (tutorialHooks.trophyRoad) tutorialHooks.trophyRoad(action);
}

}  // namespace menu::shell
