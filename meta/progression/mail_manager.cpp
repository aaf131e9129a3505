/*
 * Keeps the player's mails, shows them through the list and reader views, and runs the backend
 * calls that read, claim and delete them. InitializeMailData parses the player data, sorts and
 * counts it, overlays the lobby's version of each mail and then fills the list. The coroutines
 * change local state only after the backend has answered, and look the mail up again by id because
 * the list may have changed during the wait. The unread count, the row pins and the settings pin
 * are updated along with mailDictionary.
 */
#include "meta/progression/mail_manager.h"

#include <algorithm>

#include "backend/lobby/lobby_tables.h"
#include "backend/actions/menu_actions.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/rewards.h"
#include "meta/progression/json_fields.h"
#include "platform/base/log.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"

namespace meta::progression {

using nlohmann::json;
using platform::task::Task;

// Only a non-empty text id is required, since the other methods find a mail by it. Any other field
// that is missing or mistyped falls back to an empty or default value, and the mail is still
// listed.
std::optional<MailObject> ReadMailObject(const json& m) {
  if (!m.is_object() || !m.contains("id") || !m["id"].is_string() || m["id"].get<std::string>().empty()) {
    platform::log::Warn("mail: a mail without a text \"id\" is skipped: {}", m.dump().substr(0, 120));
    return std::nullopt;
  }
  MailObject o;
  o.id = fields::Text(m, "id");
  o.title = fields::Text(m, "title");
  if (const auto it = m.find("content"); it != m.end() && it->is_object()) o.content = *it;
  o.htmlContent = fields::Text(m, "html_content");
  // The id is read before this line because the warning for a refused banner name carries it.
  o.bannerReference = fields::Key(m, "banner_asset", "mail " + o.id);
  o.expiration_date = fields::Long(m, "expiration_date");
  o.creation_date = fields::Long(m, "creation_date");
  o.type = fields::Int(m, "type");
  if (o.HasRewards() && m.contains("rewards")) o.rewards = m["rewards"];
  o.read = fields::Bool(m, "read");
  o.claimed = fields::Bool(m, "claimed");
  o.deleted = fields::Bool(m, "deleted");
  o.seen = fields::Bool(m, "seen");
  // Assigned only when there is a text, so that otherwise the record keeps its own initial
  // subSource.
  if (const std::string sub = fields::Text(m, "subsource"); !sub.empty()) o.subSource = sub;
  return o;
}

MailManager* MailManager::Instance() { return core::Service<MailManager>::Get(); }

void MailManager::Awake() {
  // The manager registered first stays the service; a later one does not replace it.
  if (Instance() && Instance() != this) return;
  core::Service<MailManager>::Provide(runtime(), this, this);
  core::Service<core::MailServices>::Provide(runtime(), this, this);
}

void MailManager::Initialize(MailListView* list, MailReaderView* reader, InfoSettingsHost* settings,
                             economy::EconomyContext context) {
  list_ = list;
  reader_ = reader;
  settings_ = settings;
  context_ = std::move(context);
}

// The pointer leads into mailDictionary itself. Adding, sorting or erasing mails can invalidate
// it, so look the mail up again after a co_await.
const MailObject* MailManager::Find(const std::string& mailId) const {
  const auto it = std::find_if(mailDictionary.begin(), mailDictionary.end(), [&](const MailObject& m) { return m.id == mailId; });
  return it == mailDictionary.end() ? nullptr : &*it;
}

// Dropping const is allowed here because this method is itself non-const, so the found mail is not
// a const object.
MailObject* MailManager::FindMutable(const std::string& mailId) { return const_cast<MailObject*>(Find(mailId)); }

void MailManager::InitializeMailData(const json& mailTokens, bool isRefresh) {
  platform::engine::Ref<MailManager> self(this);
  // Hooked up before the early return, so the buttons have their actions even when the player data
  // holds no mails.
  if (reader_) reader_->SetPrevNextOnClick([self] { if (self) self->PrevMail(); }, [self] { if (self) self->NextMail(); });
  if (!mailTokens.is_array() || mailTokens.empty()) return;
  // The mails are the first element of the outer array: [[a, b]] lists a and b.
  const json& all = mailTokens[0];
  const json mails = all.is_array() ? all : json::array();
  if (!all.is_array()) platform::log::Warn("mail: the player data's mails are not an array; none are listed");
  // A refresh whose mails are all held already changes nothing, so the rows are not rebuilt. An
  // empty list also counts as all known and leaves the held mails alone. A deleted mail that is
  // not held fails the test and leads to a full rebuild.
  if (isRefresh) {
    const bool allKnown = std::all_of(mails.begin(), mails.end(), [&](const json& m) {
      return m.is_object() && m.contains("id") && m["id"].is_string() && Find(m["id"].get<std::string>());
    });
    if (allKnown) return;
  }
  unreadMails = 0;
  mailDictionary.clear();
  const int64_t now = runtime().EpochMilliseconds();
  for (const json& m : mails) {
    auto mail = ReadMailObject(m);
    if (!mail) continue;
    // A deleted mail is not listed, so it cannot be read either: it does not count.
    if (mail->deleted || Find(mail->id)) continue;
    // An expired mail is still listed but does not count as unread. With now at 1000, an unread
    // mail expiring at 1000 is not counted and one expiring at 1001 is.
    if (now < mail->expiration_date && !mail->read) ++unreadMails;
    mailDictionary.push_back(std::move(*mail));
  }
  // The latest expiry comes first, and the stable sort keeps mails of equal expiry in the order of
  // the player data: a 100, b 300, c 300 becomes b, c, a.
  std::stable_sort(mailDictionary.begin(), mailDictionary.end(),
                   [](const MailObject& a, const MailObject& b) { return a.expiration_date > b.expiration_date; });
  if (reader_) reader_->SetPrevNextButtonsActive(mailDictionary.size() > 1);
  if (unreadMails > 0 && settings_) settings_->RecomputeNotificationPin();
  if (list_) list_->HasAnyMail(!mailDictionary.empty());
  // Must run before the list is filled, so that the rows are given the lobby's titles, banners and
  // rewards.
  CrossReferenceWithLobbyData();
  if (list_) {
    // A refresh clears the old rows first and installs no row or delete actions; those come from
    // the first, non-refresh call.
    if (isRefresh) {
      list_->ClearMailPanel();
      list_->InitializeMailPanel(Listed());
    } else {
      list_->SetMailItemOnClick([self](const std::string& id) {
        if (self) platform::task::Forget(self->OpenMailContent(id));
      });
      list_->InitializeMailPanel(Listed());
      list_->SetDeleteButtonOnClick([self](const std::string& id) {
        if (self) platform::task::Forget(self->DeleteMail(id));
      });
    }
    list_->SetUnreadMailNotification(unreadMails);
  }
  if (!isRefresh && reader_) {
    reader_->SetClaimButtonOnClick([self](const std::string& id, const std::string& sub) {
      if (self) platform::task::Forget(self->ClaimMailRewards(id, sub));
    });
  }
}

// Only mails the player already holds are touched; a lobby mail with an unknown id adds nothing.
// The lobby's fields replace the held ones outright, so a title missing there becomes empty, while
// read, claimed, deleted and seen keep the player's values.
void MailManager::CrossReferenceWithLobbyData() {
  const auto* tables = context_.Tables();
  if (!tables) return;
  for (const auto& lobbyMail : tables->MailObjects) {
    if (!lobbyMail.is_object()) continue;
    MailObject* mail = FindMutable(fields::Text(lobbyMail, "id"));
    if (!mail) continue;
    mail->htmlContent = fields::Text(lobbyMail, "html_content");
    mail->type = fields::Int(lobbyMail, "type");
    mail->title = fields::Text(lobbyMail, "title");
    mail->expiration_date = fields::Long(lobbyMail, "expiration_date");
    mail->bannerReference = fields::Key(lobbyMail, "banner_asset", "lobby mail " + mail->id);
    mail->rewards = mail->HasRewards() && lobbyMail.contains("rewards") ? json(lobbyMail["rewards"]) : json();
  }
}

// The id is taken by value because the coroutine uses it after the backend call, when the caller's
// string may be gone.
Task<void> MailManager::OpenMailContent(std::string mailId) {
  sounds->Play(isNextPrevClick ? "click" : "ui_transition_up");
  const MailObject* mail = Find(mailId);
  if (!mail) co_return;
  currentMailId = mailId;
  if (settings_) settings_->ContentOpened(false);
  if (reader_) reader_->OpenMail(*mail);
  // The mail is shown before the backend is asked, so reading does not wait for the network. A
  // mail already read needs no request.
  if (mail->read) co_return;
  auto* actions = context_.Actions();
  if (!actions) co_return;
  platform::engine::Ref<MailManager> self(this);
  auto call = actions->ReadMail(mailId);
  const bool ok = co_await call;
  if (!self || !ok) co_return;
  MailObject* held = FindMutable(mailId);
  // Two openings of the same mail can wait at once; this test lets only the first to finish lower
  // the unread count.
  if (!held || held->read) co_return;
  held->read = true;
  if (list_) list_->SetMailRedPin(mailId, true);
  // Clamped at 0 because an expired unread mail was never counted: opening one while the count is
  // 0 leaves it at 0.
  unreadMails = std::max(0, unreadMails - 1);
  // Recomputed here only when the count is 0, since the settings pin need not change while unread
  // mails remain.
  if (unreadMails == 0 && settings_) settings_->RecomputeNotificationPin();
  if (list_) list_->SetUnreadMailNotification(unreadMails);
}

void MailManager::StepTo(int direction) {
  if (mailDictionary.empty()) return;
  const auto n = static_cast<int>(mailDictionary.size());
  const auto it = std::find_if(mailDictionary.begin(), mailDictionary.end(),
                               [&](const MailObject& m) { return m.id == currentMailId; });
  const int index = it == mailDictionary.end() ? 0 : static_cast<int>(it - mailDictionary.begin());
  // Wraps round at both ends: with 3 mails, index 2 and direction 1 gives 0, and index 0 and
  // direction -1 gives 2. A current mail that is no longer listed counts as index 0.
  const int next = ((index + direction) % n + n) % n;
  isNextPrevClick = true;
  platform::task::Forget(OpenMailContent(mailDictionary[static_cast<size_t>(next)].id));
  // The flag covers just this opening, so that a later tap on a row plays the transition sound
  // again.
  isNextPrevClick = false;
}

void MailManager::NextMail() { StepTo(1); }
void MailManager::PrevMail() { StepTo(-1); }

// Hands the rewards to the grant service, so call it once per reply. The result says whether the
// reply had a rewards member, and the callers mark the mail claimed by it.
bool MailManager::ParseMailRewards(const json& reply, const std::string& subSource) {
  // The backend always sends a "rewards" member; a reply without one grants nothing.
  if (!reply.is_object() || !reply.contains("rewards")) {
    platform::log::Warn("mail: the claim reply has no \"rewards\"; nothing is granted");
    return false;
  }
  std::string page;
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get()) page = analytics->GetCurrentPageString();
  if (auto* grant = core::Service<core::RewardGrantServices>::Get())
    grant->ParseRewards(reply["rewards"], page, subSource, false, false, true);
  return true;
}

