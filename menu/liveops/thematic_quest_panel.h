// The themed event's quest tab: plain quests (one CareerQuestItem row each)
// and composite quests (a CompositeQuestItem with a sub-quest row per
// sub-quest), free and premium, with the ids whose reward waits for a claim,
// their number on the tab's pin, the time to the next quest refresh and a
// shine effect.
//
// Passive: ThematicLiveOpsQuestManager fills it through
// IThematicLiveOpsQuestPanel and hands it the claim and the premium-pass
// actions. A finished row's tap claims it (the manager sends the claim and,
// once it succeeds, calls SetQuestClaimed); a premium row of a player without
// the premium pass opens the pass popup instead. Claimed rows stay hidden for
// the rest of the event. Pools grow when the event lists more quests; a
// reward the rows cannot show leaves that row's picture empty (logged once).
//
// The quest screen holds the tab (CareerManager::GetTLOQuestPanel gives the
// place) where there is one; otherwise it stands on its own.
//
// Object names under the parent: "ThematicLiveOpsQuestPanel" with
// "Viewport/Content/Quest<i>", "Viewport/Content/Composite<i>" (with
// "SubQuests/Row<k>"), "TimerText", "EventQuestPin". Main thread only.
#pragma once

#include "battle/screen/battle_art.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "meta/liveops/thematic_liveops_views.h"
#include "meta/progression/career_views.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace menu::progression {
class CareerQuestItem;
class CompositeQuestItem;
}  // namespace menu::progression
namespace platform::ui {
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::liveops {

class ThematicLiveOpsQuestPanel final : public platform::engine::Behaviour,
                                        public meta::liveops::IThematicLiveOpsQuestPanel {
 public:
  static constexpr int32_t INPROGRESS = 0, COMPLETED = 1, PREMIUM = 2;
  static constexpr float EFFECT_DURATION = 1.0f;
  static constexpr int32_t kPlainRows = 6, kCompositeRows = 2, kSubQuestRows = 3;
  // The claimed mark (composed into the catalogue when first shown).
  static constexpr const char* kCheckMark = battle::screen::kClaimedSprite;

  using Row = meta::liveops::ThematicQuestRow;
  using ClaimProcess = std::function<void(std::string, std::string)>;

  // Builds the tab under `parent` (stretched), hidden.
  static ThematicLiveOpsQuestPanel* Create(platform::ui::RectTransform& parent);

  // IThematicLiveOpsQuestPanel
  void SetCanvasEnabled(bool enabled) override;
  void PopulateQuestPanel(const std::vector<Row>& rows, bool isPremium, ClaimProcess claim,
                          std::function<void()> openBuyPass) override;
  // Plain and composite rows, then sub-quests; premium rows unlock first
  // when the pass has turned premium.
  void UpdateQuests(const std::vector<Row>& rows, bool isPremium) override;
  void SetQuestClaimed(const std::string& questIndex, const std::string& subquestIndex) override;
  void SetClaimButtonsInteractable(bool interactable) override;
  void SetEventPin(int32_t count) override;
  // "New Quests In:" (localized), ": " and the countdown.
  void SetTimerText(const std::string& timer) override;

  void InitializeQuestPanel(ClaimProcess onClick) { onCompleteProcess = std::move(onClick); }
  void UpdateQuestsOnChange(const std::vector<Row>& plain, bool isPremium);
  void UpdateCompositeQuestsOnChange(const std::vector<Row>& composites);
  std::vector<menu::progression::CareerQuestItem*> UpdateSubquestsOnChange(const std::vector<Row>& subQuests,
                                                                          bool isPremium);
  void UpdateQuestsOnBuyEventPass(const std::vector<Row>& premiumQuests);
  void SetBannerImage(const std::string& sprite);
  void PlayShineParticles();
  int32_t GetUnclaimedQuestCont() const { return unclaimedQuestCount; }

  // ---- reads ----
  menu::progression::CareerQuestItem* RowOf(const std::string& questId) const;
  menu::progression::CompositeQuestItem* CompositeRowOf(const std::string& questId) const;
  menu::progression::CareerQuestItem* SubRowOf(const std::string& subQuestId) const;
  bool shown() const;
  bool pinShown() const;
  const std::string& pinText() const;
  const std::string& timerTextValue() const;
  bool shineShown() const;
  // The rows whose claim tap is armed (ready and allowed).
  std::vector<std::string> ClaimableIds() const;

  std::vector<std::string> unclaimedQuestIdList;
  int32_t unclaimedQuestCount = 0;
  ClaimProcess onCompleteProcess;

 private:
  struct PlainEntry {
    std::string id;
    const meta::progression::BaseQuest* quest = nullptr;
    menu::progression::CareerQuestItem* row = nullptr;
  };
  struct CompositeEntry {
    std::string id;
    const meta::progression::CompositeQuest* quest = nullptr;
    menu::progression::CompositeQuestItem* row = nullptr;
  };
  struct SubEntry {
    std::string parentId, id;
    const meta::progression::BaseQuest* quest = nullptr;
    menu::progression::CareerQuestItem* row = nullptr;
  };

  void Build(platform::ui::RectTransform& root);
  menu::progression::CareerQuestItem& PlainRow(size_t i);
  menu::progression::CompositeQuestItem& CompositeRow(size_t i);
  menu::progression::CareerQuestItem& SubRow(menu::progression::CompositeQuestItem& composite, size_t k);
  void PopulatePlain(const PlainEntry& e, bool isPremium);
  void PopulateComposite(const CompositeEntry& e);
  void PopulateSub(const SubEntry& e);
  void SetQuestItem(const SubEntry& e, bool isPremium);
  void BindClaim(menu::progression::CareerQuestItem& row, const std::string& id, const std::string& subId);
  void BindClaim(menu::progression::CompositeQuestItem& row, const std::string& id);
  void AddUnclaimed(const std::string& id);
  bool RemoveUnclaimed(const std::string& id);
  template <class Item>
  void DrawReward(Item& row, const std::optional<nlohmann::json>& reward, const std::string& questId);
  const PlainEntry* Plain(const meta::progression::BaseQuest* quest) const;
  const SubEntry* Sub(const std::string& id) const;

  std::vector<meta::progression::QuestImageBundle> questImageBundles;
  platform::ui::RectTransform* content_ = nullptr;
  platform::ui::Text *timerText = nullptr, *eventQuestNotifText = nullptr;
  platform::ui::Image* bannerImage = nullptr;
  platform::engine::GameObject *eventQuestPin = nullptr, *effectParent = nullptr;
  std::vector<menu::progression::CareerQuestItem*> eventQuestPool;
  std::vector<menu::progression::CompositeQuestItem*> eventCompositeQuestPool;
  std::vector<PlainEntry> plain_;
  std::vector<CompositeEntry> composites_;
  std::vector<SubEntry> subs_;
  std::map<std::string, bool> armed_;  // id (or sub-quest id) -> its claim tap is bound
  std::function<void()> openBuyPass_;
  bool rewardTypeLogged_ = false;
  platform::tween::Tween effectEnd_;
};

}  // namespace menu::liveops
