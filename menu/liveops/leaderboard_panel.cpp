/*
 * Builds and runs a leaderboard overlay that ranks players by total trophies or by one event's
 * score, with a prizes popup, a profile card and a chest popup above it. The object tree is built
 * once and hidden. Each opening fills the header from local data, slides the panel in, then asks
 * for the board through a hook and writes the reply into a fixed pool of rows. The data list and
 * the row pool share one index, which the repaints rely on. Requests run as coroutines, so members
 * may have changed by the time a reply is handled.
 */
#include "menu/liveops/leaderboard_panel.h"

#include <algorithm>
#include <utility>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "client/connection_manager.h"
#include "gui/screen_parts.h"
#include "menu/liveops/board_parts.h"
#include "core/epoch_time.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/widgets.h"

namespace menu::liveops {

using meta::liveops::AdjustOwnRow;
using meta::liveops::BandLabel;
using meta::liveops::LBBand;
using meta::liveops::LBPlayerData;
using meta::liveops::LBRewardData;
using meta::liveops::LBUserInfo;
using meta::liveops::LeaderboardTimeText;
using meta::liveops::MakeProfileTexts;
using meta::liveops::OwnPlayer;
using meta::liveops::OwnRowChange;
using meta::liveops::ProfileTexts;
using meta::liveops::ReadBand;
using meta::liveops::ReadLeaderboardEntry;
using meta::liveops::ReadProfile;

namespace ui = platform::ui;
namespace tw = platform::tween;
using namespace gui::parts;
using platform::Color;
using platform::Vector2;
using platform::engine::GameObject;

namespace {

using board::Picture;
using board::TextAt;

// Both the spacing of the rows and the height of the scrolled content come from this value, so 20
// entries give a content 3000 high.
constexpr float kRowHeight = 150;
constexpr float kOffscreen = -2200;  // below the screen: the closed panels' place
constexpr Color kRowColor{0.16f, 0.18f, 0.30f, 1};
constexpr Color kOwnRowColor{15 / 255.0f, 199 / 255.0f, 1, 1};  // the row's userColor
constexpr Color kGold{1, 0.80f, 0.25f, 1}, kSilver{0.78f, 0.80f, 0.86f, 1}, kBronze{0.80f, 0.50f, 0.25f, 1};
constexpr Color kOnMedal{0.16f, 0.11f, 0.05f, 1};
// Both pools are fixed when the panel is built. A reply with 60 entries shows 50 and logs that the
// last 10 are dropped; an eleventh band is logged by SetPrizes and gets no prize row.
constexpr int kSceneRows = 50, kScenePrizeRows = 10;
constexpr Color kOpaquePanel{0.10f, 0.12f, 0.20f, 1};



// An empty id is passed on as an empty sprite name without asking for art; a null image is
// ignored.
void SetSprite(ui::Image* image, const std::string& id) {
  if (!image) return;
  const std::string sprite = id.empty() ? std::string() : battle::screen::ArtSprite(id);
  image->SetSprite(sprite);
}

}  // namespace

// Without a resource manager the result is an empty sprite name, so callers can hand it straight
// to SetSprite.
std::string AvatarSprite(int32_t avatarIndex) {
  auto* resources = backend::lobby::ResourceManager::Instance();
  return resources ? battle::screen::AvatarArt(resources->GetAvatarIconByID(avatarIndex)) : std::string();
}

namespace {

constexpr Color kTrophyTint{1, 0.78f, 0.2f, 1}, kEventTint{0.7f, 0.4f, 1, 1};

// The score's picture: the art's laurel crown for trophies, its falling star
// for an event's points; without the art a square of the score's tint.
void SetScoreIcon(ui::Image* icon, bool event) {
  // White leaves the art in its own colours; the tint is used only when there is no art and the
  // bare square has to tell the two boards apart.
  if (!icon) return;
  const std::string art = battle::screen::ArtSprite(event ? "fx_Starfall" : "chest_victory");
  icon->SetSprite(art);
  icon->preserveAspect = true;
  icon->SetColor(!art.empty() ? Color::white() : event ? kEventTint : kTrophyTint);
}

// The frame's endless shine of a first place.
tw::Tween Shine(ui::Image& frame) {
  // The location is put back to -1 first so that the sweep runs from there to 1.7 in 2 seconds.
  // With endless loops the tween does not finish by itself, so whoever keeps it has to kill it.
  frame.material().SetFloat("_ShineLocation", -1);
  return ui::TweenMaterialFloat(frame, "_ShineLocation", 1.7f, 2.0f).SetLoops(-1).SetEase(tw::Ease::Linear);
}

ui::RectTransform& Child(ui::RectTransform& parent, const std::string& name) {
  auto* o = ui::CreateUiObject(name, &parent);
  return ui::Rt(*o);
}

}  // namespace

// Moves children that are anchored at the panel's centre to its top or bottom edge without
// shifting them on screen, so they follow the edges when the height changes. Children with other
// anchors are skipped, which also makes a second call leave the pinned ones alone.
void PinToEdges(ui::RectTransform& panel) {
  // This must be the height the layout was written for, so the panel may be resized only after the
  // call.
  const float half = panel.sizeDelta().y / 2;
  auto& t = panel.gameObject().transform();
  for (int i = 0; i < t.childCount(); ++i) {
    auto* child = t.GetChild(i)->gameObject().GetComponent<ui::RectTransform>();
    if (!child || child->anchorMin() != Vector2{0.5f, 0.5f} || child->anchorMax() != Vector2{0.5f, 0.5f}) continue;
    const Vector2 at = child->anchoredPosition();
    // In a panel 1800 high, a child at y 820 goes to the top edge with offset 820 - 900 = -80, and
    // one at -800 goes to the bottom edge with -800 + 900 = 100. A child at exactly 0 counts as
    // top.
    const bool top = at.y >= 0;
    child->SetAnchors({0.5f, top ? 1.0f : 0.0f}, {0.5f, top ? 1.0f : 0.0f});
    child->SetAnchoredPosition({at.x, top ? at.y - half : at.y + half});
  }
}

// ---- the profile card ----

LeaderBoardPlayerProfile* LeaderBoardPlayerProfile::Create(ui::RectTransform& root,
                                                           std::function<void(int32_t, bool)> openCardInfo) {
  auto* object = ui::CreateUiObject("Profile", &root);
  ui::Rt(*object).Stretch();
  auto* profile = object->AddComponent<LeaderBoardPlayerProfile>();
  profile->Build(ui::Rt(*object));
  // Build does not read the callback, but SetProfile does when it binds the deck slots, so it has
  // to be in place before a profile is filled in.
  profile->openCardInfo = std::move(openCardInfo);
  return profile;
}

// Builds the card hidden. The dimmer and the card both hang under root_, so switching root_ shows
// or hides them together while the component's own object stays active. The dimmer is made first
// and lies behind the card, where it catches taps beside it.
void LeaderBoardPlayerProfile::Build(ui::RectTransform& parent) {
  root_ = ui::CreateUiObject("ProfileCard", &parent);
  ui::Rt(*root_).Stretch();
  auto* dimmer = Box("NegativeSpace", ui::Rt(*root_), {0, 0}, 0, {0, 0, 0, 0.5f});
  ui::Rt(*dimmer).Stretch();
  dimmer->AddComponent<ui::Button>()->onClick.AddListener([this] { CloseLeaderBoardProfilePanel(); });
  auto* card = Box("Card", ui::Rt(*root_), {1000, 1300}, kOffscreen, kOpaquePanel);
  card_ = &ui::Rt(*card);
  auto& c = *card_;
  username_ = TextAt("Username", c, "", 60, {900, 90}, {0, 570});
  avatarImage_ = Picture("Avatar", c, {160, 160}, {-360, 420});
  TextAt("TrophyCaption", c, "TROPHIES", 32, {500, 50}, {120, 480});
  trophyCount_ = TextAt("TrophyCount", c, "", 48, {500, 70}, {120, 420});
  const char* names[] = {"Victories", "Defeats", "WinRate", "BestWave", "MaxTrophy", "UnitsUnlocked"};
  const char* captions[] = {"VICTORIES", "DEFEATS", "WIN RATE", "BEST WAVE", "MAX TROPHIES", "UNITS"};
  // The three arrays run in parallel: a new figure needs its object name, caption and field at the
  // same position, and the loop's count raised.
  ui::Text** fields[] = {&victories_, &defeats_, &winRate_, &bestWave_, &maxTrophy_, &unitsUnlocked_};
  for (int i = 0; i < 6; ++i) {
    // Two columns, with a new line after every second figure. For i = 3 this gives x 240 and y 250
    // - 140 = 110, so the caption sits at 145 and the value at 90.
    const float x = i % 2 == 0 ? -240.0f : 240.0f, y = 250.0f - static_cast<float>(i / 2) * 140.0f;
    TextAt(std::string(names[i]) + "Caption", c, captions[i], 32, {440, 50}, {x, y + 35});
    *fields[i] = TextAt(names[i], c, "", 48, {440, 70}, {x, y - 20});
  }
  auto& deck = Child(c, "Deck");
  deck.SetAnchoredPosition({0, -250});
  deck.SetSizeDelta({960, 300});
  for (int i = 0; i < kDeckSlots; ++i) {
    Slot slot;
    // Slots are 160 apart and 140 wide, which leaves a gap of 20. SetProfile puts the hero in slot
    // 0 and the units in the slots after it.
    const float x = -400.0f + static_cast<float>(i) * 160.0f;
    slot.art = Picture("Card" + std::to_string(i), deck, {140, 180}, {x, 0});
    slot.label = TextAt("Label", ui::Rt(slot.art->gameObject()), "", 22, {140, 40}, {0, -110});
    slot.legendary = Box("Legendary", ui::Rt(slot.art->gameObject()), {140, 12}, 96, kGold);
    slot.info = slot.art->gameObject().AddComponent<ui::Button>();
    deck_.push_back(slot);
  }
  MakeButton("CloseButton", c, "CLOSE", -560, [this] { CloseLeaderBoardProfilePanel(); });
  root_->SetActive(false);
}

// The closing slide's completion uses this object, so the tween must not outlive it.
void LeaderBoardPlayerProfile::OnDestroy() { slide_.Kill(); }

bool LeaderBoardPlayerProfile::isOpen() const { return root_ && root_->activeSelf(); }

// The card's name as the collection shows it ("Fire Dragon"), its id when
// the tables hold no card for it.
static std::string CardName(backend::lobby::ResourceManager& resources, int32_t index, bool isUnit,
                            const std::string& id) {
  // An empty localized name falls back to Name; the id is used when both are empty as well as when
  // no card is found.
  std::string name;
  if (isUnit) {
    if (const auto* card = resources.UnitCard(index)) name = card->localized_name.empty() ? card->Name : card->localized_name;
  } else if (const auto* card = resources.HeroCard(index)) {
    name = card->localized_name.empty() ? card->Name : card->localized_name;
  }
  return name.empty() ? id : name;
}

// Fills the card without showing it; OpenLeaderBoardProfilePanel does that. The same objects serve
// one player after another, so each text, picture and listener has to be written anew, including
// for slots that end up empty.
void LeaderBoardPlayerProfile::SetProfile(const std::string& userName, int32_t avatarIndex, const LBUserInfo& info) {
  auto* resources = backend::lobby::ResourceManager::Instance();
  // Only units that have a model marked active count towards the total given to MakeProfileTexts.
  // Without the resource manager the total stays 0.
  int32_t activeKinds = 0;
  if (resources)
    for (int32_t i = 0; i < static_cast<int32_t>(resources->tables().Units.size()); ++i)
      if (const auto* m = resources->UnitModelAt(i); m && m->active) ++activeKinds;
  const ProfileTexts t = MakeProfileTexts(userName, info, activeKinds);
  // NoParse keeps markup inside a player's name from being read as rich text.
  username_->SetText(ui::NoParse(t.username));
  trophyCount_->SetText(t.trophyCount);
  victories_->SetText(t.victories);
  winRate_->SetText(t.winRate);
  maxTrophy_->SetText(t.maxTrophy);
  defeats_->SetText(t.defeats);
  bestWave_->SetText(t.bestWave);
  unitsUnlocked_->SetText(t.unitsUnlocked);
  avatarImage_->SetSprite(AvatarSprite(avatarIndex));
  // The extra 1 is the hero's slot: a deck of 9 slots has room for 8 units, and a ninth would be
  // logged and left out.
  if (info.unitIndexes.size() + 1 > deck_.size())
    platform::log::Info("leaderboard: the profile's deck holds {} units, the card shows {}", info.unitIndexes.size(),
                        deck_.size() - 1);
  for (size_t i = 0; i < deck_.size(); ++i) {
    Slot& slot = deck_[i];
    const bool isUnit = i > 0;
    // Here -2 means that the profile has nothing for this slot, which hides it, while other
    // negative indexes show the empty card. With 3 units, slots 1 to 3 read entries 0 to 2 and
    // slot 4 gets -2. Slot 0 is tested first, so i - 1 is not computed for it and cannot wrap
    // around.
    const int32_t index = !isUnit ? info.heroIndex
                                  : i - 1 < info.unitIndexes.size() ? info.unitIndexes[i - 1] : -2;
    slot.art->gameObject().SetActive(index != -2);
    // An index the tables do not know shows the empty card and opens nothing.
    std::string id;
    if (resources && index >= 0) id = isUnit ? resources->GetUnitID(index) : resources->GetHeroID(index);
    // A non-empty id implies that resources is not null, since the id is filled only then. This
    // line and the CardName call below depend on that when they use resources without another
    // test.
    const bool legendary = isUnit && !id.empty() && resources->GetUnitRarity(id) == core::Rarity::Legendary;
    SetSprite(slot.art, id);
    slot.art->SetColor(id.empty() ? Color{0.3f, 0.3f, 0.35f, 1} : Color{1, 1, 1, 1});
    slot.label->SetText(id.empty() ? "?" : CardName(*resources, index, isUnit, id));
    slot.legendary->SetActive(legendary);
    // Without this, a slot would keep the listener of the profile shown before and open that
    // player's card as well.
    slot.info->onClick.RemoveAllListeners();
    if (!id.empty() && openCardInfo)
      slot.info->onClick.AddListener([this, index, isUnit] {
        if (openCardInfo) openCardInfo(index, isUnit);
      });
  }
}

void LeaderBoardPlayerProfile::OpenLeaderBoardProfilePanel() {
  Sound("ui_transition_up");
  root_->SetActive(true);
  // A closing slide that is still running has to end first, or it would go on pulling the card
  // down and then switch root_ off under the newly opened card.
  slide_.Kill();
  card_->SetAnchoredPosition({0, kOffscreen});
  slide_ = ui::TweenAnchorPos(*card_, {0, 0}, 0.18f).SetEase(tw::Ease::OutCubic);
}

// Does nothing when the card is closed, so the board can call it without asking first. root_ stays
// active until the slide ends, and isOpen therefore still answers true for those 0.18 seconds.
void LeaderBoardPlayerProfile::CloseLeaderBoardProfilePanel() {
  if (!isOpen()) return;
  Sound("ui_transition_down");
  slide_.Kill();
  slide_ = ui::TweenAnchorPos(*card_, {0, kOffscreen}, 0.18f).SetEase(tw::Ease::OutCubic).OnComplete([this] {
    root_->SetActive(false);
  });
}

// ---- the prizes popup ----

void LeaderBoardPrizesPanel::Build(ui::RectTransform& parent, int rows) {
  // Lays out the popup for a fixed number of rows, all hidden until SetPrizes fills them. The
  // component's own object is the parent of root_ and is not switched off when the popup closes.
  root_ = ui::CreateUiObject("PrizesPopUp", &parent);
  ui::Rt(*root_).Stretch();
  auto* dimmer = Box("NegativeSpace", ui::Rt(*root_), {0, 0}, 0, {0, 0, 0, 0});
  ui::Rt(*dimmer).Stretch();
  dimmer_ = dimmer->GetComponent<ui::Image>();
  dimmer->AddComponent<ui::Button>()->onClick.AddListener([this] { ClosePrizesPopUp(true); });
  // The height grows by 120 a row. Ten rows give 260 + 1200 = 1460, so top is 730, the first row
  // lies at 560, the last at 560 - 1080 = -520 and the close button at -640. Rows that stay hidden
  // keep their space.
  popup_ = Box("Popup", ui::Rt(*root_), {1000, 260.0f + static_cast<float>(rows) * 120.0f}, 0, kPanel);
  auto& p = ui::Rt(*popup_);
  const float top = p.sizeDelta().y / 2;
  TextAt("Title", p, "PRIZES", 56, {900, 80}, {0, top - 60});
  for (int i = 0; i < rows; ++i) {
    Row r;
    auto* row = Box("Reward" + std::to_string(i), p, {940, 110}, top - 170 - static_cast<float>(i) * 120, kRowColor);
    r.root = row;
    auto& rt = ui::Rt(*row);
    r.frame = row->GetComponent<ui::Image>();
    r.ranking = TextAt("Ranking", rt, "", 40, {160, 100}, {-380, 0});
    // Makes one reward cell and hands its picture and text back through the pointers; a null
    // pointer leaves that piece out. The cell's object is returned so that SetPrizes can hide a
    // reward as a whole.
    auto part = [&](const char* name, float x, ui::Image** image, ui::Text** text) {
      auto& parent = Child(rt, name);
      parent.SetAnchoredPosition({x, 0});
      parent.SetSizeDelta({150, 100});
      if (image) *image = Picture("Icon", parent, {70, 70}, {-40, 0});
      if (text) *text = TextAt("Amount", parent, "", 34, {100, 60}, {35, 0});
      return &parent.gameObject();
    };
    r.chest = part("Chest", -200, &r.chestImage, nullptr);
    r.gold = part("Gold", -40, &r.goldIcon, &r.goldText);
    r.gem = part("Gem", 120, &r.gemIcon, &r.gemText);
    r.emoji = part("Emoji", 270, nullptr, &r.emojiText);
    r.avatar = part("Avatar", 400, &r.avatarImage, nullptr);
    r.chestButton = r.chest->AddComponent<ui::Button>();
    row->SetActive(false);
    rows_.push_back(r);
  }
  MakeButton("CloseButton", p, "CLOSE", -top + 90, [this] { ClosePrizesPopUp(true); });
  root_->SetActive(false);
}

// The shines loop without end and the fade's completion uses this object, so all of them are
// stopped here.
void LeaderBoardPrizesPanel::OnDestroy() {
  fade_.Kill();
  scale_.Kill();
  for (auto& r : rows_) r.shine.Kill();
}

// Null for a counter outside the pool, the same range that SetPrizes accepts.
ui::Image* LeaderBoardPrizesPanel::RowFrame(int32_t prizeCounter) const {
  return prizeCounter >= 0 && prizeCounter < rowCount() ? rows_[static_cast<size_t>(prizeCounter)].frame : nullptr;
}

// SetPrizes only switches rows on. Without this call before a new board is filled, rows of a
// longer prize list shown earlier would stay visible.
void LeaderBoardPrizesPanel::HideAllRows() {
  for (auto& r : rows_) r.root->SetActive(false);
}

// Fills the row of one prize band, where prizeCounter is the band's position counted from 0. Rows
// are reused between boards, so each part is switched on or off explicitly instead of relying on
// what it showed before.
void LeaderBoardPrizesPanel::SetPrizes(int32_t goldAmount, int32_t gemAmount, int32_t emojiIndex, int32_t avatarIndex,
                                       const std::string& chestId, const std::string& ranking, int32_t prizeCounter,
                                       bool isEventLeaderboard) {
  if (prizeCounter < 0 || prizeCounter >= rowCount()) {
    platform::log::Info("leaderboard: band {} ({}) has no prize row; {} rows", prizeCounter, ranking, rowCount());
    return;
  }
  Row& r = rows_[static_cast<size_t>(prizeCounter)];
  r.root->SetActive(true);
  r.ranking->SetText(ranking);
  auto* resources = backend::lobby::ResourceManager::Instance();
  // An unknown chest is neither shown nor bound.
  const bool chest = !chestId.empty() && resources && resources->HasChest(chestId);
  r.chest->SetActive(chest);
  if (chest) SetSprite(r.chestImage, chestId);
  // Amounts below 1 hide their cell. The same test is used for the emoji and avatar indexes below,
  // so index 0 counts as no prize there.
  r.gold->SetActive(goldAmount >= 1);
  r.goldText->SetText(std::to_string(goldAmount));
  r.goldIcon->SetSprite(battle::screen::ArtSprite("gold"));
  r.gem->SetActive(gemAmount >= 1);
  r.gemText->SetText(std::to_string(gemAmount));
  r.gemIcon->SetSprite(battle::screen::ArtSprite("gems"));
  r.emoji->SetActive(emojiIndex >= 1);
  r.emojiText->SetText("#" + std::to_string(emojiIndex));
  r.avatar->SetActive(avatarIndex >= 1);
  if (avatarIndex >= 1) r.avatarImage->SetSprite(AvatarSprite(avatarIndex));
  // The medal colour goes by the label's exact text, not by prizeCounter. A change to the wording
  // that BandLabel gives a single place would therefore lose the colours and the shine.
  if (ranking == "1" || ranking == "2" || ranking == "3")
    r.frame->SetColor(ranking == "1" ? kGold : ranking == "2" ? kSilver : kBronze);
  else
    r.frame->SetColor(kRowColor);
  // The gold frame shines as the leaderboard's first row does; the silver and
  // bronze frames, and the other bands, have no shine material.
  if (ranking == "1") {
    if (!r.shine.IsActive()) r.shine = Shine(*r.frame).SetTarget(this);
  } else {
    // A row that shone for one board can hold another label on the next. The tween writes to the
    // frame's material, so it is stopped before that material is taken away.
    r.shine.Kill();
    r.frame->SetSharedMaterial(nullptr);
  }
  // Clearing comes before the test so that a band without a chest also loses the listener of the
  // band shown here earlier.
  r.chestButton->onClick.RemoveAllListeners();
  if (chest)
    r.chestButton->onClick.AddListener([this, chestId, isEventLeaderboard] {
      if (showChestInfo) showChestInfo(chestId, isEventLeaderboard);
    });
}

void LeaderBoardPrizesPanel::OpenPrizesPopUp() {
  Click();
  root_->SetActive(true);
  fade_.Kill();
  scale_.Kill();
  // The dimmer starts clear and the popup at 0.8 of its size, whatever an earlier animation left
  // behind. OutBack takes the scale a little past 1 before it settles.
  dimmer_->SetColor({0, 0, 0, 0});
  fade_ = ui::TweenFade(*dimmer_, 0.5f, 0.15f).SetEase(tw::Ease::Linear);
  ui::Rt(*popup_).SetLocalScale({0.8f, 0.8f});
  scale_ = ui::TweenScale(ui::Rt(*popup_), {1, 1}, 0.2f).SetEase(tw::Ease::OutBack);
}

// Returns early when the popup is closed, so the board can call it on every closing. It passes
// false for playSound there to avoid a click on top of its own closing sound.
void LeaderBoardPrizesPanel::ClosePrizesPopUp(bool playSound) {
  if (!root_->activeSelf()) return;
  if (playSound) Click();
  fade_.Kill();
  scale_.Kill();
  popup_->SetActive(false);
  fade_ = ui::TweenFade(*dimmer_, 0, 0.15f).SetEase(tw::Ease::Linear).OnComplete([this] {
    root_->SetActive(false);
    popup_->SetActive(true);
  });
}

// ---- the board ----

LeaderBoardManager* LeaderBoardManager::Instance() {
  return platform::engine::Object::FindFirstObjectOfType<LeaderBoardManager>();
}

// Creates the whole tree once and leaves it hidden; opening a board only refills it. The number of
// rows made here is the limit on how many entries can be shown.
void LeaderBoardManager::Build(ui::RectTransform& overlay, std::function<client::ConnectionManager*()> flow,
                               Hooks hooks, int rows, int prizeRows) {
  flow_ = std::move(flow);
  hooks_ = std::move(hooks);
  canvas_ = ui::CreateUiObject("LeaderBoardCanvas", &overlay);
  auto& root = ui::Rt(*canvas_);
  root.Stretch();
  auto* dimmer = Box("Dimmer", root, {0, 0}, 0, {0, 0, 0, 0});
  ui::Rt(*dimmer).Stretch();
  dimmer_ = dimmer->GetComponent<ui::Image>();
  dimmer->AddComponent<ui::Button>()->onClick.AddListener([this] { CloseLeaderBoardPanel(); });

  auto* panel = Box("Panel", root, {1040, 1800}, kOffscreen, kOpaquePanel);
  panel_ = &ui::Rt(*panel);
  auto& p = *panel_;
  headerIcon_ = Picture("HeaderIcon", p, {110, 110}, {-430, 820});
  title_ = TextAt("Title", p, "", 60, {760, 90}, {40, 830});
  countdown_ = TextAt("Countdown", p, "", 40, {760, 60}, {40, 760});
  playerAvatar_ = Picture("PlayerAvatar", p, {120, 120}, {-430, 660});
  playerName_ = TextAt("PlayerName", p, "", 46, {420, 70}, {-130, 690});
  // Box takes only a height, so the x position is set afterwards. The icons are gathered in
  // frameIcons_ because each opening gives them the picture of the board being shown.
  auto frame = [&](const char* name, float x, ui::Text** state, ui::Text** amount) {
    auto* f = Box(name, p, {260, 90}, 600, kRowColor);
    ui::Rt(*f).SetAnchoredPosition({x, 600});
    frameIcons_.push_back(Picture("Icon", ui::Rt(*f), {56, 56}, {-95, 0}));
    *state = TextAt("State", ui::Rt(*f), "", 24, {180, 40}, {25, 18});
    (*state)->SetWordWrapping(false);
    *amount = TextAt("Amount", ui::Rt(*f), "", 36, {180, 50}, {25, -20});
    return f;
  };
  frame("CurrentFrame", 110, &currentState_, &currentAmount_);
  frame("HighestFrame", 380, &highestState_, &highestAmount_);

  const board::BoardList list = board::MakeBoardList(p, 200, 360);
  scroll_ = list.scroll;
  content_ = list.content;
  // The two jump buttons depend on the scroll position, so they are looked at again whenever it
  // changes.
  scroll_->onValueChanged.AddListener([this](Vector2) { SetTopBottomScrollPopUp(); });
  for (int i = 0; i < rows; ++i) {
    LeaderBoardDataObject r;
    const board::BoardRow frame = board::MakeBoardRow("Row" + std::to_string(i), *content_, kRowHeight, kRowColor, 0, i);
    auto& rt = *frame.rt;
    r.root = frame.root;
    r.background = frame.background;
    r.profileButton = frame.profileButton;
    r.medal = Picture("Medal", rt, {100, 100}, {-410, 0});
    // The first three places' medal, tinted by place.
    r.medal->SetSprite(battle::screen::MenuMarkSprite(ui::UiSystem::Of(runtime()).sprites(), battle::screen::MenuMark::Medal));
    // The number has the medal's position and is made after it, so it is drawn on top of the
    // medal.
    r.rank = TextAt("Rank", rt, "", 40, {100, 80}, {-410, 0});
    r.avatar = Picture("Avatar", rt, {100, 100}, {-290, 0});
    r.name = TextAt("Name", rt, "", 40, {380, 80}, {-20, 0});
    r.scoreIcon = Picture("ScoreIcon", rt, {50, 50}, {210, 0});
    r.score = TextAt("Score", rt, "", 40, {140, 80}, {300, 0});
    board::MakeRowChest(rt, 420, r.chestButton, r.chestIcon);
    r.root->SetActive(false);
    LBDataObjects.push_back(r);
  }
  processing_ = &TextAt("Processing", p, "LOADING...", 52, {600, 80}, {0, 200})->gameObject();
  topButton_ = &MakeButton("TopButton", p, "TOP", 0, [this] { Jump(true); })->gameObject();
  bottomButton_ = &MakeButton("BottomButton", p, "BOTTOM", 0, [this] { Jump(false); })->gameObject();
  for (GameObject* b : {topButton_, bottomButton_}) ui::Rt(*b).SetSizeDelta({200, 100});
  ui::Rt(*topButton_).SetAnchoredPosition({400, 480});
  ui::Rt(*bottomButton_).SetAnchoredPosition({400, -680});
  // The listener captures this and reads prizes_ at the tap, which is why the button can be made
  // before the prizes panel is created further down.
  auto* prizesButton = MakeButton("PrizesButton", p, "PRIZES", -800, [this] { prizes_->OpenPrizesPopUp(); });
  ui::Rt(prizesButton->gameObject()).SetSizeDelta({440, 130});
  ui::Rt(prizesButton->gameObject()).SetAnchoredPosition({-250, -800});
  auto* close = MakeButton("CloseButton", p, "CLOSE", -800, [this] { CloseLeaderBoardPanel(); });
  ui::Rt(close->gameObject()).SetSizeDelta({440, 130});
  ui::Rt(close->gameObject()).SetAnchoredPosition({250, -800});
  // Shine once on the prizes button, as on a first place.
  Shine(*prizesButton->gameObject().GetComponent<ui::Image>());

  // The popups are created after the panel under the same root, so they are drawn over it.
  // Creating them earlier would put them behind the board.
  auto* prizesObject = ui::CreateUiObject("Prizes", &root);
  ui::Rt(*prizesObject).Stretch();
  prizes_ = prizesObject->AddComponent<LeaderBoardPrizesPanel>();
  prizes_->Build(ui::Rt(*prizesObject), prizeRows);
  prizes_->showChestInfo = [this](const std::string& id, bool isEvent) { ShowChestInfo(id, isEvent); };
  // The callback is read from hooks_, because the parameter was moved from at the start of Build.
  profile_ = LeaderBoardPlayerProfile::Create(root, hooks_.openCardInfo);

  chestInfo_ = board::MakeChestInfoPopup(root, kPanel, chestInfoText_);

  if (hooks_.fitSliderPanel) {
    // Pinning goes first because it measures from the height of 1800 used in the layout above; if
    // the hook changes the height, the children then stay with their edges.
    PinToEdges(*panel_);
    hooks_.fitSliderPanel(*panel_);
  }
  // The flow can still be missing at this point. The countdown is written again at each opening,
  // so this is only a first value.
  if (auto* f = Flow()) SetSeasonEndTimerText(f->lobbyApi().tables.SeasonPass.SeasonPassExiprationDate);
  canvas_->SetActive(false);
}

// The slide's and the jump's completions use this manager, and a first place's shine has no end of
// its own, so none of them may run on after it.
void LeaderBoardManager::OnDestroy() {
  *alive_ = false;
  slide_.Kill();
  fade_.Kill();
  jump_.Kill();
  for (auto& row : LBDataObjects) row.shine.Kill();
}

bool LeaderBoardManager::isOpen() const { return canvas_ && canvas_->activeSelf(); }

void LeaderBoardManager::PlaceTrophyButton(ui::RectTransform& page) {
  trophyButton = MakeButton("LeaderboardButton", page, "LEADERBOARD", 0, [this] { OpenLeaderboardPanel(""); });
  auto& rt = ui::Rt(trophyButton->gameObject());
  // In the page's top left corner, clear of its title and its bottom controls.
  rt.SetAnchors({0, 1}, {0, 1});
  // With the pivot in the same corner as the anchors, the position is that of the button's own
  // corner. It starts 20 right of and 25 below the page's corner and reaches to 250 across and 125
  // down.
  rt.SetPivot({0, 1});
  rt.SetSizeDelta({230, 100});
  rt.SetAnchoredPosition({20, -25});
  auto* label = trophyButton->gameObject().GetComponentInChildren<ui::Text>(true);
  label->SetFontSize(28);
  ui::Rt(label->gameObject()).SetSizeDelta({220, 90});
  RefreshTrophyButton();
}

// Shows the button only while there is a flow and its season table has the leaderboard switched
// on. The flag is read at the call, so a later change shows only after another call. Without a
// placed button nothing happens.
void LeaderBoardManager::RefreshTrophyButton() {
  auto* f = Flow();
  if (trophyButton) trophyButton->gameObject().SetActive(f && f->lobbyApi().tables.SeasonPass.isLeaderBoardActive);
}

// The date is in UTC epoch milliseconds, like the clock it is compared with. The text holds for
// the moment of the call and does not count down by itself.
void LeaderBoardManager::SetSeasonEndTimerText(int64_t expirationDate) {
  countdown_->SetText(LeaderboardTimeText(expirationDate - core::CurrentEpochTime::GetCurrentUTCEpochTimeInMilliseconds()));
}

// An empty id selects the trophy board, any other id that event's board. The header is filled at
// once from the tables and the local user; the list is requested only after the panel has slid in.
void LeaderBoardManager::OpenLeaderboardPanel(const std::string& event_id) {
  processing_->SetActive(false);
  topButton_->SetActive(false);
  bottomButton_->SetActive(false);
  isOpenedThroughEventPage = !event_id.empty();
  eventId_ = event_id;
  Sound("ui_transition_up");
  auto* f = Flow();
  auto* user = core::User::Instance();
  // event and record point into maps owned elsewhere and are used only within this call. An
  // unknown event leaves the title empty, and a player without a record for it gets scores of 0.
  const core::lobby::GameModeEventChallengeModeData* event = nullptr;
  if (f && isOpenedThroughEventPage) {
    const auto& events = f->lobbyApi().tables.GameModeChallengeEvents;
    if (auto it = events.find(event_id); it != events.end()) event = &it->second;
  }
  const core::GameModeChallengeEventUserData* record = nullptr;
  if (user && isOpenedThroughEventPage) {
    if (auto it = user->ChallengeGameModeEvents.find(event_id); it != user->ChallengeGameModeEvents.end())
      record = &it->second;
  }
  // The fallback of 0 makes the remaining time negative, and LeaderboardTimeText settles what is
  // shown for that.
  SetSeasonEndTimerText(isOpenedThroughEventPage ? (event ? event->BaseData.EndDate : 0)
                        : f                      ? f->lobbyApi().tables.SeasonPass.SeasonPassExiprationDate
                                                 : 0);
  playerName_->SetText(ui::NoParse(user ? user->UserName : ""));
  playerAvatar_->SetSprite(AvatarSprite(user ? user->AvatarIndex : 0));
  currentState_->SetText("CURRENT:");
  highestState_->SetText("HIGHEST:");
  const int32_t current = isOpenedThroughEventPage ? (record ? record->currentGameScore : 0) : (user ? user->Trophy : 0);
  const int32_t best = isOpenedThroughEventPage ? (record ? record->highestGameScore : 0) : (user ? user->HighestTrophy : 0);
  currentAmount_->SetText(std::to_string(current));
  highestAmount_->SetText(std::to_string(best));
  title_->SetText(isOpenedThroughEventPage ? ui::NoParse(event ? event->BaseData.EventName : "") : "TOTAL TROPHIES");
  SetScoreIcon(headerIcon_, isOpenedThroughEventPage);
  for (ui::Image* icon : frameIcons_) SetScoreIcon(icon, isOpenedThroughEventPage);
  // The rows and prizes still hold the last board, so they are hidden before the canvas is shown;
  // otherwise the old list would slide in under the new title.
  for (auto& row : LBDataObjects) row.root->SetActive(false);
  prizes_->HideAllRows();

  canvas_->SetActive(true);
  fade_.Kill();
  dimmer_->SetColor({0, 0, 0, 0});
  // Over an event page the dimmer keeps its zero alpha, so the page behind is not darkened.
  if (!isOpenedThroughEventPage) fade_ = ui::TweenFade(*dimmer_, 0.5f, 0.15f).SetEase(tw::Ease::Linear);
  slide_.Kill();
  panel_->SetAnchoredPosition({0, kOffscreen});
  std::weak_ptr<bool> alive = alive_;
  slide_ = ui::TweenAnchorPos(*panel_, {0, 0}, 0.18f).SetEase(tw::Ease::OutCubic).OnComplete([this, alive] {
    if (!alive.expired()) platform::task::Forget(LeaderBoardDataAction());
  });
}

platform::task::Task<void> LeaderBoardManager::LeaderBoardDataAction() {
  processing_->SetActive(true);
  scroll_->gameObject().SetActive(true);
  if (hooks_.enableMainMenuSwipe) hooks_.enableMainMenuSwipe(false);
  // Copied before the wait, because another opening can change the members while the request runs.
  // The request and the prize rows use these copies.
  const bool eventPage = isOpenedThroughEventPage;
  const std::string eventId = eventId_;
  std::weak_ptr<bool> alive = alive_;
  std::optional<nlohmann::json> reply;
  if (eventPage && hooks_.eventBoard) reply = co_await hooks_.eventBoard(eventId);
  else if (!eventPage && hooks_.trophyBoard) reply = co_await hooks_.trophyBoard();
  if (alive.expired() || !reply) co_return;  // no reply: the loading sign stays, the list stays empty
  processing_->SetActive(false);
  // A reply that is not an object or has no leaderboard array counts as an empty board: the
  // loading sign goes away and no row is shown.
  const nlohmann::json* entries = nullptr;
  if (reply->is_object())
    if (auto it = reply->find("leaderboard"); it != reply->end() && it->is_array()) entries = &*it;
  size_t n = entries ? entries->size() : 0;
  if (n > LBDataObjects.size()) {
    platform::log::Info("leaderboard: {} entries, {} rows; the last {} are not shown", n, LBDataObjects.size(),
                        n - LBDataObjects.size());
    n = LBDataObjects.size();
  }
  // After this the list is exactly as long as the shown part of the board, and entry i belongs to
  // row i. The bands and the repaints below rely on that pairing.
  if (LeaderBoardData.size() != n) LeaderBoardData.assign(n, LBPlayerData{});
  for (size_t i = 0; i < n; ++i) {
    LBPlayerData read = ReadLeaderboardEntry((*entries)[i]);
    // The place comes from the order of the reply and replaces whatever the entry itself was read
    // with: the first entry is rank 1.
    read.rank = static_cast<int32_t>(i) + 1;
    LeaderBoardData[i] = std::move(read);
    LBDataObjects[i].root->SetActive(true);
    SetPlayerData(static_cast<int32_t>(i) + 1, LBDataObjects[i], LeaderBoardData[i]);
  }
  // The scroll range and the limits in SetTopBottomScrollPopUp follow from this height, so it has
  // to match the number of rows switched on.
  content_->SetSizeDelta({0, static_cast<float>(n) * kRowHeight});
  const nlohmann::json* bands = nullptr;
  if (reply->is_object())
    if (auto it = reply->find("rewards"); it != reply->end() && it->is_array()) bands = &*it;
  if (!bands) co_return;
  // Bands follow one another without gaps; start is the first place of the current band counted
  // from 0, and counter is its prize row. Counts of 1, 2 and 7 cover places 0, 1 to 2 and 3 to 9.
  // With only 5 entries the third band reaches rows 3 and 4, yet its prize row is still written
  // for the full range.
  int32_t start = 0, counter = 0;
  for (const auto& raw : *bands) {
    const LBBand band = ReadBand(raw);
    for (int32_t p = start; p < start + band.rewardCount && p < static_cast<int32_t>(n); ++p) {
      LBRewardData& info = LeaderBoardData[static_cast<size_t>(p)].rewardInfo;
      info.chestId = band.reward.chestId;
      info.rewardAmount = band.reward.rewardAmount;
      info.emojiIndex = band.reward.emojiIndex;
      info.avatarIndex = band.reward.avatarIndex;
      SetLBPlayerRewardChest(LBDataObjects[static_cast<size_t>(p)], band.reward.chestId);
    }
    const auto& r = band.reward;
    prizes_->SetPrizes(r.goldAmount, r.gemAmount, r.emojiIndex, r.avatarIndex, r.chestId,
                       BandLabel(start, band.rewardCount), counter, eventPage);
    ++counter;
    start += band.rewardCount;
  }
  auto* f = Flow();
  // This comes last because it works on the filled list and paints over rows that are already
  // shown.
  if (f && f->signInFlow().clientTrophyManipulatorOn) ClientUserTrophyManipulator(eventId);
}

void LeaderBoardManager::SetPlayerData(int32_t ranking, LeaderBoardDataObject& row, const LBPlayerData& d) {
  SetLBPlayerData(row, ranking, d.userName, d.Score(isOpenedThroughEventPage), d.avatarIndex, d.userId);
}

// Writes everything in a row except its chest, which belongs to the place and is set from the
// bands. Rows are repainted for other players, so colours, medal, shine and listener are all set
// again.
void LeaderBoardManager::SetLBPlayerData(LeaderBoardDataObject& row, int32_t ranking, const std::string& userName,
                                         int32_t score, int32_t iconIndex, const std::string& userId) {
  row.rank->SetText(std::to_string(ranking));
  row.name->SetText(ui::NoParse(userName));
  row.score->SetText(std::to_string(score));
  row.avatar->SetSprite(AvatarSprite(iconIndex));
  SetScoreIcon(row.scoreIcon, isOpenedThroughEventPage);
  // Medals for the first three; only the first keeps its material and shines.
  const bool medal = ranking >= 1 && ranking <= 3;
  row.medal->gameObject().SetActive(medal);
  // The place reads dark on its medal.
  row.rank->SetColor(medal ? kOnMedal : platform::Color::white());
  if (ranking >= 1 && ranking <= 3) row.medal->SetColor(ranking == 1 ? kGold : ranking == 2 ? kSilver : kBronze);
  // The silver and bronze medals (and the hidden ones) have no shine material.
  if (ranking == 1) {
    // The first row is painted again after each load and each re-sort. A shine that is already
    // running is kept, so the sweep does not jump back to its start.
    if (!row.shine.IsActive()) row.shine = Shine(*row.medal).SetTarget(this);
  } else {
    row.shine.Kill();
    row.medal->SetSharedMaterial(nullptr);
  }
  // The own row by user id: names are not unique.
  auto* user = core::User::Instance();
  // An entry without an id is not taken for the own row, even if the local user's id were empty
  // too.
  const bool own = user && !userId.empty() && userId == user->UserID();
  row.background->SetColor(own ? kOwnRowColor : kRowColor);
  row.profileButton->onClick.RemoveAllListeners();
  std::weak_ptr<bool> alive = alive_;
  // The id is captured by value: the list can be sorted again or reloaded before the tap, so a
  // reference into it would not do.
  row.profileButton->onClick.AddListener([this, alive, userId] {
    if (!alive.expired()) platform::task::Forget(OpenPlayerProfile(userId));
  });
}

// An unknown id is logged and treated like no chest: the icon is hidden, and the listener left
// from an earlier board is removed.
void LeaderBoardManager::SetLBPlayerRewardChest(LeaderBoardDataObject& row, const std::string& chestId) {
  auto* resources = backend::lobby::ResourceManager::Instance();
  const bool known = !chestId.empty() && resources && resources->HasChest(chestId);
  if (!chestId.empty() && !known) platform::log::Info("leaderboard: unknown chest \"{}\" is not shown", chestId);
  row.chestIcon->gameObject().SetActive(known);
  if (known) SetSprite(row.chestIcon, chestId);
  row.chestButton->onClick.RemoveAllListeners();
  if (known) row.chestButton->onClick.AddListener([this, chestId] { ShowChestInfo(chestId, false); });
}

void LeaderBoardManager::ShowChestInfo(const std::string& chestId, bool isEventLeaderboard) {
  auto* resources = backend::lobby::ResourceManager::Instance();
  if (!resources || !resources->HasChest(chestId)) return;
  const auto& chest = resources->GetChestById(chestId);
  // The league arena on the trophy board, the player's arena on an event board.
  const int32_t arena =
      isEventLeaderboard ? backend::lobby::ArenaManager::Current().currentArena : resources->LeagueArenaIndex;
  // When this hook is set it takes over completely, and the plain text popup below stays unused.
  if (hooks_.openChestInfo) {
    hooks_.openChestInfo(chestId, arena, 1);
    return;
  }
  chestInfoText_->SetText(ui::NoParse(chest.Name.empty() ? chest.Id : chest.Name) + "\nARENA " + std::to_string(arena));
  chestInfo_->SetActive(true);
  // Moved to the end of its siblings so that it is drawn over the prizes popup and the profile
  // card, from which it can otherwise be covered.
  chestInfo_->transform().SetAsLastSibling();
}

// Brings the loaded list in line with what the client knows about its own player. AdjustOwnRow
// gets the list and the local values, and its answer decides which rows are painted again.
void LeaderBoardManager::ClientUserTrophyManipulator(const std::string& event_id) {
  auto* user = core::User::Instance();
  if (!user || LeaderBoardData.empty()) return;
  OwnPlayer me;
  me.userId = user->UserID();
  me.userName = user->UserName;
  me.trophy = user->Trophy;
  me.avatarIndex = user->AvatarIndex;
  if (isOpenedThroughEventPage) {
    const auto it = user->ChallengeGameModeEvents.find(event_id);
    // A player without a record for the event takes part with a score of 0.
    me.eventScore = it != user->ChallengeGameModeEvents.end() ? it->second.currentGameScore : 0;
    me.currentScore = me.eventScore;
  } else {
    me.currentScore = user->Trophy;
  }
  switch (AdjustOwnRow(LeaderBoardData, me, isOpenedThroughEventPage)) {
    case OwnRowChange::None: break;
    case OwnRowChange::Resorted:
      // Only rows already switched on are repainted, each with the entry at its own index. The
      // chests stay where they are, as they go with the place and not with the player.
      for (size_t i = 0; i < LBDataObjects.size() && i < LeaderBoardData.size(); ++i)
        if (LBDataObjects[i].root->activeSelf())
          SetPlayerData(static_cast<int32_t>(i) + 1, LBDataObjects[i], LeaderBoardData[i]);
      break;
    case OwnRowChange::LastReplaced: {
      const LBPlayerData& last = LeaderBoardData.back();
      // Ranks count from 1 and rows from 0, so rank 50 is row 49. A rank below 1 wraps to a huge
      // index here, which is why the next line tests the rank as well as the bound.
      const auto at = static_cast<size_t>(last.rank - 1);
      if (last.rank >= 1 && at < LBDataObjects.size())
        SetLBPlayerData(LBDataObjects[at], last.rank, me.userName, me.currentScore, me.avatarIndex, me.userId);
      break;
    }
  }
}

// playerId is taken by value because the coroutine goes on after the caller's string may be gone.
platform::task::Task<void> LeaderBoardManager::OpenPlayerProfile(std::string playerId) {
  if (isLeaderBoardProfileOpen) co_return;
  // Despite its name, the flag marks a request under way, not a visible card: it is cleared as
  // soon as the reply is in, before the card opens. Until then further taps on rows are dropped,
  // so two replies cannot compete for the card.
  isLeaderBoardProfileOpen = true;
  std::weak_ptr<bool> alive = alive_;
  std::optional<nlohmann::json> reply;
  if (hooks_.profile) reply = co_await hooks_.profile(playerId);
  if (alive.expired()) co_return;
  isLeaderBoardProfileOpen = false;
  if (!reply) co_return;
  auto* resources = backend::lobby::ResourceManager::Instance();
  // Without the resource manager both functions stay empty and are handed to ReadProfile like
  // that.
  std::function<int32_t(const std::string&)> hero, unit;
  if (resources) {
    hero = [resources](const std::string& id) { return resources->GetHeroIndex(id); };
    unit = [resources](const std::string& id) { return resources->GetUnitIndex(id); };
  }
  const auto info = ReadProfile(*reply, false, hero, unit);
  // The entry is searched only after the wait, since the list may have been reloaded or sorted
  // meanwhile and an iterator taken earlier would be stale. The card's name and avatar come from
  // this entry, so a player no longer listed gets no card.
  const auto entry = std::find_if(LeaderBoardData.begin(), LeaderBoardData.end(),
                                  [&](const LBPlayerData& e) { return e.userId == playerId; });
  if (!info || entry == LeaderBoardData.end()) {
    platform::log::Info("leaderboard: the profile of \"{}\" has no entry in the open list; no card", playerId);
    co_return;
  }
  entry->userInfo = *info;
  profile_->SetProfile(entry->userName, entry->avatarIndex, entry->userInfo);
  profile_->OpenLeaderBoardProfilePanel();
}

// The content's y grows as the list is scrolled down, and each button appears once its end is more
// than 150, one row, away. With 50 rows, 7500 high, and a viewport of 1200, TOP shows above y 150
// and BOTTOM below 6150.
void LeaderBoardManager::SetTopBottomScrollPopUp() {
  const float y = content_->anchoredPosition().y;
  topButton_->SetActive(y > 150);
  bottomButton_->SetActive(y < content_->sizeDelta().y - 150 - scroll_->viewport->rect().height);
}

void LeaderBoardManager::Jump(bool top) {
  scroll_->movementType = ui::ScrollRect::MovementType::Clamped;
  jump_.Kill();
  // The bottom is the content's height less the viewport's: 7500 - 1200 = 6300. A list shorter
  // than the viewport would give a negative target, so it is held at 0.
  const float target = top ? 0 : std::max(0.0f, content_->sizeDelta().y - scroll_->viewport->rect().height);
  std::weak_ptr<bool> alive = alive_;
  jump_ = ui::TweenAnchorPos(*content_, {content_->anchoredPosition().x, target}, 0.2f).OnComplete([this, alive] {
    if (alive.expired()) return;
    // Elastic again one frame on.
    platform::task::Forget([](std::weak_ptr<bool> a, ui::ScrollRect* s) -> platform::task::Task<void> {
      // The weak pointer and the scroll view come in as parameters, which the coroutine keeps in
      // its own frame. As captures they would be gone with the temporary lambda once this wait
      // suspends it.
      co_await platform::task::NextFrame();
      if (!a.expired()) s->movementType = ui::ScrollRect::MovementType::Elastic;
    }(alive, scroll_));
  });
}

// Only starts the way out. The canvas stays active until the slide ends, so isOpen remains true
// until then, and everything that would visibly vanish is left to the completion.
void LeaderBoardManager::CloseLeaderBoardPanel() {
  if (!isOpen()) return;
  Sound("ui_transition_down");
  fade_.Kill();
  fade_ = ui::TweenFade(*dimmer_, 0, 0.15f).SetEase(tw::Ease::Linear);
  slide_.Kill();
  const bool eventPage = isOpenedThroughEventPage;
  slide_ = ui::TweenAnchorPos(*panel_, {0, kOffscreen}, 0.18f).SetEase(tw::Ease::OutCubic).OnComplete([this, eventPage] {
    scroll_->gameObject().SetActive(false);
    // Back to the start, so that the next board opens at its first place and not where this one
    // was left.
    content_->SetAnchoredPosition({0, 0});
    profile_->CloseLeaderBoardProfilePanel();
    prizes_->ClosePrizesPopUp(false);
    chestInfo_->SetActive(false);
    canvas_->SetActive(false);
    if (!eventPage && hooks_.enableMainMenuSwipe) hooks_.enableMainMenuSwipe(true);
  });
}

// Makes the network look-ups from a function that yields the connection. It is called at each
// request, not here, so the connection may still be missing now or be replaced later. Without one
// the answer is nullopt, which leaves a board on its loading sign and a tapped profile without a
// card.
LeaderBoardManager::Hooks FlowLookUps(std::function<client::ConnectionManager*()> flow) {
  LeaderBoardManager::Hooks h;
  h.trophyBoard = [flow]() -> platform::task::Task<std::optional<nlohmann::json>> {
    auto* f = flow ? flow() : nullptr;
    if (!f) co_return std::nullopt;
    co_return co_await f->actions().GetLeaderboardData();
  };
  h.eventBoard = [flow](std::string id) -> platform::task::Task<std::optional<nlohmann::json>> {
    auto* f = flow ? flow() : nullptr;
    if (!f) co_return std::nullopt;
    // What the request needs is in the coroutine's own frame: f is a local and id a parameter
    // taken by value, while the captured flow is read only before the wait.
    co_return co_await f->actions().GetGameModeEventLeaderboardData(std::move(id));
  };
  h.profile = [flow](std::string id) -> platform::task::Task<std::optional<nlohmann::json>> {
    auto* f = flow ? flow() : nullptr;
    if (!f) co_return std::nullopt;
    co_return co_await f->actions().GetLeaderboardProfileData(std::move(id));
  };
  return h;
}

// Creates the manager's object, joins the look-ups with the caller's hooks and builds the hidden
// panel under overlay. A null trophyButtonPage means no button, and RefreshTrophyButton then does
// nothing.
LeaderBoardManager& BuildLeaderBoard(platform::engine::Runtime& runtime,
                                     std::function<client::ConnectionManager*()> flow, ui::RectTransform& overlay,
                                     ui::RectTransform* trophyButtonPage, LeaderBoardManager::Hooks extra) {
  auto* object = runtime.CreateGameObject("LeaderBoardManager");
  auto* manager = object->AddComponent<LeaderBoardManager>();
  // Takes a copy of flow, so it has to come before flow is moved into Build. From extra only the
  // three hooks below are used; the board and profile look-ups are the ones made here.
  LeaderBoardManager::Hooks hooks = FlowLookUps(flow);
  hooks.enableMainMenuSwipe = std::move(extra.enableMainMenuSwipe);
  hooks.openCardInfo = std::move(extra.openCardInfo);
  hooks.fitSliderPanel = std::move(extra.fitSliderPanel);
  manager->Build(overlay, std::move(flow), std::move(hooks), kSceneRows, kScenePrizeRows);
  if (trophyButtonPage) manager->PlaceTrophyButton(*trophyButtonPage);
  return *manager;
}

}  // namespace menu::liveops
