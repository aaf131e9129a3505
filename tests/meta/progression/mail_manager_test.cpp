// The mail records: display order, the unread count, the lobby's overrides,
// refreshes, stepping through the list and the season-end mail.
#include "meta/progression/mail_manager.h"

#include <gtest/gtest.h>

#include "backend/lobby/lobby_tables.h"
#include "platform/engine/runtime.h"

namespace meta::progression {
namespace {

using nlohmann::json;

// Stands in for both the list and the reader, so one object sees all that the manager tells its
// screens. It keeps what the tests compare; the other calls are accepted and dropped.
struct RecordingMailViews : MailListView, MailReaderView {
  std::vector<std::string> listed, opened;
  // unread starts at -1 so that a manager which never reports a count differs from one that
  // reports zero. fills counts how often the list was rebuilt.
  int fills = 0, unread = -1;
  bool prevNext = false, hasMail = false;
  std::function<void()> prev, next;
  void SetMailItemOnClick(std::function<void(const std::string&)>) override {}
  // Keeps just the latest fill, in the order received, so listed is the display order and fills
  // tells whether a rebuild took place.
  void InitializeMailPanel(const std::vector<MailObject>& mails) override {
    ++fills;
    listed.clear();
    for (const auto& m : mails) listed.push_back(m.id);
  }
  void ClearMailPanel() override {}
  void SetMailRedPin(const std::string&, bool) override {}
  void SetUnreadMailNotification(int32_t amount) override { unread = amount; }
  void HasAnyMail(bool any) override { hasMail = any; }
  void SetDeleteButtonOnClick(std::function<void(const std::string&)>) override {}
  void DeleteMail(const std::string&) override {}
  void SetRewardClaimed(const std::string&, bool) override {}
  void OpenMail(const MailObject& mail) override { opened.push_back(mail.id); }
  void OnMailClaimed(bool) override {}
  void SetClaimButtonOnClick(std::function<void(const std::string&, const std::string&)>) override {}
  void SetClaimOverlay(bool) override {}
  // Holds on to the manager's handlers, so a test can press previous or next by calling them.
  void SetPrevNextOnClick(std::function<void()> p, std::function<void()> n) override {
    prev = std::move(p);
    next = std::move(n);
  }
  void SetPrevNextButtonsActive(bool active) override { prevNext = active; }
};

// A mail manager on a clock that stands still at 1500. The expiry dates in the tests are chosen
// around that number: 1000 has passed, 2000 and later have not.
struct MailWorld {
  MailWorld() {
    platform::engine::RuntimeOptions options;
    options.clock = platform::engine::ClockKind::Stepped;
    options.epochClock = [] { return int64_t{1500}; };
    runtime = std::make_unique<platform::engine::Runtime>(options);
    scope = std::make_unique<platform::engine::Runtime::Scope>(*runtime);
    mail = runtime->CreateGameObject("MailManager")->AddComponent<MailManager>();
    // The tables are fetched through a callback, so a test can still add lobby mails after the
    // world is built, as long as it does so before Load.
    mail->Initialize(&views, &views, nullptr, {.tables = [this] { return &tables; }});
  }
  // InitializeMailData expects the mail list as the first element of an outer array. Spelling out
  // json::array makes sure the single list is wrapped and not taken over as the array itself.
  void Load(json mails, bool refresh = false) { mail->InitializeMailData(json::array({std::move(mails)}), refresh); }

