// The news reader's link buttons and banners, the pooled news list, and the
// knowledge reader's claim flow.
#include <gtest/gtest.h>

#include "client/client_screens.h"
#include "core/user.h"
#include "menu/progression/knowledge_panel.h"
#include "menu/progression/news_panel.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/task/completion_source.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_system.h"
#include "tests/support/ui/ui_world.h"

namespace menu::progression {

using menu::progression::IsAllowedNewsLink;
using menu::progression::KnowledgeContentPanel;
using menu::progression::KnowledgeObjectContent;
using menu::progression::NewsContentPanel;
using menu::progression::NewsObject;
using menu::progression::NewsPanel;
namespace {

using client::IsShown;
using client::PressButton;

platform::ui::Button* FindButton(const std::string& name) {
  // Hidden buttons are passed over, so the result is nullptr unless a button of that name is on
  // show. The claim test below uses the result without a check and must therefore name buttons
  // that are shown.
  for (auto* b : platform::engine::Object::FindObjectsOfType<platform::ui::Button>())
    if (b->gameObject().name == name && b->gameObject().activeInHierarchy()) return b;
  return nullptr;
}

// The text of a descendant of `root` by its names, shown or not.
std::string TextUnder(platform::engine::GameObject& root, std::vector<std::string> names) {
  // The walk goes down one level per name, looking among direct children and taking the first that
  // matches. It ignores whether objects are active, which is how the count inside a hidden badge
  // can be read. A missing object gives "(none)" and an object without a Text gives "(no text)",
  // so the two failures can be told apart in the test output.
  platform::engine::Transform* at = &root.transform();
  for (const auto& name : names) {
    platform::engine::Transform* next = nullptr;
    for (int i = 0; i < at->childCount() && !next; ++i)
      if (at->GetChild(i)->gameObject().name == name) next = at->GetChild(i);
    if (!next) return "(none)";
    at = next;
  }
  auto* text = at->gameObject().GetComponent<platform::ui::Text>();
  return text ? text->text() : "(no text)";
}

// The title repeats the id. The third value of an action button picks the reader's button: in the
// tests below 1 is Discord, 2 Facebook, 3 Instagram and 0 the general one. A creation date matters
// only to the list test, which sorts by it.
NewsObject Article(std::string id, int32_t type, std::vector<core::lobby::ActionButton> buttons, int64_t created = 0) {
  NewsObject n;
  n.id = std::move(id);
  n.title = n.id;
  n.type = type;
  n.creation_date = created;
  n.action_buttons = std::move(buttons);
  return n;
}

TEST(NewsLinkTest, OnlyAbsoluteHttpAndHttpsAddressesOpen) {
  struct Case {
    const char* link;
    bool allowed;
  };
  for (const auto& c : std::vector<Case>{{"https://chat.example/invite", true},
                                         {"http://chat.example", true},
                                         {"HTTPS://chat.example", false},
                                         {"file:///etc/passwd", false},
                                         {"http:/chat.example", false},
                                         {"javascript:alert(1)", false},
                                         {"shop", false},
                                         {"https://", false},
                                         {"https:///path", false},
                                         {"https://a.example/x y", false}})
    EXPECT_EQ(IsAllowedNewsLink(c.link), c.allowed) << c.link;
}

// The user is created from w's runtime in a member initializer, so w has to be declared before it.
// The user also exists before the reader is built, and a test changes it through the reference.
// Pressed links are recorded in opened instead of leaving the program.
struct NewsReader {
  mtd::test::UiWorld w;
  core::User& user = *w.runtime.CreateGameObject("User")->AddComponent<core::User>();
  NewsContentPanel* reader = nullptr;
  std::vector<std::string> opened;
  NewsReader() {
    auto* host = w.Add("Settings", {1080, 1920});
    reader = host->AddComponent<NewsContentPanel>();
    reader->Build(platform::ui::Rt(*host), [this](const std::string& url) { opened.push_back(url); }, {}, {}, {});
  }
};

TEST(NewsContentPanelTest, EachArticleKeepsOnlyItsOwnLinksAndARefusedSchemeHidesItsButton) {
  NewsReader r;
  r.reader->OpenNews(Article("a", 1, {{"https://chat.example/a", "", 1}, {"https://page.example/a", "", 2}}));
  EXPECT_TRUE(PressButton("NewsReader/DiscordButton"));
  EXPECT_TRUE(PressButton("NewsReader/FacebookButton"));
  EXPECT_EQ(r.opened, (std::vector<std::string>{"https://chat.example/a", "https://page.example/a"}));
  r.opened.clear();
  r.user.isPremium = true;
  // The same reader now gets an article with other buttons. Instagram is the one that may show:
  // the ftp link is refused, Facebook belonged to the article before, and the general button is
  // not for premium players. Without a reset, the Facebook button would still open the link of
  // article "a".
  r.reader->OpenNews(Article("b", 0, {{"https://photos.example/b", "", 3}, {"ftp://chat.example/b", "", 1}, {"", "", 0}}));
  EXPECT_FALSE(IsShown("NewsReader/DiscordButton"));   // not http(s)
  EXPECT_FALSE(IsShown("NewsReader/FacebookButton"));  // the first article's
  EXPECT_FALSE(IsShown("NewsReader/GeneralButton"));   // a premium player
  EXPECT_TRUE(PressButton("NewsReader/InstagramButton"));
  EXPECT_EQ(r.opened, std::vector<std::string>{"https://photos.example/b"});
}

TEST(NewsContentPanelTest, DefaultBannerByType) {
  NewsReader r;
  // The banner (hidden here: the test has no pictures) by the reader's root.
  auto banner = [] {
    // IsShown cannot help with a hidden image, so the banner is looked up as a child of the
    // NewsReader root. The true argument includes inactive children, and the sprite name can be
    // read even while the image is hidden.
    for (auto* root : platform::engine::Object::FindObjectsOfType<platform::ui::Image>())
      if (root->gameObject().name == "NewsReader")
        for (auto* i : root->gameObject().GetComponentsInChildren<platform::ui::Image>(true))
          if (i->gameObject().name == "Banner") return i->sprite();
    return std::string();
  };
  for (int type : {0, 1, 2}) {
    r.reader->OpenNews(Article("n", type, {}));
    // Type 1 has the second banner, and types 0 and 2 share the first, so a type without a banner
    // of its own falls back to index 0.
    EXPECT_EQ(banner(), r.reader->NewsBanners[type == 1 ? 1 : 0]) << type;
  }
}

TEST(NewsPanelTest, RefilledRowsOpenTheirArticleOnce) {
  mtd::test::UiWorld w;
  auto* page = w.Add("NewsPage", {1040, 1700});
  auto* panel = page->AddComponent<NewsPanel>();
  panel->Build(platform::ui::Rt(*page));
  std::vector<std::string> opened;
  panel->SetNewsItemOnClick([&](const std::string& id) { opened.push_back(id); });
  // The older article is given first, so finding "new" in Row0 proves that the list sorts by
  // creation date, newest first, and does not keep the order it was handed.
  const std::vector<NewsObject> news = {Article("old", 0, {}, 1), Article("new", 0, {}, 2)};
  for (int i = 0; i < 3; ++i) {
    panel->ClearNewsPanel();
    panel->InitializeNewsPanel(news);
  }
  EXPECT_TRUE(panel->ReadNewsIsInCurrentList("old"));
  ASSERT_TRUE(PressButton("NewsPage/List/Row0"));
  // Three fills and one press must record one id. A click handler added at each fill would record
  // it three times.
  EXPECT_EQ(opened, std::vector<std::string>{"new"});
  panel->SetUnreadNewsNotification(0);
  EXPECT_FALSE(IsShown("NewsPage/UnreadBadge"));
  // The count is written even though the badge is hidden, so its text is read by walking the
  // objects and not by what is shown.
  EXPECT_EQ(TextUnder(*page, {"UnreadBadge", "Count"}), "0");
}

TEST(KnowledgeContentPanelTest, TheTickFollowsAGrantedClaimOnly) {
  for (bool granted : {false, true}) {
    SCOPED_TRACE(granted);
    mtd::test::UiWorld w;
    auto* host = w.Add("Settings", {1080, 1920});
    auto* reader = host->AddComponent<KnowledgeContentPanel>();
    reader->Build(platform::ui::Rt(*host), {}, {});
    // The completion source keeps the claim unanswered for as long as the test wants, which makes
    // the state between tap and answer observable. The callback hands out its task, and SetResult
    // further down ends the wait.
    platform::task::TaskCompletionSource<bool> answer;
    reader->SetClaimButtonOnClick([&](const std::string&) { return answer.GetTask(); });
    KnowledgeObjectContent entry;
    entry.id = "wiki_spells";
    entry.KnowledgeObjectReward.push_back(std::make_shared<core::lobby::KnowledgeObjectReward>(core::lobby::KnowledgeObjectReward{0, 100}));
    reader->OpenKnowledge(entry);
    EXPECT_EQ(client::TextAt("KnowledgeReader/Reward/Amount"), "100");
    ASSERT_TRUE(PressButton("KnowledgeReader/ClaimButton"));
    // While the backend answers nothing in the reader can be tapped.
    for (const char* b : {"ClaimButton", "CloseButton", "PrevButton", "NextButton"})
      EXPECT_FALSE(FindButton(b)->interactable()) << b;
    answer.SetResult(granted);
    // One step lets the reader carry on after the answer before its state is checked.
    w.runtime.Step(0.02f);
    EXPECT_EQ(IsShown("KnowledgeReader/CollectedTick"), granted);
    // A refused claim leaves no tick and lets the player try again, while a granted one shows the
    // tick and keeps the claim button disabled. The other buttons come back either way, so a
    // refusal never locks the reader.
    EXPECT_EQ(FindButton("ClaimButton")->interactable(), !granted);
    for (const char* b : {"CloseButton", "PrevButton", "NextButton"}) EXPECT_TRUE(FindButton(b)->interactable()) << b;
  }
}


// A header picture the sprite catalogue lacks is hidden, never an empty
// white box; one it holds shows.
TEST(NewsKnowledgeReadersTest, AHeaderPictureShowsOnlyWhenTheCatalogueHoldsIt) {
  for (bool held : {false, true}) {
    SCOPED_TRACE(held);
    NewsReader r;
    auto& sprites = platform::ui::UiSystem::Of(r.w.runtime).sprites();
    if (held) {
      // These three names cover both news banners and the header of faction pages. The pictures
      // named by the two knowledge entries are left out on purpose, so those stay hidden in both
      // rounds.
      for (const char* name : {"news_banner_default", "news_banner_default_2", "faction_sprite"})
        sprites.AddSprite(name, platform::ui::Pixels(4, 4, 0xFF0000FF));
    }
    r.reader->OpenNews(Article("n", 0, {}));
    EXPECT_EQ(IsShown("NewsReader/Banner"), held);
    auto* reader = r.w.Add("Knowledge", {1080, 1920})->AddComponent<KnowledgeContentPanel>();
    reader->Build(platform::ui::Rt(reader->gameObject()), {}, {});
    KnowledgeObjectContent entry;
    entry.id = "wiki_factions";
    entry.index = 6;  // a faction page: the faction header and a faction picture the lobby names
    entry.assetID = "no_such_picture.png";
    reader->OpenKnowledge(entry);
    EXPECT_EQ(IsShown("KnowledgeReader/HeadImage"), held);
    EXPECT_FALSE(IsShown("KnowledgeReader/FactionImage"));
    // In the round with pictures, HeadImage was just on show for the faction page. Opening this
    // entry has to hide it again, or the page would carry the header of the one before.
    entry.index = 0;  // a picture by the entry's id, which no content ships
    reader->OpenKnowledge(entry);
    EXPECT_FALSE(IsShown("KnowledgeReader/HeadImage"));
  }
}

TEST(KnowledgeContentPanelTest, AShrunkTextIsLaidOutAtFullSizeInATallerScrollingArea) {
  mtd::test::UiWorld w;
  auto* host = w.Add("Settings", {1080, 1920});
  auto* reader = host->AddComponent<KnowledgeContentPanel>();
  reader->Build(platform::ui::Rt(*host), {}, {});
  KnowledgeObjectContent entry;
  entry.id = "wiki_short";
  entry.info = "Short.";
  reader->OpenKnowledge(entry);
  platform::ui::Text* info = nullptr;
  // The text is found by its object's name, and it is the same object for the three entries opened
  // here, so the later checks read this one pointer.
  for (auto* t : platform::engine::Object::FindObjectsOfType<platform::ui::Text>())
    if (t->gameObject().name == "Info") info = t;
  ASSERT_NE(info, nullptr);
  auto& text = platform::ui::Rt(info->gameObject());
  EXPECT_EQ(text.anchorMax(), (platform::Vector2{1, 1}));  // fits: stays stretched over its area
  EXPECT_FLOAT_EQ(text.size().y, 620);

  std::string longText;
  // The sentence is 36 characters long, so 200 of them make 7200 characters, far more than fits
  // the 620 high area at full size.
  for (int i = 0; i < 200; ++i) longText += "A line of knowledge about the game. ";
  entry.info = longText;
  reader->OpenKnowledge(entry);
  EXPECT_FLOAT_EQ(info->fittedFontSize(), KnowledgeContentPanel::kInfoMaxSize);
  EXPECT_GT(text.size().y, 720);
  // The anchor moves to the top centre, which gives the text a height of its own instead of the
  // height of its area.
  EXPECT_EQ(text.anchorMin(), (platform::Vector2{0.5f, 1}));
  // The smallest such height: one less would shrink the text again.
  const float height = text.size().y;
  // Taking one unit off must bring the fitted size below the maximum. That shows the chosen height
  // is just enough, with no blank space left to scroll through. The height is put back afterwards
  // so that the last check starts from the reader's own layout.
  text.SetSizeDelta({text.sizeDelta().x, height - 1});
  EXPECT_LT(info->fittedFontSize(), KnowledgeContentPanel::kInfoMaxSize);
  text.SetSizeDelta({text.sizeDelta().x, height});

  // The next entry starts from the stretched area again.
  entry.info = "Short.";
  reader->OpenKnowledge(entry);
  EXPECT_FLOAT_EQ(text.size().y, 620);
}

}  // namespace
}  // namespace menu::progression
