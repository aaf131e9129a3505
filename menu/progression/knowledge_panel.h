// The settings menu's knowledge tab: the list of sections and entries
// (KnowledgePanel, rows of KnowledgeItem) and the reader
// (KnowledgeContentPanel) with the entry's header picture, text and one-time
// reward. Passive views of meta::progression::KnowledgeManager.
//
// The claim: a tap makes the claim, close, previous and next buttons
// untappable while the backend answers; a granted claim shows the collected
// tick and keeps the claim button off, a refused one makes it tappable
// again. Objects under the tab's root: "List" with rows "Title0", ... and
// "Item0", ... in list order; the reader "KnowledgeReader" with "Header",
// "HeadImage", "FactionImage", "ContentScroll/Content/Info", "Reward" (with
// "Amount"), "ClaimButton", "CollectedTick", "PrevButton", "NextButton",
// "CloseButton".
#pragma once

#include <functional>
#include <map>
#include <string>

#include "meta/progression/knowledge_manager.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"

namespace platform::engine {
class GameObject;
}
namespace platform::ui {
class Button;
class Image;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace platform::ui

namespace menu::progression {

using meta::progression::KnowledgeObjectContent;

class KnowledgeItem final : public platform::engine::Behaviour {
 public:
  void Build();
  void SetKnowledgeTitle(const std::string& title);
  void SetKnowledgeItem(const KnowledgeObjectContent& entry);
  void SetOnClick(std::function<void(const std::string&)> action) { onClick_ = std::move(action); }
  void SetClaimedPin(bool claimed);
  bool pinShown() const;
  std::string id;

 private:
  std::function<void(const std::string&)> onClick_;
  platform::ui::Text *sectionTitle_ = nullptr, *itemTitle_ = nullptr;
  platform::engine::GameObject* readPin_ = nullptr;
  platform::ui::Button* button_ = nullptr;
};

class KnowledgePanel final : public platform::engine::Behaviour, public meta::progression::KnowledgeListView {
 public:
  void Build(platform::ui::RectTransform& page);
  void ClearKnowledgePanel() override;
  void InitializeTitle(const std::string& title) override;
  void InitializeItem(const KnowledgeObjectContent& entry, std::function<void(const std::string&)> onClick) override;
  void SetKnowledgeReadPin(const std::string& id) override;
  KnowledgeItem* Item(const std::string& id) const;

 private:
  KnowledgeItem* NewRow(const std::string& name);
  platform::ui::RectTransform* content_ = nullptr;
  std::map<std::string, KnowledgeItem*> knowledgeItems;
  int rows_ = 0, titles_ = 0, items_ = 0;
};

// The header picture of an entry by its kind (a catalogue key; "" for none).
struct KnowledgePictures {
  std::function<std::string(const std::string& unitId)> unitHeader;
  std::function<std::string(const std::string& heroId)> heroHeader;
  std::function<std::string(const std::string& iconName)> factionSkillIcon;
};

class KnowledgeContentPanel final : public platform::engine::Behaviour, public meta::progression::KnowledgeReaderView {
 public:
  // The entry text's font sizes.
  static constexpr float kInfoMinSize = 28, kInfoMaxSize = 44;

  void Build(platform::ui::RectTransform& parent, KnowledgePictures pictures, std::function<void()> onClose);
  void OpenKnowledge(const KnowledgeObjectContent& entry) override;
  void SetClaimButtonOnClick(std::function<platform::task::Task<bool>(const std::string&)> claim) override {
    claim_ = std::move(claim);
  }
  void SetClaimButtonActive(bool active) override;
  void SetCollectedTickActive(bool active) override;
  void SetPrevNextOnClick(std::function<void()> prev, std::function<void()> next) override;
  void SetButtonsInteractable(bool active);
  void SetRewardObjectActive(bool active);
  // The claim flow of a tap on the claim button.
  platform::task::Task<void> OnClaimPressed();
  void Close();
  // The entry text shrinks to fit; when it had to shrink it is laid out at
  // its full size in a taller area that scrolls instead.
  void SetKnowledgeTextScrollable();
  // The settings menu's dimmer stops catching taps during a claim.
  std::function<void(bool)> setDimmerActive;

  std::string currentKnowledgeId;

 private:
  KnowledgePictures pictures_;
  std::function<platform::task::Task<bool>(const std::string&)> claim_;
  std::function<void()> onPrev_, onNext_;
  platform::engine::GameObject *root_ = nullptr, *reward_ = nullptr, *tick_ = nullptr;
  platform::ui::Text *header_ = nullptr, *info_ = nullptr, *amount_ = nullptr;
  platform::ui::Image* rewardIcon_ = nullptr;
  platform::ui::Image *headImage_ = nullptr, *factionImage_ = nullptr;
  platform::ui::Button *claimButton_ = nullptr, *close_ = nullptr, *prev_ = nullptr, *next_ = nullptr;
  platform::ui::ScrollRect* contentScroll_ = nullptr;
  platform::ui::RectTransform* content_ = nullptr;
};

}  // namespace menu::progression
