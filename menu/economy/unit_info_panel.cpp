/*
 * Shows one unit or hero card on a sliding panel, with its level, pieces, price and stat rows.
 * Both opening calls go through Open for the slide and DrawInfoPanel for the content;
 * UpdateCardInfo then rebuilds the rows and fills registered_, which ties each row to the numbers
 * behind it. The level, power-up and merge buttons only step counters and redraw previews from
 * registered_. Upgrade and summon go through the deck manager, after which card_ is read again
 * from its records. Build creates the widgets and has to run before anything else is called.
 */
#include "menu/economy/unit_info_panel.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "battle/screen/tutorial_menu.h"
#include "core/lobby/unit_model_record.h"
#include "client/quit_popup.h"
#include "gui/widgets.h"
#include "core/assets/addressable_handler.h"
#include "core/assets/art_records.h"
#include "menu/shell/arena_popups.h"
#include "menu/economy/card_info_display.h"
#include "core/assets/localization.h"
#include "core/client_manager.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/user.h"
#include "meta/economy/card_manager.h"
#include "menu/shell/ui_manager.h"
#include "meta/economy/floating_text.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_tweens.h"

namespace menu::economy {

using meta::economy::AppendPreviewSuffix;
using meta::economy::CardData;
using meta::economy::CardManager;
using meta::economy::DeckBuildingManager;
using meta::economy::FloatingTextManager;
using meta::economy::FloatingTextName;
using meta::economy::FlowSource;
using meta::economy::HeroCountUpText;
using meta::economy::HeroIncreaseText;
using meta::economy::HeroSpec;
using meta::economy::HeroValueText;
using meta::economy::NumberCulture;
using meta::economy::NumberText;
using meta::economy::ProportionalChange;
using meta::economy::ProportionalValue;
using meta::economy::StatTexts;
using meta::economy::SumDecimalText;
using meta::economy::TitleCase;
using meta::economy::UnitCountUpText;
using meta::economy::UnitIncreaseText;
using meta::economy::UnitSpec;
using meta::economy::UnitValueText;
using meta::economy::ValueAt;
using meta::economy::XFactorText;

namespace ui = platform::ui;
using platform::Color;
using platform::engine::GameObject;
using core::LocalizedStringEnum;
using namespace gui::parts;

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr Color kRed{1, 0.25f, 0.25f, 1};
constexpr Color kYellow{255 / 255.0f, 235 / 255.0f, 4 / 255.0f, 1};
constexpr Color kGreen{0.20f, 0.72f, 0.30f, 1};
constexpr Color kBlue{0.25f, 0.50f, 0.95f, 1};
constexpr Color kManaStep{0.45f, 0.75f, 1, 1}, kMergeStep{1, 0.82f, 0.25f, 1};
// Indexed by the numeric value of InfoSpecInterface::Look in SetLook, so the entries must follow
// that enum's order, and a new look needs a colour here.
constexpr Color kLookColor[] = {{0.20f, 0.23f, 0.34f, 1}, {0.16f, 0.40f, 0.24f, 1}, {0.55f, 0.44f, 0.10f, 1}};
constexpr float kRowHeight = 64;
// Row i stands at 250 - 64 * i, so rows 0, 1 and 2 are at 250, 186 and 122. Build and LayoutRows
// share this formula.
constexpr float kRowsTop = 250;
// Where the main panel waits while closed. Open slides it from here to 0 and CloseInfoPanel sends
// it back.
constexpr float kClosedY = -2000;
constexpr float kButtonDelay = 0.2f;

struct RarityLook {
  LocalizedStringEnum key;
  const char* text;
  Color color;
};
// Indexed by the card's rarity, 0 to 3, so the order matters: rarity 2 is EPIC. The text is the
// fallback for the localized key. There is no bounds check at the lookup; DrawInfoPanel brings the
// rarity into range first.
constexpr RarityLook kRarities[] = {
    {LocalizedStringEnum::COMMON, "COMMON", {210 / 255.0f, 210 / 255.0f, 210 / 255.0f, 1}},
    {LocalizedStringEnum::RARE, "RARE", {51 / 255.0f, 218 / 255.0f, 254 / 255.0f, 1}},
    {LocalizedStringEnum::EPIC, "EPIC", {255 / 255.0f, 153 / 255.0f, 255 / 255.0f, 1}},
    {LocalizedStringEnum::LEGENDARY, "LEGENDARY", {254 / 255.0f, 204 / 255.0f, 0, 1}},
};

std::string Localized(LocalizedStringEnum key, std::string_view fallback) {
  return core::LocalizationManager::GetTextWithKeyWithDefault(key, fallback);
}

// Relies on the label being the button's first child. Marks, padlocks, the discount and the slash
// are added to buttons later, so they come after it; a child placed in front would make this
// return the wrong object's text. A null button gives null.
ui::Text* TextOf(ui::Button* b) {
  return b ? b->gameObject().transform().GetChild(0)->gameObject().GetComponent<ui::Text>() : nullptr;
}

// The small buttons' labels: at most 48 high, fitted to the button's height.
constexpr LabelFit kButtonFit{48, {10, 10}, true};

// Asks for the whole hierarchy, not just the button's own flag, so a button under a hidden panel
// does not count as shown. ShowButton sets only the own flag.
bool Shown(const ui::Button* b) { return b && b->gameObject().activeInHierarchy(); }
void ShowButton(ui::Button* b, bool shown) {
  if (b) Show(&b->gameObject(), shown);
}

// A statistic row's picture: the catalogue's where it holds the name, else
// the game's art for the statistic (a faction's drawn badge for a faction
// row); "" where none fits, so the row shows no square.
std::string StatPicture(const std::string& name) {
  auto* runtime = platform::engine::Runtime::Current();
  if (!runtime || name.empty()) return "";
  const auto& sprites = ui::UiSystem::Of(*runtime).sprites();
  if (sprites.Has(name)) return name;
  // Without the battle art there is no substitute to offer, so the name goes on unchanged. The
  // table and the faction badges below are consulted only when the art is there.
  if (!battle::screen::ArtLoaded(sprites)) return name;
  static constexpr std::pair<std::string_view, const char*> kArt[] = {
      {"damageIcon", "fx_DamageValue"},         {"attackSpeedIcon", "fx_ClockFX"},
      {"cooldownIcon", "unit_clock"},           {"buffAttributeIcon", "fx_MentorMergeVFX"},
      {"critIcon", "fx_DwarfMergeBlastFX"},     {"typeIcon", "generic_unit"},
      {"targetingIcon", "fx_CowgirlOneShotFX"},
  };
  for (const auto& [key, art] : kArt)
    if (name == key) return battle::screen::ArtSprite(sprites, art);
  if (name.starts_with("faction_")) {
    // The badge name is derived, so it is looked up again before use; a badge the sprites do not
    // hold gives the empty result and thus no picture.
    const std::string badge = battle::screen::FactionBadge(name);
    return sprites.Has(badge) ? badge : "";
  }
  return "";
}

// An empty picture is made invisible through alpha 0 instead of hiding the object.
// InfoSpecInterface::picture() reads that alpha back to tell whether the row has a picture, so the
// two must stay in step.
void SetStatPicture(ui::Image& icon, const std::string& name) {
  const std::string picture = StatPicture(name);
  icon.SetSprite(picture);
  icon.preserveAspect = true;
  icon.SetColor({1, 1, 1, picture.empty() ? 0.0f : 1.0f});
}

// The level cap of one event. An exact id wins; with anyEntry set, the map's first entry stands in
// for an id that is not listed. The result -1 means that no cap was found, and ShownLevel tests
// for a negative value.
template <class Map>
int32_t EventCap(const Map& events, const std::string& eventId, bool anyEntry) {
  if (auto it = events.find(eventId); it != events.end()) return it->second.GameModeEventCardLevelCap;
  if (anyEntry && !events.empty()) return events.begin()->second.GameModeEventCardLevelCap;
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// InfoSpecInterface

void InfoSpecInterface::Build(ui::RectTransform& parent, int32_t index) {
  // Makes the row's widgets once; later draws only rewrite them. The position from the index is
  // provisional, since LayoutRows moves the shown rows together after each draw.
  auto& rt = ui::Rt(gameObject());
  rt.SetParent(&parent, false);
  rt.SetSizeDelta({840, kRowHeight - 6});
  rt.SetAnchoredPosition({0, kRowsTop - kRowHeight * static_cast<float>(index)});
  frame_ = gameObject().AddComponent<ui::Image>();
  button_ = gameObject().AddComponent<ui::Button>();
  // Rows do not react to taps until SetButtonOnClick turns the button on, which the panel does for
  // the faction row.
  button_->SetInteractable(false);
  auto* icon = ui::CreateUiObject("Icon", &rt);
  ui::Rt(*icon).SetSizeDelta({48, 48});
  ui::Rt(*icon).SetAnchoredPosition({-390, 0});
  icon_ = icon->AddComponent<ui::Image>();
  icon_->raycastTarget = false;
  // Places a text by its centre x and width. The value spans -20 to 200, the increase 206 to 330
  // and the preview 336 to 420, the row's right edge at half of 840. Widening one column therefore
  // means moving its neighbours.
  auto text = [&](const char* n, float x, float w, ui::HorizontalAlign align) {
    auto* t = Label(n, rt, "", 30, {w, kRowHeight - 10}, 0);
    ui::Rt(t->gameObject()).SetAnchoredPosition({x, 0});
    t->horizontalAlignment = align;
    t->raycastTarget = false;
    return t;
  };
  name_ = text("Name", -200, 320, ui::HorizontalAlign::Left);
  // The value ends where its increase starts, and the preview follows: side by side, never over each other.
  value_ = text("Value", 90, 220, ui::HorizontalAlign::Right);
  increase_ = text("Increase", 268, 124, ui::HorizontalAlign::Left);
  increase_->SetColor(kGreen);
  preview_ = text("Preview", 378, 84, ui::HorizontalAlign::Left);
  preview_->SetColor(kYellow);
  auto* shine = ui::CreateUiObject("Shine", &rt);
  ui::Rt(*shine).SetSizeDelta({12, kRowHeight - 6});
  ui::Rt(*shine).SetAnchoredPosition({-414, 0});
  shineMark_ = shine->AddComponent<ui::Image>();
  shineMark_->SetColor({1, 1, 0.8f, 0.9f});
  shineMark_->raycastTarget = false;
  // Comes last because it touches the widgets made above. The row starts hidden and without shine
  // until a SetSpecInitial shows it.
  Reset();
}

void InfoSpecInterface::SetSpecInitial(const std::string& icon, const std::string& name, const std::string& value) {
  Show(&gameObject(), true);
  if (!icon.empty()) SetStatPicture(*icon_, icon);
  name_->SetText(ui::NoParse(name));
  value_->SetText(ui::NoParse(value));
}

// Writes a stat at levelDiff steps above the card's starting rank. The increase is stored but left
// hidden, with its number, so the panel can decide afterwards whether this row may show growth.
// The icon index is checked against the four names before the lookup.
void InfoSpecInterface::SetSpecInitial(const UnitSpec& spec, int32_t levelDiff, const NumberCulture& culture,
                                       const StatTexts& texts) {
  static constexpr const char* kIcons[] = {"damageIcon", "attackSpeedIcon", "cooldownIcon", "buffAttributeIcon"};
  Show(&gameObject(), true);
  if (spec.icon >= 0 && spec.icon <= 3) SetStatPicture(*icon_, kIcons[spec.icon]);
  name_->SetText(ui::NoParse(TitleCase(spec.name)));
  value_->SetText(ui::NoParse(UnitValueText(spec, ValueAt(spec, levelDiff), value(), culture, texts)));
  SetIncrease(UnitIncreaseText(spec, increase(), culture), spec.upgradeVal, false);
}

std::string InfoSpecInterface::picture() const { return icon_->color().a > 0 ? icon_->sprite() : std::string(); }

// Brings the row back to a blank state for the next card. The count-up is completed first so it
// cannot go on writing into a row that has since been given another stat. The three sums are
// cleared too, as a leftover would enter the next card's previews, and the scale is reset in case
// the row was caught in its bump.
void InfoSpecInterface::Reset() {
  specUpgradeTween.Complete();
  Show(&gameObject(), false);
  Show(&preview_->gameObject(), false);
  Show(&increase_->gameObject(), false);
  SetShine(false);
  value_->SetColor(kWhite);
  SetLook(Look::Default);
  currentManaSum = currentMergeSum = currentLevelSum = 0;
  ui::Rt(gameObject()).SetLocalScale({1, 1});
}

// Switches the marker at the row's left edge and remembers the state for ChangeTime. Turning it
// off also takes the frame's material away, so the frame does not stay frozen halfway through a
// shine.
void InfoSpecInterface::SetShine(bool active) {
  shine_ = active;
  Show(&shineMark_->gameObject(), active);
  if (!active) frame_->SetSharedMaterial(nullptr);
}

void InfoSpecInterface::ChangeTime(float t) {
  // The check keeps the material from being touched again after SetShine(false) has dropped it.
  if (shine_) frame_->material().SetFloat(ui::Image::kShineProperty, t);
}

void InfoSpecInterface::SetLook(Look look) {
  look_ = look;
  frame_->SetColor(kLookColor[static_cast<int>(look)]);
}

// Adds to the listeners already there. A row is reused for many draws, so the caller runs
// ClearButtonOnClick first; otherwise one tap would run the action once per draw.
void InfoSpecInterface::SetButtonOnClick(std::function<void()> onClick) {
  button_->SetInteractable(true);
  button_->onClick.AddListener(std::move(onClick));
}

void InfoSpecInterface::ClearButtonOnClick() { button_->onClick.RemoveAllListeners(); }

// Text and number belong together: the number decides later whether the count-up is written whole
// or with decimals. The text is stored even when shown is false, although increase() returns an
// empty string for a hidden one.
void InfoSpecInterface::SetIncrease(const std::string& text, float number, bool shown) {
  increase_->SetText(ui::NoParse(text));
  increaseNumber_ = number;
  Show(&increase_->gameObject(), shown);
}

void InfoSpecInterface::SetPreview(const std::string& text, bool shown) {
  preview_->SetText(ui::NoParse(text));
  Show(&preview_->gameObject(), shown);
}

void InfoSpecInterface::SetValue(const std::string& text) { value_->SetText(ui::NoParse(text)); }
void InfoSpecInterface::SetValueColor(Color color) { value_->SetColor(color); }

namespace {
// Takes off the wrapping that NoParse put around the text, so the getters return what was set and
// a label can be compared with a localized string.
std::string Plain(const ui::Text* t) {
  std::string s = t->text();
  for (const char* tag : {"<noparse>", "</noparse>"})
    if (auto at = s.find(tag); at != std::string::npos) s.erase(at, std::string_view(tag).size());
  return s;
}
}  // namespace

bool InfoSpecInterface::shown() const { return gameObject().activeSelf(); }
std::string InfoSpecInterface::name() const { return Plain(name_); }
std::string InfoSpecInterface::value() const { return Plain(value_); }
std::string InfoSpecInterface::increase() const {
  return increase_->gameObject().activeSelf() ? Plain(increase_) : std::string();
}
std::string InfoSpecInterface::preview() const {
  return preview_->gameObject().activeSelf() ? Plain(preview_) : std::string();
}

// One frame of the count-up, with t the value reached so far. Without any increase text only the
// XP points row counts, cut to whole numbers, so 12.9 reads 12. The test uses the stored text, not
// increase(), because a hidden increase has to count as well.
void InfoSpecInterface::SpecValueTextSetAnimated(float t, const UnitSpec& spec, const NumberCulture& culture) {
  if (Plain(increase_).empty()) {
    if (name() == xpPointsLabel) SetValue(std::to_string(static_cast<int64_t>(std::trunc(t))));
    return;
  }
  // Whole or decimal by the number the increase was written from: the text
  // may carry the culture's decimal comma.
  const bool whole = std::floor(increaseNumber_) == increaseNumber_;
  SetValue(UnitCountUpText(spec, t, whole, value(), culture));
}

// The hero form of the same step. It differs only in the formatter, so a change to the rule for
// whole numbers belongs in both.
void InfoSpecInterface::SpecValueTextSetAnimated(float t, const HeroSpec& spec, const NumberCulture& culture) {
  if (Plain(increase_).empty()) {
    if (name() == xpPointsLabel) SetValue(std::to_string(static_cast<int64_t>(std::trunc(t))));
    return;
  }
  const bool whole = std::floor(increaseNumber_) == increaseNumber_;
  SetValue(HeroCountUpText(spec, t, whole, value(), culture));
}

// ---------------------------------------------------------------------------
// UnitInfoPanel: building

UnitInfoPanel* BuildUnitInfoPanel(platform::engine::Runtime& runtime, FlowSource flow, ui::RectTransform& parent) {
  // The component sits on an object of its own, apart from the visible root that Build creates.
  // Hiding the root on closing therefore does not deactivate the component.
  auto* panel = runtime.CreateGameObject("UnitInfoPanelManager")->AddComponent<UnitInfoPanel>();
  panel->Build(parent, std::move(flow));
  return panel;
}

UnitInfoPanel* BuildStandaloneUnitInfoPanel(platform::engine::Runtime& runtime, FlowSource flow,
                                            menu::shell::UIManager& shell) {
  auto* panel = BuildUnitInfoPanel(runtime, std::move(flow), shell.OverlayRoot());
  // The hooks below outlive this call, so they hold a Ref and test it each time; once the shell is
  // gone they do nothing.
  platform::engine::Ref<menu::shell::UIManager> shellRef(&shell);
  panel->setMainMenuSwipe = [shellRef](bool on) {
    if (auto* s = shellRef.get()) s->EnableMainMenuSwipe(on);
  };
  panel->setPage = [shellRef](bool isUnit) {
    if (auto* s = shellRef.get()) s->SetPage(isUnit ? core::CurrentPage::UnitInfo : core::CurrentPage::HeroInfo);
  };
  panel->setPrevPage = [shellRef] {
    if (auto* s = shellRef.get()) s->SetPrevPage();
  };
  // Makes this panel the one the deck manager opens. OnDestroy takes the entry back, but only if
  // it still points to this panel.
  if (auto* m = core::Service<DeckBuildingManager>::Get(runtime)) m->infoPanel = panel;
  return panel;
}

void UnitInfoPanel::Build(ui::RectTransform& parent, FlowSource flow) {
  flow_ = std::move(flow);
  culture_ = NumberCulture::Device();
  // The words the value formatters put in place of a number. They are read once here, so rows
  // drawn later use the language that was set when the panel was built.
  texts_.none = Localized(LocalizedStringEnum::NONE, "None");
  texts_.xfactor = Localized(LocalizedStringEnum::XFACTOR, "X-FACTOR");
  texts_.unaffected = Localized(LocalizedStringEnum::UNAFFECTED, "UNAFFECTED");
  root_ = ui::CreateUiObject("UnitInfoPanel", &parent);
  auto& root = ui::Rt(*root_);
  root.SetSizeDelta({1080, 1920});
  // Built beside the panel's root under the same parent, not inside it, so closing the panel does
  // not hide a popup that is open.
  abilityPopup_ = ui::CreateUiObject("UnitAbilityUnlockedPopup", &parent)->AddComponent<menu::shell::UnitAbilityUnlockedPopup>();
  abilityPopup_->Build(parent);
  // First child the dimming background (it closes too), second the sliding panel.
  auto* bg = Box("Background", root, {1080, 1920}, 0, {0, 0, 0, 0});
  mainImage_ = bg->GetComponent<ui::Image>();
  background_ = bg->AddComponent<ui::Button>();
  background_->onClick.AddListener([this] { CloseInfoPanel(); });
  // Escape closes the panel as its close button does, when that is on.
  root_->AddComponent<client::BackKeyCloses>()->close = [this] {
    if (close_->interactable()) CloseInfoPanel();
  };
  mainPanel_ = Box("MainPanel", root, {960, 1640}, kClosedY, kPanel);
  auto& p = ui::Rt(*mainPanel_);
  name_ = Label("Name", p, "", 60, {900, 80}, 760);
  rarity_ = Label("Rarity", p, "", 36, {600, 50}, 700);
  auto* picture = ui::CreateUiObject("Picture", &p);
  ui::Rt(*picture).SetSizeDelta({260, 260});
  ui::Rt(*picture).SetAnchoredPosition({-300, 530});
  picture_ = picture->AddComponent<ui::Image>();
  picture_->preserveAspect = true;
  picture_->raycastTarget = false;
  description_ = Label("Description", p, "", 28, {560, 150}, 560);
  ui::Rt(description_->gameObject()).SetAnchoredPosition({130, 560});
  levelBadge_ = Box("LevelBadge", p, {200, 70}, 440, kBlue);
  ui::Rt(*levelBadge_).SetAnchoredPosition({130, 440});
  level_ = Label("Level", ui::Rt(*levelBadge_), "", 36, {190, 60});
  upgradableBadge_ = Box("UpgradableBadge", ui::Rt(*levelBadge_), {200, 70}, 0, kGreen);
  // IsCardUpgradable reaches this text as the badge's first child, so nothing may be added to the
  // badge before it.
  Label("Level", ui::Rt(*upgradableBadge_), "", 36, {190, 60});
  heroShardBarIcon_ = Box("HeroShardBarIcon", p, {70, 70}, 440, kYellow);
  ui::Rt(*heroShardBarIcon_).SetAnchoredPosition({0, 440});
  auto* bar = Box("PieceBar", p, {360, 50}, 370, {0.1f, 0.1f, 0.1f, 1});
  ui::Rt(*bar).SetAnchoredPosition({130, 370});
  auto* fill = Box("Fill", ui::Rt(*bar), {360, 50}, 0, kBlue);
  pieceFill_ = fill->GetComponent<ui::Image>();
  pieceFill_->type = ui::Image::Type::Filled;
  pieces_ = Label("Pieces", ui::Rt(*bar), "", 32, {350, 46});
  auto* specs = ui::CreateUiObject("Specs", &p);
  // Every row becomes a child of Specs in index order. Later draws may move the critical damage
  // row to the end, so the child order and the order in rows_ can differ; code that cares about
  // screen order walks the children. The XP label is handed to each row for its count-up.
  for (int32_t i = 0; i < kRows; ++i) {
    auto* row = ui::CreateUiObject("Row" + std::to_string(i), &ui::Rt(*specs));
    rows_[static_cast<size_t>(i)] = row->AddComponent<InfoSpecInterface>();
    rows_[static_cast<size_t>(i)]->Build(ui::Rt(*specs), i);
    rows_[static_cast<size_t>(i)]->xpPointsLabel = Localized(LocalizedStringEnum::XPPOINTS, "XP Points");
  }
  // One button serves both kinds of card; the kind is read from card_ at the tap, so it follows
  // whatever was drawn last.
  levelButton_ = SmallButton("LevelButton", p, "1", {-300, -530}, {200, 90}, kButtonFit, [this] {
    if (card_.isUnit) OnUnitLevelIncreasePressed();
    else OnHeroLevelIncreasePressed();
  });
  levelButtonText_ = TextOf(levelButton_);
  powerUpButton_ =
      SmallButton("PowerUpButton", p, "", {-60, -530}, {240, 90}, kButtonFit, [this] { OnManaPowerUpPressed(); });
  mergeButton_ =
      SmallButton("MergeButton", p, "", {200, 530 - 1060}, {260, 90}, kButtonFit, [this] { OnMergeIncreasePressed(); });
  // One drawn step per previewed level: mana blue for the power-up, gold for the merge.
  auto& sprites = ui::UiSystem::Of(runtime()).sprites();
  const std::string step = battle::screen::MenuMarkSprite(sprites, battle::screen::MenuMark::Step);
  // Spreads n marks evenly around the button's centre, 32 apart: five marks stand at -64, -32, 0,
  // 32 and 64. They take no raycasts, so a tap on a mark still reaches the button.
  auto marks = [&step](ui::Button* b, int n, Color colour, std::vector<GameObject*>& out) {
    for (int i = 0; i < n; ++i) {
      auto* m = Box("Mark" + std::to_string(i), ui::Rt(b->gameObject()), {30, 30}, 0, colour);
      ui::Rt(*m).SetAnchoredPosition({-16.0f * static_cast<float>(n - 1) + 32.0f * static_cast<float>(i), 0});
      auto* image = m->GetComponent<ui::Image>();
      image->SetSprite(step);
      image->raycastTarget = false;
      out.push_back(m);
    }
  };
  // Five and six marks match the wrap of the counters in OnManaPowerUpPressed and
  // OnMergeIncreasePressed. Changing one number means changing the other.
  marks(powerUpButton_, 5, kManaStep, powerUpMarks_);
  marks(mergeButton_, 6, kMergeStep, mergeMarks_);
  awakenFirst_ = SmallButton("AwakenFirstButton", p, "I", {340, 440}, {90, 90}, kButtonFit, {});
  awakenSecond_ = SmallButton("AwakenSecondButton", p, "II", {440, 440}, {90, 90}, kButtonFit, {});
  // A locked awakening: the button dimmed under a drawn padlock.
  const std::string lock = battle::screen::MenuMarkSprite(sprites, battle::screen::MenuMark::Lock);
  for (size_t i = 0; i < 2; ++i) {
    auto* button = i == 0 ? awakenFirst_ : awakenSecond_;
    awakenLocks_[i] = Box("Lock", ui::Rt(button->gameObject()), {90, 90}, 0, {0, 0, 0, 0.6f});
    auto* padlock = Box("Padlock", ui::Rt(*awakenLocks_[i]), {56, 56}, 0, {0.9f, 0.9f, 0.95f, 1});
    padlock->GetComponent<ui::Image>()->SetSprite(lock);
    padlock->GetComponent<ui::Image>()->raycastTarget = false;
  }
  upgrade_ =
      SmallButton("UpgradeButton", p, "", {-220, -650}, {400, 120}, kButtonFit, [this] { OnUpgradeButtonClicked(); });
  upgradeImage_ = upgrade_->gameObject().GetComponent<ui::Image>();
  price_ = TextOf(upgrade_);
  discount_ = &Label("Discount", ui::Rt(upgrade_->gameObject()), "", 28, {120, 40}, 50)->gameObject();
  slash_ = Box("Slash", ui::Rt(upgrade_->gameObject()), {200, 6}, 0, kRed);
  summon_ = SmallButton("SummonButton", p, "SUMMON", {-220, -650}, {400, 120}, kButtonFit,
                        [this] { OnSummonButtonClicked(); });
  summonImage_ = summon_->gameObject().GetComponent<ui::Image>();
  use_ = SmallButton("UseButton", p, "USE", {220, -650}, {400, 120}, kButtonFit, [this] {
    Click();
    if (auto* m = Manager()) m->UseCardProcessFromInfoPanel(card_.ModelIndex, card_.isUnit);
  });
  useImage_ = use_->gameObject().GetComponent<ui::Image>();
  useText_ = TextOf(use_);
  previous_ = SmallButton("PreviousButton", p, "<", {-380, -770}, {160, 100}, kButtonFit, [this] {
    if (auto* m = Manager()) m->ShowPreviousCard(card_);
  });
  close_ = SmallButton("CloseButton", p, "CLOSE", {0, -770}, {300, 100}, kButtonFit, [this] { CloseInfoPanel(); });
  next_ = SmallButton("NextButton", p, ">", {380, -770}, {160, 100}, kButtonFit, [this] {
    if (auto* m = Manager()) m->ShowNextCard(card_);
  });
  knowledge_ = SmallButton("KnowledgeButton", p, "?", {420, 760}, {90, 90}, kButtonFit, [this] {
    if (!knowledgeOnClick_) return;
    const auto* hub = backend::lobby::ResourceManager::Of(runtime());
    knowledgeOnClick_(hub ? (card_.isUnit ? hub->GetUnitID(card_.ModelIndex) : hub->GetHeroID(card_.ModelIndex)) : "",
                      card_.isUnit);
  });
  // The panel starts hidden with its buttons off; Open shows it and the end of its slide turns the
  // buttons on.
  ToggleAllButtons(false);
  Show(mainPanel_, false);
  Show(root_, false);
}

void UnitInfoPanel::OnDestroy() {
  // The deck manager outlives the menu scene that holds the panel.
  if (auto* m = Manager(); m && m->infoPanel == this) m->infoPanel = nullptr;
  // These tweens work on this panel's widgets or call back into it, so they must not run on after
  // it is destroyed.
  for (auto* t : {&slide_, &fade_, &upgradeDelay_, &summonDelay_, &shine_}) t->Kill();
}

// Looked up on each use and not kept, since the manager has its own lifetime. The result may be
// null, and callers test it.
DeckBuildingManager* UnitInfoPanel::Manager() const { return core::Service<DeckBuildingManager>::Get(runtime()); }
CardManager* UnitInfoPanel::Cards() const { return CardManager::Of(runtime()); }

void UnitInfoPanel::SetKnowledgeButton(std::function<void(const std::string&, bool)> knowledgeOnClick) {
  knowledgeOnClick_ = std::move(knowledgeOnClick);
}

// Most buttons only lose their interactivity. The two arrows are hidden as well when disabled, and
// they stay hidden throughout tutorial gameplay even when everything is enabled.
void UnitInfoPanel::ToggleAllButtons(bool enabled) {
  for (auto* b : {levelButton_, powerUpButton_, mergeButton_, use_, close_, upgrade_, summon_, knowledge_})
    if (b) b->SetInteractable(enabled);
  background_->SetInteractable(enabled);
  next_->SetInteractable(enabled);
  previous_->SetInteractable(enabled);
  ShowButton(next_, enabled && !isTutorialGameplay());
  ShowButton(previous_, enabled && !isTutorialGameplay());
}

// Turns everything off and then sets a single button: type 1 is close, type 0 is upgrade. Any
// other type, or active false, leaves the whole panel off.
void UnitInfoPanel::TutorialButtonToggle(bool active, int32_t buttonType) {
  ToggleAllButtons(false);
  if (buttonType == 1) close_->SetInteractable(active);
  if (buttonType == 0) upgrade_->SetInteractable(active);
}

// ---------------------------------------------------------------------------
// opening and closing

bool UnitInfoPanel::MenuTutorialHoldsButtons() {
  return battle::screen::MainMenuTutorialManager::Instance() &&
         runtime().settings().GetInt("tutorialChestCycleCompleted") != 1;
}

bool UnitInfoPanel::isOpen() const { return root_ && root_->activeSelf(); }

// The common start of both ways of opening. The buttons go off first and come back when the slide
// arrives, so a tap cannot act on a panel still in motion.
void UnitInfoPanel::Open(const CardData& card, bool outside) {
  Sound("ui_transition_up");
  ToggleAllButtons(false);
  if (setMainMenuSwipe) setMainMenuSwipe(false);
  Show(root_, true);
  Show(mainPanel_, true);
  scrolling_ = true;
  isOpenedFromOutside_ = outside;
  // A panel reopened while it is still closing must lose the old slide here, since that slide's
  // end would hide the panel that has just been shown.
  fade_.Kill();
  slide_.Kill();
  fade_ = ui::TweenFade(*mainImage_, 0.45f, kFadeSeconds);
  slide_ = ui::TweenAnchorPos(ui::Rt(*mainPanel_), {0, 0}, kSlideSeconds)
               .SetEase(platform::tween::Ease::OutCubic)
               .OnComplete([this] {
                 // While the menu tutorial runs its first chest cycle it enables single buttons itself.
                 if (!MenuTutorialHoldsButtons()) {
                   // The order matters: ToggleAllButtons(true) shows the arrows again, so they are
                   // hidden after it when the panel was opened from outside the deck page, where
                   // there is no neighbouring card to step to.
                   ToggleAllButtons(true);
                   if (isOpenedFromOutside_) {
                     ShowButton(next_, false);
                     ShowButton(previous_, false);
                   }
                 }
                 scrolling_ = true;
               });
  (void)card;
}

// Chooses the action buttons by the card's state. An unlocked unit or a summoned hero gets
// upgrade, an unsummoned hero gets summon, and a locked unit gets neither.
void UnitInfoPanel::OpenInfoPanel(const CardData& card, bool isInDeck) {
  Open(card, false);
  const bool unlockedUnit = card.isUnit && card.isUnlocked;
  const bool summonedHero = !card.isUnit && card.summoned;
  ShowButton(upgrade_, unlockedUnit || summonedHero);
  ShowButton(summon_, !card.isUnit && !card.summoned);
  // Green needs both enough pieces and an unlocked arena. The colour is only a hint:
  // OnSummonButtonClicked tests both conditions itself.
  summonImage_->SetColor(card.currentPieces >= card.upgradePieceCost && card.isArenaUnlocked ? kGreen : kGrey);
  // Follows the upgrade button set just above, so use appears only for a card the player has, and
  // not for one already in the deck. Shown needs an active parent, which Open has provided by now.
  ShowButton(use_, Shown(upgrade_) && !isInDeck);
  card_ = card;
  DrawInfoPanel(card, isInDeck, "");
}

// For a view without actions: the three action buttons stay hidden. An event id also changes the
// level that is shown, through ShownLevel.
void UnitInfoPanel::OpenInfoPanelOutsideDeckBuilding(const CardData& card, const std::string& eventId) {
  Open(card, true);
  ShowButton(upgrade_, false);
  ShowButton(use_, false);
  ShowButton(summon_, false);
  DrawInfoPanel(card, false, eventId);
}

// Count-ups are finished and rows reset at once, while the root stays visible until the slide has
// ended. The previous page is set right away, without waiting for the slide.
void UnitInfoPanel::CloseInfoPanel() {
  Sound("ui_transition_down");
  CompleteCountUps();
  for (auto* row : rows_) row->Reset();
  if (isTutorialGameplay() && TutorialRelease) TutorialRelease();
  fade_.Kill();
  slide_.Kill();
  fade_ = ui::TweenFade(*mainImage_, 0, kFadeSeconds);
  slide_ = ui::TweenAnchorPos(ui::Rt(*mainPanel_), {0, kClosedY}, kSlideSeconds)
               .SetEase(platform::tween::Ease::OutCubic)
               .OnComplete([this] {
                 Show(mainPanel_, false);
                 Show(root_, false);
                 // Reads isOpenedFromOutside_ before the flag is cleared two lines below. Swiping
                 // comes back only when the panel was opened from the deck page and no tutorial is
                 // being played.
                 if (setMainMenuSwipe && !isTutorialGameplay() && !isOpenedFromOutside_) setMainMenuSwipe(true);
                 scrolling_ = false;
                 isOpenedFromOutside_ = false;
               });
  if (setPrevPage) setPrevPage();
}

// ---------------------------------------------------------------------------
// drawing

int32_t UnitInfoPanel::ShownLevel(const CardData& card, const std::string& eventId) const {
  // Levels count from 1 and ranks from 0, so rank 4 is shown as level 5. With an event id the
  // event's cap replaces the card's own level.
  if (eventId.empty()) return card._RANK + 1;
  const auto* hub = backend::lobby::ResourceManager::Of(runtime());
  int32_t cap = -1;
  if (hub)
    cap = eventId == "random_kravo" ? EventCap(hub->tables().GameModeRandomKravoEvents, eventId, true)
                                    : EventCap(hub->tables().GameModeChallengeEvents, eventId, false);
  // A cap of 0 would be taken as a real cap; only a negative one means that the event is not in
  // its table.
  if (cap < 0) {
    platform::log::Warn("UnitInfoPanel: no game-mode event '{}'; the card's own level is shown", eventId);
    return card._RANK + 1;
  }
  return cap;
}

void UnitInfoPanel::DrawInfoPanel(const CardData& card, bool isCardInDeck, const std::string& eventId) {
  // Kept before anything is drawn, because the button handlers read card_ when they are tapped.
  card_ = card;
  eventId_ = eventId;
  if (setPage) setPage(card.isUnit);
  name_->SetText(ui::NoParse(card.localizedName));
  description_->SetText(ui::NoParse(card._DESCRIPTION));
  // A new card starts without previews: the level counter stands at the card's own rank and the
  // other two at 0. One mark stays lit for a counter of 0, since the marks show the counter plus
  // 1.
  levelCounter_ = card._RANK;
  manaCounter_ = mergeCounter_ = 0;
  ShowButton(levelButton_, eventId.empty());
  levelButtonText_->SetText(std::to_string(card._RANK + 1));
  ShowButton(powerUpButton_, card.isUnit);
  ShowButton(mergeButton_, card.isUnit);
  ShowMarks(powerUpMarks_, 1);
  ShowMarks(mergeMarks_, 1);
  Show(&picture_->gameObject(), true);
  // The large picture of the downloaded content, else the card's own.
  const std::string large = card.infoPanelImage.empty() ? std::string() : card.unitCard   ? card.unitCard->InfoPanelRenderedImage()
                                                                        : card.heroCard ? card.heroCard->InfoPanelRenderedImage()
                                                                                        : std::string();
  // The white pixel counts as no picture, so the card's own picture is drawn in its place. The
  // records are asked for a large one only when the card names an information-panel image.
  picture_->SetSprite(!large.empty() && large != core::AddressableHandler::whitePixel ? large : CardPicture(card));
  const bool grey = isCardInDeck && card.isUnlocked;
  useImage_->SetColor(grey ? kGrey : kButton);
  useText_->SetColor(grey ? kGrey : kWhite);
  // The local copy is put in range so it can index kRarities. The card keeps its own value, which
  // UpdateCardInfo tests again to leave out the stat rows.
  int rarity = static_cast<int>(card._RARITY);
  if (rarity < 0 || rarity > 3) {
    platform::log::Warn("UnitInfoPanel: card {} has rarity {} outside 0..3; drawn as Common without stat rows",
                        card.ModelIndex, rarity);
    rarity = 0;
  }
  const auto& look = kRarities[rarity];
  rarity_->SetText(Localized(look.key, look.text));
  rarity_->SetColor(look.color);
  ShowPrice(card);
  UpdateCardInfo(card, eventId, false);
}

// Sets the texts only; the price's colour comes from IsCardUpgradable. The discount label and the
// slash appear and go together.
void UnitInfoPanel::ShowPrice(const CardData& card) {
  const auto* cards = Cards();
  const bool discount = cards && cards->slashCashActive;
  Show(discount_, discount);
  Show(slash_, discount);
  if (discount && discount_)
    discount_->GetComponent<ui::Text>()->SetText(fmt::format("%{}", cards->slashClashDiscountAmount));
  // The card's cost is the one spent (the discount already applied), so the shown price is what the upgrade takes.
  if (card.isMaxRank) price_->SetText(Localized(LocalizedStringEnum::MAX, "MAX"));
  else price_->SetText(std::to_string(card.upgradeGoldCost));
}

// Redraws what depends on rank and pieces. For an event the bar is empty and reads, for a cap of
// 9, "0/9"; a card at its top rank has a full bar.
void UnitInfoPanel::UpdateCardInfo(const CardData& card, const std::string& eventId, bool isCardUpgrade) {
  const int32_t level = ShownLevel(card, eventId);
  IsCardUpgradable(card);
  if (!eventId.empty()) {
    pieces_->SetText(fmt::format("0/{}", level));
    pieceFill_->SetFillAmount(0);
  } else if (card.isMaxRank) {
    pieces_->SetText(Localized(LocalizedStringEnum::MAX, "MAX"));
    pieceFill_->SetFillAmount(1);
  } else {
    pieces_->SetText(fmt::format("{}/{}", card.currentPieces, card.upgradePieceCost));
    // 15 of 20 pieces fill the bar to 0.75, and 30 of 20 are held at 1. A cost of 0 gives a full
    // bar and avoids the division.
    pieceFill_->SetFillAmount(card.upgradePieceCost > 0 ? std::clamp(static_cast<float>(card.currentPieces) /
                                                                         static_cast<float>(card.upgradePieceCost),
                                                                     0.0f, 1.0f)
                                                        : 1.0f);
  }
  level_->SetText(std::to_string(level));
  levelButtonText_->SetText(std::to_string(level));
  const auto* hub = backend::lobby::ResourceManager::Of(runtime());
  const int rarity = static_cast<int>(card._RARITY);
  const bool badRarity = rarity < 0 || rarity > 3;
  if (card.isUnit) {
    const auto* specs = hub ? &hub->tables().UnitSpecList : nullptr;
    // Without tables the iterator is only a default value. The next line tests specs before it
    // compares the iterator, and that order has to stay.
    const auto it = specs ? specs->find(card.ModelIndex) : decltype(specs->find(0)){};
    if (badRarity || !specs || it == specs->end()) {
      if (!badRarity)
        platform::log::Warn("UnitInfoPanel: unit {} has no spec list; no stat rows", card.ModelIndex);
      // Also empties registered_, so the preview buttons find no rows left over from the previous
      // card.
      ResetRows();
    } else {
      UnitInfoPanelSpecOverwrite(card, it->second, level);
    }
    const auto* model = hub ? hub->UnitModelAt(card.ModelIndex) : nullptr;
    const bool awake = model && model->is_awakeable;
    ShowButton(awakenFirst_, awake);
    ShowButton(awakenSecond_, awake);
    // The first awakening opens at level 9 and the second at level 11: level 8 shows both locks,
    // level 9 or 10 only the second. The level is the shown one, so an event's cap decides here
    // too.
    Show(awakenLocks_[0], level < 9);
    Show(awakenLocks_[1], level < 11);
    // An upgrade that reaches an ability's level announces it.
    auto* record = hub ? const_cast<backend::lobby::ResourceManager*>(hub)->UnitCard(card.ModelIndex) : nullptr;
    // Only AfterUpgrade passes isCardUpgrade as true; merely opening or browsing cards never
    // brings up the popup. It is moved to the front first so the panel does not cover it.
    if (isCardUpgrade && awake && record && abilityPopup_) {
      abilityPopup_->gameObject().transform().SetAsLastSibling();
      abilityPopup_->OpenUnitAbilityUnlockedPopup(*model, *record, level);
    }
  } else {
    const auto* specs = hub ? &hub->tables().HeroSpecList : nullptr;
    const auto it = specs ? specs->find(card.ModelIndex) : decltype(specs->find(0)){};
    if (badRarity || !specs || it == specs->end()) {
      if (!badRarity)
        platform::log::Warn("UnitInfoPanel: hero {} has no spec list; no stat rows", card.ModelIndex);
      ResetRows();
    } else {
      HeroInfoPanelSpecOverwrite(card, it->second, level);
    }
    const bool ability = card.heroCard && card.heroCard->hasAbility;
    ShowButton(awakenFirst_, ability);
    ShowButton(awakenSecond_, ability);
    Show(awakenLocks_[0], false);
    Show(awakenLocks_[1], false);
  }
  // Comes after the rows are filled, because filling decides which of them are shown and in what
  // order.
  LayoutRows();
}

// Returns nothing: it paints the badges, the button, the price and the bar from the flags on the
// card. The order of the cases is the rule, with top rank first, then ready to upgrade, then short
// of gold alone, then everything else. An unsummoned hero shows the shard icon in place of the
// level badge, unless it is at the top rank.
void UnitInfoPanel::IsCardUpgradable(const CardData& card) {
  const bool unsummonedHero = !card.isUnit && !card.summoned;
  auto badge = [&](bool upgradable) {
    Show(levelBadge_, !unsummonedHero || card.isMaxRank);
    Show(upgradableBadge_, upgradable);
    Show(heroShardBarIcon_, unsummonedHero && !card.isMaxRank);
    upgradableBadge_->transform().GetChild(0)->gameObject().GetComponent<ui::Text>()->SetText(
        std::to_string(card._RANK + 1));
  };
  if (card.isMaxRank) {
    badge(false);
    upgradeImage_->SetColor(kDisabled);
    price_->SetColor(kWhite);
    pieceFill_->SetColor(kBlue);
  } else if (card.isUpgradable) {
    badge(true);
    upgradeImage_->SetColor(kGreen);
    price_->SetColor(kWhite);
    pieceFill_->SetColor(kGreen);
  } else if (card.canShowGoldNotEnough) {
    badge(!unsummonedHero);
    // Short of gold only: button and bar stay green, and the red price tells what is lacking. The
    // button still answers a tap, and OnUpgradeButtonClicked then leads to the gold message.
    upgradeImage_->SetColor(kGreen);
    price_->SetColor(kRed);
    pieceFill_->SetColor(kGreen);
  } else {
    badge(false);
    upgradeImage_->SetColor(kDisabled);
    price_->SetColor(kGrey);
    pieceFill_->SetColor(kBlue);
  }
  // A full bar (the copies are there) carries the menu's shared shine.
  const bool full = !card.isMaxRank && (card.isUpgradable || card.canShowGoldNotEnough);
  // The material is also the switch for SetPieceShine, which moves the shine only while the bar
  // has one. A bar that is not full gets none.
  pieceFill_->SetSharedMaterial(full ? std::make_shared<ui::Material>("BarShine") : nullptr);
}

void UnitInfoPanel::SetPieceShine(float t) {
  if (pieceFill_->enabled() && pieceFill_->sharedMaterial())
    pieceFill_->material().SetFloat(ui::Image::kShineProperty, t);
}

std::vector<InfoSpecInterface*> UnitInfoPanel::ValueRows(size_t count) const {
  std::vector<InfoSpecInterface*> rows;
  for (size_t i = 0; i < count && i < rows_.size(); ++i) rows.push_back(rows_[i]);
  return rows;
}

// ---------------------------------------------------------------------------
// stat rows

void UnitInfoPanel::ResetRows() {
  // Rows and registrations are dropped together. An entry kept past the reset would let a preview
  // button write an old card's numbers into a row now used for something else.
  registered_.clear();
  for (auto* row : rows_) row->Reset();
}

void UnitInfoPanel::LayoutRows() {
  // Shown rows top to bottom in sibling order.
  int32_t at = 0;
  // Closes the gaps that hidden rows leave: if the third child is hidden, the fourth moves up to
  // 122. It walks the children, not rows_, so a row moved to the end of the siblings is also drawn
  // last.
  for (int32_t i = 0; i < kRows; ++i) {
    auto* t = rows_[0]->transform().parent()->GetChild(i);
    if (!t || !t->gameObject().activeSelf()) continue;
    ui::Rt(t->gameObject()).SetAnchoredPosition({0, kRowsTop - kRowHeight * static_cast<float>(at++)});
  }
}

bool UnitInfoPanel::IsCritRow(const InfoSpecInterface* row) const {
  // The row is recognised by its label, so the key and the fallback text must be the same as in
  // CriticalDamageRow, which writes it. A stat from the tables with that label is treated the same
  // way.
  return row && row->name() == Localized(LocalizedStringEnum::CRITICALDAMAGE, "Critical Damage");
}

bool UnitInfoPanel::CriticalDamageRow(const CardData& card, int32_t at) {
  const auto* cards = Cards();
  const int32_t maxRank = cards ? cards->MaxRank() : 0;
  // The top rank has no next upgrade to grant critical damage.
  if (card._RANK >= maxRank) return false;
  // Reached only below the top rank. Without a card manager the top rank counts as 0, so the test
  // above has already returned for any rank from 0 up, and cards can be used below.
  auto* row = rows_[static_cast<size_t>(at)];
  const std::string label = Localized(LocalizedStringEnum::CRITICALDAMAGE, "Critical Damage");
  row->SetSpecInitial("critIcon", label, fmt::format("+{}%", card.rewardedCritDamage));
  row->SetShine(true);
  row->SetSpecFrameUpgradable(false);
  UnitSpec made;
  made.name = label;
  made.specVal = static_cast<float>(card.rewardedCritDamage);
  // The increase reads the next row only when that rank can still be upgraded from.
  made.upgradeVal = card._RANK + 1 < maxRank ? static_cast<float>(cards->GetCriticalDamageReward(card._RANK + 1, card._RARITY) -
                                                                cards->GetCriticalDamageReward(card._RANK, card._RARITY))
                                             : 0;
  // The preview handlers look for types 1 and 2, so 3 keeps this row out of both their percentage
  // and their factor branches.
  made.powerUpValType = made.mergeValType = 3;
  made.upgradeValType = 0;
  // Registered like a stat from the tables, so the level preview and the count-up also reach it.
  // The caller still has to move the row to the end.
  registered_.push_back({row, made, std::nullopt});
  return true;
}

// Fills the rows from the top: faction if shown, type, target, critical damage, then the card's
// stats. A second pass rewrites the rows that depend on the base damage, since the base may stand
// after them in the list.
void UnitInfoPanel::UnitInfoPanelSpecOverwrite(const CardData& card, const std::vector<UnitSpec>& specs,
                                               int32_t cardLevel) {
  ResetRows();
  const auto* root = core::ClientManager::Instance();
  // Inside a game mode growth is shown by the row's frame alone. Outside of one, the rows get the
  // shine and the increase text instead.
  isInfoPanelThroughEvents_ = root && !root->GameModeId().empty();
  const bool events = isInfoPanelThroughEvents_;
  // The number of upgrades above the starting rank: level 10 with a starting rank of 3 gives 10 -
  // 3 - 1 = 6. For the card's own level this equals its rank minus the starting rank.
  const int32_t d = cardLevel - card.startingRank - 1;
  const auto* hub = backend::lobby::ResourceManager::Of(runtime());
  const auto* model = hub ? hub->UnitModelAt(card.ModelIndex) : nullptr;
  const auto* user = core::User::Instance();
  int32_t f = 0;
  // From 200 trophies on, the faction takes the first row and f moves the others down by one, so
  // the stats start at row 4 and not at row 3.
  if (user && user->Trophy > 199) {
    auto* row = rows_[0];
    const auto faction = hub ? hub->GetFaction(card.factionId) : backend::lobby::FactionData{};
    row->SetSpecInitial("faction_" + card.factionId, Localized(LocalizedStringEnum::FACTION, "Faction"), faction.name);
    row->ClearButtonOnClick();
    // The faction's card list of the deck page, unless a caller hooked its own.
    row->SetButtonOnClick([this, id = card.factionId] {
      if (openFactionUnitsPanel) openFactionUnitsPanel(id);
      else if (auto* m = Manager()) m->OpenFactionShowcasePanel(id);
    });
    f = 1;
  }
  rows_[static_cast<size_t>(f)]->SetSpecInitial("typeIcon", Localized(LocalizedStringEnum::TYPE, "Type"),
                                                model ? model->GetTypeText() : "");
  rows_[static_cast<size_t>(f + 1)]->SetSpecInitial("targetingIcon", Localized(LocalizedStringEnum::TARGET, "Target"),
                                                    model ? model->GetTargetingText() : "");
  InfoSpecInterface* crit = nullptr;
  // The slot for critical damage is kept free even when it is not filled. It then stays hidden,
  // and LayoutRows closes the gap.
  if (!events && CriticalDamageRow(card, f + 2)) crit = rows_[static_cast<size_t>(f + 2)];
  for (size_t i = 0; i < specs.size(); ++i) {
    const size_t at = static_cast<size_t>(f + 3) + i;
    if (at >= rows_.size()) {
      platform::log::Warn("UnitInfoPanel: unit {} has {} stats, more than the {} rows; the rest are not shown",
                          card.ModelIndex, specs.size(), rows_.size());
      break;
    }
    auto* row = rows_[at];
    const auto& spec = specs[i];
    // Registered before the checks below, because a stat without level growth may still change
    // with power-ups or merges.
    registered_.push_back({row, spec, std::nullopt});
    row->SetSpecInitial(spec, d, culture_, texts_);
    // These rows keep the plain look and the hidden increase from SetSpecInitial: critical damage,
    // stats that do not grow, and cards at the top rank.
    if (IsCritRow(row) || spec.upgradeVal == 0 || card.isMaxRank) continue;
    row->SetSpecFrameUpgradable(events);
    row->SetShine(!events);
    row->SetIncrease(UnitIncreaseText(spec, row->increase(), culture_), spec.upgradeVal, !events);
  }
  // Moves the row to the bottom of the list on screen. Its place in rows_ does not change.
  if (crit) crit->transform().SetAsLastSibling();
  // Rows that are a percentage of the base damage show as damage.
  const auto base = std::find_if(registered_.begin(), registered_.end(),
                                 [](const Registered& r) { return r.spec.is_base_damage; });
  // Without a base damage stat there is nothing to take a percentage of, so the rows keep the text
  // from the first pass.
  if (base == registered_.end()) return;
  for (auto& r : registered_) {
    if (!r.spec.is_proportional_damage) continue;
    std::string value = std::to_string(ProportionalValue(r.spec, base->spec, d));
    AppendPreviewSuffix(base->spec, value);
    r.row->SetValue(value);
    // The shown damage grows if either the percentage or the base grows, so the row is skipped
    // only when neither does or the card is at its top rank.
    if ((r.spec.upgradeVal == 0 && base->spec.upgradeVal == 0) || card.isMaxRank) continue;
    const int64_t change = ProportionalChange(r.spec, base->spec, d, r.spec.upgradeVal, base->spec.upgradeVal);
    std::string text = std::to_string(change);
    AppendPreviewSuffix(base->spec, text);
    // Only a gain needs a sign added: 12 becomes "+12", while -4 already carries its minus and 0
    // stays bare.
    r.row->SetIncrease(change > 0 ? "+" + text : text, static_cast<float>(change), !events);
    r.row->SetSpecFrameUpgradable(events);
    r.row->SetShine(!events);
  }
}

// The hero's layout is fixed: cooldown in row 0, critical damage in row 1, the stats from row 2
// on. Row 1 stays hidden when there is no critical damage to show.
void UnitInfoPanel::HeroInfoPanelSpecOverwrite(const CardData& card, const std::vector<HeroSpec>& specs,
                                               int32_t cardLevel) {
  ResetRows();
  const auto* root = core::ClientManager::Instance();
  isInfoPanelThroughEvents_ = root && !root->GameModeId().empty();
  const bool events = isInfoPanelThroughEvents_;
  const int32_t d = cardLevel - card.startingRank - 1;
  const auto* hub = backend::lobby::ResourceManager::Of(runtime());
  const auto* hero = hub ? hub->HeroAt(card.ModelIndex) : nullptr;
  const auto* cards = Cards();
  const bool top = card._RANK >= (cards ? cards->MaxRank() : 0);
  const float cooldown = hero ? hero->cooldown : 0, cooldownUpgrade = hero ? hero->cooldownUpgrade : 0;
  const std::string label = Localized(LocalizedStringEnum::COOLDOWN, "Cooldown");
  auto* first = rows_[0];
  // A cooldown of 20 with an upgrade of -0.5 stands at 18 after four upgrades, since d multiplies
  // the change per rank.
  first->SetSpecInitial("cooldownIcon", label,
                        NumberText(cooldown + cooldownUpgrade * static_cast<float>(d), culture_) + "s");
  InfoSpecInterface* crit = nullptr;
  if (!top) {
    first->SetIncrease(NumberText(cooldownUpgrade, culture_) + "s", cooldownUpgrade, !events);
    first->SetShine(!events);
    first->SetSpecFrameUpgradable(events);
    HeroSpec made;
    made.specVal = cooldown;
    made.fieldValue = "duration";
    made.upgradeVal = cooldownUpgrade;
    made.name = label;
    // The previews work on UnitSpec, so the hero's numbers are copied into one. The original is
    // registered beside it, because the count-up needs the hero's own formatter.
    UnitSpec asUnit;
    asUnit.name = made.name;
    asUnit.fieldValue = made.fieldValue;
    asUnit.specVal = made.specVal;
    asUnit.upgradeVal = made.upgradeVal;
    registered_.push_back({first, asUnit, made});
    if (!events && CriticalDamageRow(card, 1)) crit = rows_[1];
  }
  for (size_t i = 0; i < specs.size(); ++i) {
    const size_t at = i + 2;
    if (at >= rows_.size()) break;
    auto* row = rows_[at];
    const auto& spec = specs[i];
    // Only fields a hero stat has are copied. The power-up and merge fields keep their defaults,
    // and the buttons that use them are hidden for heroes.
    UnitSpec asUnit;
    asUnit.name = spec.name;
    asUnit.fieldValue = spec.fieldValue;
    asUnit.specVal = spec.specVal;
    asUnit.upgradeVal = spec.upgradeVal;
    asUnit.specValType = spec.specValType;
    asUnit.upgradeValType = spec.upgradeValType;
    asUnit.icon = spec.icon;
    registered_.push_back({row, asUnit, spec});
    static constexpr const char* kIcons[] = {"damageIcon", "attackSpeedIcon", "cooldownIcon", "buffAttributeIcon"};
    row->SetSpecInitial(spec.icon >= 0 && spec.icon <= 3 ? kIcons[spec.icon] : "", TitleCase(spec.name),
                        HeroValueText(spec, ValueAt(spec, d), "", culture_, texts_));
    if (IsCritRow(row) || spec.upgradeVal == 0 || card.isMaxRank) continue;
    row->SetSpecFrameUpgradable(events);
    row->SetShine(!events);
    row->SetIncrease(HeroIncreaseText(spec, "", culture_, texts_), spec.upgradeVal, !events);
  }
  if (crit) crit->transform().SetAsLastSibling();
  // Runs after the loop that marked growth, and takes the marks back from a hero who is not
  // summoned. Such a card shows its values but promises no upgrade.
  if (!card.summoned)
    for (auto* row : rows_) {
      row->SetShine(false);
      row->SetSpecFrameDefault();
      row->SetIncrease(row->increase(), 0, false);
    }
}

// ---------------------------------------------------------------------------
// previews

void UnitInfoPanel::ShowMarks(std::vector<GameObject*>& marks, int32_t n) {
  // Starts at 1, so the first mark is never switched off. An n of 3 lights marks 0 to 2, and an n
  // above the number of marks lights them all.
  for (size_t i = 1; i < marks.size(); ++i) Show(marks[i], false);
  for (int32_t i = 0; i < n && static_cast<size_t>(i) < marks.size(); ++i) Show(marks[static_cast<size_t>(i)], true);
}

int32_t UnitInfoPanel::ShownMarks(bool powerUp) const {
  const auto& marks = powerUp ? powerUpMarks_ : mergeMarks_;
  return static_cast<int32_t>(std::count_if(marks.begin(), marks.end(), [](GameObject* m) { return m->activeSelf(); }));
}

// The value at the card's real rank, without any preview. The factor texts start from it and
// receive the preview sums separately.
float UnitInfoPanel::Current(const Registered& r) const {
  return ValueAt(r.spec, card_._RANK - card_.startingRank);
}

// Ends a preview on one row: plain frame, no shine, hidden preview. If the stat can grow, the row
// then gets back the marks it had when drawn. In a game mode that means the frame, otherwise the
// shine and the increase.
void UnitInfoPanel::PlainThenUpgradable(const Registered& r, bool upgradable) {
  r.row->SetSpecFrameDefault();
  r.row->SetShine(false);
  r.row->SetPreview(r.row->preview(), false);
  if (!upgradable) return;
  r.row->SetSpecFrameUpgradable(isInfoPanelThroughEvents_);
  r.row->SetShine(!isInfoPanelThroughEvents_);
  const bool showIncrease = !isInfoPanelThroughEvents_ && !IsCritRow(r.row);
  // IncreaseLook has hidden the increase, and a hidden one reads as empty, so the text is written
  // anew from the spec. An increase still on show is kept as it is.
  r.row->SetIncrease(r.row->increase().empty() ? UnitIncreaseText(r.spec, "", culture_) : r.row->increase(),
                     r.spec.upgradeVal, showIncrease);
}

namespace {
// The look during a preview. The increase is hidden because the preview column now carries the
// change, and showing both would read as two separate gains.
void IncreaseLook(InfoSpecInterface& row) {
  row.SetSpecFrameIncrease();
  row.SetShine(true);
  row.SetIncrease(row.increase(), 0, false);
}
}  // namespace

// Steps the previewed level by one. With a top rank of 14 and a card at rank 11, the counter runs
// 12, 13, 14 and then returns to 11. A card already at the top has nothing to preview.
void UnitInfoPanel::LevelStep(bool hero) {
  if (card_.isMaxRank) return;
  Click();
  const auto* cards = Cards();
  const int32_t maxRank = cards ? cards->MaxRank() : 0;
  // Past the table's last level the preview comes back to the card's own.
  levelCounter_ = levelCounter_ >= maxRank ? card_._RANK : levelCounter_ + 1;
  levelButtonText_->SetText(std::to_string(levelCounter_ + 1));
  const bool atOwn = levelCounter_ == card_._RANK;
  if (atOwn)
    for (auto& r : registered_) {
      r.row->currentLevelSum = 0;
      // A row still under a power-up or merge preview keeps its look; the loop below writes it
      // again without the level part.
      if (r.row->currentManaSum != 0 || r.row->currentMergeSum != 0) continue;
      PlainThenUpgradable(r, r.spec.upgradeVal != 0);
    }
  for (auto& r : registered_) {
    if (r.spec.upgradeVal == 0) continue;
    auto& row = *r.row;
    // Computed from the counter each time and not added up, so repeated taps cannot drift. An
    // increase of 5 per rank, previewed two ranks up, gives 10.
    row.currentLevelSum = r.spec.upgradeVal * static_cast<float>(levelCounter_ - card_._RANK);
    IncreaseLook(row);
    // Undoes the look set on the line above when no preview is left on the row. SetPreview further
    // down then hides its text, as the look is no longer Increase.
    if (row.currentLevelSum == 0 && row.currentManaSum == 0 && row.currentMergeSum == 0) PlainThenUpgradable(r, true);
    const float t = row.Sum();
    std::string text;
    if (r.spec.upgradeValType == 1) {
      text = SumDecimalText(t, t, culture_) + "%";
      if (r.spec.upgradeVal > 0) text = "+" + SumDecimalText(row.currentLevelSum, t, culture_) + "%";
    } else {
      text = t > 0 ? "+" + SumDecimalText(t, t, culture_) : SumDecimalText(t, t, culture_);
    }
    if (!hero && r.spec.mergeValType == 2 && row.currentMergeSum > 0)
      text = XFactorText(r.spec, Current(r), row.currentLevelSum, row.currentManaSum, row.currentMergeSum, culture_);
    AppendPreviewSuffix(r.spec, text);
    row.SetPreview(text, row.look() == InfoSpecInterface::Look::Increase);
    // Critical damage has no preview column. The reward is written in the value's place, yellow
    // while it is a preview and white at the card's own level.
    if (IsCritRow(r.row) && cards) {
      const int32_t reward = atOwn ? cards->GetCriticalDamageReward(card_._RANK, card_._RARITY)
                                   : cards->GetCriticalDamageReward(levelCounter_ - 1, card_._RARITY);
      row.currentLevelSum = static_cast<float>(reward);
      row.SetPreview(row.preview(), false);
      row.SetValue(fmt::format("+{}%", reward));
      row.SetValueColor(atOwn ? kWhite : kYellow);
    }
  }
  if (!hero) {
    ProportionalRows(false);
    return;
  }
  // The rest puts a hero's rows back once the counter has returned to the card's own rank. Only a
  // summoned hero gets shine and increase again, matching what HeroInfoPanelSpecOverwrite drew.
  if (!atOwn) return;
  for (auto* row : rows_) {
    if (!card_.summoned) row->SetSpecFrameDefault();
    row->SetShine(card_.summoned && row->shown() && row->look() != InfoSpecInterface::Look::Default);
    row->SetIncrease(row->increase(), 0, card_.summoned && !row->increase().empty());
  }
}

void UnitInfoPanel::OnUnitLevelIncreasePressed() { LevelStep(false); }
void UnitInfoPanel::OnHeroLevelIncreasePressed() { LevelStep(true); }

void UnitInfoPanel::OnManaPowerUpPressed() {
  Click();
  // Runs 0, 1, 2, 3, 4 and back to 0, with one mark more lit than the counter says. The fifth tap
  // therefore clears the power-up preview.
  manaCounter_ = (manaCounter_ + 1) % 5;
  ShowMarks(powerUpMarks_, manaCounter_ + 1);
  const bool upgradableAllowed = !card_.isMaxRank;
  if (manaCounter_ == 0)
    for (auto& r : registered_) {
      r.row->currentManaSum = 0;
      // The power-up part is gone, but a level or merge preview may still hold the row, and then
      // its look must stay.
      if (r.row->currentLevelSum != 0 || r.row->currentMergeSum != 0) continue;
      PlainThenUpgradable(r, upgradableAllowed && r.spec.upgradeVal != 0);
    }
  for (auto& r : registered_) {
    if (r.spec.powerUpVal == 0) continue;
    auto& row = *r.row;
    // A power-up value of 2.5 gives 7.5 on the third tap. The level and merge parts are stored
    // separately on the row, so the three previews can be combined in any order of taps.
    row.currentManaSum = r.spec.powerUpVal * static_cast<float>(manaCounter_);
    IncreaseLook(row);
    if (row.Sum() == 0 && row.currentManaSum == 0 && row.currentLevelSum == 0 && row.currentMergeSum == 0)
      PlainThenUpgradable(r, upgradableAllowed && r.spec.upgradeVal != 0);
    const float t = row.Sum();
    std::string text = SumDecimalText(t, t, culture_);
    if (r.spec.powerUpVal > 0) text = "+" + text;
    if (r.spec.powerUpValType == 1) text += "%";
    // A stat that merges by a factor cannot be shown as a plain sum, so once a merge is previewed
    // the text is worked out from the current value and all three parts.
    if (r.spec.mergeValType == 2 && row.currentMergeSum > 0)
      text = XFactorText(r.spec, Current(r), row.currentLevelSum, row.currentManaSum, row.currentMergeSum, culture_);
    AppendPreviewSuffix(r.spec, text);
    row.SetPreview(text, row.look() == InfoSpecInterface::Look::Increase);
  }
  // Comes after the loop because the damage rows read the base row's sums, which the loop has just
  // changed.
  ProportionalRows(true);
}

void UnitInfoPanel::OnMergeIncreasePressed() {
  Click();
  // Six states, 0 to 5, for the six merge marks; the sixth tap returns to 0.
  mergeCounter_ = (mergeCounter_ + 1) % 6;
  ShowMarks(mergeMarks_, mergeCounter_ + 1);
  const bool upgradableAllowed = !card_.isMaxRank;
  if (mergeCounter_ == 0)
    for (auto& r : registered_) {
      r.row->currentMergeSum = 0;
      if (r.row->currentLevelSum != 0 || r.row->currentManaSum != 0) continue;
      PlainThenUpgradable(r, upgradableAllowed && r.spec.upgradeVal != 0);
    }
  for (auto& r : registered_) {
    if (r.spec.mergeVal == 0) continue;
    auto& row = *r.row;
    row.currentMergeSum = r.spec.mergeVal * static_cast<float>(mergeCounter_);
    IncreaseLook(row);
    if (row.currentLevelSum == 0 && row.currentManaSum == 0 && row.currentMergeSum == 0)
      PlainThenUpgradable(r, upgradableAllowed && r.spec.upgradeVal != 0);
    const float t = row.Sum();
    std::string text;
    // The merge type picks the form of the text: type 1 as a percentage, type 2 as a factor on the
    // current value, any other as a plain number. Three merges at 10 percent each, with no other
    // preview on the row, come to 30 percent.
    if (r.spec.mergeValType == 1) {
      text = (r.spec.mergeVal > 0 ? "+" : "") + SumDecimalText(t, t, culture_) + "%";
    } else if (r.spec.mergeValType == 2) {
      text = XFactorText(r.spec, Current(r), row.currentLevelSum, row.currentManaSum, row.currentMergeSum, culture_);
    } else {
      text = r.spec.mergeVal > 0 ? "+" + SumDecimalText(t, t, culture_) : NumberText(t, culture_);
    }
    AppendPreviewSuffix(r.spec, text);
    row.SetPreview(text, row.look() == InfoSpecInterface::Look::Increase);
  }
  ProportionalRows(true);
}

// Recomputes the rows whose damage is a percentage of the base damage. It runs after each unit
// preview, since a change to the base moves these rows even when their own stat did not change.
// Without a base row it does nothing.
void UnitInfoPanel::ProportionalRows(bool powerUpOrMerge) {
  const auto base = std::find_if(registered_.begin(), registered_.end(),
                                 [](const Registered& r) { return r.spec.is_base_damage; });
  if (base == registered_.end()) return;
  const int32_t n = card_._RANK - card_.startingRank;
  for (auto& p : registered_) {
    if (!p.spec.is_proportional_damage) continue;
    auto& row = *p.row;
    if (row.Sum() != 0 || base->row->Sum() != 0 || row.currentLevelSum != 0 || base->row->currentLevelSum != 0) {
      IncreaseLook(row);
    } else {
      // At the top rank a power-up or merge preview that ends must not bring back growth marks.
      // The level preview passes false, as LevelStep has already returned for such a card.
      const bool upgradable = (p.spec.upgradeVal != 0 || base->spec.upgradeVal != 0) &&
                              !(powerUpOrMerge && card_.isMaxRank);
      PlainThenUpgradable(p, upgradable);
    }
    const int64_t x = ProportionalChange(p.spec, base->spec, n, row.Sum(), base->row->Sum());
    std::string text = std::to_string(x);
    AppendPreviewSuffix(base->spec, text);
    if (x > 0) text = "+" + text;
    row.SetPreview(text, row.look() == InfoSpecInterface::Look::Increase);
  }
}

// ---------------------------------------------------------------------------
// upgrade and summon

void UnitInfoPanel::CompleteCountUps() {
  // Finished and not killed, so the rows are left at their final values and not somewhere in
  // between.
  for (auto* row : rows_) row->specUpgradeTween.Complete();
}

// Warms the picture's tint by lowering its blue part, from nearly 1 to 0.7 at about three quarters
// of the run; halfway it is 1 - 0.65 * 0.3 = 0.805. A run still going is completed first, and the
// end restores the plain tint.
void UnitInfoPanel::UpgradeAnimation() {
  Sound("deck_card_upgrade");
  shine_.Complete();
  shine_ = runtime().tweens().Value<float>(0.01f, 1.01f, 0.5f, [this](float t) {
    picture_->SetTint({1, 1, 1 - std::min(1.0f, t * 1.3f) * 0.3f, 1});
  }).OnComplete([this] { picture_->SetTint({1, 1, 1, 1}); });
}

// Only replaces card_ with the manager's current record; drawing is left to the caller. If the
// manager or the record is not there, the old copy stays.
void UnitInfoPanel::RedrawFromManager() {
  if (auto* m = Manager()) {
    auto& records = card_.isUnit ? m->unitCardData : m->heroCardData;
    if (auto it = records.find(card_.ModelIndex); it != records.end()) card_ = it->second;
  }
}

// Checks, asks the deck manager for the upgrade and only then changes what is shown. Each way out
// turns the arrows on again, so a refused tap does not leave the player stuck on this card.
void UnitInfoPanel::OnUpgradeButtonClicked() {
  CompleteCountUps();
  upgrade_->SetInteractable(false);
  upgradeDelay_.Kill();
  // Keeps a quick second tap from starting another upgrade. The delay is unscaled, so the button
  // also comes back while the game's time is stopped.
  upgradeDelay_ = runtime().tweens().DelayedCall(kButtonDelay, [this] { upgrade_->SetInteractable(true); }).SetUnscaled();
  next_->SetInteractable(false);
  previous_->SetInteractable(false);
  if (!card_.isUpgradable) {
    next_->SetInteractable(true);
    previous_->SetInteractable(true);
    // Enough pieces but too little gold. The hook gets an action that closes this panel, so
    // whatever it opens can do that; without a hook a short text appears.
    if (card_.canShowGoldNotEnough) {
      if (openNotEnoughGold) openNotEnoughGold([this] { CloseInfoPanel(); });
      else FloatingTextManager::ShowFloatingText(FloatingTextName::NOTENOUGHCURRENCY);
      return;
    }
    Sound("error", true);
    FloatingTextManager::ShowFloatingText(card_.isMaxRank ? FloatingTextName::MAXUPGRADE
                                                          : FloatingTextName::NOTENOUGHCARDS);
    return;
  }
  if (isTutorialGameplay() && TutorialRelease) TutorialRelease();
  auto* m = Manager();
  // Read before the upgrade, since the record taken over afterwards carries the next rank's cost.
  const int64_t goldSpent = card_.upgradeGoldCost;
  if (!m || !m->OnCardUpgrade(card_.ModelIndex, card_.isUnit)) {
    platform::log::Warn("UnitInfoPanel: the upgrade of card {} was not applied", card_.ModelIndex);
    next_->SetInteractable(true);
    previous_->SetInteractable(true);
    // The manager may hold other numbers than the panel does, so a refusal also reads the record
    // again and redraws. The false keeps the ability popup away.
    RedrawFromManager();
    UpdateCardInfo(card_, "", false);
    return;
  }
  UpgradeAnimation();
  next_->SetInteractable(true);
  previous_->SetInteractable(true);
  // The manager raised the card one rank and spent the gold; the panel shows its record.
  RedrawFromManager();
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get(runtime())) {
    const auto* hub = backend::lobby::ResourceManager::Of(runtime());
    const auto* user = core::User::Instance();
    nlohmann::json props;
    if (card_.isUnit) {
      const auto* model = hub ? hub->UnitModelAt(card_.ModelIndex) : nullptr;
      props = {{"unit_name", model ? model->name : ""},
               {"unit_index", card_.ModelIndex},
               {"unit_new_level", user && hub ? user->GetUnitLevel(hub->GetUnitID(card_.ModelIndex)) : 0},
               {"gold_spent", goldSpent}};
    } else {
      const auto* hero = hub ? hub->HeroAt(card_.ModelIndex) : nullptr;
      props = {{"hero_name", hero ? hero->name : ""},
               {"hero_index", card_.ModelIndex},
               {"hero_new_level", user && hub ? user->GetHeroLevel(hub->GetHeroID(card_.ModelIndex)) : 0},
               {"gold_spent", goldSpent}};
    }
    analytics->LogEvent(card_.isUnit ? "unit_upgrade" : "hero_upgrade", std::nullopt, props, std::nullopt,
                        std::nullopt);
  }
  AfterUpgrade(!card_.isUnit);
}

void UnitInfoPanel::AfterUpgrade(bool hero) {
  // First in this method, because it rebuilds the rows and registered_ for the new rank;
  // StartSpecAnim at the end works on those entries.
  UpdateCardInfo(card_, "", true);
  if (auto* m = Manager()) m->CardUpgradeComplete(card_);
  ShowPrice(card_);
  // The rows were drawn without previews, so the counters and marks have to go back too, or the
  // next tap would continue from an old step.
  levelCounter_ = card_._RANK;
  levelButtonText_->SetText(std::to_string(card_._RANK + 1));
  if (!hero) {
    manaCounter_ = mergeCounter_ = 0;
    ShowMarks(powerUpMarks_, 1);
    ShowMarks(mergeMarks_, 1);
  }
  next_->SetInteractable(true);
  previous_->SetInteractable(true);
  StartSpecAnim(hero);
}

// Counts the growing stats up from the old rank's values to the new ones. card_ already holds the
// new rank, so the start lies one step back: rank 7 with a starting rank of 3 counts from step 3
// to step 4.
void UnitInfoPanel::StartSpecAnim(bool hero) {
  const int32_t dBefore = card_._RANK - card_.startingRank - 1;
  const int32_t n = card_._RANK - card_.startingRank;
  const auto base = std::find_if(registered_.begin(), registered_.end(),
                                 [](const Registered& r) { return r.spec.is_base_damage; });
  for (auto& r : registered_) {
    if (r.spec.upgradeVal == 0) continue;
    UnitSpec counting = r.spec;
    float start = ValueAt(r.spec, dBefore);
    if (IsCritRow(r.row)) start = r.spec.specVal;
    if (!hero && r.spec.is_proportional_damage && base != registered_.end()) {
      // The row shows damage, not its percentage, so it counts between two computed damages. With
      // 120 before and 132 now, the difference is 12. The types are borrowed from the base stat so
      // the number is written the way damage is.
      const auto before = static_cast<float>(ProportionalValue(r.spec, base->spec, n - 1));
      const auto now = static_cast<float>(ProportionalValue(r.spec, base->spec, n));
      start = before;
      counting.specVal = start;
      counting.upgradeVal = std::fabs(start - now);
      counting.fieldValue = base->spec.fieldValue;
      counting.specValType = base->spec.specValType;
      counting.powerUpValType = base->spec.powerUpValType;
      counting.upgradeValType = base->spec.upgradeValType;
      counting.mergeValType = base->spec.mergeValType;
    }
    if (!hero) upgrade_->SetInteractable(false);
    auto* row = r.row;
    const std::optional<HeroSpec> heroSpec = r.hero;
    // Captures copies of the spec and the row's pointer, not the entry r: registered_ may be
    // rebuilt while the tween is still running, and a reference into it would dangle.
    auto write = [this, row, counting, heroSpec](float v) {
      if (heroSpec) row->SpecValueTextSetAnimated(v, *heroSpec, culture_);
      else row->SpecValueTextSetAnimated(v, counting, culture_);
    };
    // To the new level's value as the panel shows it when opened again: a
    // percentage increase compounds, so it is not the start plus its number.
    const bool plain = !IsCritRow(r.row) && !(!hero && r.spec.is_proportional_damage && base != registered_.end());
    const float end = plain ? ValueAt(r.spec, dBefore + 1) : start + counting.upgradeVal;
    // A row has one count-up at a time; an older one would write its own numbers in between.
    row->specUpgradeTween.Kill();
    row->specUpgradeTween =
        runtime().tweens().Value<float>(start, end, kCountUpSeconds, write).SetEase(platform::tween::Ease::Linear)
            .OnComplete([this, row, write, end, hero] {
              auto& rt = ui::Rt(row->gameObject());
              ui::TweenScale(rt, {1.07f, 1.07f}, 0.08f).SetEase(platform::tween::Ease::Linear).OnComplete([&rt] {
                ui::TweenScale(rt, {1, 1}, 0.08f).SetEase(platform::tween::Ease::Linear);
              });
              // Writes the exact end value once more, so the last text does not depend on where
              // the final tween step landed.
              write(end);
              if (!hero) upgrade_->SetInteractable(true);
            });
  }
}

void UnitInfoPanel::OnSummonButtonClicked() {
  if (card_.isUnit || card_.summoned) return;
  // Too few pieces end the tap silently, whereas a locked arena is explained below with a text
  // naming the arena.
  if (card_.currentPieces < card_.upgradePieceCost) return;
  if (!card_.isArenaUnlocked) {
    const int32_t arena = backend::lobby::ArenaManager::Of(runtime()).GetSpecificArenaByTrophy(card_.trophyLevel);
    const std::string text = TitleCase(Localized(LocalizedStringEnum::UNLOCKSAT, "Unlocks At")) + " " +
                             TitleCase(Localized(LocalizedStringEnum::ARENA, "Arena")) + " " + std::to_string(arena);
    FloatingTextManager::ShowFloatingText(FloatingTextName::UNLOCKSATARENAX, text);
    return;
  }
  CompleteCountUps();
  summon_->SetInteractable(false);
  summonDelay_.Kill();
  summonDelay_ = runtime().tweens().DelayedCall(kButtonDelay, [this] { summon_->SetInteractable(true); }).SetUnscaled();
  next_->SetInteractable(false);
  previous_->SetInteractable(false);
  auto* m = Manager();
  if (!m || !m->OnHeroSummoned(card_.ModelIndex)) {
    platform::log::Warn("UnitInfoPanel: the summon of hero {} was not applied", card_.ModelIndex);
    next_->SetInteractable(true);
    previous_->SetInteractable(true);
    return;
  }
  UpgradeAnimation();
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get(runtime())) {
    const auto* hub = backend::lobby::ResourceManager::Of(runtime());
    const auto* hero = hub ? hub->HeroAt(card_.ModelIndex) : nullptr;
    analytics->LogEvent("hero_summoned", std::nullopt,
                        {{"hero_name", hero ? hero->name : ""}, {"hero_index", card_.ModelIndex}}, std::nullopt,
                        std::nullopt);
  }
  // Has to come before DrawInfoPanel: the fresh record says that the hero is summoned, and only
  // then do the rows keep their growth marks.
  RedrawFromManager();
  ShowButton(use_, true);
  ShowButton(upgrade_, true);
  ShowButton(summon_, false);
  DrawInfoPanel(card_, false, "");
  next_->SetInteractable(true);
  previous_->SetInteractable(true);
}

