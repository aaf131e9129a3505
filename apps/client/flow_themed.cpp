#include "apps/client/flow_themed.h"

#include <initializer_list>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "backend/lobby/arena_manager.h"
#include "client/connection_manager.h"
#include "core/service.h"
#include "core/services/player_actions.h"
#include "core/user.h"
#include "meta/economy/floating_text.h"
#include "meta/liveops/events_page.h"
#include "meta/liveops/thematic_liveops_manager.h"
#include "meta/progression/career_manager.h"
#include "meta/progression/quest_manager.h"
#include "menu/shell/popup_manager.h"
#include "menu/shell/ui_manager.h"
#include "menu/shop/thematic_collection_panel.h"
#include "menu/shop/thematic_pass_panel.h"
#include "menu/shop/thematic_pass_popups.h"
#include "menu/shop/thematic_quest_panel.h"
#include "menu/shell/quest_rows.h"
#include "battle/screen/battle_art.h"
#include "backend/lobby/resource_manager.h"
#include "client/client_screens.h"
#include "core/epoch_time.h"
#include "platform/base/log.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/task/task.h"

namespace apps::client {

using meta::liveops::ThematicLiveOpsManager;
using menu::shell::PopUpManager;
using menu::shell::PopUpType;

namespace {

// What the scene's controller borrows: the events page entry's view and
// the event's screens over the menu, which go with the scene.
class ThemedSceneParts final : public platform::engine::Behaviour {
 public:
  std::unique_ptr<meta::liveops::EventsPageThemedEntry> entry;
  menu::shop::ThematicLiveOpsPassPanel* pass = nullptr;
  menu::shop::ThematicLiveOpsCollectionPanel* collection = nullptr;
  menu::shop::ThematicLiveOpsQuestPanel* quests = nullptr;
  menu::shop::CollectionCompletedPopup* completed = nullptr;
  menu::shop::LiveOpsPassBuyPanel* buy = nullptr;
  menu::shop::LiveOpsPassInfoPanel* info = nullptr;

 protected:
  void OnDestroy() override {
    // The menu may have gone first (its objects with it): only screens still there.
    for (auto& screen : owned)
      if (auto* o = screen.get()) platform::engine::GameObject::Destroy(o);
  }

