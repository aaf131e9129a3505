// The battle emoji panel on stepped time: which index each button sends,
// the own bubble's busy time, mute, and the end screen's backdrop.
#include "battle/screen/emoji_battle_manager.h"

#include <gtest/gtest.h>

#include "core/emoji_list.h"
#include "platform/base/settings_store.h"
#include "platform/engine/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "tests/support/ui/ui_world.h"

namespace battle::screen {
namespace {

// Plays the battle emoji panel on a stepped clock through a port whose callbacks write into the
// fixture. A press on a button found by name goes through the manager, which puts the index it
// sends into `sent` and reports its layout change into `summonPanelShown`. Nothing answers a sent
// emoji by itself: a test calls EmojiUpdate to play the echo, or leaves it out. The mute setting
// lives in the runtime's settings and is read by a new manager, so its key is deleted before the
// first one is built.
struct EmojiWorld {
  explicit EmojiWorld(std::vector<int32_t> deck = {3, 1, -1, 5, 0}) {
    world.runtime.settings().DeleteKey("emoteMute");
    manager = Make(std::move(deck));
  }
  // The port's callbacks hold `this`, so the fixture must stay where it was built. A second call
  // adds another manager to the same world, and both share `sent` and the stored settings.
  EmojiBattleManager* Make(std::vector<int32_t> deck) {
    auto* object = world.Add("Screen", {1080, 1920});
    EmojiBattleManager::Port port;
    port.send = [this](int index) { sent.push_back(index); };
    port.isPlaying = [this] { return playing; };
    port.toggleForEmoteLayout = [this](bool shown) { summonPanelShown = shown; };
    auto* m = object->AddComponent<EmojiBattleManager>();
    m->Build(platform::ui::Rt(*object), std::move(port), std::move(deck));
    return m;
  }
  // The parent's name is checked too, so a button of the same name elsewhere in the scene is
  // passed over.
  platform::ui::Button* Button(const std::string& name) {
    for (auto* b : platform::engine::Object::FindObjectsOfType<platform::ui::Button>())
      if (b->gameObject().name == name && b->gameObject().transform().parent()->gameObject().name == "EmojiBattlePanelLayout")
        return b;
    return nullptr;
  }
  void Advance(float seconds) {
    // The small slack stops float rounding from adding a step: 0.1 s takes two steps of 0.05 s,
    // not three.
    for (float t = 0; t < seconds - 1e-4f; t += 0.05f) world.runtime.Step(0.05f);
  }
  bool BackdropShown() {
    for (auto* g : platform::engine::Object::FindObjectsOfType<platform::ui::RectTransform>())
      if (g->gameObject().name == "EmojiBattleEndBackground") return g->gameObject().activeSelf();
    // A backdrop that was not found counts as hidden.
    return false;
  }

