/*
 * Fills the callback slots of the menu's arrival and of its popup queue with calls into the flow
 * controller and the managers. Nothing runs while wiring: each callback looks up its target when
 * called and copes with a missing one, so a flow or manager that is replaced later is picked up.
 */
#include "menu/shell/menu_wiring.h"

#include <utility>

#include "client/connection_manager.h"
#include "core/assets/audio_manager.h"
#include "core/client_manager.h"
#include "menu/shell/popup_manager.h"
#include "menu/shell/ui_manager.h"
#include "meta/economy/promotion_manager.h"
#include "meta/economy/shop_manager.h"
#include "platform/task/awaitables.h"

namespace menu::shell {

void WireMenuArrival(UIManager& shell, std::function<client::ConnectionManager*()> flow) {
  auto& a = shell.arrival;
  // The lobby music starts once the first tutorial match is behind the
  // player: played on this device, finished on the account, or switched off.
  a.firstTutorialMatchFinished = [flow] {
    auto* f = flow();
    auto* root = core::ClientManager::Instance();
    // Without a flow the answer is false, even with the tutorial switched off.
    return f && (f->menuFlow().firstTutorialMatchFinished || f->menuFlow().tutorialFinished || (root && !root->tutorialEnabled));
  };
  a.playLobbyMusic = [] {
    if (auto* audio = core::AudioManager::Instance()) {
      // Everything is stopped first, so a repeated call does not layer a second music loop over
      // the first.
      audio->StopAllSound();
      audio->PlaySfx("music_lobby", core::SFX::MenuLoop);
    }
  };
  // With no flow the name counts as set, while the tutorial below counts as unfinished.
  a.isUserNameSet = [flow] { return !flow() || flow()->menuFlow().userNameSet; };
  a.isTutorialFinished = [flow] { return flow() && flow()->menuFlow().tutorialFinished; };
  a.calculateEpicSunday = [] {
    if (auto* shop = meta::economy::ShopManager::Instance()) shop->CalculateEpicSunday();
  };
  a.initializePromotionsUI = [] {
    if (auto* promotions = meta::economy::PromotionManager::Instance()) promotions->InitializePromotionsUI();
  };
  a.issueSpecialOffersNotifications = [] {
    if (auto* promotions = meta::economy::PromotionManager::Instance()) promotions->IssueSpecialOffersNotifications();
  };
  a.requestStoreReview = [flow] {
    // The review request runs detached: the arrival neither waits for it nor gets its result.
    if (auto* f = flow()) platform::task::Forget(f->RequestGooglePlayStoreReview());
  };
  // The queue's promotion popups open, close and claim through the promotion manager.
  auto& p = shell.popups().features;
  p.openPromotion = [](const std::string& id) {
    if (auto* promotions = meta::economy::PromotionManager::Instance()) {
      promotions->LogPromotionClicked(id);
      promotions->OpenPromotionPopup(id, true);
    }
  };
  p.closePromotion = [] {
    if (auto* promotions = meta::economy::PromotionManager::Instance()) promotions->ClosePromotionPopup();
  };
  // The id is taken by value so that the coroutine owns it across suspension. Without a manager
  // the task completes having claimed nothing.
  p.claimGemPromotion = [](std::string id) -> platform::task::Task<void> {
    if (auto* promotions = meta::economy::PromotionManager::Instance()) co_await promotions->ClaimGemPromotion(std::move(id));
  };
}

}  // namespace menu::shell
