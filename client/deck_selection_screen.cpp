/*
 * Draws the screen on which a co-op player picks one of five decks and confirms it while watching
 * the partner's choice. Build makes the widgets hidden and registers the screen;
 * SubscribeToDeckSelectionEvent then waits for the flow's offer, and Open fills and shows the
 * panel from it. Later calls start the countdown, change either side's deck, mark a player ready
 * and fade the panel out. Player input goes the other way, through SelectDeck and Ready, which
 * post commands on the match session. One flag, buttonsEnabled_, gates both and is cleared by
 * Ready, by the countdown's end and by the closing of the panel.
 */
#include "client/deck_selection_screen.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "battle/flow/coop_game_managers.h"
#include "battle/flow/game_manager.h"
#include "battle/flow/match_commands.h"
#include "battle/screen/battle_art.h"
#include "battle/screen/local_match.h"
#include "backend/lobby/resource_manager.h"
#include "client/loading_manager.h"
#include "gui/screen_parts.h"
#include "core/service.h"
#include "core/test_utility.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/widgets.h"

namespace client {

namespace ui = platform::ui;
using platform::engine::GameObject;
using namespace gui::parts;

namespace {

constexpr int kSortingOrder = 40;
constexpr float kPartnerReadyDelay = 1.0f;

// Null when there is no manager or when the current one is not a co-op manager, since the cast
// then fails. SelectDeck and Ready send nothing in that case, and DeckToConfirm falls back to the
// profile.
battle::flow::BaseCoOpGameManager* CoopManager() {
  return dynamic_cast<battle::flow::BaseCoOpGameManager*>(battle::flow::GameManager::Instance());
}

// Deck indexes run from 0 to 4. The check comes before an index is used on the deck lists, and it
// also turns away the -1 that means no deck is known yet.
bool ValidDeck(int32_t deck) { return deck >= 0 && deck <= 4; }

}  // namespace

void DeckSelectionUIManager::Build() {
  canvas_ = Canvas("DeckSelectionCanvas", kSortingOrder);
  panel_ = Box("DeckSelectionPanel", ui::Rt(*canvas_), {1080, 1920}, 0, kPanel);
  group_ = panel_->AddComponent<ui::CanvasGroup>();
  auto& p = ui::Rt(*panel_);
  Label("Title", p, "CHOOSE YOUR DECK", 64, {1000, 100}, 820);
  timer_ = Label("Timer", p, "", 90, {300, 120}, 700);
  partnerName_ = Label("PartnerName", p, "", 56, {1000, 80}, 560);
  partnerAvatar_ = Label("PartnerAvatar", p, "", 40, {1000, 60}, 490);
  // With the game's art each deck also shows as its cards' pictures.
  const bool art = battle::screen::ArtLoaded(ui::UiSystem::Of(runtime()).sprites());
  // The rarity frames and pedestal the cards stand on (made once per Runtime).
  if (art) battle::screen::BakeBattleArt(ui::UiSystem::Of(runtime()).sprites());
  // With art the texts sit lower to leave room for the picture rows: this one moves from 370 to
  // 285 under the row at 400, and the own deck's from 120 to 22 under the row at 122.
  partnerDeckText_ = Label("PartnerDeck", p, "", 40, {1000, 170}, art ? 285 : 370);
  partnerReadyText_ = Label("PartnerReady", p, "", 48, {1000, 70}, art ? 185 : 280);
  ownDeckText_ = Label("OwnDeck", p, "", 40, {1000, 100}, art ? 22 : 120);
  if (art) {
    partnerPictures_ = PictureRow("PartnerDeckPictures", p, 400);
    ownPictures_ = PictureRow("OwnDeckPictures", p, 122);
    // Each side's avatar left of its name or its deck's pictures.
    auto avatar = [&](const char* name, float y) {
      auto* holder = ui::CreateUiObject(name, &p);
      ui::Rt(*holder).SetSizeDelta({96, 96});
      ui::Rt(*holder).SetAnchoredPosition({-440, y});
      auto* image = holder->AddComponent<ui::Image>();
      image->preserveAspect = true;
      image->raycastTarget = false;
      // Hidden until ShowAvatar gets a picture name for the avatar.
      holder->SetActive(false);
      return image;
    };
    partnerAvatarIcon_ = avatar("PartnerAvatarIcon", 525);
    ownAvatarIcon_ = avatar("OwnAvatarIcon", 122);
  }
  // A function set before Build is kept. The default gives an empty name when there is no resource
  // hub, and ShowAvatar then hides the icon.
  if (!avatarIcon) avatarIcon = [this](int32_t id) {
    const auto* hub = backend::lobby::ResourceManager::Of(runtime());
    return hub ? hub->GetAvatarIconByID(id) : std::string();
  };
  for (int32_t i = 0; i < 5; ++i) {
    auto* b = MakeButton("DeckButton" + std::to_string(i), p, std::to_string(i + 1), -120, [this, i] {
      Click();
      SelectDeck(i);
    });
    ui::Rt(b->gameObject()).SetSizeDelta({180, 150});
    // Five buttons, 200 apart and centred on the panel: x runs -400, -200, 0, 200, 400.
    ui::Rt(b->gameObject()).SetAnchoredPosition({-400.0f + 200.0f * static_cast<float>(i), -120});
    deckButtons_[static_cast<size_t>(i)] = b;
  }
  ready_ = MakeButton("ReadyButton", p, "READY", -420, [this] {
    Click();
    Ready();
  });
  // The panel is hidden before the screen is registered, so whoever finds it through the service
  // starts from a closed panel.
  Show(panel_, false);
  core::Service<core::DeckSelectionScreen>::Provide(runtime(), this, &gameObject());
}

void DeckSelectionUIManager::OnDestroy() {
  // The flow is touched only if the service still returns the same one; a flow that has been
  // replaced or removed may no longer exist, so its pointer is just dropped.
  if (subscribedTo_ && core::Service<core::DeckSelectionFlow>::Get(runtime()) == subscribedTo_)
    subscribedTo_->StartDeckSelection().Unsubscribe(subscription_);
  subscribedTo_ = nullptr;
  // Both tweens end in callbacks that capture this, so they must not outlive the object.
  fade_.Kill();
  partnerReadyDelay_.Kill();
  if (canvas_) GameObject::Destroy(canvas_);
}

void DeckSelectionUIManager::SubscribeToDeckSelectionEvent() {
  auto* flow = core::Service<core::DeckSelectionFlow>::Get(runtime());
  // Calling this again for the same flow does nothing, so one offer never opens the panel twice.
  if (!flow || flow == subscribedTo_) return;
  if (subscribedTo_) subscribedTo_->StartDeckSelection().Unsubscribe(subscription_);
  subscribedTo_ = flow;
  subscription_ = flow->StartDeckSelection().Subscribe([this](const core::DeckSelectionOffer& o) { Open(o); });
}

// Resets everything a previous selection may have left behind, then shows the offer. The countdown
// stays off until StartTimer is called.
void DeckSelectionUIManager::Open(const core::DeckSelectionOffer& offer) {
  // Stored before the deck updates below, because DeckUpdateClient reads the partner's units and
  // heroes from offer_.
  offer_ = offer;
  // A fade still running from DisableDeckSelectionPanel would otherwise hide the panel again when
  // it completes. The alpha is put back to 1 because that fade takes it to 0.
  fade_.Kill();
  group_->alpha = 1;
  Show(panel_, true);
  partnerName_->SetText(ui::NoParse(offer.botName));
  partnerAvatar_->SetText("Avatar: " + (avatarName ? avatarName(offer.opponentAvatarIndex)
                                                     : std::to_string(offer.opponentAvatarIndex)));
  ShowAvatar(partnerAvatarIcon_, offer.opponentAvatarIndex);
  if (const auto* user = core::User::Instance()) ShowAvatar(ownAvatarIcon_, user->AvatarIndex);
  partnerReady_ = false;
  partnerReadyText_->SetText("");
  // DeckUpdateClient ignores an invalid index, so a side whose offered deck is out of range keeps
  // -1 here instead of the last selection's deck.
  ownDeck_ = partnerDeck_ = -1;
  DeckUpdateClient(0, offer.selectedDeckIndex);
  DeckUpdateClient(1, offer.botDeckIndex);
  SetButtons(true);
  counting_ = false;
  left_ = 0;
  timer_->SetText("");
  LoadingManager::Of(runtime()).OpenReconnectionAndInfoPanel(InfoState::Empty);
}

namespace {
// Takes the first name that is filled in: the localized one, then the plain one, then the id.
// Without a record the index itself is shown.
template <class Record>
std::string DisplayName(const Record* r, int32_t index) {
  if (!r) return std::to_string(index);
  if (!r->localized_name.empty()) return r->localized_name;
  return r->name.empty() ? r->id : r->name;
}
}  // namespace

// The functions set here keep references to lobby and avatars and look the records up on each
// call, so both arguments must stay alive as long as these functions can be called.
void DeckSelectionUIManager::UseContentNames(const core::lobby::LobbyConfiguration& lobby,
                                             const std::vector<core::AvatarSO>& avatars) {
  // The content outlives the scene that shows this screen.
  unitName = [&lobby](int32_t i) { return DisplayName(lobby.Unit(i), i); };
  heroName = [&lobby](int32_t i) { return DisplayName(lobby.Hero(i), i); };
  // Units are searched before heroes, and empty entries are skipped. An id found in neither list
  // is shown as it is.
  cardName = [&lobby](const std::string& id) {
    for (const auto& u : lobby.UnitData())
      if (u && u->id == id) return DisplayName(&*u, u->index);
    for (const auto& h : lobby.HeroData())
      if (h && h->id == id) return DisplayName(&*h, h->index);
    return id;
  };
  // An unknown index gives an empty id, which ShowRow takes as a slot to hide.
  unitArt = [&lobby](int32_t i) {
    const auto* u = lobby.Unit(i);
    return u ? CardArt{u->id, u->rarity} : CardArt{};
  };
  heroArt = [&lobby](int32_t i) {
    const auto* h = lobby.Hero(i);
    return h ? CardArt{h->id, -1} : CardArt{};
  };
  // A hero gets rarity -1, which makes ShowRow use the pedestal instead of a rarity frame.
  cardArt = [&lobby](const std::string& id) {
    for (const auto& u : lobby.UnitData())
      if (u && u->id == id) return CardArt{id, u->rarity};
    for (const auto& h : lobby.HeroData())
      if (h && h->id == id) return CardArt{id, -1};
    return CardArt{};
  };
  avatarName = [this, &avatars](int32_t i) {
    // An avatar shows a card: its picture is "avatar_" + the card's id.
    constexpr std::string_view kPrefix = "avatar_";
    // The name goes through cardName at the time of the call: a sprite "avatar_abc" is looked up
    // as card "abc", and a sprite without the prefix is looked up whole. An avatar index that
    // isn't listed is shown as a number.
    for (const auto& a : avatars) {
      if (a.avatarIndex != i) continue;
      const std::string& sprite = a.avatarSpriteName;
      return cardName(sprite.starts_with(kPrefix) ? sprite.substr(kPrefix.size()) : sprite);
    }
    return std::to_string(i);
  };
}

bool DeckSelectionUIManager::panelShown() const { return panel_ && panel_->activeSelf(); }

// Ignored while the panel is hidden, so it has to come after Open. A zero or negative time shows 0
// but does not start counting, and the buttons then stay as they are because Update returns early.
void DeckSelectionUIManager::StartTimer(float seconds) {
  if (!panelShown()) return;
  counting_ = seconds > 0;
  left_ = std::max(0.0f, seconds);
  ShowCounter();
}

float DeckSelectionUIManager::GetCounterValue() const { return counting_ ? left_ : 0; }

// Counts down by frame time. On reaching zero it stops itself and takes the buttons away, so the
// choice closes without a call from outside; the panel stays open until DisableDeckSelectionPanel.
void DeckSelectionUIManager::Update() {
  if (!counting_) return;
  left_ -= runtime().time().deltaTime();
  if (left_ <= 0) {
    left_ = 0;
    counting_ = false;
    SetButtons(false);
  }
  ShowCounter();
}

void DeckSelectionUIManager::ShowCounter() {
  // With 9.9 seconds left the label reads 9, and it reads 0 during the whole last second while the
  // buttons still work.
  timer_->SetText(std::to_string(static_cast<int>(std::floor(left_))));  // whole seconds left, rounded down
}

// Returns the inner Picture images, not the cards. ShowRow reaches the card and its frame through
// the picture's parent, so this nesting and the order of the children must stay in step with it.
std::array<ui::Image*, 6> DeckSelectionUIManager::PictureRow(const std::string& name, ui::RectTransform& parent,
                                                            float y) {
  std::array<ui::Image*, 6> row{};
  auto* holder = ui::CreateUiObject(name, &parent);
  ui::Rt(*holder).SetAnchoredPosition({0, y});
  for (size_t i = 0; i < row.size(); ++i) {
    auto* card = ui::CreateUiObject("Card" + std::to_string(i), &ui::Rt(*holder));
    ui::Rt(*card).SetSizeDelta({96, 96});
    // The units stand at -325, -200, -75, 50 and 175. The hero gets 20 more, at 320 instead of
    // 300, which sets it apart from them.
    ui::Rt(*card).SetAnchoredPosition({-325.0f + 125.0f * static_cast<float>(i) + (i == 5 ? 20.0f : 0.0f), 0});
    auto* frame = card->AddComponent<ui::Image>();
    frame->type = ui::Image::Type::Sliced;
    frame->raycastTarget = false;
    auto* picture = ui::CreateUiObject("Picture", &ui::Rt(*card));
    ui::Rt(*picture).SetSizeDelta({78, 78});
    row[i] = picture->AddComponent<ui::Image>();
    row[i]->preserveAspect = true;
    row[i]->raycastTarget = false;
    // A gold corner for Legendary units.
    auto* mark = ui::CreateUiObject("LegendaryMark", &ui::Rt(*card));
    ui::Rt(*mark).SetSizeDelta({26, 26});
    ui::Rt(*mark).SetAnchoredPosition({36, 36});
    auto* gold = mark->AddComponent<ui::Image>();
    gold->SetColor({254 / 255.0f, 204 / 255.0f, 0, 1});
    gold->raycastTarget = false;
    mark->SetActive(false);
    card->SetActive(false);
  }
  return row;
}

// Slot i shows cards[i]. Slots past the end of the list or with an empty id are hidden, so a
// shorter deck leaves no pictures from the one before.
void DeckSelectionUIManager::ShowRow(std::array<ui::Image*, 6>& row, const std::vector<CardArt>& cards) {
  for (size_t i = 0; i < row.size(); ++i) {
    if (!row[i]) continue;
    auto& card = row[i]->gameObject().transform().parent()->gameObject();
    const bool shown = i < cards.size() && !cards[i].id.empty();
    card.SetActive(shown);
    if (!shown) continue;
    row[i]->SetSprite(battle::screen::ArtSprite(cards[i].id));
    auto* frame = card.GetComponent<ui::Image>();
    // The same image serves as rarity frame or pedestal, so its type is set along with the sprite
    // each time: sliced for a frame, simple for the pedestal.
    frame->SetSprite(cards[i].rarity >= 0 ? battle::screen::FrameSprite(cards[i].rarity) : battle::screen::kPedestalSprite);
    frame->type = cards[i].rarity >= 0 ? ui::Image::Type::Sliced : ui::Image::Type::Simple;
    // Child 0 is the Picture and child 1 the LegendaryMark, in the order PictureRow makes them.
    // The last slot belongs to the hero and never gets the mark.
    if (auto* mark = card.transform().GetChild(1))
      mark->gameObject().SetActive(i < 5 && cards[i].rarity == static_cast<int>(core::Rarity::Legendary));
  }
}

// Does nothing without art, when Build made no icons. An avatar without a picture name hides its
// icon, so the previous partner's picture does not stay.
void DeckSelectionUIManager::ShowAvatar(ui::Image* icon, int32_t avatarId) {
  if (!icon) return;
  const std::string name = avatarIcon ? avatarIcon(avatarId) : std::string();
  icon->gameObject().SetActive(!name.empty());
  if (name.empty()) return;
  // An avatar shows a card: its picture is that card's.
  constexpr std::string_view kPrefix = "avatar_";
  icon->SetSprite(battle::screen::ArtSprite(name.starts_with(kPrefix) ? name.substr(kPrefix.size()) : name));
}

// Units "A" and "B" with hero "C" give "A, B", then "Hero: C" on a second line.
std::string DeckSelectionUIManager::DeckText(const std::vector<std::string>& units, const std::string& hero) const {
  std::string text;
  for (const auto& u : units) text += (text.empty() ? "" : ", ") + u;
  return text + "\nHero: " + hero;
}

// User 0 is the local player and 1 the partner. Own decks come from the profile as card ids, the
// partner's from the stored offer as kind indexes, hence the two sets of name and art functions.
// Any other user or deck index changes nothing.
void DeckSelectionUIManager::DeckUpdateClient(int32_t userIndex, int32_t deckIndex) {
  if (!ValidDeck(deckIndex) || (userIndex != 0 && userIndex != 1)) return;
  const auto k = static_cast<size_t>(deckIndex);
  if (userIndex == 0) {
    ownDeck_ = deckIndex;
    // The profile's decks by card id, as the backend keeps them and the
    // match server plays them.
    std::vector<std::string> units;
    std::string hero;
    auto byId = [this](const std::string& id) { return cardName ? cardName(id) : id; };
    if (const auto* user = core::User::Instance()) {
      for (const auto& id : user->ConnectionDecks[k].units) units.push_back(byId(id));
      hero = byId(user->ConnectionDecks[k].hero);
      // One picture is enough to test: Build fills the whole row when there is art and leaves it
      // null otherwise.
      if (cardArt && ownPictures_[0]) {
        std::vector<CardArt> cards;
        for (const auto& id : user->ConnectionDecks[k].units) cards.push_back(cardArt(id));
        // Pads or trims to five so that the hero lands in slot 5. A deck of three units leaves
        // slots 3 and 4 empty and hidden.
        cards.resize(5);
        cards.push_back(cardArt(user->ConnectionDecks[k].hero));
        ShowRow(ownPictures_, cards);
      }
    }
    ownDeckText_->SetText("Your deck " + std::to_string(deckIndex + 1) + ": " + DeckText(units, hero));
    for (size_t i = 0; i < deckButtons_.size(); ++i)
      if (auto* label = deckButtons_[i]->gameObject().transform().GetChild(0)->gameObject().GetComponent<ui::Text>())
        label->SetText(i == k ? std::string("[").append(std::to_string(i + 1)).append("]") : std::to_string(i + 1));
  } else {
    partnerDeck_ = deckIndex;
    // A deck that has no entry in the hero list is shown with hero index 0.
    const int32_t hero = k < offer_.heroIndexes.size() ? offer_.heroIndexes[k] : 0;
    std::vector<std::string> units;
    for (int32_t u : offer_.unitIndexes[k]) units.push_back(unitName ? unitName(u) : std::to_string(u));
    if (unitArt && heroArt && partnerPictures_[0]) {
      std::vector<CardArt> cards;
      for (int32_t u : offer_.unitIndexes[k]) cards.push_back(unitArt(u));
      cards.resize(5);
      cards.push_back(heroArt(hero));
      ShowRow(partnerPictures_, cards);
    }
    partnerDeckText_->SetText("Partner's deck " + std::to_string(deckIndex + 1) + ": " +
                              DeckText(units, heroName ? heroName(hero) : std::to_string(hero)));
  }
}

// For the local player this only takes the buttons away; any other index counts as the partner.
void DeckSelectionUIManager::ClientSetReady(int32_t playerIndex) {
  if (playerIndex == 0) {
    SetButtons(false);
    return;
  }
  // The partner's mark shows a second later.
  partnerReadyDelay_.Kill();
  partnerReadyDelay_ = runtime().tweens().DelayedCall(kPartnerReadyDelay, [this] {
    partnerReady_ = true;
    partnerReadyText_->SetText("READY");
  });
}

// The countdown and the buttons stop at once even if the panel is already hidden. During the fade
// panelShown() is still true; the panel is turned off when the fade completes.
void DeckSelectionUIManager::DisableDeckSelectionPanel() {
  counting_ = false;
  SetButtons(false);
  if (!panelShown()) return;
  fade_.Kill();
  fade_ = ui::TweenFade(*group_, 0, kFadeSeconds).OnComplete([this] { Show(panel_, false); });
}

// The flag is kept beside the widgets' own state because SelectDeck and Ready are public and can
// be called without a button press.
void DeckSelectionUIManager::SetButtons(bool enabled) {
  buttonsEnabled_ = enabled;
  for (auto* b : deckButtons_) SetButton(b, enabled);
  SetButton(ready_, enabled);
}

// Without a session or a co-op manager nothing is sent and the shown deck does not change, so the
// screen never displays a choice that was not posted.
void DeckSelectionUIManager::SelectDeck(int32_t deckIndex) {
  if (!buttonsEnabled_ || !ValidDeck(deckIndex)) return;
  auto* match = session ? session() : nullptr;
  if (!match || !CoopManager()) return;
  match->Post<battle::flow::command::UpdateDeckSelection>(deckIndex);
  // Shows the choice at once instead of waiting for the match manager to report it back.
  DeckUpdateClient(0, deckIndex);
}

DeckSelectionUIManager::ConfirmedDeck DeckSelectionUIManager::DeckToConfirm() const {
  ConfirmedDeck out;
  const auto* user = core::User::Instance();
  auto* coop = CoopManager();
  const int local = coop ? coop->LocalIndexForSelection() : -1;
  // The manager's choice counts only once it holds a deck for both players and the local index is
  // one of them; until then the branches below decide.
  if (coop && coop->selectedDeckIndexes.size() == 2 && (local == 0 || local == 1) &&
      ValidDeck(coop->selectedDeckIndexes[static_cast<size_t>(local)])) {
    out.deckIndex = coop->selectedDeckIndexes[static_cast<size_t>(local)];
  } else if (user && ValidDeck(user->SelectedDeckIndex)) {
    // Not synchronised yet: the profile's choice, as the server's record holds it.
    out.deckIndex = user->SelectedDeckIndex;
  } else {
    // With no usable choice in the manager or the profile, the deck on screen is taken, and deck 0
    // if none has been shown.
    out.deckIndex = ValidDeck(ownDeck_) ? ownDeck_ : 0;
  }
  // Without a user the result carries only the deck index: hero 0 at level 1, with no units and no
  // levels.
  if (!user) return out;
  const auto& d = user->Decks[static_cast<size_t>(out.deckIndex)];
  out.hero = d.heroIndex;
  out.units.assign(d.unitIndexes.begin(), d.unitIndexes.end());
  auto* test = core::TestUtility::Instance();
  // The override changes the cards but leaves deckIndex alone.
  if (test && test->TestUtilityEnabledCheck() && test->testVariables->userDeckEnabled) {
    const auto& t = test->testVariables->User_Deck;
    out.units = {static_cast<int32_t>(t.Unit1), static_cast<int32_t>(t.Unit2), static_cast<int32_t>(t.Unit3),
                 static_cast<int32_t>(t.Unit4), static_cast<int32_t>(t.Unit5)};
    out.hero = static_cast<int32_t>(t.hero);
  }
  // Levels are read after the override so that they belong to the cards being sent; levels[i] goes
  // with units[i].
  out.heroLevel = user->GetHeroBattleLevel(out.hero);
  for (int32_t u : out.units) out.levels.push_back(user->GetUnitBattleLevel(u));
  return out;
}

void DeckSelectionUIManager::Ready() {
  if (!buttonsEnabled_) return;
  auto* match = session ? session() : nullptr;
  if (!match || !CoopManager()) return;
  const ConfirmedDeck deck = DeckToConfirm();
  match->Post<battle::flow::command::ClientReady>(deck.hero, deck.heroLevel, deck.units, deck.levels);
  // Turned off only after posting. If the checks above fail, the buttons stay on and the player
  // can press Ready again.
  SetButtons(false);
}

}  // namespace client
