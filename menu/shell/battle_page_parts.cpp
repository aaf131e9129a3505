/*
 * Fills out the battle page once its main objects stand: the top bar, the places of the side
 * buttons, the co-op chest, floating messages, and the not-enough and arena popups. Views are
 * built on the shell's page or overlay roots, then callbacks join them to the chest manager, the
 * unit panels and the shell's hooks. Callbacks into the manager and the popups hold a Ref and test
 * it before the call; those that use the shell or the runtime hold plain references, so both must
 * outlive them. A hook that is already set is kept.
 */
#include "menu/shell/battle_page_parts.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "client/connection_manager.h"
#include "core/user.h"
#include "menu/shell/arena_popups.h"
#include "menu/economy/coop_chest_views.h"
#include "menu/economy/floating_messages.h"
#include "menu/economy/not_enough_popup.h"
#include "menu/shell/popup_manager.h"
#include "menu/shell/top_bar.h"
#include "menu/shell/ui_manager.h"
#include "menu/economy/unit_info_panel.h"
#include "meta/economy/coop_reward_manager.h"
#include "meta/economy/menu_economy.h"
#include "platform/base/log.h"
#include "platform/engine/object.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace menu::shell {

using menu::economy::BuildFloatingMessages;
using menu::economy::CoopChestClaimPopup;
using menu::economy::CoopChestViewSet;
using menu::economy::CoopMainMenuButton;
using menu::economy::NotEnoughPopup;

namespace {

// Keeps the co-op chest views alive as long as the scene.
class CoopChestViewHolder final : public platform::engine::Behaviour {
 public:
  // The chest manager gets this set as a plain pointer, so the set has to live as long as the
  // manager uses it; the holder owns it.
  std::unique_ptr<CoopChestViewSet> views;
};

// The page's side buttons, whichever builders made them, stand in two
// columns beside the play buttons (laid out on the first frame, when every
// builder has run): the quest, career and language buttons on the left, the
// co-op chest on the right.
class SideColumns final : public platform::engine::Behaviour {
 public:
  // Set right after AddComponent and read in Start; if it is null, nothing is moved.
  platform::ui::RectTransform* page = nullptr;

 protected:
  void Start() override {
    struct Place {
      const char* name;
      platform::Vector2 at;
    };
    // Steps of 140 with a height of 120 leave 20 units between buttons. At x -400 and 220 wide the
    // column ends at -290, just clear of the 560-wide play rows that begin at -280.
    static constexpr Place kPlaces[] = {{"QuestButton", {-400, -260}},
                                        {"CareerButton", {-400, -400}},
                                        {"LanguageButton", {-400, -540}}};
    if (!page) return;
    auto& t = page->gameObject().transform();
    for (const auto& place : kPlaces) {
      for (int i = 0; i < t.childCount(); ++i) {
        auto& child = t.GetChild(i)->gameObject();
        if (child.name != place.name) continue;
        auto& rt = platform::ui::Rt(child);
        // Central anchors and pivot make the table's positions count from the middle of the page,
        // however the button's builder had anchored it.
        rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rt.SetPivot({0.5f, 0.5f});
        rt.SetSizeDelta({220, 120});
        rt.SetAnchoredPosition(place.at);
        if (auto* label = child.GetComponentInChildren<platform::ui::Text>(true)) {
          platform::ui::Rt(label->gameObject()).SetSizeDelta({210, 110});
          label->SetFontSize(std::min(label->fontSize(), 32.0f));
        }
      }
    }
  }
};

// Joins the scene's chest manager to a new popup and button. Without a manager nothing is made and
// the page goes without the chest. The click handlers are set first and Initialize comes last,
// when both views are complete.
void BuildCoopChest(platform::engine::Runtime& runtime, std::function<client::ConnectionManager*()> flow,
                    UIManager& shell) {
  auto* manager = platform::engine::Object::FindFirstObjectOfType<meta::economy::CoopRewardManager>();
  if (!manager) {
    platform::log::Warn("battle page: no co-op reward manager in the scene; no co-op chest button");
    return;
  }
  auto* holder = runtime.CreateGameObject("CoopChestViews")->AddComponent<CoopChestViewHolder>();
  auto* popup = holder->gameObject().AddComponent<CoopChestClaimPopup>();
  popup->Build(shell.OverlayRoot());
  popup->enableMainMenuSwipe = [&shell](bool on) { shell.EnableMainMenuSwipe(on); };
  // Asks flow at each call instead of keeping the pointer, so it follows the current connection
  // manager; with none the index is 0.
  popup->leagueArenaIndex = [flow] {
    auto* f = flow ? flow() : nullptr;
    return f ? f->resources().LeagueArenaIndex : 0;
  };
  auto* button = holder->gameObject().AddComponent<CoopMainMenuButton>();
  button->Build(shell.PageRoot(MainMenuCanvasPanel::Battle), 400, -330);
  platform::engine::Ref<meta::economy::CoopRewardManager> ref(manager);
  popup->SetChestCountButtons(
      [ref] {
        if (ref) ref->Plus();
      },
      [ref] {
        if (ref) ref->Minus();
      },
      [ref] {
        if (ref) ref->Maximum();
      });
  popup->SetInfoButtonOnClick([ref] {
    if (ref) ref->Information();
  });
  popup->SetChestClaimOnClick([ref] {
    if (ref) platform::task::Forget(ref->ClaimChest());
  });
  button->SetOpenButton([ref] {
    if (ref) ref->OpenChestClaimPopup();
  });
  holder->views = std::make_unique<CoopChestViewSet>(*popup, *button);
  // flow may be moved away here because the popup's lambda above captured its own copy.
  manager->Initialize(holder->views.get(), meta::economy::MakeEconomyContext(std::move(flow), &core::User::Instance));
}

}  // namespace