Task<void> MailManager::ClaimMailRewards(std::string mailId, std::string subSource) {
  sounds->Click();
  const MailObject* mail = Find(mailId);
  auto* actions = context_.Actions();
  // These tests come before the overlay goes up, so leaving here cannot leave it covering the
  // reader.
  if (!mail || mail->claimed || !actions) co_return;
  if (reader_) reader_->SetClaimOverlay(true);
  platform::engine::Ref<MailManager> self(this);
  auto call = actions->ClaimMailRewards(mailId);
  const json reply = co_await call;
  if (!self) co_return;
  // A null reply is a failed call and stops the expression before anything is parsed or granted.
  const bool granted = !reply.is_null() && ParseMailRewards(reply, subSource);
  MailObject* held = FindMutable(mailId);
  // The mail may have been deleted during the wait; the rewards are granted all the same and only
  // the mark is skipped.
  if (granted && held) held->claimed = true;
  if (!granted) platform::log::Warn("mail: the claim of \"{}\" failed; the mail stays claimable", mailId);
  if (reader_) {
    reader_->SetClaimOverlay(false);
    // The button reads claimed only for the mail that is still open.
    if (currentMailId == mailId) reader_->OnMailClaimed(granted);
  }
  if (granted && list_) list_->SetRewardClaimed(mailId, true);
}