// ---------------------------------------------------------------------------
// reading

std::string UnitInfoPanel::LevelButtonText() const { return levelButtonText_->text(); }
std::string UnitInfoPanel::PriceText() const { return price_->text(); }
std::string UnitInfoPanel::PiecesText() const { return pieces_->text(); }
std::string UnitInfoPanel::RarityText() const { return rarity_->text(); }
Color UnitInfoPanel::RarityColor() const { return rarity_->color(); }

// Goes by the order of the children, so the result reads top to bottom as on screen, with a moved
// critical damage row last. It looks at each row's own flag, so it also works while the panel is
// hidden.
std::vector<const InfoSpecInterface*> UnitInfoPanel::ShownRows() const {
  std::vector<const InfoSpecInterface*> out;
  auto* parent = rows_[0]->transform().parent();
  for (int32_t i = 0; i < kRows; ++i) {
    auto* t = parent->GetChild(i);
    if (!t || !t->gameObject().activeSelf()) continue;
    out.push_back(t->gameObject().GetComponent<InfoSpecInterface>());
  }
  return out;
}

// Searches the shown rows by their localized label and returns the first match, or null. The row
// still belongs to the panel and is rewritten by the next draw.
const InfoSpecInterface* UnitInfoPanel::Row(const std::string& name) const {
  for (const auto* row : ShownRows())
    if (row->name() == name) return row;
  return nullptr;
}

namespace {
// Finds a button by its object's name, such as "UpgradeButton", so renaming an object in Build
// also changes what the two queries below accept.
ui::Button* ByName(std::initializer_list<ui::Button*> all, const std::string& name) {
  for (auto* b : all)
    if (b && b->gameObject().name == name) return b;
  return nullptr;
}
}  // namespace

// True only if a tap could work now: interactable and visible with all its parents. An unknown
// name gives false.
bool UnitInfoPanel::ButtonEnabled(const std::string& name) const {
  auto* b = ByName({close_, upgrade_, summon_, use_, next_, previous_, knowledge_, levelButton_, powerUpButton_,
                    mergeButton_, background_},
                   name);
  return b && b->interactable() && b->gameObject().activeInHierarchy();
}

// Looks at the button's own flag alone, so it can be true while the whole panel is closed, where
// ButtonEnabled is false.
bool UnitInfoPanel::ButtonShown(const std::string& name) const {
  auto* b = ByName({close_, upgrade_, summon_, use_, next_, previous_, knowledge_, levelButton_, powerUpButton_,
                    mergeButton_, background_},
                   name);
  return b && b->gameObject().activeSelf();
}

}  // namespace menu::economy
