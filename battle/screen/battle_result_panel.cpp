/*
 * Runs the end-of-battle screen: the result page, the statistics page, the reward row, the chest
 * and co-op popups and the survey asked before leaving. Small free functions work out texts, card
 * ranking, gold rush and survey eligibility from plain values, and the panel's methods put those
 * answers on widgets. Build must come first, because the later methods use the widget pointers it
 * stores; the context must be filled before opening, since names, avatars, decks and trophies are
 * read from it. Opening does not fill the cards and bars, which UpdateTotalDamagePanelValues does.
 * The exits, whether button, chest popup or rewarded advert, meet in Complete, where closed_ lets
 * the hand-over start once.
 */
#include "battle/screen/battle_result_panel.h"

#include "core/user.h"

#include <algorithm>

#include "battle/flow/total_unit_damage_calculator.h"
#include "battle/screen/battle_art.h"
#include "battle/screen/battle_texts.h"
#include "battle/screen/screen_widgets.h"
#include "core/service.h"
#include "core/assets/audio_manager.h"
#include "core/services/ads.h"
#include "core/services/backend_hooks.h"
#include "core/services/chest_info_popup.h"
#include "core/services/host_and_social.h"
#include "core/lobby/lobby_configuration.h"
#include "core/lobby/unit_records.h"
#include "core/services/analytics.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui_tweens.h"

