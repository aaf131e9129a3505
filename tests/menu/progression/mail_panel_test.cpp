// The mail tab's views: row dates and presses, the pooled list, the badge,
// and the reader's rewards, claim button and bounds on what it shows.
#include "menu/progression/mail_panel.h"

#include <gtest/gtest.h>

#include "battle/screen/battle_art.h"
#include "client/client_screens.h"
#include "platform/render/atlas_file.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_driver.h"
#include "tests/support/ui/ui_world.h"

namespace menu::progression {

using menu::progression::MailContentPanel;
using menu::progression::MailItem;
using menu::progression::MailObject;
using menu::progression::MailPanel;
using menu::progression::RewardCatalogue;
namespace {

using client::IsShown;
using client::TextAt;
using nlohmann::json;

// The shown button of that name.
platform::ui::Button* FindButton(const std::string& name) {
  // The name compared is the object's own, not its path, and anything hidden by itself or by a
  // parent is passed over. The first match wins, so two shown buttons sharing a name would leave
  // the choice to the search order. A nullptr result means no such button is shown, and callers
  // check it before use.
  for (auto* b : platform::engine::Object::FindObjectsOfType<platform::ui::Button>())
    if (b->gameObject().name == name && b->gameObject().activeInHierarchy()) return b;
  return nullptr;
}

// Creation dates are Unix times in milliseconds, so an hour is 60 * 60 * 1000. The list test uses
// small multiples of it because there the order of the mails matters and the date does not.
constexpr int64_t kHour = 3'600'000;
// 2026-03-05 10:00 UTC and 2026-01-20 10:00 UTC.
constexpr int64_t kMarch5 = 1772704800000, kJanuary20 = 1768903200000;

// The title repeats the id, so a row's header tells which mail it holds. Rewards left out become a
// JSON null, not an empty array. In these tests type 1 goes with mails that carry rewards and type
// 0 with plain notices.
MailObject Mail(std::string id, int64_t created, int32_t type = 0, json rewards = nullptr, bool claimed = false) {
  MailObject m;
  m.id = std::move(id);
  m.title = m.id;
  m.creation_date = created;
  m.type = type;
  m.rewards = std::move(rewards);
  m.claimed = claimed;
  return m;
}

// Each test gets its own canvas and a built panel whose open and delete callbacks append the mail
// id to a vector. The callbacks capture this, so a MailTab must stay where it was constructed. The
// panel is a component of the page in w, so the pointer is good only as long as w is.
struct MailTab {
  mtd::test::UiWorld w;
  MailPanel* panel = nullptr;
  std::vector<std::string> opened, deleted;
  MailTab() {
    auto* page = w.Add("MailPage", {1040, 1700});
    panel = page->AddComponent<MailPanel>();
    panel->Build(platform::ui::Rt(*page));
    panel->SetMailItemOnClick([this](const std::string& id) { opened.push_back(id); });
    panel->SetDeleteButtonOnClick([this](const std::string& id) { deleted.push_back(id); });
  }
};

TEST(MailItemTest, DateLabelAndMonthTexts) {
  MailTab t;
  t.panel->InitializeMailPanel({Mail("march", kMarch5), Mail("january", kJanuary20)});
  EXPECT_EQ(TextAt("MailPage/List/Row0/Date"), "5 Mar");
  EXPECT_EQ(TextAt("MailPage/List/Row1/Date"), "20 Jan");
  // Months count from 1, so 0 and 13 are the nearest values outside the range and 12 is the last
  // one inside it.
  EXPECT_EQ(MailItem::MonthText(0), "");
  EXPECT_EQ(MailItem::MonthText(13), "");
  EXPECT_EQ(MailItem::MonthText(12), "Dec");
}

// The limit is strict: a press of exactly 3000 ms still opens the mail and 3001 ms asks to delete
// it. Unclaimed rewards win over a long press, so a mail cannot be deleted from the list while
// something in it is still to be claimed.
TEST(MailItemTest, OnlyAPressLongerThan3000MsOnAMailWithNothingToClaimAsksToDelete) {
  struct Case {
    int64_t heldMs;
    json rewards;
    bool claimed;
    bool asksToDelete;
  };
  const std::vector<Case> cases = {
      {3000, nullptr, false, false},
      {3001, nullptr, false, true},
      {3001, json::array({{{"type", 0}, {"amount", 5}}}), true, true},
      {3001, json::array({{{"type", 0}, {"amount", 5}}}), false, false},  // rewards to claim: it opens
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heldMs);
    MailTab t;
    // A new tab per case keeps the overlay and the recorded ids of one case out of the next. The
    // mail's type follows the rewards: 0 for a JSON null, 1 for an array.
    t.panel->InitializeMailPanel({Mail("a", kMarch5, c.rewards.is_null() ? 0 : 1, c.rewards, c.claimed)});
    MailItem* row = t.panel->Row("a");
    ASSERT_NE(row, nullptr);
    // Both times are passed in, so no real time has to pass. For the second case the press is at
    // 1'000'000 and the release at 1'003'001, which makes 3001 ms held.
    row->OnButtonDownAt(1'000'000);
    row->OnButtonUpAt(1'000'000 + c.heldMs);
    row->gameObject().GetComponent<platform::ui::Button>()->Press();  // the click after the release
    EXPECT_EQ(IsShown("MailPage/DeleteOverlay"), c.asksToDelete);
    // The click after the release must do nothing when the long press has already asked to delete,
    // otherwise the mail would open behind the overlay. In the other cases that same click is what
    // opens it, exactly once.
    EXPECT_EQ(t.opened.size(), c.asksToDelete ? 0u : 1u);
    if (c.asksToDelete) {
      ASSERT_TRUE(client::PressButton("MailPage/DeleteOverlay/Body/DeleteButton"));
      EXPECT_EQ(t.deleted, std::vector<std::string>{"a"});
    }
  }
}

TEST(MailPanelTest, NewestFirstPooledRowsAndTheBadge) {
  MailTab t;
  const std::vector<MailObject> mails = {Mail("ten", 10 * kHour), Mail("twelve", 12 * kHour), Mail("eleven", 11 * kHour)};
  // Filling three times makes the rows go through the pool. Were the click bound anew at each
  // fill, one press on Row0 would record "twelve" three times instead of once.
  for (int i = 0; i < 3; ++i) {
    t.panel->ClearMailPanel();
    t.panel->InitializeMailPanel(mails);
  }
  EXPECT_EQ(TextAt("MailPage/List/Row0/Header"), "twelve");
  EXPECT_EQ(TextAt("MailPage/List/Row1/Header"), "eleven");
  EXPECT_EQ(TextAt("MailPage/List/Row2/Header"), "ten");
  ASSERT_TRUE(client::PressButton("MailPage/List/Row0"));
  EXPECT_EQ(t.opened, std::vector<std::string>{"twelve"});  // one binding per row, however often refilled

  t.panel->DeleteMail("eleven");
  t.panel->ClearMailPanel();
  EXPECT_EQ(t.panel->shownRows(), 0u);
  // Row0 showed "twelve" before the panel was cleared. Reading "ten" now proves that a reused row
  // takes the text of its new mail.
  t.panel->InitializeMailPanel({Mail("ten", 10 * kHour)});
  EXPECT_EQ(TextAt("MailPage/List/Row0/Header"), "ten");

  t.panel->SetUnreadMailNotification(0);
  EXPECT_FALSE(IsShown("MailPage/UnreadBadge"));
  t.panel->SetUnreadMailNotification(4);
  EXPECT_TRUE(IsShown("MailPage/UnreadBadge"));
  EXPECT_EQ(TextAt("MailPage/UnreadBadge/Count"), "4");
}

// The catalogue knows one chest, one unit and one hero by id, and emoji indexes below 10, so a
// test can make a reward unknown by naming anything else. No art is loaded here; a test that needs
// pictures loads it into w itself.
struct Reader {
  mtd::test::UiWorld w;
  MailContentPanel* reader = nullptr;
  Reader() {
    auto* host = w.Add("Settings", {1080, 1920});
    reader = host->AddComponent<MailContentPanel>();
    RewardCatalogue known;
    known.chest = [](const std::string& id) { return id == "chest_gold"; };
    known.unit = [](const std::string& id) { return id == "unit_ice"; };
    known.hero = [](const std::string& id) { return id == "hero_freezer"; };
    known.emoji = [](int32_t index) { return index < 10; };
    reader->Build(platform::ui::Rt(*host), known, {}, {});
  }
};

TEST(MailContentPanelTest, RewardsShowInTheirSlotsAndWhatCannotShowIsSkipped) {
  Reader r;
  const json rewards = json::array({
      {{"type", 0}, {"amount", 100}},
      {{"type", 3}, {"reward_type", 0}, {"rarity", 1}, {"probability", 100}, {"amount", 3}},
      {{"type", 4}, {"reward_type", 0}, {"rarity", 2}, {"probability", 40}, {"amount", 3}},
      {{"type", 3}, {"reward_type", 0}, {"rarity", 4}, {"probability", 100}, {"amount", 1}},  // no such rarity
      {{"type", 3}, {"reward_type", 1}, {"card_id", "unit_ice"}, {"amount", 2}},
      {{"type", 4}, {"reward_type", 1}, {"card_id", "hero_nobody"}, {"amount", 2}},  // unknown card
      {{"type", 2}, {"chest_id", "chest_gold"}, {"amount", 1}},
      {{"type", 2}, {"chest_id", "chest_lost"}, {"amount", 1}},  // unknown chest
      {{"type", 2}, {"chest_id", "chest_gold"}, {"amount", 2}},
      {{"type", 2}, {"chest_id", "chest_gold"}, {"amount", 3}},
      {{"type", 2}, {"chest_id", "chest_gold"}, {"amount", 4}},  // beyond the three slots
      {{"type", 6}, {"emoji_index", 99}},                           // unknown emoji
      {{"amount", 7}},                                               // no type
  });
  r.reader->OpenMail(Mail("m", kMarch5, 1, rewards, true));
  // Without the art the slots keep their boxes and texts.
  EXPECT_FALSE(IsShown("MailReader/Rewards/GoldRow/Icon"));
  // The last entry has no type. Had it been taken for type 0, its amount of 7 would have changed
  // this text.
  EXPECT_EQ(TextAt("MailReader/Rewards/GoldRow/Text"), "100");
  EXPECT_EQ(TextAt("MailReader/Rewards/UnitBox1/Text"), "x3");
  // A chance below 100 shows a range from nothing to the amount, so 40 with amount 3 reads x0-3,
  // while the certain unit reward above reads x3. The digit in the box name is the reward's
  // rarity.
  EXPECT_EQ(TextAt("MailReader/Rewards/HeroBox2/Text"), "x0-3");
  // The entry with rarity 4 comes later and carries 100, so %40 also shows that a skipped reward
  // leaves the label alone.
  EXPECT_EQ(TextAt("MailReader/Rewards/Probability"), "%40");  // one label: the last chance shown
  EXPECT_TRUE(IsShown("MailReader/Rewards/Card0"));
  EXPECT_FALSE(IsShown("MailReader/Rewards/Card1"));
  // Five chest rewards are listed. The unknown one takes no slot, so amounts 1, 2 and 3 fill
  // Chest0 to Chest2 and the fourth known chest finds no slot left. A skipped chest that used up a
  // slot would put x2 in Chest2.
  EXPECT_EQ(r.reader->chestIndex, 3);
  EXPECT_EQ(TextAt("MailReader/Rewards/Chest2/Text"), "x3");
  EXPECT_EQ(r.reader->emojiRewardIndex, 0);
  EXPECT_FALSE(IsShown("MailReader/Rewards/GemRow"));
  // Claimed already: the button reads so, grey and disabled.
  auto* claim = FindButton("ClaimButton");
  ASSERT_NE(claim, nullptr);
  EXPECT_TRUE(IsShown("MailReader/ClaimButton"));
  EXPECT_FALSE(claim->interactable());
  EXPECT_EQ(TextAt("MailReader/ClaimButton/Label"), "Claimed");

  // The next mail starts from empty slots; a notice has no claim button.
  r.reader->OpenMail(Mail("notice", kMarch5));
  // The reader is reused from mail to mail, so opening one has to hide the rows of the last and
  // set the slot counters back to 0. Otherwise the notice would show the gold of the mail before
  // it.
  EXPECT_FALSE(IsShown("MailReader/Rewards/GoldRow"));
  EXPECT_EQ(r.reader->chestIndex, 0);
  EXPECT_FALSE(IsShown("MailReader/ClaimButton"));
}

TEST(MailContentPanelTest, EachRewardKindShowsItsPictureFromTheArt) {
  Reader r;
  auto& sprites = platform::ui::UiSystem::Of(r.w.runtime).sprites();
  // Without the atlas the icons stay hidden, as the test before this one shows, so a failed load
  // must stop the test here.
  ASSERT_TRUE(platform::render::LoadAtlasFile(
      sprites, test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue), "art"));
  const json rewards = json::array({
      {{"type", 0}, {"amount", 100}},
      {{"type", 1}, {"amount", 10}},
      {{"type", 7}, {"amount", 5}},
      {{"type", 2}, {"chest_id", "chest_gold"}, {"amount", 1}},
      {{"type", 3}, {"reward_type", 1}, {"card_id", "unit_ice"}, {"amount", 2}},
      {{"type", 4}, {"reward_type", 0}, {"rarity", 2}, {"probability", 100}, {"amount", 3}},
      {{"type", 6}, {"emoji_index", 3}},
  });
  r.reader->OpenMail(Mail("m", kMarch5, 1, rewards, false));
  // A chest or card named by id is looked up under that same id, while a hero given by rarity and
  // an emoji use a shared generic picture.
  struct Case {
    const char* slot;
    std::string art;  // the art id whose picture the slot shows
  } cases[] = {{"GoldRow", "gold"},  {"GemRow", "gems"},       {"TokenRow", "tokens"},       {"Chest0", "chest_gold"},
               {"Card0", "unit_ice"}, {"HeroBox2", "generic_hero"}, {"Emoji0", "generic_emoji"}};
  for (const auto& c : cases) {
    const std::string path = std::string("MailReader/Rewards/") + c.slot + "/Icon";
    EXPECT_TRUE(IsShown(path)) << c.slot;
    const std::string sprite = battle::screen::ArtSprite(sprites, c.art);
    // Both sides of the comparison below could be empty and still agree, so the art id must first
    // be known to have a sprite.
    ASSERT_FALSE(sprite.empty()) << c.art;
    // The driver wants the path from the canvas down, with the host object "Settings" in it,
    // whereas IsShown above takes the path from the reader's root.
    auto* icon = r.w.driver->Find("Canvas/Settings/" + path);
    ASSERT_NE(icon, nullptr) << c.slot;
    EXPECT_EQ(icon->GetComponent<platform::ui::Image>()->sprite(), sprite) << c.slot;
  }
  // A named card reads its count only: the picture names it.
  EXPECT_EQ(platform::ui::StripRichText(TextAt("MailReader/Rewards/Card0/Text")), "x2");
}

}  // namespace
}  // namespace menu::progression
