#include "apps/client/flow_themed.h"

#include <memory>

#include <fmt/format.h>

#include "backend/lobby/arena_manager.h"
#include "client/connection_manager.h"
#include "core/service.h"
#include "core/services/player_actions.h"
#include "core/user.h"
#include "meta/economy/floating_text.h"
#include "meta/liveops/events_page.h"
#include "meta/liveops/thematic_liveops_manager.h"
#include "meta/progression/quest_manager.h"
#include "menu/shell/popup_manager.h"
#include "menu/shell/ui_manager.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/task/task.h"

namespace apps::client {

using meta::liveops::ThematicLiveOpsManager;
using menu::shell::PopUpManager;
using menu::shell::PopUpType;

namespace {

// What the scene's controller borrows: the events page entry's view.
class ThemedSceneParts final : public platform::engine::Behaviour {
 public:
  std::unique_ptr<meta::liveops::EventsPageThemedEntry> entry;
};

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

  ThematicLiveOpsManager::Views views;
  views.menuEntry = parts->entry.get();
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
  hooks.gems = [] { return core::User::Instance() ? core::User::Instance()->Gem : 0; };
  hooks.gold = [] { return core::User::Instance() ? core::User::Instance()->Gold : 0; };
  hooks.spendGems = [&runtime](int32_t price, const std::string& source, const std::string& sub) {
    if (auto* economy = core::Service<core::EconomyServices>::Get(runtime)) economy->SpendGem(price, source, sub);
  };
  auto* manager = object->AddComponent<ThematicLiveOpsManager>();
  manager->Build(views, std::move(hooks), std::move(flow));
  manager->StartUp();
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

bool ThemedEventVisitor::Frame(const std::function<void(const std::string&)>& step) {
  auto* m = ThematicLiveOpsManager::Instance();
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
      if (!m) {
        state_ = State::Seen;
        return false;
      }
      if (m->roulette().busy() && ++frames_ < 600) return true;
      step(fmt::format("themed event: one spin: {} -> {}", before_, Balances(*m)));
      if (m->pass().rewardQueue.empty()) {
        step("themed event: no pass reward to claim");
        state_ = State::Seen;
        return false;
      }
      const auto head = m->pass().rewardQueue.front();
      const auto* reward = m->pass().RewardAt(head.index, head.isPremium);
      before_ = Balances(*m);
      platform::task::Forget(m->pass().ClaimSend(head.index, "", reward ? reward->tokenCount : 0, head.isPremium));
      state_ = State::Claiming;
      frames_ = 0;
      return true;
    }
    case State::Claiming: {
      if (!m) {
        state_ = State::Seen;
        return false;
      }
      // The claim's reward popups write the grant as they close; this visit
      // runs again only once they have.
      if ((m->pass().busy() || ++frames_ < 30) && frames_ < 600) {
        if (m->pass().busy()) ++frames_;
        return true;
      }
      step(fmt::format("themed event: pass claim: {} left to claim; {} -> {}", m->pass().rewardQueue.size(), before_,
                       Balances(*m)));
      // The roulette's advert button: its tokens come with the backend's answer.
      if (m->roulette().adWatched) {
        state_ = State::Seen;
        return true;
      }
      before_ = Balances(*m);
      m->roulette().AdButton();
      state_ = State::Advert;
      frames_ = 0;
      return true;
    }
    case State::Advert: {
      if (!m) {
        state_ = State::Seen;
        return false;
      }
      if (!m->roulette().adWatched && ++frames_ < 600) return true;
      step(fmt::format("themed event: advert tokens: {} -> {}; advert {}", before_, Balances(*m),
                       m->roulette().adWatched ? "watched" : "not watched"));
      state_ = State::Seen;
      return true;
    }
    case State::Seen: return false;
  }
  return false;
}

}  // namespace apps::client