  std::unique_ptr<platform::engine::Runtime> runtime;
  std::unique_ptr<platform::engine::Runtime::Scope> scope;
  backend::lobby::LobbyTables tables;
  RecordingMailViews views;
  MailManager* mail = nullptr;
};

// A minimal mail whose title repeats its id. The extra fields are merged last, so they win over
// the defaults when a key appears in both.
json Mail(const std::string& id, int64_t expires, json extra = json::object()) {
  json m = {{"id", id}, {"title", id}, {"expiration_date", expires}};
  m.update(extra);
  return m;
}

TEST(MailManagerTest, LatestExpiryFirstAndOnlyUnreadUnexpiredMailCounts) {
  MailWorld w;
  w.Load(json::array({Mail("early", 1000), Mail("late", 2000), Mail("read", 3000, {{"read", true}}),
                      Mail("gone", 4000, {{"deleted", true}}), json{{"title", "no id"}}}));
  // Sorted by expiry, 3000, 2000, 1000. The deleted mail and the one without an id are left out,
  // but the expired "early" stays in the list.
  EXPECT_EQ(w.views.listed, (std::vector<std::string>{"read", "late", "early"}));
  EXPECT_EQ(w.mail->unreadMails, 1);  // "early" expired at 1000, before now (1500)
  EXPECT_EQ(w.views.unread, 1);
  EXPECT_TRUE(w.views.hasMail);
  EXPECT_EQ(w.mail->Find("early")->subSource, "Mail");
}

TEST(MailManagerTest, RewardsOnlyForRewardKindsAndTheLobbyOverrides) {
  MailWorld w;
  const json rewards = json::array({{{"type", 0}, {"amount", 5}}});
  // Shares its id with one of the player's mails below. Its fields replace that mail's own, and it
  // brings rewards the player's copy does not have.
  w.tables.MailObjects.push_back(nlohmann::ordered_json{
      {"id", "promoted"}, {"type", 1}, {"title", "Now a gift"}, {"rewards", {{{"type", 1}, {"amount", 9}}}},
      {"expiration_date", 9000}, {"banner_asset", "../../etc/passwd"}});
  w.Load(json::array({Mail("notice", 2000, {{"type", 3}, {"rewards", rewards}}),
                      Mail("promoted", 2000, {{"type", 0}, {"banner_asset", "mail_banner"}})}));
  // Type 3 carries no rewards, so those sent with the mail are dropped and do not become
  // claimable.
  EXPECT_TRUE(w.mail->Find("notice")->rewards.is_null());
  const MailObject* promoted = w.mail->Find("promoted");
  EXPECT_EQ(promoted->type, 1);
  EXPECT_EQ(promoted->title, "Now a gift");
  EXPECT_EQ(promoted->rewards[0]["amount"], 9);
  // The rejected lobby value does not fall back to the mail's own "mail_banner" either; the
  // reference ends up empty.
  EXPECT_EQ(promoted->bannerReference, "");  // not an asset name: the default banner
}

TEST(MailManagerTest, ARefreshOfKnownIdsChangesNothing) {
  MailWorld w;
  w.Load(json::array({Mail("a", 2000), Mail("b", 3000)}));
  // Both ids are known, so the whole refresh is skipped, including the new read flag on "a": no
  // second fill, and the count stays at 2.
  w.Load(json::array({Mail("a", 2000, {{"read", true}}), Mail("b", 3000)}), true);
  EXPECT_EQ(w.views.fills, 1);
  EXPECT_EQ(w.mail->unreadMails, 2);
  // One unknown id is enough to take the full answer. Now "a" counts as read, so the 2 is made of
  // "b" and "c", not of "a" and "b" as before.
  w.Load(json::array({Mail("a", 2000, {{"read", true}}), Mail("b", 3000), Mail("c", 4000)}), true);
  EXPECT_EQ(w.views.fills, 2);
  EXPECT_EQ(w.views.listed, (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(w.mail->unreadMails, 2);
}

TEST(MailManagerTest, StepsWrapAroundAndOneMailHasNoSteps) {
  MailWorld w;
  w.Load(json::array({Mail("only", 2000)}));
  EXPECT_FALSE(w.views.prevNext);
  w.Load(json::array({Mail("first", 3000), Mail("second", 2000), Mail("last", 1000)}));
  EXPECT_TRUE(w.views.prevNext);
  // Next from the last mail wraps to "first", previous wraps back to "last", and one more goes to
  // "second". This works because opening a mail moves currentMailId along with it.
  w.mail->currentMailId = "last";
  w.views.next();
  w.views.prev();
  w.views.prev();
  EXPECT_EQ(w.views.opened, (std::vector<std::string>{"first", "last", "second"}));
}

TEST(MailManagerTest, TheSeasonEndMailIsFoundByItsSeason) {
  MailWorld w;
  w.Load(json::array({Mail("season-pass-end-7", 2000), Mail("season-pass-end-6", 2000, {{"claimed", true}})}));
  std::optional<MailObject> found;
  // The id is the fixed prefix followed by the season, and the result says whether there is
  // something left to claim.
  EXPECT_TRUE(w.mail->GetSeasonEndMail("7", found));
  EXPECT_EQ(found->id, "season-pass-end-7");
  // Already claimed gives false but still hands the mail out. A caller that wants to know whether
  // the mail exists has to look at found, not at the result.
  EXPECT_FALSE(w.mail->GetSeasonEndMail("6", found));
  EXPECT_TRUE(found.has_value());
  // No such mail: found still held season 6 from the call before, so it has to be cleared, not
  // just left alone.
  EXPECT_FALSE(w.mail->GetSeasonEndMail("8", found));
  EXPECT_FALSE(found.has_value());
}

}  // namespace
}  // namespace meta::progression
