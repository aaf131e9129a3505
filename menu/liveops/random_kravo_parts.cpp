/*
 * Builds the widgets of one deck card, offer card or strip entry and redraws them from content
 * indexes and callbacks handed in. Each Build has to run before the setters, which use the widget
 * pointers it stores. A card's index goes through LookOfCard to the content hub and then to the
 * battle art, and SetDeckCard draws the result or the placeholder. The card setters clear a
 * button's listeners before adding new ones, so a redraw for the next pick replaces the old action
 * instead of stacking on it. An offer card holds a deck card inside and gives it a tap of its own.
 */
#include "menu/liveops/random_kravo_parts.h"

#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "gui/screen_parts.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/material.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace menu::liveops {

namespace ui = platform::ui;
using platform::Color;
using platform::Vector2;

namespace kravo_parts {

ui::RectTransform& Rect(const std::string& name, ui::RectTransform& parent, Vector2 size, Vector2 at) {
  return ui::Rt(*gui::parts::Obj(name, parent, size, at));
}
// One material is made on first use and shared by reference, so a property changed on it shows on
// the widgets that share it.
const std::shared_ptr<ui::Material>& Grey() {
  static const auto grey = ui::Material::GreyScale();
  return grey;
}

// The art's picture wins over the named sprite. It is drawn in white because the colour tints the
// image, and the placeholder tint would discolour a real picture.
void SetIcon(ui::Image& icon, const std::string& sprite, const std::string& artId, Color placeholder) {
  const std::string art = battle::screen::ArtSprite(artId);
  icon.SetSprite(art.empty() ? sprite : art);
  icon.SetColor(art.empty() ? placeholder : Color::white());
  icon.preserveAspect = true;
}
// With no content hub the answer is -1 too, which LookOfCard turns into the placeholder.
int32_t IndexOf(const std::string& id, bool isUnit) {
  auto* hub = backend::lobby::ResourceManager::Instance();
  if (!hub) return -1;
  return isUnit ? hub->GetUnitIndex(id) : hub->GetHeroIndex(id);
}

}  // namespace kravo_parts

using namespace kravo_parts;

namespace {

// A card picture: the content hub's rendered image and the card's name, or
// the placeholder of an empty or unknown slot.
struct CardLook {
  bool known = false;
  std::string picture, name;
  bool legendary = false;
};
// Starts from an unknown look and fills it only when the hub has the card, so a missing hub, a
// negative index and an index without a card end in the same placeholder.
CardLook LookOfCard(int32_t index, bool isUnit) {
  CardLook look;
  auto* hub = backend::lobby::ResourceManager::Instance();
  if (!hub || index < 0) return look;
  if (isUnit) {
    if (const auto* card = hub->UnitCard(index)) {
      look = {true, card->RenderedImage(), card->localized_name, card->CardRarity == core::Rarity::Legendary};
    }
  } else if (const auto* card = hub->HeroCard(index)) {
    look = {true, card->RenderedImage(), card->localized_name, false};  // heroes show no legendary effect
  }
  // The game's own picture of the card where the art holds one.
  if (look.known) {
    // Read only for a known card, since the id lookup needs a valid index; with no art the hub's
    // rendered image stays.
    const std::string art = battle::screen::ArtSprite(isUnit ? hub->GetUnitID(index) : hub->GetHeroID(index));
    if (!art.empty()) look.picture = art;
  }
  return look;
}

}  // namespace

void RandomKravoDeckCard::Build(ui::RectTransform& parent, const std::string& objectName, Vector2 size, Vector2 at) {
  button = Btn(objectName, parent, size, at, kCardColour);
  rect = &ui::Rt(button->gameObject());
  image = button->gameObject().GetComponent<ui::Image>();
  auto* nameBar = Img("NameBar", *rect, {size.x, 40}, {0, size.y / 2 - 20}, {0, 0, 0, 0.55f});
  name = Txt("Name", nameBar->rectTransform(), "?", 24, {size.x - 6, 40});
  name->SetAutoSize(true, 14, 24);
  auto* star = Txt("Legendary", *rect, "\u2605", 40, {50, 50}, {size.x / 2 - 22, size.y / 2 - 62});
  star->SetColor(kYellow);
  legendary = &star->gameObject();
  rankBar = &Img("RankBar", *rect, {size.x, 44}, {0, -size.y / 2 + 22}, {0, 0, 0, 0.6f})->gameObject();
  rankText = Txt("RankText", ui::Rt(*rankBar), "", 30, {size.x, 44});
}