namespace battle::screen {

namespace ui = platform::ui;
using platform::Color;
using platform::engine::GameObject;
using widgets::AddButton;
using widgets::AddImage;
using widgets::AddLabel;
using widgets::Node;

namespace {

// An anchor rectangle as fractions of the parent, so a button's place can be passed as one braced
// value.
struct Vector2Box {
  platform::Vector2 min, max;
};
constexpr Color kBlueName{0.20f, 0.42f, 0.85f, 1}, kRedName{0.80f, 0.22f, 0.22f, 1};
constexpr Color kWinIcon{0.98f, 0.80f, 0.20f, 1}, kLoseIcon{0.45f, 0.45f, 0.55f, 1};
constexpr Color kDamageBar{0.95f, 0.45f, 0.20f, 1}, kKillBar{0.40f, 0.80f, 0.35f, 1};

// std::to_string writes six decimals, so the zeros are trimmed from the end: 52.5 goes from
// "52.500000" to "52.5%", and 50 goes from "50.000000" through "50." to "50%".
std::string Percent(float v) {
  // The default number text: no trailing zeros.
  std::string s = std::to_string(v);
  // The trim runs only when there is a decimal point; otherwise the zeros of a whole number such
  // as 100 would be cut away too.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    // The zero loop stops at the point, so a whole value still ends in "." here.
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s + "%";
}

// The rank a card or hero of this rarity begins at; callers add it to the stored rankLevel to get
// the level shown. No lobby, an unknown index or a rarity without a rank all give 0, so the level
// falls back to the bare rankLevel.
int StartingRank(const core::lobby::LobbyConfiguration* lobby, bool hero, int index) {
  if (!lobby) return 0;
  int rarity = 0;
  if (hero) {
    const auto* h = lobby->Hero(index);
    if (!h) return 0;
    rarity = h->rarity;
  } else {
    const auto* u = lobby->Unit(index);
    if (!u) return 0;
    rarity = u->rarity;
  }
  // The lookup answers a result that can fail, so ok() is tested before value() is read.
  auto rank = core::lobby::GetStartingRank(rarity);
  return rank.ok() ? rank.value() : 0;
}

}  // namespace

// ---------------------------------------------------------------- texts

ResultTexts MakeResultTexts(const ResultInputs& in) {
  // Fields not assigned below keep their defaults. The co-op branch sets only the title, icon and
  // panel colours, so the trophy, token and win rate fields are meaningful for PvP alone.
  ResultTexts t;
  if (in.isPvp) {
    t.result = in.win ? "VICTORY!" : "DEFEAT!";
    t.winIcon = in.win;
    // In PvP blue marks the winner, not the player: after a loss the own panel turns red and the
    // opponent's turns blue. In co-op both sides share the result and both are blue.
    t.ownPanelBlue = in.win;
    t.otherPanelBlue = !in.win;
    t.userWinRate = Percent(in.winRate);
    t.showTrophyRow = !in.tutorial && !in.friendly;
    t.trophyWinSprite = in.trophyGain > 0;
    // Only a gain needs its sign added: 30 becomes "+30", while -12 already carries its minus and
    // 0 stays "0".
    t.trophyChange = in.trophyGain > 0 ? "+" + std::to_string(in.trophyGain) : std::to_string(in.trophyGain);
    // Tokens depend on the trophy row, so tutorial and friendly matches show neither. A PvP match
    // without a trophy gain hides the tokens even when tokenChange is positive.
    t.showTokenRow = t.showTrophyRow && in.trophyGain > 0 && in.tokenChange >= 1;
  } else {
    t.result = std::to_string(in.coopWaves) + " WAVES!";
    t.winIcon = true;
    t.ownPanelBlue = t.otherPanelBlue = true;
  }
  return t;
}

// Answers, for each display slot from the highest damage down, the deck index that belongs there.
// Damages {10, 30, 10, 0, 20} sort to {30, 20, 10, 10, 0} and give slots {1, 4, 0, 2, 3}.
std::array<int, 5> RankByDamage(const std::array<int, 5>& damages) {
  std::array<int, 5> sorted = damages;
  std::sort(sorted.begin(), sorted.end(), std::greater<int>());
  // Marks sorted places already given out. Without it two cards with equal damage would both claim
  // the first matching place, leaving one slot at -1 and one card missing; with it ties keep their
  // deck order.
  std::array<bool, 5> taken{};
  std::array<int, 5> slots{-1, -1, -1, -1, -1};
  for (int i = 0; i < 5; ++i) {
    for (size_t k = 0; k < 5; ++k) {
      if (!taken[k] && sorted[k] == damages[static_cast<size_t>(i)]) {
        taken[k] = true;
        slots[k] = i;
        break;
      }
    }
  }
  return slots;
}

// Builds a sprite name from currency and size. Each limit belongs to the smaller size: 100 gold is
// "GoldSmall" and 101 is "GoldPouch", while 1200 gems is "GemBucket". Zero and negative amounts
// fall into "Small".
std::string CurrencyIcon(bool isGold, int amount) {
  const char* size;
  if (isGold) {
    size = amount <= 100 ? "Small" : amount <= 999 ? "Pouch" : amount <= 9999 ? "Bucket"
         : amount <= 49999 ? "Barrel" : amount <= 99999 ? "Vagon" : "Mountain";
  } else {
    size = amount <= 499 ? "Small" : amount <= 1199 ? "Pouch" : amount <= 2499 ? "Bucket"
         : amount <= 6499 ? "Barrel" : amount <= 13999 ? "Vagon" : "Mountain";
  }
  return std::string(isGold ? "Gold" : "Gem") + size;
}

// Joins each event's lobby data with the player's own progress, matched by event id. An event
// without progress, or a null user, is still listed, with currentAmount left at its default. The
// output follows the map's id order.
std::vector<PassiveEvent> PassiveEventsWithProgress(
    const std::map<std::string, core::lobby::PassiveEventLobbyData>& events, const core::User* user) {
  std::vector<PassiveEvent> out;
  for (const auto& [id, e] : events) {
    PassiveEvent p;
    p.eventType = e.eventType;
    p.eventStartDate = e.eventStartDate;
    p.eventEndDate = e.eventEndDate;
    p.eventThreshold = e.eventThreshold;
    if (user) {
      if (auto it = user->passiveEventUserData.find(id); it != user->passiveEventUserData.end())
        p.currentAmount = it->second.eventCurrentAmount;
    }
    out.push_back(p);
  }
  return out;
}

// Both date limits are exclusive and the player's progress must be below the threshold: with a
// threshold of 100, an amount of 99 still counts as running and 100 does not.
bool GoldRushRunning(const std::vector<PassiveEvent>& events, int64_t nowMs) {
  for (const PassiveEvent& e : events) {
    if (e.eventType == PassiveEvent::GoldRush && e.eventStartDate < nowMs && nowMs < e.eventEndDate &&
        e.currentAmount < e.eventThreshold)
      return true;
  }
  return false;
}

// An unknown id gives an empty string, which SetAvatars takes as the cue for the placeholder disc.
std::string AvatarIconByID(const std::vector<core::AvatarSO>& avatars, int32_t id) {
  for (const core::AvatarSO& a : avatars)
    if (a.ID == id) return a.AvatarSprite();
  return {};
}

// The zero check covers a match where nobody dealt damage or killed anything; the bars then stay
// empty instead of dividing by zero.
float BarShare(int value, int best) { return best > 0 ? static_cast<float>(value) / static_cast<float>(best) : 0.0f; }

// ---------------------------------------------------------------- survey

bool SurveyDue(const SurveyContext& c) {
  // Only ordinary PvP matches qualify; a non-empty game mode id marks a special mode and rules the
  // survey out.
  if (!c.settings.active || c.coop || c.friendly || !c.gameModeId.empty()) return false;
  // Both trophy limits are exclusive: with a minimum of 100 and a maximum of 500, a player at 100
  // or at 500 is not asked.
  if (!(c.settings.minTrophy < c.trophy && c.trophy < c.settings.maxTrophy)) return false;
  // The streak must be exactly 2, not at least 2, so a third win in a row does not bring the
  // survey up again. The match result picks which of the two streaks is read.
  return c.win ? c.winStreak == 2 : c.loseStreak == 2;
}

// Replaces the earlier listeners rather than adding to them, so binding the answers again cannot
// make one tap fire twice.
void SurveyAnswer::AddListener(std::function<void()> buttonAction) {
  if (!answerButton) return;
  answerButton->onClick.RemoveAllListeners();
  answerButton->onClick.AddListener(std::move(buttonAction));
}

void SurveyAnswer::ToggleIcon(bool active) {
  Show(buttonPositiveIcon, active);
  Show(buttonDefaultIcon, !active);
}

// Captures the index, not a reference to the answer, so the listener stays right if the vector
// moves its elements. The index is also what gets sent, so the order of surveyAnswers gives the
// response its meaning.
void PostBattleSurvey::BindAnswers() {
  for (size_t i = 0; i < surveyAnswers.size(); ++i)
    surveyAnswers[i].AddListener([this, i] { ToggleSurveyAnswer(static_cast<int>(i)); });
}

// BuildSurvey leaves the popup inactive at scale zero, so it is activated first and then grown to
// full size. The popup must exist, as it is dereferenced here without a check.
void PostBattleSurvey::OpenSurveyPopUp() {
  Show(surveyPopUp, true);
  ui::TweenScale(ui::Rt(*surveyPopUp), {1, 1}, 0.2f).SetEase(platform::tween::Ease::OutBack);
  if (negativeSpace) negativeSpace->SetEnabled(true);
}

// Clears every icon before setting one, which keeps the answers exclusive. An index outside the
// list ends after the clearing and leaves currentAnswer as it was.
void PostBattleSurvey::ToggleSurveyAnswer(int index) {
  for (SurveyAnswer& a : surveyAnswers) a.ToggleIcon(false);
  if (index < 0 || index >= static_cast<int>(surveyAnswers.size())) return;
  currentAnswer = index;
  surveyAnswers[static_cast<size_t>(index)].ToggleIcon(true);
}

void PostBattleSurvey::DisableButtons() {
  for (ui::Button* b : {sendButton, skipButton, closeButton})
    if (b) b->SetInteractable(false);
}

void PostBattleSurvey::SendSurvey() {
  // -1 stands for no choice yet. Nothing is sent and the buttons stay usable, so the player can
  // pick an answer and try again.
  if (currentAnswer == -1) {
    // Played again from the start.
    if (emptyQuestionError) {
      emptyQuestionError->SetActive(false);
      emptyQuestionError->SetActive(true);
    }
    return;
  }
  // The buttons are locked before sending, because Send hands control on to battleCompleted.
  DisableButtons();
  Send(std::to_string(currentAnswer));
}

// Serves both the skip and the close button. Leaving counts as an answer: "skip" is sent through
// the same path, so the battle completes just as it does after a real answer.
void PostBattleSurvey::CloseSurveyPopUp() {
  DisableButtons();
  if (surveyPopUp) {
    surveyPopUp->SetActive(false);
    ui::TweenScale(ui::Rt(*surveyPopUp), {0, 0}, 0.08f);
  }
  if (negativeSpace) negativeSpace->SetEnabled(false);
  Send("skip");
}

// The last step of the survey: builds the event, logs it and then lets the battle complete. The
// early return also guards battleCompleted, so a second call neither logs nor hands over again.
void PostBattleSurvey::Send(const std::string& response) {
  if (eventsSent_ > 0) return;  // one event per match
  propertyDictionary["survey_response"] = response;
  propertyDictionary["match_id"] = matchId;
  nlohmann::json properties = nlohmann::json::object();
  for (const auto& [k, v] : propertyDictionary) properties[k] = v;
  // Without an analytics client the same event goes to the log, and the flow to battleCompleted is
  // unchanged.
  if (analytics) {
    analytics->LogEvent("match_end_survey", std::nullopt, properties, std::nullopt, std::nullopt);
  } else {
    platform::log::Info("match_end_survey {}", properties.dump());
  }
  // Counted and cleared before the callback, so the survey's own state is settled by the time
  // outside code runs.
  ++eventsSent_;
  propertyDictionary.clear();
  if (battleCompleted) battleCompleted();
}

// ---------------------------------------------------------------- panel

struct BattleResultPanel::Row {
  // The widgets of one statistics row, created by BuildStatisticsPage and refilled by
  // UpdateTotalDamagePanelValues. A row belongs to a rank, not to a fixed deck card, so its
  // picture and level change along with its numbers.
  GameObject* object = nullptr;
  ui::Image* unitRender = nullptr;
  ui::Text* initials = nullptr;
  ui::Text* unitLevel = nullptr;
  ui::Image* damageFill = nullptr;
  ui::Image* killFill = nullptr;
  ui::Text* damageAmount = nullptr;
  ui::Text* killAmount = nullptr;
  // `initials` label a picture that is only the rarity card.
  void SetUnitFields(const std::string& sprite, bool picture, const std::string& initialsText, int level,
                     float damageShare, float killShare, int damage, int kill) {
    // Real card art keeps its proportions and needs no label; the plain rarity card stretches to
    // the cell and carries the unit's initials instead.
    unitRender->SetSprite(sprite);
    unitRender->preserveAspect = picture;
    initials->SetText(picture ? std::string() : initialsText);
    unitLevel->SetText(std::to_string(level));
    // Shares are clamped to the 0 to 1 range that a fill amount covers, whatever the caller
    // passes.
    damageFill->SetFillAmount(std::clamp(damageShare, 0.0f, 1.0f));
    killFill->SetFillAmount(std::clamp(killShare, 0.0f, 1.0f));
    damageAmount->SetText(NumberShortened(damage));
    killAmount->SetText(std::to_string(kill));
  }
};

// Constructor and destructor are defined here, after Row, because the sides own their rows through
// unique_ptr and deleting a Row needs its complete type.
BattleResultPanel::BattleResultPanel() = default;
BattleResultPanel::~BattleResultPanel() = default;

bool BattleResultPanel::shown() const { return root_ && root_->activeSelf(); }

// Stops the stored tweens before hiding, since the opening fade goes on to scale the page and
// activate the buttons when it completes. The tap guard goes too, so it cannot linger over
// whatever is shown next.
void BattleResultPanel::Hide() {
  for (auto& t : tweens_) t.Kill();
  tweens_.clear();
  Show(tapGuard_, false);
  Show(root_, false);
}

// Creates every widget once and leaves the panel hidden. The result page has to be built before
// the rewards and the chest, which are its children; the buttons hang on the root instead, so they
// outlast a switch between pages.
void BattleResultPanel::Build(ui::RectTransform* parent) {
  root_ = Node("ResultPanel", parent, {0, 0}, {1, 1});
  // Starts fully transparent; OpenBattleResultPanel fades it in as the dimming behind the page.
  negativeSpace = AddImage(root_, "white", {0.02f, 0.03f, 0.08f, 0}, true);
  ui::RectTransform* rt = &ui::Rt(*root_);
  BuildResultPage(rt);
  BuildStatisticsPage(rt);

  rewardParent = Node("Rewards", &ui::Rt(*battleResultPanel), {0.05f, 0.36f}, {0.95f, 0.46f});
  // Makes one reward cell with its icon on the left and its amount on the right. The text pointer
  // is written through a reference and the icon pointer only on request, so cells whose icon never
  // changes pass nullptr.
  auto row = [&](const std::string& name, float x0, float x1, Color colour, ui::Text*& text, ui::Image** icon,
                 const char* artId) {
    GameObject* go = Node(name, &ui::Rt(*rewardParent), {x0, 0}, {x1, 1});
    // The currency's picture with the game's art, a disc of its colour without.
    const std::string art = artId ? ArtSprite(artId) : std::string();
    ui::Image* image = AddImage(Node("Icon", &ui::Rt(*go), {0, 0.15f}, {0.3f, 0.85f}), art.empty() ? kDiscSprite : art,
                                art.empty() ? colour : Color::white());
    // Only real art keeps its proportions; the fallback disc fills its box and takes the cell's
    // colour, while art is drawn in white to keep its own colours.
    image->preserveAspect = !art.empty();
    if (icon) *icon = image;
    text = AddLabel(&ui::Rt(*go), "Text", "", 34);
    ui::Rt(text->gameObject()).SetAnchors({0.3f, 0}, {1, 1});
    return go;
  };
  TrophyReward = row("TrophyReward", 0, 0.25f, kWinIcon, TrophyRewardChangeText, &TrophyRewardImage, nullptr);
  TokenReward = row("TokenReward", 0.25f, 0.5f, {0.6f, 0.4f, 0.9f, 1}, TokenChangeText, nullptr, "tokens");
  rewardGoldParent =
      row("GoldReward", 0.5f, 0.75f, {0.95f, 0.75f, 0.2f, 1}, rewardGoldText, &rewardGoldImage, "gold");
  rewardKeyParent = row("KeyReward", 0.75f, 1, {0.9f, 0.9f, 0.5f, 1}, rewardKeyText, nullptr, "keys");
  // The gold rush line sits in the gold cell under its amount, clear of the
  // chest's name below the row.
  rewardGoldRushText = &AddLabel(&ui::Rt(*rewardGoldParent), "GoldRush", "Gold rush!", 18, kWinIcon)->gameObject();
  ui::Rt(*rewardGoldRushText).SetAnchors({0.3f, 0}, {1, 0.3f});
  ui::Rt(rewardGoldText->gameObject()).SetAnchors({0.3f, 0.3f}, {1, 1});
  Show(rewardGoldRushText, false);
  chestParent = Node("Chest", &ui::Rt(*battleResultPanel), {0.3f, 0.28f}, {0.7f, 0.36f});
  chestImage = AddImage(Node("ChestImage", &ui::Rt(*chestParent), {0, 0}, {0.25f, 1}), kRoundSprite,
                        {0.75f, 0.5f, 0.25f, 1});
  chestName = AddLabel(&ui::Rt(*chestParent), "Name", "", 28);
  ui::Rt(chestName->gameObject()).SetAnchors({0.25f, 0.4f}, {1, 1});
  // One line, smaller for a long name, never past its box.
  chestName->SetWordWrapping(false);
  chestName->SetAutoSize(true, 14, 28);
  GameObject* collect = Node("ChestCollectButton", &ui::Rt(*chestParent), {0.35f, 0}, {0.9f, 0.4f});
  // Built without a handler; SetChestPanel binds it once a chest is known.
  chestCollectButton = AddButton(collect, kSummonColour, nullptr);
  AddLabel(&ui::Rt(*collect), "Label", "Open", 20, {0.08f, 0.06f, 0.02f, 1});
  Show(chestParent, false);

  // The lower band of the root, under both pages, which start at 0.2. OpenBattleResultPanel hides
  // the whole group until the page has scaled in.
  buttonsParent = Node("Buttons", rt, {0.05f, 0.04f}, {0.95f, 0.2f});
  ui::RectTransform* b = &ui::Rt(*buttonsParent);
  struct Box {
    platform::Vector2 min, max;
  };
  auto button = [&](const std::string& name, Box box, Color colour, const std::string& label,
                    std::function<void()> fn) {
    GameObject* go = Node(name, b, box.min, box.max);
    ui::Button* btn = AddButton(go, colour, std::move(fn));
    AddLabel(&ui::Rt(*go), "Label", label, 32, {0.08f, 0.06f, 0.02f, 1});
    return btn;
  };
  // These are the handlers for a match without a chest. SetChestPanel replaces those of the two
  // leaving buttons when there is a chest to present first.
  closeButton = button("PlayAgainButton", {{0.02f, 0.55f}, {0.49f, 1}}, kSummonColour, "New match",
                       [this] { CloseBattleResultPanel(true); });
  quitButton = button("QuitButton", {{0.51f, 0.55f}, {0.98f, 1}}, {0.6f, 0.6f, 0.7f, 1}, "Quit",
                      [this] { CloseBattleResultPanel(false); });
  statisticsButton = button("StatisticsButton", {{0.02f, 0}, {0.32f, 0.45f}}, kPowerUpColour, "Statistics",
                            [this] { SwitchPanels(false); });
  // Takes the same box as the statistics button. SwitchPanels shows one of the two at a time, so
  // they never overlap on screen.
  backButton = button("BackButton", {{0.02f, 0}, {0.32f, 0.45f}}, kPowerUpColour, "Back", [this] { SwitchPanels(true); });
  addFriendButton = button("AddFriendButton", {{0.35f, 0}, {0.65f, 0.45f}}, {0.4f, 0.8f, 0.45f, 1}, "Add friend",
                           [this] { SendEndGameFriendRequest(); });
  watchAdButton = button("WatchAdButton", {{0.68f, 0}, {0.98f, 0.45f}}, {0.9f, 0.5f, 0.8f, 1}, "x3 gold",
                         [this] { WatchAdButtonOnClick(); });
  adRewardGoldText = AddLabel(&ui::Rt(watchAdButton->gameObject()), "Gold", "", 18);
  ui::Rt(adRewardGoldText->gameObject()).SetAnchors({0, -0.4f}, {1, 0});
  // Stays hidden until SetAdButtonActive, which opening calls only when an advert can be offered.
  Show(&watchAdButton->gameObject(), false);
  Show(&backButton->gameObject(), false);

  winParticles = Node("WinParticles", rt, {0.1f, 0.75f}, {0.9f, 0.95f});
  AddImage(winParticles, kRoundSprite, {1, 0.9f, 0.4f, 0.25f});
  Show(winParticles, false);
  BuildSurvey(rt);
  // A registered popup service supplies the chest view; otherwise the panel builds its own simpler
  // popup. Just one of the two exists, so the chest methods test chestView_ before touching the
  // fields of chestInfoPopup.
  if (auto* popups = core::Service<core::ChestInfoPopups>::Get()) chestView_ = popups->Create(*rt);
  else BuildChestPopup(rt);
  BuildCoopPopup(rt);
  // A transparent full-screen image that covers the buttons while the panel opens, so a tap left
  // over from the battle does not press one of them.
  tapGuard_ = Node("TapGuard", rt, {0, 0}, {1, 1});
  AddImage(tapGuard_, "white", {0, 0, 0, 0}, true);
  Show(tapGuard_, false);
  Show(root_, false);
}

// The fallback popup, used when no chest popup service is registered. It is created inactive and
// without handlers; OpenChestInfoPopup fills in the chest and binds the buttons on each opening.
void BattleResultPanel::BuildChestPopup(ui::RectTransform* rt) {
  GameObject* popup = Node("ChestInfoPopup", rt, {0.1f, 0.3f}, {0.9f, 0.7f});
  AddImage(popup, kRoundSprite, {0.16f, 0.14f, 0.24f, 1}, true);
  ui::RectTransform* p = &ui::Rt(*popup);
  chestInfoPopup.root = popup;
  chestInfoPopup.icon = AddImage(Node("Icon", p, {0.35f, 0.55f}, {0.65f, 0.95f}), kRoundSprite, {0.75f, 0.5f, 0.25f, 1});
  chestInfoPopup.name = AddLabel(p, "Name", "", 32);
  ui::Rt(chestInfoPopup.name->gameObject()).SetAnchors({0.05f, 0.42f}, {0.95f, 0.55f});
  chestInfoPopup.gold = AddLabel(p, "Gold", "", 24, {0.98f, 0.8f, 0.3f, 1});
  ui::Rt(chestInfoPopup.gold->gameObject()).SetAnchors({0.05f, 0.3f}, {0.95f, 0.42f});
  auto button = [&](const std::string& name, Vector2Box box, Color colour, const std::string& label) {
    GameObject* go = Node(name, p, box.min, box.max);
    ui::Button* b = AddButton(go, colour, nullptr);
    AddLabel(&ui::Rt(*go), "Label", label, 24, {0.08f, 0.06f, 0.02f, 1});
    return b;
  };
  chestInfoPopup.watchAdButton = button("WatchAdButton", {{0.05f, 0.04f}, {0.48f, 0.24f}}, {0.9f, 0.5f, 0.8f, 1}, "Watch ad");
  chestInfoPopup.continueButton = button("ContinueButton", {{0.52f, 0.04f}, {0.95f, 0.24f}}, kSummonColour, "Continue");
  // The menu's own buttons of this popup, off after a match.
  chestInfoPopup.closeButton = button("CloseButton", {{0.88f, 0.86f}, {0.98f, 0.98f}}, {0.6f, 0.2f, 0.2f, 1}, "x");
  // Claim and start share their boxes with the advert and continue buttons, so they have to be
  // hidden before the popup opens; SetChestPanel does that.
  chestInfoPopup.claimButton = button("ClaimButton", {{0.05f, 0.04f}, {0.48f, 0.24f}}, kSummonColour, "Claim");
  chestInfoPopup.startButton = button("StartButton", {{0.52f, 0.04f}, {0.95f, 0.24f}}, kSummonColour, "Start");
  popup->SetActive(false);
}

void BattleResultPanel::BuildCoopPopup(ui::RectTransform* rt) {
  coopPopup = Node("CoopPopup", rt, {0.08f, 0.35f}, {0.92f, 0.65f});
  AddImage(coopPopup, kRoundSprite, {0.14f, 0.16f, 0.26f, 1}, true);
  ui::RectTransform* p = &ui::Rt(*coopPopup);
  coopPopupTitle = AddLabel(p, "Title", "", 32);
  ui::Rt(coopPopupTitle->gameObject()).SetAnchors({0.05f, 0.75f}, {0.9f, 0.95f});
  coopPopupText = AddLabel(p, "Text", "", 22);
  coopPopupText->SetWordWrapping(true);
  ui::Rt(coopPopupText->gameObject()).SetAnchors({0.05f, 0.1f}, {0.95f, 0.72f});
  GameObject* close = Node("CloseButton", p, {0.9f, 0.82f}, {0.98f, 0.96f});
  // The handler holds a Ref instead of the raw pointer and checks it on each tap, so it does
  // nothing once the popup object is gone.
  platform::engine::Ref<GameObject> ref(coopPopup);
  AddButton(close, {0.6f, 0.2f, 0.2f, 1}, [ref] {
    if (auto* go = ref.get()) go->SetActive(false);
  });
  AddLabel(&ui::Rt(*close), "Label", "x", 22);
  coopPopup->SetActive(false);
}

// Builds the two name panels, with side 0 as the player and side 1 as the opponent, the order used
// for the decks, heroes and statistics as well. The opponent's panel sits above the player's.
void BattleResultPanel::BuildResultPage(ui::RectTransform* rt) {
  battleResultPanel = Node("ResultPage", rt, {0, 0.2f}, {1, 1});
  ui::RectTransform* page = &ui::Rt(*battleResultPanel);
  resultImage = AddImage(Node("ResultImage", page, {0.4f, 0.86f}, {0.6f, 0.98f}), kDiscSprite, kWinIcon);
  // The title sits between the result disc and the opponent's name panel
  // (its top at 0.784 of the panel), clear of both.
  resultText = AddLabel(rt, "Title", "", 80);
  ui::Rt(resultText->gameObject()).SetAnchors({0, 0.79f}, {1, 0.885f});
  for (int s = 0; s < 2; ++s) {
    Side& side = sides_[s];
    const float y0 = s == 0 ? 0.5f : 0.62f;
    GameObject* panel = Node(s == 0 ? "UserNamePanel" : "OpponentNamePanel", page, {0.03f, y0}, {0.97f, y0 + 0.11f});
    side.namePanel = AddImage(panel, kRoundSprite, s == 0 ? kBlueName : kRedName);
    ui::RectTransform* p = &ui::Rt(*panel);
    side.avatar = AddImage(Node("Avatar", p, {0.01f, 0.52f}, {0.09f, 0.98f}), kDiscSprite, {0.7f, 0.7f, 0.8f, 1});
    side.username = AddLabel(p, "Username", "", 30);
    ui::Rt(side.username->gameObject()).SetAnchors({0.1f, 0.5f}, {0.5f, 1});
    side.trophyParent = Node("Trophy", p, {0.5f, 0.5f}, {0.75f, 1});
    side.trophyText = AddLabel(&ui::Rt(*side.trophyParent), "Text", "", 26);
    side.winrateParent = Node("WinRate", p, {0.75f, 0.5f}, {1, 1});
    side.winRateText = AddLabel(&ui::Rt(*side.winrateParent), "Text", "", 26);
    side.criticalDamage = AddLabel(p, "CriticalDamage", "", 22);
    ui::Rt(side.criticalDamage->gameObject()).SetAnchors({0.02f, 0}, {0.3f, 0.5f});
    side.heroLevel = AddLabel(p, "HeroLevel", "", 22);
    ui::Rt(side.heroLevel->gameObject()).SetAnchors({0.3f, 0}, {0.5f, 0.5f});
    for (size_t i = 0; i < 5; ++i) {
      // Five cells of width 0.1 fill the right half of the panel, each inset by 0.005 per side:
      // the first spans 0.505 to 0.595 and the last 0.905 to 0.995.
      const float x0 = 0.5f + 0.1f * static_cast<float>(i);
      GameObject* unit = Node("Unit" + std::to_string(i), p, {x0 + 0.005f, 0.02f}, {x0 + 0.095f, 0.5f});
      side.units[i] = AddImage(unit, CardSprite(0), Color::white());
      side.unitInitials[i] = AddLabel(&ui::Rt(*unit), "Initials", "", 16, {0.05f, 0.05f, 0.08f, 1});
      side.unitLevels[i] = AddLabel(&ui::Rt(*unit), "Level", "", 12, {0.05f, 0.05f, 0.08f, 1});
      ui::Rt(side.unitLevels[i]->gameObject()).SetAnchors({0, 0}, {1, 0.4f});
    }
  }
  Show(battleResultPanel, true);
}

// Builds one column per side, each with five rank rows and its totals. Every call appends rows,
// while the update reads the first five, so it belongs to a single Build.
void BattleResultPanel::BuildStatisticsPage(ui::RectTransform* rt) {
  statisticsPanel = Node("StatisticsPage", rt, {0, 0.2f}, {1, 0.9f});
  ui::RectTransform* page = &ui::Rt(*statisticsPanel);
  statisticsResultImage = AddImage(Node("ResultImage", page, {0.45f, 0.92f}, {0.55f, 1}), kDiscSprite, kWinIcon);
  statisticsResultText = AddLabel(page, "ResultText", "", 36);
  ui::Rt(statisticsResultText->gameObject()).SetAnchors({0, 0.86f}, {1, 0.92f});
  for (int s = 0; s < 2; ++s) {
    Side& side = sides_[s];
    const float x0 = s == 0 ? 0.02f : 0.51f;
    GameObject* column = Node(s == 0 ? "User" : "Opponent", page, {x0, 0}, {x0 + 0.47f, 0.85f});
    ui::RectTransform* c = &ui::Rt(*column);
    GameObject* namePanel = Node("NamePanel", c, {0, 0.88f}, {1, 1});
    side.statisticsNamePanel = AddImage(namePanel, kRoundSprite, s == 0 ? kBlueName : kRedName);
    side.statisticsAvatar =
        AddImage(Node("Avatar", &ui::Rt(*namePanel), {0.01f, 0.05f}, {0.15f, 0.95f}), kDiscSprite, {0.7f, 0.7f, 0.8f, 1});
    side.statisticsUsername = AddLabel(&ui::Rt(*namePanel), "Username", "", 24);
    ui::Rt(side.statisticsUsername->gameObject()).SetAnchors({0.16f, 0}, {0.7f, 1});
    side.statisticsTrophyParent = Node("Trophy", &ui::Rt(*namePanel), {0.7f, 0}, {1, 1});
    side.statisticsTrophy = AddLabel(&ui::Rt(*side.statisticsTrophyParent), "Text", "", 22);
    side.statisticsHeroLevel = AddLabel(c, "HeroLevel", "", 20);
    ui::Rt(side.statisticsHeroLevel->gameObject()).SetAnchors({0, 0.82f}, {1, 0.88f});
    for (size_t i = 0; i < 5; ++i) {
      auto row = std::make_unique<Row>();
      // Rows step down by 0.13 and are 0.12 high, leaving a small gap. The fifth starts at 0.82 -
      // 0.52 = 0.30 and ends at 0.18, clear of the totals, which begin at 0.12.
      const float y1 = 0.82f - 0.13f * static_cast<float>(i);
      row->object = Node("Row" + std::to_string(i), c, {0, y1 - 0.12f}, {1, y1});
      ui::RectTransform* r = &ui::Rt(*row->object);
      GameObject* art = Node("Unit", r, {0, 0}, {0.25f, 1});
      row->unitRender = AddImage(art, CardSprite(0), Color::white());
      row->initials = AddLabel(&ui::Rt(*art), "Initials", "", 18, {0.05f, 0.05f, 0.08f, 1});
      row->unitLevel = AddLabel(&ui::Rt(*art), "Level", "", 12, {0.05f, 0.05f, 0.08f, 1});
      ui::Rt(row->unitLevel->gameObject()).SetAnchors({0, 0}, {1, 0.35f});
      // Makes a dark track with a coloured fill over it and the number to its right, handing the
      // fill and the number back through the references.
      auto bar = [&](const std::string& name, float y0, float y1b, Color colour, ui::Image*& fill, ui::Text*& amount) {
        GameObject* back = Node(name, r, {0.28f, y0}, {0.78f, y1b});
        AddImage(back, "white", {0.1f, 0.1f, 0.15f, 1});
        fill = AddImage(Node("Fill", &ui::Rt(*back), {0, 0}, {1, 1}), "white", colour);
        // The fill spans the whole track and is cut horizontally by its amount, so an update only
        // sets a share and never touches the layout.
        fill->type = ui::Image::Type::Filled;
        fill->fillMethod = ui::Image::FillMethod::Horizontal;
        fill->SetFillAmount(0);
        amount = AddLabel(r, name + "Amount", "0", 16);
        ui::Rt(amount->gameObject()).SetAnchors({0.8f, y0}, {1, y1b});
      };
      bar("Damage", 0.55f, 0.95f, kDamageBar, row->damageFill, row->damageAmount);
      bar("Kills", 0.05f, 0.45f, kKillBar, row->killFill, row->killAmount);
      GameObject* arrow = Node("UnitArrow", r, {0.2f, 0.7f}, {0.27f, 1});
      AddImage(arrow, kDiscSprite, {0.3f, 0.95f, 0.4f, 1});
      Show(arrow, false);
      // Both arrays point at the same object, so showing or hiding one arrow changes the other as
      // well.
      side.unitArrows[i] = arrow;
      side.factionArrows[i] = arrow;
      side.rows.push_back(std::move(row));
    }
    side.totalDamage = AddLabel(c, "TotalDamage", "", 22);
    ui::Rt(side.totalDamage->gameObject()).SetAnchors({0, 0.06f}, {1, 0.12f});
    side.totalKills = AddLabel(c, "TotalKills", "", 22);
    ui::Rt(side.totalKills->gameObject()).SetAnchors({0, 0}, {1, 0.06f});
  }
  Show(statisticsPanel, false);
}

// Builds the survey hidden, at scale zero and with its dimming disabled. Complete gives it its
// match id, analytics and callback just before opening it.
void BattleResultPanel::BuildSurvey(ui::RectTransform* rt) {
  GameObject* dim = Node("SurveyNegativeSpace", rt, {0, 0}, {1, 1});
  survey_.negativeSpace = AddImage(dim, "white", {0, 0, 0, 0.5f}, true);
  survey_.negativeSpace->SetEnabled(false);
  GameObject* popup = Node("PostBattleSurvey", rt, {0.08f, 0.3f}, {0.92f, 0.72f});
  survey_.surveyPopUp = popup;
  AddImage(popup, kRoundSprite, {0.14f, 0.16f, 0.26f, 1}, true);
  ui::RectTransform* p = &ui::Rt(*popup);
  ui::Text* question = AddLabel(p, "Question", "How did this match feel?", 32);
  ui::Rt(question->gameObject()).SetAnchors({0.05f, 0.82f}, {0.95f, 0.97f});
  const char* answers[3] = {"Too easy", "Just right", "Too hard"};
  for (size_t i = 0; i < 3; ++i) {
    const float y1 = 0.8f - 0.17f * static_cast<float>(i);
    GameObject* go = Node("Answer" + std::to_string(i), p, {0.08f, y1 - 0.15f}, {0.92f, y1});
    SurveyAnswer a;
    a.answerButton = AddButton(go, {0.25f, 0.28f, 0.4f, 1}, nullptr);
    a.answerText = AddLabel(&ui::Rt(*go), "Text", answers[i], 28);
    a.buttonDefaultIcon = Node("DefaultIcon", &ui::Rt(*go), {0.02f, 0.2f}, {0.1f, 0.8f});
    AddImage(a.buttonDefaultIcon, kDiscSprite, {0.5f, 0.5f, 0.6f, 1});
    a.buttonPositiveIcon = Node("PositiveIcon", &ui::Rt(*go), {0.02f, 0.2f}, {0.1f, 0.8f});
    AddImage(a.buttonPositiveIcon, kDiscSprite, {0.4f, 0.9f, 0.45f, 1});
    // Sets a known start in which every answer shows its default icon and none looks picked.
    a.ToggleIcon(false);
    survey_.surveyAnswers.push_back(a);
  }
  // Binding runs after all three answers are in the list, because it walks the list to attach the
  // listeners. The responses are thus "0", "1" and "2" from top to bottom.
  survey_.BindAnswers();
  GameObject* error = Node("EmptyQuestionError", p, {0.05f, 0.2f}, {0.95f, 0.28f});
  AddLabel(&ui::Rt(*error), "Text", "Pick an answer first", 22, {1, 0.5f, 0.5f, 1});
  error->SetActive(false);
  survey_.emptyQuestionError = error;
  auto button = [&](const std::string& name, float x0, float x1, const std::string& label, std::function<void()> fn) {
    GameObject* go = Node(name, p, {x0, 0.03f}, {x1, 0.18f});
    ui::Button* b = AddButton(go, kSummonColour, std::move(fn));
    AddLabel(&ui::Rt(*go), "Label", label, 28, {0.08f, 0.06f, 0.02f, 1});
    return b;
  };
  survey_.sendButton = button("SendButton", 0.05f, 0.48f, "Send", [this] { survey_.SendSurvey(); });
  survey_.skipButton = button("SkipButton", 0.52f, 0.95f, "Skip", [this] { survey_.CloseSurveyPopUp(); });
  GameObject* close = Node("CloseButton", p, {0.88f, 0.88f}, {0.98f, 0.98f});
  survey_.closeButton = AddButton(close, {0.6f, 0.2f, 0.2f, 1}, [this] { survey_.CloseSurveyPopUp(); });
  ui::Rt(*popup).SetLocalScale({0, 0});
  popup->SetActive(false);
}

// Fills the cards of the result page and the rows of the statistics page from the decks and the
// battle statistics. The first pass gathers values in deck order and finds the best of both sides;
// the second writes them in damage order. Two passes are needed because no bar can be scaled
// before both sides are known.
void BattleResultPanel::UpdateTotalDamagePanelValues() {
  const flow::TotalUnitDamageCalculator* stats = context_.statistics;
  const core::lobby::LobbyConfiguration* lobby = context_.lobby;
  std::array<std::array<int, 5>, 2> damage{}, kills{};
  std::array<std::array<int, 5>, 2> levels{};
  std::array<std::array<std::string, 5>, 2> names{}, sprites{}, pictures{};
  // Shared by both sides, so bars can be compared across the columns: with a best of 8000, a card
  // that dealt 2000 fills a quarter of its bar whichever side it is on.
  int bestDamage = 0, bestKills = 0;
  for (int s = 0; s < 2; ++s) {
    const auto& deck = context_.decks[s];
    for (size_t i = 0; i < 5; ++i) {
      // A deck shorter than five is padded with default elements, so every slot has something to
      // read.
      const flow::BattleDeckElement e = i < deck.size() ? deck[i] : flow::BattleDeckElement{};
      const auto* card = lobby ? lobby->Unit(e.index) : nullptr;
      names[s][i] = card ? card->name : std::string();
      sprites[s][i] = CardSprite(card ? card->rarity : 0);
      pictures[s][i] = card ? ArtSprite(card->id) : std::string();
      levels[s][i] = e.rankLevel + StartingRank(lobby, false, e.index);
      // Statistics are looked up by card name, so a card the lobby does not know has nothing to
      // search for and stays at zero. A card without an entry, one that dealt no damage for
      // instance, stays at zero too.
      if (stats && !names[s][i].empty()) {
        if (const int* d = stats->GetDamageValues()[static_cast<size_t>(s)].Find(names[s][i])) damage[s][i] = *d;
        if (const auto* x = stats->GetExtraValues()[static_cast<size_t>(s)].Find(names[s][i])) kills[s][i] = x->Kills();
      }
      bestDamage = std::max(bestDamage, damage[s][i]);
      bestKills = std::max(bestKills, kills[s][i]);
    }
  }
  for (int s = 0; s < 2; ++s) {
    Side& side = sides_[s];
    side.totalDamage->SetText("Damage: " + NumberShortened(stats ? stats->TotalDamageOf(s) : 0));
    side.totalKills->SetText("Kills: " + std::to_string(stats ? stats->TotalKillOf(s) : 0));
    const std::array<int, 5> slots = RankByDamage(damage[s]);
    for (size_t slot = 0; slot < 5; ++slot) {
      // Turns a display slot back into a deck index. Everything below reads with i and writes with
      // slot; mixing them would put one card's numbers beside another's picture. The max keeps a
      // slot of -1 from becoming a huge index.
      const size_t i = static_cast<size_t>(std::max(slots[slot], 0));
      // The card's picture with the game's art; its rarity card and initials without.
      const bool picture = !pictures[s][i].empty();
      const std::string& sprite = picture ? pictures[s][i] : sprites[s][i];
      side.units[slot]->SetSprite(sprite);
      side.units[slot]->preserveAspect = picture;
      side.unitInitials[slot]->SetText(picture ? std::string() : Initials(names[s][i]));
      side.unitLevels[slot]->SetText(std::to_string(levels[s][i]));
      side.rows[slot]->SetUnitFields(sprite, picture, Initials(names[s][i]), levels[s][i],
                                     BarShare(damage[s][i], bestDamage), BarShare(kills[s][i], bestKills),
                                     damage[s][i], kills[s][i]);
      // Faction arrows wait for the faction configuration on this screen.
      Show(side.unitArrows[slot], false);
    }
    const flow::BattleDeckElement& hero = context_.heroes[s];
    const std::string heroLevel = "Lv " + std::to_string(hero.rankLevel + StartingRank(lobby, true, hero.index));
    side.heroLevel->SetText(heroLevel);
    side.statisticsHeroLevel->SetText(heroLevel);
  }
}

// Shows the panel for a finished match: names, rewards, result colours and the rows that fit the
// mode, then starts the opening animation. The names, avatars and trophies come from the context,
// so that has to be set first. Cells without a reward are hidden, not shown as zero.
void BattleResultPanel::OpenBattleResultPanel(bool isPvp, bool win, int trophyGain, int tokenChange, float winRate,
                                              int opponentTrophy, int opponentTrophyChange, int opponentWinRate,
                                              int goldGain, std::array<int, 2> criticalDamage, int coopWaves,
                                              int coopKeys, bool isAfk) {
  Show(root_, true);
  SetAvatars(context_.opponentAvatarID);
  SetOpponentUsername(context_.opponentName);
  // NoParse keeps markup typed into a player's name from being read as rich text;
  // SetOpponentUsername does the same for the other side.
  const std::string userName = ui::NoParse(context_.userName);
  sides_[0].username->SetText(userName);
  sides_[0].statisticsUsername->SetText(userName);
  for (int s = 0; s < 2; ++s)
    sides_[s].criticalDamage->SetText(std::to_string(criticalDamage[static_cast<size_t>(s)]) + "%");
  Show(&statisticsButton->gameObject(), true);
  Show(&closeButton->gameObject(), true);
  Show(&backButton->gameObject(), false);
  Show(&addFriendButton->gameObject(), !context_.tutorial && !context_.opponentIsFriend);
  isMatchResultWin = win;
  Show(rewardKeyParent, coopKeys > 0);
  if (coopKeys > 0) rewardKeyText->SetText(std::to_string(coopKeys));
  Show(rewardGoldParent, goldGain != 0);
  if (goldGain != 0) {
    rewardGoldText->SetText(std::to_string(goldGain));
    // The amount under the advert button is the tripled gold, so 120 gold is offered as 360.
    adRewardGoldText->SetText(std::to_string(goldGain * 3));
    const std::string art = ArtSprite("gold");
    rewardGoldImage->SetSprite(art.empty() ? CurrencyIcon(true, goldGain) : art);
    rewardGoldImage->SetColor(Color::white());
    Show(rewardGoldRushText, isPvp && context_.gameModeId.empty() &&
                                 GoldRushRunning(context_.passiveEvents, context_.nowMs));
  }
  auto* ads = core::Service<core::RewardedAds>::Get();
  // A missing advert service counts as not ready, which leaves the button hidden.
  if (AdAvailable(isPvp, goldGain, context_, ads && ads->IsRewardedAdReady())) SetAdButtonActive();

  ResultInputs in;
  in.isPvp = isPvp;
  in.win = win;
  in.trophyGain = trophyGain;
  in.tokenChange = tokenChange;
  in.winRate = winRate;
  in.coopWaves = coopWaves;
  in.tutorial = context_.tutorial;
  in.friendly = context_.friendly;
  // From here on the texts and colours follow this one result, so the result page and the
  // statistics page cannot disagree.
  const ResultTexts t = MakeResultTexts(in);
  resultText->SetText(t.result);
  statisticsResultText->SetText(t.result);
  for (ui::Image* i : {resultImage, statisticsResultImage}) i->SetColor(t.winIcon ? kWinIcon : kLoseIcon);
  sides_[0].namePanel->SetColor(t.ownPanelBlue ? kBlueName : kRedName);
  sides_[0].statisticsNamePanel->SetColor(t.ownPanelBlue ? kBlueName : kRedName);
  sides_[1].namePanel->SetColor(t.otherPanelBlue ? kBlueName : kRedName);
  sides_[1].statisticsNamePanel->SetColor(t.otherPanelBlue ? kBlueName : kRedName);
  if (isPvp) {
    sides_[0].winRateText->SetText(t.userWinRate);
    sides_[1].trophyText->SetText(std::to_string(opponentTrophy));
    sides_[1].winRateText->SetText(std::to_string(opponentWinRate) + "%");
    // Shows the old amount at once; the count below starts after its delay and replaces it.
    sides_[0].trophyText->SetText(std::to_string(context_.userTrophy));
    Show(TrophyReward, t.showTrophyRow);
    Show(TokenReward, t.showTokenRow);
    if (t.showTokenRow) TokenChangeText->SetText(std::to_string(tokenChange));
    TrophyRewardChangeText->SetText(t.trophyChange);
    TrophyRewardImage->SetColor(t.trophyWinSprite ? kWinIcon : kLoseIcon);
    if (t.showTrophyRow) {
      // The own trophies count from the current amount to the new one.
      const int from = context_.userTrophy, to = context_.userTrophy + trophyGain;
      // The callback runs on later frames, so it holds a Ref to the label and checks it each time.
      // A player at 1000 who wins 30 sees the number run to 1030 in 1.5 seconds, starting 0.3
      // seconds in.
      platform::engine::Ref<ui::Text> ref(sides_[0].trophyText);
      tweens_.push_back(platform::engine::Runtime::Current()
                            ->tweens()
                            .Value<float>(static_cast<float>(from), static_cast<float>(to), 1.5f,
                                          [ref](float v) {
                                            if (auto* text = ref.get()) text->SetText(std::to_string(static_cast<int>(v)));
                                          })
                            .SetDelay(0.3f));
    }
    sides_[0].statisticsTrophy->SetText(std::to_string(trophyGain));
    sides_[1].statisticsTrophy->SetText(std::to_string(opponentTrophyChange));
    // Comes after the general PvP setup because it takes back part of it: the gold cell may have
    // been shown above, and a friendly match displays neither rewards nor trophies and win rates.
    if (context_.friendly) {
      Show(rewardGoldParent, false);
      Show(TrophyReward, false);
      for (Side& s : sides_) {
        Show(s.trophyParent, false);
        Show(s.winrateParent, false);
      }
    }
  } else {
    Show(TrophyReward, false);
    Show(TokenReward, false);
    for (Side& s : sides_) {
      Show(s.trophyParent, false);
      Show(s.winrateParent, false);
      Show(s.statisticsTrophyParent, false);
    }
    // Only co-op warns about inactivity. The warning is logged as an event as well as shown, and
    // goes to the text log when there is no analytics client.
    if (isAfk) {
      nlohmann::json properties = {{"popup", "coop_warning_popup"}};
      if (analytics) analytics->LogEvent("coop_ban", std::nullopt, properties, std::nullopt, std::nullopt);
      else platform::log::Info("coop_ban {}", properties.dump());
      coopPopupTitle->SetText("About Not Being Active");
      coopPopupText->SetText(
          "We have detected that you are not being active in Co-Op Mode. If such behavior continues, you may be "
          "banned from Co-Op Mode.");
      Show(coopPopup, true);
    }
  }
  // The dimming fades in, then the page scales up and the buttons show.
  Show(battleResultPanel, true);
  Show(&resultText->gameObject(), true);
  Show(statisticsPanel, false);
  Show(buttonsParent, false);
  ui::Rt(*battleResultPanel).SetLocalScale({0.6f, 0.6f});
  platform::engine::Ref<GameObject> page(battleResultPanel), buttons(buttonsParent), guard(tapGuard_);
  Show(tapGuard_, true);
  // Raised above its siblings, popups included, so that it covers everything on the panel.
  tapGuard_->transform().SetAsLastSibling();
  // The steps are chained: 0.2 seconds of dimming, 0.1 of scaling, then the buttons, and only
  // after a further kTapGuardSeconds does the guard go. The scaling and the delayed call are not
  // kept in tweens_, so each step checks its own Ref before touching an object.
  tweens_.push_back(ui::TweenFade(*negativeSpace, 0.7254902f, 0.2f).OnComplete([page, buttons, guard] {
    if (auto* p = page.get()) {
      ui::TweenScale(ui::Rt(*p), {1, 1}, 0.1f).SetEase(platform::tween::Ease::OutBack).OnComplete([buttons, guard] {
        if (auto* b = buttons.get()) b->SetActive(true);
        platform::engine::Runtime::Current()->tweens().DelayedCall(kTapGuardSeconds, [guard] {
          if (auto* g = guard.get()) g->SetActive(false);
        });
      });
    }
  }));
}

void BattleResultPanel::SetAvatars(int32_t opponentAvatarID) {
  const std::string own = AvatarIconByID(context_.avatars, context_.userAvatarIndex);
  const std::string other = AvatarIconByID(context_.avatars, opponentAvatarID);
  for (int s = 0; s < 2; ++s) {
    const std::string& sprite = s == 0 ? own : other;
    for (ui::Image* image : {sides_[s].avatar, sides_[s].statisticsAvatar}) {
      // Without a record the placeholder disc stays.
      image->SetSprite(sprite.empty() ? std::string(kDiscSprite) : sprite);
      // The colour is set in both cases: the disc needs its grey, and a real avatar needs white or
      // it would be tinted by the grey left from building.
      image->SetColor(sprite.empty() ? Color{0.7f, 0.7f, 0.8f, 1} : Color::white());
    }
  }
}

void BattleResultPanel::SetOpponentUsername(const std::string& opponentUserName) {
  const std::string name = ui::NoParse(opponentUserName);
  sides_[1].username->SetText(name);
  sides_[1].statisticsUsername->SetText(name);
}

// Prepares the panel for the chest won, or for none. With a chest both leaving buttons first open
// its popup, and playAgain_ remembers which of them was tapped until the popup's own button closes
// the panel.
void BattleResultPanel::SetChestPanel(const std::string& chestId) {
  // Clears before adding; otherwise the handler from Build would still run and close the panel at
  // the same tap that opens the chest popup.
  auto rebind = [](ui::Button* b, std::function<void()> fn) {
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener(std::move(fn));
  };
  chestId_ = chestId;
  if (chestId.empty()) {
    rebind(closeButton, [this] { CloseBattleResultPanel(true); });
    Show(chestParent, false);
    return;
  }
  Show(chestParent, true);
  auto it = context_.chests.find(chestId);
  const core::ChestSO* chest = it == context_.chests.end() ? nullptr : &it->second;
  // A chest without a record still works: its id stands in for the name and the leaving buttons
  // still lead through the popup.
  if (!chest) platform::log::Warn("Result panel: no chest record '{}'", chestId);
  chestName->SetText(ui::NoParse(chest ? chest->Name : chestId));
  // The chest's picture from the game's art; else its record's icon.
  if (const std::string art = ArtSprite(chestId); !art.empty()) {
    chestImage->SetSprite(art);
    chestImage->SetColor(Color::white());
    chestImage->preserveAspect = true;
  } else if (chest && !chest->chestIcon.empty()) {
    chestImage->SetSprite(chest->chestIcon);
  }
  // A chest view from the service leaves these fields unset, hence the check on the root.
  if (chestInfoPopup.root)
    for (ui::Button* b : {chestInfoPopup.closeButton, chestInfoPopup.claimButton, chestInfoPopup.startButton})
      Show(&b->gameObject(), false);
  // The service is told the chest here, ahead of any tap on the popup's advert button.
  if (auto* ads = core::Service<core::RewardedAds>::Get()) ads->SetChestID(chestId);
  rebind(chestCollectButton, [this] { OpenChestInfoPopup(); });
  rebind(closeButton, [this] {
    playAgain_ = true;
    OpenChestInfoPopup();
  });
  rebind(quitButton, [this] {
    playAgain_ = false;
    OpenChestInfoPopup();
  });
}

// Opens the service's chest view or the panel's own popup. Either way the buttons behind it are
// disabled, and the player goes on through the popup's continue button or a paid-out advert.
void BattleResultPanel::OpenChestInfoPopup() {
  auto it = context_.chests.find(chestId_);
  const core::ChestSO* chest = it == context_.chests.end() ? nullptr : &it->second;
  if (chestView_) {
    for (ui::Button* b : {statisticsButton, closeButton, quitButton, chestCollectButton}) b->SetInteractable(false);
    chestView_->Open(chestId_, context_.highestArena, context_.leagueArenaIndex, 1, [this] { WatchBattleChestAd(); },
                     [this] { CloseBattleResultPanel(playAgain_); });
    return;
  }
  chestInfoPopup.name->SetText(ui::NoParse(chest ? chest->Name : chestId_));
  if (const std::string art = ArtSprite(chestId_); !art.empty()) {
    chestInfoPopup.icon->SetSprite(art);
    chestInfoPopup.icon->SetColor(Color::white());
    chestInfoPopup.icon->preserveAspect = true;
  } else if (chest && !chest->chestIcon.empty()) {
    chestInfoPopup.icon->SetSprite(chest->chestIcon);
  }
  // The gold of the chest at the player's highest arena (the last entry past its end).
  std::string gold;
  if (chest && !chest->GoldReward.empty()) {
    // A negative arena is raised to 0 before the cast, which would otherwise turn it into a huge
    // number. With three rewards and arena 5, min(5, 2) picks the third; the subtraction is valid
    // because the list was found not empty.
    const size_t arena = static_cast<size_t>(std::max(context_.highestArena, 0));
    gold = "Gold: " + std::to_string(chest->GoldReward[std::min(arena, chest->GoldReward.size() - 1)]);
  }
  chestInfoPopup.gold->SetText(gold);
  Show(chestInfoPopup.root, true);
  for (ui::Button* b : {statisticsButton, closeButton, quitButton, chestCollectButton}) b->SetInteractable(false);
  // The popup can be opened more than once, so old listeners are dropped before the new ones are
  // added.
  chestInfoPopup.watchAdButton->onClick.RemoveAllListeners();
  chestInfoPopup.watchAdButton->onClick.AddListener([this] { WatchBattleChestAd(); });
  chestInfoPopup.continueButton->onClick.RemoveAllListeners();
  chestInfoPopup.continueButton->onClick.AddListener([this] { CloseBattleResultPanel(playAgain_); });
}

// Answers for whichever popup is in use; the service's view takes precedence, as it does on
// opening.
bool BattleResultPanel::chestPopupShown() const {
  if (chestView_) return chestView_->open();
  return chestInfoPopup.root && chestInfoPopup.root->activeSelf();
}

void BattleResultPanel::HideChestPopup() {
  if (chestView_) chestView_->Close();
  Show(chestInfoPopup.root, false);
}

// Reaches the advert button of the popup in use. Without a chest view the fallback button must
// exist, so this is for use after Build.
void BattleResultPanel::SetChestAdInteractable(bool interactable) {
  if (chestView_) chestView_->SetWatchAdInteractable(interactable);
  else chestInfoPopup.watchAdButton->SetInteractable(interactable);
}

bool BattleResultPanel::coopPopupShown() const { return coopPopup && coopPopup->activeSelf(); }

// Turns the gold cell into a score display for a special game mode and hides the trophies and win
// rates. Call it after OpenBattleResultPanel, which writes the gold amount and a white icon into
// the same cell and would undo this.
void BattleResultPanel::SwitchToGameModeCanvas(int userGameModeScore, int, bool isRandomKravo) {
  for (Side& s : sides_) {
    Show(s.trophyParent, false);
    Show(s.winrateParent, false);
    Show(s.statisticsTrophyParent, false);
  }
  Show(TrophyReward, false);
  Show(rewardGoldParent, !isRandomKravo);
  rewardGoldImage->SetColor({0.6f, 0.9f, 1, 1});
  ui::Rt(rewardGoldImage->gameObject()).SetLocalScale({0.6f, 0.6f});
  rewardGoldText->SetText(std::to_string(userGameModeScore));
}

// A loss leaves the particles untouched; this does not hide them.
void BattleResultPanel::PlayParticles(bool isWin) {
  if (isWin) Show(winParticles, true);
}

// Swaps the two pages and the parts outside them that belong to only one, such as the big title
// and the statistics or back button. The button group is shown again in both cases.
void BattleResultPanel::SwitchPanels(bool isBattleResultPanel) {
  Show(statisticsPanel, !isBattleResultPanel);
  Show(battleResultPanel, isBattleResultPanel);
  // The statistics page has its own result line: the big title goes with the result page.
  Show(&resultText->gameObject(), isBattleResultPanel);
  Show(buttonsParent, true);
  Show(&statisticsButton->gameObject(), isBattleResultPanel);
  Show(&closeButton->gameObject(), true);
  Show(&addFriendButton->gameObject(), isBattleResultPanel && !context_.tutorial && !context_.friendly);
  Show(&backButton->gameObject(), !isBattleResultPanel);
  Show(rewardParent, isBattleResultPanel);
}

void BattleResultPanel::LockButtons() {
  for (ui::Button* b : {statisticsButton, backButton, addFriendButton, watchAdButton, closeButton, quitButton})
    b->SetInteractable(false);
}

// The funnel service is optional; without it the step is simply not reported.
void BattleResultPanel::Funnel(int step) {
  if (auto* funnel = core::Service<core::OnboardingFunnel>::Get()) funnel->UAEvent(step);
}

namespace {
void Click() {
  if (auto* audio = core::AudioManager::Instance()) audio->PlaySfx("click", core::SFX::Menu, 0.2f);
}
}  // namespace

// The regular way out, from the leaving buttons or the chest popup. The buttons are locked and the
// popup hidden before Complete, because a survey may then open over the panel and the page behind
// it must not react.
void BattleResultPanel::CloseBattleResultPanel(bool playAgain) {
  if (closed_) return;  // the hand-over runs once
  Funnel(60);
  Click();
  LockButtons();
  HideChestPopup();
  Complete(playAgain, true);
}

void BattleResultPanel::Complete(bool playAgain, bool surveyFirst) {
  if (closed_) return;
  // Set before the survey opens, not after it ends, so a late advert result or another tap cannot
  // start a second hand-over while the player is still answering.
  closed_ = true;
  auto complete = [this, playAgain] {
    if (battleCompleted) battleCompleted(playAgain);
  };
  // A due survey takes over the hand-over: the callback is stored in it and runs once an answer or
  // a skip has been sent. The advert paths pass false and go straight on.
  if (surveyFirst && SurveyDue(context_.survey)) {
    survey_.analytics = analytics;
    survey_.matchId = matchId;
    survey_.battleCompleted = complete;
    survey_.OpenSurveyPopUp();
    return;
  }
  complete();
}

void BattleResultPanel::SendEndGameFriendRequest() {
  if (auto* social = core::Service<core::EndScreenFriendRequests>::Get())
    social->AddOpponentAsFriend(context_.botMatch, context_.opponentName, context_.opponentAvatarID);
  else platform::log::Info("Add friend: no social client in this session");
  // Disabled with or without a social client, so a request is made at most once while the button
  // stays disabled.
  addFriendButton->SetInteractable(false);
}

// Offers the gold advert and completes the battle whatever comes of it: without a service at once,
// otherwise when the advert reports its outcome. These paths never play again and never ask the
// survey.
void BattleResultPanel::WatchAdButtonOnClick() {
  if (closed_ || !watchAdButton->interactable()) return;
  Funnel(60);
  Click();
  LockButtons();
  auto* ads = core::Service<core::RewardedAds>::Get();
  if (!ads) {
    platform::log::Info("Double gold: no rewarded-ad service in this session");
    Complete(false, false);
    return;
  }
  // The panel may be gone when a late advert ends.
  std::weak_ptr<bool> alive = alive_;
  ads->ShowWatchAdBattleDoubleGoldAdMax([this, alive](core::AdOutcome outcome) {
    if (alive.expired()) return;
    if (outcome == core::AdOutcome::Rewarded) {
      // Set before Complete, so that the battleCompleted callback can already read the claim.
      doubleGoldClaimed = true;
    } else {
      // A cancelled or failed advert gives the buttons back; the battle completes.
      for (ui::Button* b : {statisticsButton, backButton, addFriendButton, watchAdButton, closeButton, quitButton})
        b->SetInteractable(true);
      platform::log::Info("Double gold: the advert did not pay out; the battle completes without it");
    }
    Complete(false, false);
  });
}

// Runs the chest popup's advert. Unlike the gold advert, one that does not pay out leaves the
// popup open, so the player can try again or continue.
void BattleResultPanel::WatchBattleChestAd() {
  auto* ads = core::Service<core::RewardedAds>::Get();
  if (closed_ || !ads) {
    if (!ads) platform::log::Info("Battle chest ad: no rewarded-ad service in this session");
    return;
  }
  // Disabled while the advert runs, so a second tap cannot start another; given back below if
  // there was no reward.
  SetChestAdInteractable(false);
  std::weak_ptr<bool> alive = alive_;
  ads->ShowWatchAdBattleChestAdMax([this, alive](core::AdOutcome outcome) {
    if (alive.expired()) return;
    if (outcome == core::AdOutcome::Rewarded) {
      // The reward's claim has started the reload: the panel leaves.
      HideChestPopup();
      Complete(false, false);
      return;
    }
    SetChestAdInteractable(true);
  });
}

// Depends only on its arguments, with the service's readiness passed in. The result itself plays
// no part: a lost PvP match that still earned gold can offer the advert, while one with zero gold
// has nothing to multiply.
bool BattleResultPanel::AdAvailable(bool isPvp, int goldGain, const Context& context, bool adReady) {
  return adReady && isPvp && goldGain > 0 && !context.tutorial && !context.friendly && context.gameModeId.empty();
}

void BattleResultPanel::SetAdButtonActive() { Show(&watchAdButton->gameObject(), true); }

}  // namespace battle::screen
