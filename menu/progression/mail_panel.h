// The settings menu's mail tab: the list of mails (MailPanel, rows of
// MailItem) and the reader (MailContentPanel) with its banner, rich-text
// body, rewards and claim button. Passive views of
// meta::progression::MailManager, which owns the records and the backend.
//
// Objects under the tab's root: "List" with rows "Row0", "Row1", ... in
// display order, "UnreadBadge" (with "Count"), "NoMail", "DeleteOverlay"
// (with "DeleteButton" and "CancelButton"); the reader "MailReader" with
// "Banner", "Title", "Body", "Rewards", "ClaimButton", "PrevButton",
// "NextButton", "CommunityButton", "BackButton" and "ClaimOverlay".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "meta/progression/mail_manager.h"
#include "platform/engine/behaviour.h"

namespace platform::engine {
class GameObject;
}
namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::progression {

using meta::progression::MailObject;

// What the reader may show of a reward entry: ids the content holds.
struct RewardCatalogue {
  std::function<bool(const std::string& chestId)> chest;
  std::function<bool(const std::string& unitId)> unit;
  std::function<bool(const std::string& heroId)> hero;
  std::function<bool(int32_t emojiIndex)> emoji;
};

class MailItem final : public platform::engine::Behaviour {
 public:
  // Longer presses (ms) on a mail with nothing to claim ask to delete it.
  static constexpr int64_t kDeletePressMs = 3000;

  void Build();
  void SetMailItem(const MailObject& mail);
  static std::string MonthText(int month);
  void SetOnClick(std::function<void(const std::string&)> action) { onClickAction = std::move(action); }
  void SetDeletePrompt(std::function<void(const std::string&)> action) { deletePromptAction = std::move(action); }
  void SetRewardClaimed(bool claimed) { claimedReward = claimed; }
  void SetRead(bool read);
  // The row's press and release, on the Runtime's epoch clock.
  void OnButtonDown();
  void OnButtonUp();
  void OnButtonDownAt(int64_t nowMs) { buttonDownTime = nowMs; }
  void OnButtonUpAt(int64_t nowMs);

  std::string id;
  bool claimedReward = true;
  int64_t buttonDownTime = 0, buttonUpTime = 0;

 private:
  std::function<void(const std::string&)> onClickAction, deletePromptAction;
  platform::ui::Text *header_ = nullptr, *date_ = nullptr;
  platform::engine::GameObject* readPin_ = nullptr;
  platform::ui::Button* button_ = nullptr;
  // The release that asked to delete swallows the click that follows it.
  bool swallowClick_ = false;
};

class MailPanel final : public platform::engine::Behaviour, public meta::progression::MailListView {
 public:
  void Build(platform::ui::RectTransform& page);

  void SetMailItemOnClick(std::function<void(const std::string&)> onClick) override { MailItemOnClick = std::move(onClick); }
  void InitializeMailPanel(const std::vector<MailObject>& mails) override;
  void ClearMailPanel() override;
  void SetMailRedPin(const std::string& mailId, bool read) override;
  void SetUnreadMailNotification(int32_t amount) override;
  void HasAnyMail(bool hasMail) override;
  void SetDeleteButtonOnClick(std::function<void(const std::string&)> onDelete) override;
  void DeleteMail(const std::string& mailId) override;
  void SetRewardClaimed(const std::string& mailId, bool claimed) override;
  void OpenDeleteOverlay(const std::string& id);
  // The tab opened: tells the backend when the player last looked.
  std::function<void()> PanelOpened;

  MailItem* Row(const std::string& mailId) const;
  size_t shownRows() const { return activePool.size(); }

 private:
  MailItem* GetItemFromPool();

  std::function<void(const std::string&)> MailItemOnClick, deleteAction_;
  std::vector<MailItem*> mailItemPool, activePool;
  std::map<std::string, MailItem*> mailItems;
  std::string mailToDeleteId;
  platform::ui::RectTransform* content_ = nullptr;
  platform::engine::GameObject *badge_ = nullptr, *noMail_ = nullptr, *deleteOverlay_ = nullptr;
  platform::ui::Text* badgeCount_ = nullptr;
  int created_ = 0;
};

class MailContentPanel final : public platform::engine::Behaviour, public meta::progression::MailReaderView {
 public:
  static constexpr int kChestSlots = 3, kCardSlots = 3, kEmojiSlots = 4, kRarities = 4;

  // `openCommunity` opens the community chat's invitation (a build setting).
  void Build(platform::ui::RectTransform& parent, RewardCatalogue catalogue, std::function<void()> openCommunity,
             std::function<void()> onBack);

  void OpenMail(const MailObject& mail) override;
  void OnMailClaimed(bool isClaimed) override;
  void SetClaimButtonOnClick(std::function<void(const std::string&, const std::string&)> onClick) override;
  void SetClaimOverlay(bool active) override;
  void SetPrevNextOnClick(std::function<void()> prev, std::function<void()> next) override;
  void SetPrevNextButtonsActive(bool active) override;
  void SetClaimButtonActive(bool active);
  void ResetRewardIUI();
  void ParseReward(const nlohmann::json& rewards);
  static std::string ParseHTMLContent(const std::string& htmlString);
  void ClosePanel();

  std::string currentMailId, currentSubSource;
  int chestIndex = 0, cardRewardIndex = 0, emojiRewardIndex = 0;

 private:
  struct Slot {
    platform::engine::GameObject* object = nullptr;
    platform::ui::Text* text = nullptr;
    // The reward kind's picture from the art, left of the text.
    platform::ui::Image* icon = nullptr;
  };
  Slot MakeSlot(const std::string& name, platform::ui::RectTransform& parent, float x, float y);
  void ParseEntry(const nlohmann::json& entry);

  RewardCatalogue catalogue_;
  platform::engine::GameObject *root_ = nullptr, *overlay_ = nullptr, *prev_ = nullptr, *next_ = nullptr;
  platform::ui::Text *title_ = nullptr, *body_ = nullptr, *claimText_ = nullptr, *probability_ = nullptr;
  platform::ui::Image* banner_ = nullptr;
  platform::ui::Button* claim_ = nullptr;
  std::function<void(const std::string&, const std::string&)> onClaim_;
  std::function<void()> onPrev_, onNext_;
  Slot gold_, gem_, token_;
  std::vector<Slot> chests_, cards_, emojis_, unitBoxes_, heroBoxes_;
  std::string defaultSprite_;
};

}  // namespace menu::progression
