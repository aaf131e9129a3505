// MailManager: the player's mailbox in the main menu. It turns the player
// data's mail list into mail records (with the lobby configuration's
// overrides by id), keeps the unread count for the settings button's pin,
// drives the mail list and reader views, and performs the three backend
// actions: mark as read, claim the rewards, delete. A failed action changes
// nothing: a failed claim grants nothing and leaves the mail claimable.
//
// One object of the menu scene; it provides itself as core::MailServices
// and registers in the scene's manager hub (BuildInfoManagers). Main thread
// only; backend calls are awaited, and a reply that arrives after the menu
// went is dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/progression.h"
#include "meta/economy/economy_context.h"
#include "meta/progression/info_views.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"
#include "core/assets/menu_sounds.h"

namespace meta::progression {

struct MailObject {
  std::string id;
  std::string title;
  nlohmann::json content = nlohmann::json::object();
  std::string htmlContent;
  std::string bannerReference;  // a catalogue key, or empty for the default banner
  int64_t expiration_date = 0;  // epoch milliseconds
  int64_t creation_date = 0;    // epoch milliseconds
  int32_t type = 0;             // 1 and 2 carry rewards
  nlohmann::json rewards;       // null unless type is 1 or 2
  bool read = false, claimed = false, deleted = false, seen = false;
  std::string subSource = "Mail";

  bool HasRewards() const { return type == 1 || type == 2; }
};

// The mail list (MailPanel).
class MailListView {
 public:
  virtual ~MailListView() = default;
  virtual void SetMailItemOnClick(std::function<void(const std::string& mailId)> onClick) = 0;
  virtual void InitializeMailPanel(const std::vector<MailObject>& mails) = 0;
  virtual void ClearMailPanel() = 0;
  virtual void SetMailRedPin(const std::string& mailId, bool read) = 0;
  virtual void SetUnreadMailNotification(int32_t amount) = 0;
  virtual void HasAnyMail(bool hasMail) = 0;
  virtual void SetDeleteButtonOnClick(std::function<void(const std::string& mailId)> onDelete) = 0;
  virtual void DeleteMail(const std::string& mailId) = 0;
  // The list row's claimed state (a claimed mail may be deleted).
  virtual void SetRewardClaimed(const std::string& mailId, bool claimed) = 0;
};

// The mail reader (MailContentPanel).
class MailReaderView {
 public:
  virtual ~MailReaderView() = default;
  virtual void OpenMail(const MailObject& mail) = 0;
  virtual void OnMailClaimed(bool isClaimed) = 0;
  virtual void SetClaimButtonOnClick(std::function<void(const std::string& mailId, const std::string& subSource)>) = 0;
  virtual void SetClaimOverlay(bool active) = 0;
  virtual void SetPrevNextOnClick(std::function<void()> prev, std::function<void()> next) = 0;
  virtual void SetPrevNextButtonsActive(bool active) = 0;
};

class MailManager final : public platform::engine::Behaviour, public core::MailServices {
 public:
  // The menu's sounds this manager plays (the audio manager's; a test sets its own).
  core::MenuSounds* sounds = &core::AudioMenuSounds();

  static MailManager* Instance();

  // Views may be null (a manager without screens still keeps the records).
  void Initialize(MailListView* list, MailReaderView* reader, InfoSettingsHost* settings,
                  economy::EconomyContext context);

  // `mailTokens`: the player data's mails held as a one-element list whose
  // element is the mail array.
  void InitializeMailData(const nlohmann::json& mailTokens, bool isRefresh) override;

  platform::task::Task<void> OpenMailContent(std::string mailId);
  void NextMail();
  void PrevMail();
  platform::task::Task<void> ClaimMailRewards(std::string mailId, std::string subSource);
  // The season pass's claim: no view changes. True when the backend granted it.
  platform::task::Task<bool> ClaimMailRewardOuter(std::string mailId, std::string subSource);
  platform::task::Task<void> DeleteMail(std::string mailId);

  bool HasUnreadMail() const { return unreadMails > 0; }
  // The mail "season-pass-end-" + seasonId; true when it exists unclaimed.
  bool GetSeasonEndMail(const std::string& seasonId, std::optional<MailObject>& mail) const;

  // In display order (expiry, latest first).
  const std::vector<MailObject>& mails() const { return mailDictionary; }
  const MailObject* Find(const std::string& mailId) const;

  int32_t unreadMails = 0;
  std::string currentMailId;
  bool isNextPrevClick = false;

 protected:
  void Awake() override;

 private:
  MailObject* FindMutable(const std::string& mailId);
  void CrossReferenceWithLobbyData();
  std::vector<MailObject> Listed() const { return mailDictionary; }
  // Grants a claim reply; false when it holds nothing to grant.
  bool ParseMailRewards(const nlohmann::json& reply, const std::string& subSource);
  void StepTo(int direction);

  std::vector<MailObject> mailDictionary;
  MailListView* list_ = nullptr;
  MailReaderView* reader_ = nullptr;
  InfoSettingsHost* settings_ = nullptr;
  economy::EconomyContext context_;
};

// The record of one mail of the player data; nullopt (with a log line) when
// it is not an object with a text "id".
std::optional<MailObject> ReadMailObject(const nlohmann::json& mail);

}  // namespace meta::progression