  mtd::test::UiWorld world;
  EmojiBattleManager* manager = nullptr;
  std::vector<int> sent;
  bool playing = true, summonPanelShown = true;
};

TEST(EmojiBattleTest, TextButtonsSendMinusOneToSixAndImageButtonsTheirSlotsEmoji) {
  EmojiWorld w;
  for (int t = 1; t <= 6; ++t) {
    w.manager->OpenEmojiPanel();
    ASSERT_TRUE(w.manager->panelOpen());
    w.Button("Text" + std::to_string(t))->Press();
    EXPECT_FALSE(w.manager->panelOpen());
    // Clears the busy time of the own bubble; without it the next OpenEmojiPanel would be refused.
    w.manager->ResetEmoji();
  }
  w.manager->OpenEmojiPanel();
  w.Button("Emoji3")->Press();  // slot 3 holds emoji 5
  w.manager->ResetEmoji();
  // Text button t sends -t and image slot i sends deck[i], so the sign alone tells the two kinds
  // apart.
  EXPECT_EQ(w.sent, (std::vector<int>{-1, -2, -3, -4, -5, -6, 5}));
  // An empty slot has nothing to send.
  w.manager->OpenEmojiPanel();
  ASSERT_NE(w.Button("Emoji2"), nullptr);
  EXPECT_FALSE(w.Button("Emoji2")->interactable());
  // Goes past the disabled button straight to the handler, which must refuse the -1 in slot 2
  // itself.
  w.manager->OnEmojiSelected(2, false);
  EXPECT_EQ(w.sent.size(), 7u);
  EXPECT_FALSE(w.manager->bubble(true, false).isUserEmotePlaying);
}

TEST(EmojiBattleTest, TheOwnBubbleBlocksANewPickForAbout1Point7SecondsOr3WithoutAnEcho) {
  struct Case {
    const char* name;
    bool echo;
    // Seconds after the press: still refused at the first, open at the second. So 1.6 and 1.75
    // enclose the 1.7 s limit.
    float blockedAt, freeAt;
  };
  for (const Case& c : {Case{"echoed", true, 1.6f, 1.75f}, Case{"never echoed", false, 2.9f, 3.05f}}) {
    SCOPED_TRACE(c.name);
    EmojiWorld w;
    w.manager->OpenEmojiPanel();
    EXPECT_FALSE(w.summonPanelShown);
    w.Button("Emoji0")->Press();
    EXPECT_TRUE(w.summonPanelShown);
    if (c.echo) w.manager->EmojiUpdate(0, w.sent.back());
    w.Advance(c.blockedAt);
    w.manager->OpenEmojiPanel();
    EXPECT_FALSE(w.manager->panelOpen());
    w.Advance(c.freeAt - c.blockedAt);
    w.manager->OpenEmojiPanel();
    EXPECT_TRUE(w.manager->panelOpen());
    EXPECT_FALSE(w.manager->bubble(true, false).shown());
  }
}

TEST(EmojiBattleTest, MutedEmojisCannotBeSentNorSeenFromTheOpponentAndStayMuted) {
  EmojiWorld w;
  w.manager->EmojiUpdate(1, -3);
  w.Advance(0.1f);
  EXPECT_TRUE(w.manager->bubble(false, true).shown());
  EXPECT_EQ(w.manager->bubble(false, true).shownText(), "WOW!");
  w.manager->OnMuteEmoji();
  EXPECT_EQ(w.world.runtime.settings().GetInt("emoteMute"), 1);
  w.manager->OpenEmojiPanel();
  EXPECT_FALSE(w.Button("Emoji0")->interactable());
  EXPECT_FALSE(w.Button("Text1")->interactable());
  w.Advance(2);
  w.manager->EmojiUpdate(1, 4);
  w.Advance(0.1f);
  // The first flag picks the own side, the second the text bubble. Emoji 4 is a picture, so the
  // picture bubble is the one to look at.
  EXPECT_FALSE(w.manager->bubble(false, false).shown());
  w.manager->EmojiUpdate(0, 4);  // the own emoji sent before still shows
  w.Advance(0.1f);
  EXPECT_TRUE(w.manager->bubble(true, false).shown());

  // The next battle screen reads the stored setting.
  EmojiBattleManager* next = w.Make({0, 1});
  EXPECT_TRUE(next->emoteMute);
  next->OnMuteEmoji();
  EXPECT_EQ(w.world.runtime.settings().GetInt("emoteMute"), 0);
}

TEST(EmojiBattleTest, EchoesOutsideTheListAreIgnoredAndTheEndScreenOpensOverItsBackdrop) {
  EmojiWorld w;
  // Both edges are tried: the list's size is the first index past the pictures, and -7 the first
  // past the six texts.
  for (int bad : {static_cast<int>(core::kEmojiCards.size()), 99, -7, -100}) w.manager->EmojiUpdate(1, bad);
  w.Advance(0.1f);
  EXPECT_FALSE(w.manager->bubble(false, false).shown());
  EXPECT_FALSE(w.manager->bubble(false, true).shown());

  w.manager->OpenEmojiPanel();
  EXPECT_FALSE(w.BackdropShown());
  w.manager->OnCancelEmoji();
  EXPECT_FALSE(w.manager->panelOpen());
  w.playing = false;
  w.manager->OpenEmojiPanel();
  EXPECT_TRUE(w.BackdropShown());
  w.manager->OnCancelEmoji();
  EXPECT_FALSE(w.BackdropShown());
}

}  // namespace
}  // namespace battle::screen