void RandomKravoDeckCard::SetDeckCard(std::function<void()> action, int32_t index, int32_t level, bool isUnit,
                                      bool playAnim) {
  // Cleared before the look is drawn, so a slot that goes back to the placeholder also loses the
  // action of its former card.
  button->onClick.RemoveAllListeners();
  const CardLook look = LookOfCard(index, isUnit);
  button->SetInteractable(look.known);
  image->SetSprite(look.known ? look.picture : "");
  image->SetColor(look.known ? Color::white() : kCardColour);
  image->preserveAspect = look.known;
  name->SetText(look.known ? look.name : "?");
  Show(rankBar, look.known);
  rankText->SetText(std::to_string(level));
  Show(legendary, look.known && look.legendary);
  if (look.known && action) button->onClick.AddListener(std::move(action));
  if (playAnim) {
    // The bounce runs to 0.97 and then settles at 0.9, so a picked card rests smaller than its
    // full size. The lambda holds the rectangle and not this card.
    ui::RectTransform* r = rect;
    ui::TweenScale(*r, {0.97f, 0.97f}, 0.1f).SetEase(platform::tween::Ease::OutBack).OnComplete([r] {
      ui::TweenScale(*r, {0.9f, 0.9f}, 0.07f);
    });
  }
}

void RandomKravoDraftCard::Build(ui::RectTransform& parent, const std::string& objectName, Vector2 at) {
  card.Build(parent, objectName, {240, 320}, at);
  infoUsePanel = &Rect("InfoUsePanel", *card.rect, {240, 100}, {0, -215}).gameObject();
  infoButton = Btn("InfoButton", ui::Rt(*infoUsePanel), {110, 90}, {-62, 0}, kYellow, "INFO", kLabelSize);
  useButton = Btn("UseButton", ui::Rt(*infoUsePanel), {110, 90}, {62, 0}, kGreen, "USE", kLabelSize);
  Show(infoUsePanel, false);
}

void RandomKravoDraftCard::SetDraftCard(std::function<void()> cardAction, std::function<void()> useAction,
                                        std::function<void()> infoAction, int32_t index, int32_t level, bool isUnit) {
  // The inner card gets no action and no bounce. Its tap is set below instead, so that it also
  // works for an index the hub does not know, as far as the button is interactable.
  card.SetDeckCard(nullptr, index, level, isUnit, false);
  card.button->onClick.RemoveAllListeners();
  card.button->onClick.AddListener([cardAction] {
    Click();
    if (cardAction) cardAction();
  });
  useButton->onClick.RemoveAllListeners();
  useButton->onClick.AddListener([useAction] {
    Click();
    if (useAction) useAction();
  });
  infoButton->onClick.RemoveAllListeners();
  if (infoAction) infoButton->onClick.AddListener(std::move(infoAction));
  Show(card.button, true);
  ui::TweenScale(*card.rect, {1, 1}, 0.08f).SetEase(platform::tween::Ease::OutBack);
}

void RandomKravoDraftCard::ToggleInfoPanel(bool active) {
  if (!active) return Show(infoUsePanel, false);
  auto& r = ui::Rt(*infoUsePanel);
  r.SetLocalScale({1, 1});
  Show(infoUsePanel, true);
  ui::TweenScale(r, {1.05f, 1.05f}, 0.1f).OnComplete([&r] { ui::TweenScale(r, {1, 1}, 0.1f); });
}

void RandomKravoDraftCard::ToggleCardButtons(bool active) {
  card.button->SetInteractable(active);
  useButton->SetInteractable(active);
}

void RandomKravoReward::Build(ui::RectTransform& parent, int32_t index) {
  // The centre lies half a pitch into the entry's own stretch: entry 0 at 0.5 * 230 = 115, entry 3
  // at 3.5 * 230 = 805.
  button = Btn("Reward" + std::to_string(index), parent, {210, 250},
               {(static_cast<float>(index) + 0.5f) * kEntryPitch, 0}, kCardColour);
  rect = &ui::Rt(button->gameObject());
  // Placed from the content's left edge.
  rect->SetAnchors({0, 0.5f}, {0, 0.5f});
  background = button->gameObject().GetComponent<ui::Image>();
  claimable = Img("Claimable", *rect, {226, 266}, {}, {0.3f, 1, 0.3f, 0.35f});
  // First among the siblings, so it is drawn behind the icon and the texts; being 16 larger than
  // the entry both ways, it shows as an 8 wide rim.
  claimable->gameObject().transform().SetAsFirstSibling();
  icon = Img("Icon", *rect, {120, 120}, {0, 10}, Color::white());
  emoji = Txt("Emoji", *rect, "", 60, {200, 120}, {0, 10});
  winText = Txt("WinText", *rect, "", 30, {200, 50}, {0, 95});
  amountText = Txt("AmountText", *rect, "", 36, {200, 50}, {0, -80});
  amountText->SetRichText(true);
  tick = &Txt("Tick", *rect, "OK", 48, {80, 60}, {70, -95})->gameObject();
}

// Skipped while the highlight is hidden, so the shine may be driven for the whole strip without
// checking which entries are claimable.
void RandomKravoReward::SetClaimableShine(float t) {
  if (claimable && claimable->gameObject().activeInHierarchy()) claimable->material().SetFloat("_ShineLocation", t);
}

void RandomKravoReward::ToggleRewardButton(bool active) { button->SetInteractable(active); }

}  // namespace menu::liveops