 public:
  std::vector<platform::engine::Ref<platform::engine::GameObject>> owned;
};

// The event's screens under the menu's overlay (the quest tab in the quest
// screen when there is one); none without a menu shell.
void BuildScreens(ThemedSceneParts& parts) {
  auto* shell = menu::shell::UIManager::Instance();
  if (!shell) {
    platform::log::Warn("themed event: no menu shell; its screens are not built");
    return;
  }
  auto& overlay = shell->OverlayRoot();
  menu::shop::ThematicLiveOpsPassPanel::Hooks hooks;
  hooks.enableMainMenuSwipe = [](bool on) {
    if (auto* s = menu::shell::UIManager::Instance()) s->EnableMainMenuSwipe(on);
  };
  hooks.openRules = [] {
    if (ThematicLiveOpsManager::OpenRulesPopup) ThematicLiveOpsManager::OpenRulesPopup();
  };
  parts.pass = menu::shop::ThematicLiveOpsPassPanel::Create(overlay, std::move(hooks));
  parts.collection = menu::shop::ThematicLiveOpsCollectionPanel::Create(overlay);
  auto* career = meta::progression::CareerManager::Instance();
  auto* questHost = career ? career->GetTLOQuestPanel() : nullptr;
  parts.quests = menu::shop::ThematicLiveOpsQuestPanel::Create(questHost ? *questHost : overlay);
  parts.buy = menu::shop::LiveOpsPassBuyPanel::Create(overlay);
  parts.info = menu::shop::LiveOpsPassInfoPanel::Create(overlay);
  parts.completed = menu::shop::CollectionCompletedPopup::Create(overlay);
  for (platform::engine::Behaviour* screen : std::initializer_list<platform::engine::Behaviour*>{
           parts.pass, parts.collection, parts.quests, parts.completed, parts.buy, parts.info})
    parts.owned.emplace_back(&screen->gameObject());
}

// What the controller's start-up leaves to the screens around the pass road.
void WireScreens(ThemedSceneParts& parts, ThematicLiveOpsManager& m, const nlohmann::json& lobby) {
  if (!parts.pass) return;
  auto* pass = parts.pass;
  auto* buy = parts.buy;
  auto* info = parts.info;
  pass->SetSeasonPassPanelButtonActive(m.IsUserPremium(), false);
  pass->SetPassBuyButtonOnClick([buy] { buy->SetPanelEnabled(true); });
  pass->SetClaimAllButtonActive(false);
  pass->SetGrindItem(m.pass().grindReward, [&m] { platform::task::Forget(m.pass().ClaimGrindReward()); });
  pass->SetCloseButtonAction([&m] { m.CloseEventPanel(); });
  buy->SetInfoButtonOnClick([info] { info->SetPanelEnabled(true); });
  buy->SetDateText(menu::shop::ThemedPassTimeLeftText(m.expirationTime -
                                                      core::CurrentEpochTime::GetCurrentUTCEpochTimeInMilliseconds()));
  m.SetTimeTextEvent.push_back([pass, buy](const std::string& t) {
    pass->SetTimerText(t);
    buy->SetTimerText(t);
  });
  // The contents panel: the "text" of the event's first four info fields.
  std::string texts[4];
  const auto fields = lobby.is_object() ? lobby.value("info_fields", nlohmann::json::array()) : nlohmann::json::array();
  for (size_t i = 0; i < 4 && fields.is_array() && i < fields.size(); ++i)
    if (fields[i].is_object() && fields[i].contains("text") && fields[i]["text"].is_string())
      texts[i] = fields[i]["text"].get<std::string>();
  const auto& res = m.resources();
  info->SetUnitInfo(battle::screen::ArtSprite(m.eventUnitId), texts[0]);
  info->SetEmojiInfo("Emoji52", texts[1]);
  info->SetHardCurrencyInfo(res.HardCurrencyIcon, texts[2]);
  info->SetSoftCurrencyInfo(res.SoftCurrencyIcon, texts[3]);
  // A locked premium quest opens the premium pass popup over the event screen.
  m.quests().OpenBuyPassPanel = [&m, buy] {
    m.OpenEventPanel();
    buy->SetPanelEnabled(true);
  };
  auto* completed = parts.completed;
  completed->SetButtonOnClick([&m, completed] {
    completed->SetPanelEnabled(false);
    m.OpenCollectionPanel();
  });
}

// The started and announcement popups in the shell's queue. Until their
// screens exist a shown one closes itself on the next frame; showing it
// still tells the backend (the player object's "popup_shown" and
// "announcement_shown").
void WirePopups(meta::economy::FlowSource flow) {
  auto* popups = PopUpManager::Instance();
  if (!popups) return;
  auto& f = popups->features;
  auto selfClose = [](PopUpType type) {
    return [type] {
      if (auto* p = PopUpManager::Instance()) p->Invoke("ThemedPopupWithoutScreen", 0.0f, [type] {
          if (auto* q = PopUpManager::Instance()) q->ClosePopUpAndCheckQueue(type);
        });
    };
  };
  if (!f.openTloStarted) f.openTloStarted = selfClose(PopUpType::ThematicLiveOpsStarted);
  if (!f.openTloAnnouncement) f.openTloAnnouncement = selfClose(PopUpType::ThematicLiveOpsAnnouncement);
  f.tloStartedShown = [flow] { platform::task::Forget(ThematicLiveOpsManager::LiveOpsEventClosePopup(flow)); };
  f.tloAnnouncementShown = [flow] {
    platform::task::Forget(ThematicLiveOpsManager::LiveOpsAnnouncementPopupShown(flow));
  };
  f.openLiveOpsPanelFromMainMenu = [] {
    if (ThematicLiveOpsManager::OpenLiveOpsPanelFromMainMenu) ThematicLiveOpsManager::OpenLiveOpsPanelFromMainMenu();
  };
}

}  // namespace

void BuildThemedEventScene(platform::engine::Runtime& runtime, meta::economy::FlowSource flow) {
  auto* object = runtime.CreateGameObject("ThematicLiveOpsManager");
  auto* parts = object->AddComponent<ThemedSceneParts>();
  meta::liveops::LiveOpsEventMenuObject* entry = nullptr;
  if (auto* page = meta::liveops::GameModeEventsManager::Instance()) {
    entry = page->GetUnusedLiveOpsEventMenuObject();
    if (entry) {
      entry->gameObject().SetActive(true);
      entry->gameObject().transform().SetAsFirstSibling();
    }
    page->SetScroll();
  } else {
    platform::log::Warn("themed event: no events page; its entry is not shown");
  }
  parts->entry = std::make_unique<meta::liveops::EventsPageThemedEntry>(entry);
  WirePopups(flow);
  BuildScreens(*parts);

  ThematicLiveOpsManager::Views views;
  views.menuEntry = parts->entry.get();
  views.pass = parts->pass;
  views.collection = parts->collection;
  views.quests = parts->quests;
  ThematicLiveOpsManager::Hooks hooks;
  hooks.queueAnnouncement = [](const std::string& timer) {
    if (auto* p = PopUpManager::Instance()) p->AddTLOAnnouncementToPopupManager(timer);
  };
  hooks.queueStarted = [](const std::string& timer) {
    if (auto* p = PopUpManager::Instance()) p->AddTLOStartedToPopUpManager(timer);
  };
  hooks.showFloatingText = [](const std::string& text) { meta::economy::FloatingTextManager::ShowCustomFloatingText(text); };
  hooks.showUnlocksAtArena = [] {
    meta::economy::FloatingTextManager::ShowFloatingText(meta::economy::FloatingTextName::UNLOCKSATARENAX);
  };
  hooks.highestArena = [&runtime] { return backend::lobby::ArenaManager::Of(runtime).currentHighestArena; };
  hooks.enableMainMenuSwipe = [](bool on) {
    if (auto* s = menu::shell::UIManager::Instance()) s->EnableMainMenuSwipe(on);
  };
  hooks.invokeLiveOpsEvent = [](bool open) {
    if (auto* quests = meta::progression::QuestManager::Instance()) quests->InvokeLiveOpsEvent(open);
  };
  hooks.showCollectionCompletedPopup = [completed = parts->completed] {
    if (completed) completed->SetPanelEnabled(true);
  };
  hooks.gems = [] { return core::User::Instance() ? core::User::Instance()->Gem : 0; };
  hooks.gold = [] { return core::User::Instance() ? core::User::Instance()->Gold : 0; };
  hooks.spendGems = [&runtime](int32_t price, const std::string& source, const std::string& sub) {
    if (auto* economy = core::Service<core::EconomyServices>::Get(runtime)) economy->SpendGem(price, source, sub);
  };
  auto* manager = object->AddComponent<ThematicLiveOpsManager>();
  manager->Build(views, std::move(hooks), std::move(flow));
  manager->StartUp();
  if (manager->started) {
    nlohmann::json lobby;
    if (auto* hub = backend::lobby::ResourceManager::Of(runtime); hub && !hub->tables().LiveOpsEventObject.is_null())
      lobby = nlohmann::json::parse(hub->tables().LiveOpsEventObject.dump());
    WireScreens(*parts, *manager, lobby);
  }
}

// ---- The autoplay's visit ----

namespace {

// The balances a themed action may change, for the before/after lines.
std::string Balances(const ThematicLiveOpsManager& m) {
  const auto* user = core::User::Instance();
  const auto& c = m.collection().ornamentResource;
  return fmt::format("{} tokens, {} spins, {} gold, {} gems, {} {}, {} pass tokens, collection {}/{}/{}",
                     m.roulette().GetRouletteCurrency(), m.roulette().totalSpinCount, user ? user->Gold : 0,
                     user ? user->Gem : 0, m.shop().GetCurrency(), m.hardCurrencyName, m.pass().tokenCount, c[0], c[1],
                     c[2]);
}

int64_t Int(const nlohmann::json& object, const char* key) {
  const auto it = object.is_object() ? object.find(key) : object.end();
  return it != object.end() && it->is_number_integer() ? it->get<int64_t>() : -1;
}

}  // namespace

void ThemedEventVisitor::Arrival(const std::function<void(const std::string&)>& step) const {
  if (!ThematicLiveOpsManager::IsLiveOpsActive()) return;
  const auto* user = core::User::Instance();
  if (!user) return;
  const auto& e = user->ThematicLiveOpsUserData;
  const auto pass = e.is_object() ? e.value("event_pass", nlohmann::json::object()) : nlohmann::json::object();
  step(fmt::format("themed event: player data {}: {} spins, {} tokens, {} pass tokens", user->ThematicLiveOpsId,
                   Int(e, "current_spin_count"), Int(e, "soft_currency"), Int(pass, "token")));
}

namespace {

ThemedSceneParts* PartsOf(ThematicLiveOpsManager* m) {
  return m ? m->gameObject().GetComponent<ThemedSceneParts>() : nullptr;
}

const char* Track(bool premium) { return premium ? "premium" : "free"; }

}  // namespace

bool ThemedEventVisitor::Frame(const std::function<void(const std::string&)>& step,
                               const std::function<void(const std::string&)>& shot) {
  auto* m = ThematicLiveOpsManager::Instance();
  auto* parts = PartsOf(m);
  if (state_ != State::NotSeen && state_ != State::Seen && !m) {
    state_ = State::Seen;
    return false;
  }
  switch (state_) {
    case State::NotSeen: {
      if (!ThematicLiveOpsManager::IsLiveOpsActive()) {
        state_ = State::Seen;
        return false;
      }
      // The scene loads over the menu without being awaited.
      if ((!m || !m->started) && ++frames_ < 120) return true;
      if (!m || !m->started) {
        step("themed event: scene 6 did not load");
        state_ = State::Seen;
        return false;
      }
      step(fmt::format("themed event: scene 6 loaded: {}, {} slots, milestones at {}, pass {} tiers, {} claimable",
                       m->liveOpsName, m->roulette().rouletteRewards.size(),
                       fmt::join(m->roulette().mileStoneRewardSpinCounts, "/"), m->pass().TierCount(),
                       m->pass().rewardQueue.size()));
      before_ = Balances(*m);
      platform::task::Forget(m->roulette().SpinRequest(1));
      state_ = State::Spinning;
      frames_ = 0;
      return true;
    }
    case State::Spinning: {
      if (m->roulette().busy() && ++frames_ < 600) return true;
      step(fmt::format("themed event: one spin: {} -> {}", before_, Balances(*m)));
      if (!parts || !parts->pass) {
        step("themed event: no event screens");
        state_ = State::Seen;
        return false;
      }
      // The event screen opens on the pass road (the first open scrolls it to tier 1 first).
      m->OpenEventPanel();
      state_ = State::PassRoad;
      frames_ = 0;
      return true;
    }
    case State::PassRoad: {
      auto& road = *parts->pass;
      const auto [premium, tier] = road.claimPinAt();
      path_ = tier < 0 ? std::string()
                       : fmt::format("ThematicLiveOpsPassPanel/Road/Viewport/Content/Row{}/{}RewardButton", tier,
                                     premium ? "Premium" : "Free");
      if ((road.snapping() || (!path_.empty() && !::client::IsPressable(path_))) && ++frames_ < 600) return true;
      step(fmt::format("themed pass road: {} tiers, level {}, {} tokens, claim pin {}", road.rewardCount,
                       road.levelTextValue(), road.sliderTextValue(),
                       tier < 0 ? std::string("hidden") : fmt::format("on the {} reward of tier {}", Track(premium), tier + 1)));
      if (shot) shot("themed_pass.png");
      before_ = Balances(*m);
      tier_ = tier;
      premium_ = premium;
      if (tier < 0 || !::client::PressButton(path_)) {
        step("themed pass: nothing to claim");
        state_ = State::Quests;
      } else {
        state_ = State::PassClaiming;
      }
      frames_ = 0;
      return true;
    }
    case State::PassClaiming: {
      // The claim's reward popups write the grant as they close.
      if ((m->pass().busy() || ++frames_ < 30) && frames_ < 600) {
        if (m->pass().busy()) ++frames_;
        return true;
      }
      step(fmt::format("themed pass claim: the {} reward of tier {} {}: {} left to claim; {} -> {}", Track(premium_),
                       tier_ + 1, m->pass().StateAt(tier_, premium_) == meta::progression::RewardState::Claimed ? "claimed" : "not claimed",
                       m->pass().rewardQueue.size(), before_, Balances(*m)));
      state_ = State::Quests;
      frames_ = 0;
      return true;
    }
    case State::Quests: {
      auto& tab = *parts->quests;
      if (frames_++ == 0) {
        m->quests().SetMainQuestPanel(true);
        if (auto* career = meta::progression::CareerManager::Instance()) career->OpenQuestPanelFromOutside();
        return true;
      }
      const auto ids = tab.ClaimableIds();
      step(fmt::format("themed quests: {} quests, {} claimable, pin {}", m->quests().ThematicLiveOpsBaseQuests.size() +
                           m->quests().ThematicLiveOpsCompositeQuests.size(),
                       ids.size(), tab.pinShown() ? tab.pinText() : std::string("off")));
      auto* row = ids.empty() ? nullptr : tab.RowOf(ids.front());
      before_ = Balances(*m);
      pending_ = ids.empty() ? std::string() : ids.front();
      if (!row || !::client::PressButton("ThematicLiveOpsQuestPanel/Viewport/Content/" + row->gameObject().name)) {
        state_ = State::Collection;
      } else {
        state_ = State::QuestClaiming;
      }
      frames_ = 0;
      return true;
    }
    case State::QuestClaiming: {
      auto& tab = *parts->quests;
      auto* row = tab.RowOf(pending_);
      // The row slides out, then its claim goes; a granted claim hides it for good.
      const bool done = !m->quests().busy() && row && !row->claiming();
      if ((!done || ++frames_ < 30) && frames_ < 600) {
        if (!done) ++frames_;
        return true;
      }
      step(fmt::format("themed quests claim: \"{}\" {}, pin {}; {} -> {}", pending_,
                       row && !row->gameObject().activeSelf() ? "claimed" : "not claimed",
                       tab.pinShown() ? tab.pinText() : std::string("off"), before_, Balances(*m)));
      state_ = State::Collection;
      frames_ = 0;
      return true;
    }
    case State::Collection: {
      m->quests().SetMainQuestPanel(false);
      ::client::PressButton("QuestPanel/CloseButton");
      m->OpenCollectionPanel();
      auto& screen = *parts->collection;
      static constexpr const char* kNames[] = {"silver", "golden", "diamond"};
      std::string boxes;
      rarity_ = -1;
      for (int32_t r = 0; r < 3; ++r) {
        const auto* box = screen.Box(r);
        boxes += fmt::format("{}{} {} {}{}", r ? ", " : "", kNames[r], box->ornamentsShown(), box->remainingText(),
                             screen.complete(r) ? " (exchange)" : "");
        if (rarity_ < 0 && screen.complete(r)) rarity_ = r;
      }
      step(fmt::format("themed collection: {}; opening flight {}", boxes,
                       screen.Box(0)->giftFlights > 0 ? "played" : "not played"));
      before_ = Balances(*m);
      static constexpr const char* kBoxes[] = {"SilverGiftBox", "GoldGiftBox", "DiamondGiftBox"};
      if (rarity_ >= 0 &&
          ::client::PressButton(fmt::format("ThematicLiveOpsCollectionPanel/{}/ExchangeButton", kBoxes[rarity_]))) {
        state_ = State::Exchanging;
      } else {
        state_ = State::Closing;
      }
      frames_ = 0;
      return true;
    }
    case State::Exchanging: {
      if ((m->collection().busy() || ++frames_ < 30) && frames_ < 600) {
        if (m->collection().busy()) ++frames_;
        return true;
      }
      step(fmt::format("themed collection exchange: rarity {}: {} -> {}", rarity_, before_, Balances(*m)));
      state_ = State::Closing;
      return true;
    }
    case State::Closing: {
      ::client::PressButton("ThematicLiveOpsCollectionPanel/BackButton");
      ::client::PressButton("ThematicLiveOpsPassPanel/TopPanel/CloseButton");
      step(fmt::format("themed event: screen closed: pass road {}", parts->pass->shown() ? "shown" : "hidden"));
      state_ = State::Seen;
      return true;
    }
    case State::Seen: return false;
  }
  return false;
}

}  // namespace apps::client