void BuildBattlePageParts(platform::engine::Runtime& runtime, std::function<client::ConnectionManager*()> flow,
                          UIManager& shell) {
  BuildTopBar(runtime, shell);
  shell.PageRoot(MainMenuCanvasPanel::Battle).gameObject().AddComponent<SideColumns>()->page =
      &shell.PageRoot(MainMenuCanvasPanel::Battle);
  BuildCoopChest(runtime, flow, shell);
  BuildFloatingMessages(runtime);
  auto* popup = runtime.CreateGameObject("NotEnoughPopup")->AddComponent<NotEnoughPopup>();
  popup->Build([&shell](bool isGold) { shell.GoToShop(isGold); });
  platform::engine::Ref<NotEnoughPopup> ref(popup);
  // Reaches just the panels that exist now, so their builders have to run before this function. A
  // panel that already has a handler keeps it.
  for (auto* panel : platform::engine::Object::FindObjectsOfType<menu::economy::UnitInfoPanel>()) {
    if (panel->openNotEnoughGold) continue;
    panel->openNotEnoughGold = [ref](std::function<void()> onClose) {
      if (ref) ref->OpenNotEnoughPopup(true, true, std::move(onClose));
    };
  }
  // The arena progress popup the arrival opens after a new arena.
  auto* arena = platform::ui::CreateUiObject("ArenaProgressPopUp", &shell.OverlayRoot())->AddComponent<ArenaProgressPopUp>();
  arena->Build(shell.OverlayRoot());
  platform::engine::Ref<ArenaProgressPopUp> arenaRef(arena);
  if (!shell.arrival.showArenaProgressPopUp) shell.arrival.showArenaProgressPopUp = [arenaRef, &runtime](int32_t number) {
    auto* resources = backend::lobby::ResourceManager::Of(runtime);
    auto* user = core::User::Instance();
    if (!arenaRef || !resources || !user) return;
    // The data goes in before the popup is shown. The minimum passed along comes from the user's
    // current trophies, not from number.
    arenaRef->InitializePopUpData(number, *resources,
                                  backend::lobby::ArenaManager::Current().GetCurrentArenaMinTrophy(user->Trophy));
    arenaRef->gameObject().SetActive(true);
  };
  if (!shell.arrival.arenaPopupDimmer) shell.arrival.arenaPopupDimmer = [arenaRef](bool enabled) {
    if (arenaRef) arenaRef->ActivateNegativeSpace(enabled);
  };
  // A gem promotion the player cannot pay: the gems popup without a dimmer.
  auto& features = shell.popups().features;
  if (!features.openNotEnoughGems) features.openNotEnoughGems = [ref](std::function<void()> closing) {
    if (ref) ref->OpenNotEnoughPopup(false, false, std::move(closing));
  };
}

}  // namespace menu::shell