// Claims by id without needing the mail in the list, and leaves the reader, its overlay and the
// row pins alone. The caller gets the outcome as the result; false covers no actions, a failed
// call and a reply without rewards.
Task<bool> MailManager::ClaimMailRewardOuter(std::string mailId, std::string subSource) {
  sounds->Click();
  auto* actions = context_.Actions();
  if (!actions) co_return false;
  platform::engine::Ref<MailManager> self(this);
  auto call = actions->ClaimMailRewards(mailId);
  const json reply = co_await call;
  if (!self || reply.is_null() || !ParseMailRewards(reply, subSource)) co_return false;
  if (MailObject* held = FindMutable(mailId)) held->claimed = true;
  co_return true;
}

Task<void> MailManager::DeleteMail(std::string mailId) {
  sounds->Click();
  auto* actions = context_.Actions();
  if (!actions) co_return;
  platform::engine::Ref<MailManager> self(this);
  auto call = actions->DeleteMail(mailId);
  const bool ok = co_await call;
  // A refused deletion changes nothing, so the mail stays listed and can be deleted again.
  if (!self || !ok) co_return;
  if (list_) list_->DeleteMail(mailId);
  // Searched only after the wait, because an iterator taken earlier might not survive a rebuild of
  // the list. The row is removed even when the mail is no longer held.
  const auto it = std::find_if(mailDictionary.begin(), mailDictionary.end(), [&](const MailObject& m) { return m.id == mailId; });
  if (it == mailDictionary.end()) co_return;
  // The read state has to be looked at before the erase, which ends the iterator's use.
  if (!it->read) {
    unreadMails = std::max(0, unreadMails - 1);
    if (list_) list_->SetUnreadMailNotification(unreadMails);
  }
  mailDictionary.erase(it);
  if (list_) list_->HasAnyMail(!mailDictionary.empty());
  if (reader_) reader_->SetPrevNextButtonsActive(mailDictionary.size() > 1);
}

// There are three outcomes. For season "7" the id sought is "season-pass-end-7": not held gives
// false and an empty mail, held but claimed gives false with the mail filled in, and held and
// unclaimed gives true with the mail.
bool MailManager::GetSeasonEndMail(const std::string& seasonId, std::optional<MailObject>& mail) const {
  const MailObject* found = Find("season-pass-end-" + seasonId);
  if (!found) {
    mail.reset();
    return false;
  }
  // The caller gets a copy, which later changes to the list do not affect.
  mail = *found;
  return !found->claimed;
}

}  // namespace meta::progression
