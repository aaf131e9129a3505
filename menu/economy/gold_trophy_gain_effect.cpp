/*
 * Animates currency gains in the top bar: icons burst out and fly to a target while the counters
 * run up. AnimateGoldAndTrophy is the entry point; it reads the user's totals, starts a Fly
 * sequence per icon for the kinds this instance is flagged for, and builds one counting sequence
 * whose completion runs the caller's end callback. That callback waits in pendingEnd_, so a later
 * call can report it before starting over. BuildCurrencyFlyIns makes one instance per currency
 * kind and registers each in a slot of the EconomyManager, which OnDestroy clears again.
 */
#include "menu/economy/gold_trophy_gain_effect.h"

#include <iterator>
#include <string>
#include <utility>

#include "battle/screen/battle_art.h"
#include "gui/screen_parts.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/engine/transform.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace menu::economy {

namespace ui = platform::ui;
namespace tw = platform::tween;
using platform::Vector2;
using platform::Vector3;

// Takes the first icon's place as the home Fly sends icons back to. CreateIcons sets the same
// field, so this matters for icons put into the list another way.
void GoldTrophyGainEffect::Start() {
  if (!Icons.empty() && Icons[0]) {
    const Vector2 p = Icons[0]->anchoredPosition();
    IconsStartPos = {p.x, p.y, 0};
  }
}

void GoldTrophyGainEffect::OnDestroy() {
  // Dropped first, so the end callback does not run during teardown.
  pendingEnd_ = nullptr;
  // The economy controller no longer flies through this object.
  if (auto* economy = meta::economy::EconomyManager::Instance()) {
    // A slot is cleared only while it still points here, so an effect registered there later is
    // left alone.
    for (auto slot : {&meta::economy::EconomyManager::goldTrophyGainEffect,
                      &meta::economy::EconomyManager::TrophyTrophyGainEffect,
                      &meta::economy::EconomyManager::GemTrophyGainEffect, &meta::economy::EconomyManager::KeyGainEffect,
                      &meta::economy::EconomyManager::TokenGainEffect})
      if (economy->*slot == this) economy->*slot = nullptr;
  }
  // Ends the delayed sound and the counting sequence, which both carry this object as target and
  // capture it.
  runtime().tweens().KillTarget(this);
}

// Adds to the icon list without clearing it. The icons stay hidden until their flight starts and
// do not take touches; their common start also becomes the home position.
void GoldTrophyGainEffect::CreateIcons(ui::RectTransform& parent, int count, const std::string& sprite, Vector2 start,
                                       Vector2 size) {
  for (int i = 0; i < count; ++i) {
    auto* object = ui::CreateUiObject("FlyingIcon" + std::to_string(i), &parent);
    auto& rt = ui::Rt(*object);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(start);
    auto* image = object->AddComponent<ui::Image>();
    image->SetSprite(sprite);
    image->preserveAspect = true;
    image->raycastTarget = false;
    object->SetActive(false);
    Icons.push_back(&rt);
  }
  IconsStartPos = {start.x, start.y, 0};
}

// Icon 2, for example, waits until 0.2 s, bursts until 0.5, pauses until 0.6 and flies until 1.1;
// the scaling joined to the flight ends at 1.15. The target's position is read once, in anchored
// coordinates, so icon and target need the same parent and anchors.
void GoldTrophyGainEffect::Fly(ui::RectTransform& icon, int index, ui::RectTransform* target, bool trophy) {
  auto& tweens = runtime().tweens();
  auto& random = runtime().random();
  const Vector2 screen = ui::Screen::Of(runtime()).size();
  // On a 1080 x 1920 screen the burst reaches up to 108 sideways and 96 up or down.
  const Vector2 burst{random.Range(-screen.x / 10.0f, screen.x / 10.0f), random.Range(-screen.y / 20.0f, screen.y / 20.0f)};
  // Without a target the icon flies back to where it stood before the burst.
  const Vector2 to = target ? target->anchoredPosition() : icon.anchoredPosition();
  const Vector2 home{IconsStartPos.x, IconsStartPos.y};
  ui::RectTransform* rt = &icon;
  tw::Sequence s = tweens.NewSequence();
  s.AppendInterval(0.1f * static_cast<float>(index));
  // The burst is an offset from the icon's place, while the flight below goes to an absolute
  // point. Activating on the tween's start keeps staggered icons hidden through their wait.
  s.Append(ui::TweenAnchorPos(icon, burst, 0.3f).SetRelative().SetEase(tw::Ease::OutQuint).OnStart([rt] {
    rt->gameObject().SetActive(true);
  }));
  s.Join(ui::TweenScale(icon, {1.1f, 1.1f}, 0.2f));
  s.AppendInterval(0.1f);
  s.Append(ui::TweenAnchorPos(icon, to, 0.5f).SetEase(tw::Ease::InOutCirc));
  const float scale = trophy ? 0.84f : 1.0f;
  // This tween outlasts the flight by 0.05 s, so hiding the icon and sending it home hang on its
  // end, not the flight's.
  s.Join(ui::TweenScale(icon, {scale, scale}, 0.55f).SetEase(tw::Ease::InCirc).OnComplete([rt, home] {
    rt->gameObject().SetActive(false);
    rt->SetAnchoredPosition(home);
  }));
  s.SetTarget(rt);
  // Each flight overwrites this, so it holds the last one started.
  gainSequence = s;
  s.Play();
}

void GoldTrophyGainEffect::AnimateGoldAndTrophy(int32_t goldGain, int32_t TrophyGain, int32_t gemGain, int32_t keyGain,
                                                std::function<void()> AnimationEndCallBack, bool isInstantAnimation) {
  // The count this call cuts short still reports its end (see the header).
  if (pendingEnd_) {
    // Emptied before the kill and the call, so the same end cannot be reported twice.
    auto cut = std::exchange(pendingEnd_, nullptr);
    seq.Kill();
    cut();
  }
  auto& tweens = runtime().tweens();
  // A gain of keys or tokens alone plays no sound.
  if (TrophyGain > 0 || goldGain > 0 || gemGain > 0) {
    tweens.DelayedCall(kSoundDelay, [this] {
      if (playSound) playSound("collect_gold_count");
      else gui::parts::Sound("collect_gold_count");
    }).SetUnscaled().SetTarget(this);
  }
  const auto* user = core::User::Instance();
  // Without isInstantAnimation the totals are taken to include the gain already: with 500 gold of
  // which 50 are new, the label first shows 450 and the count runs from 450 to 500.
  userGold = user ? user->Gold : 0;
  userTrophy = user ? user->Trophy : 0;
  userGem = user ? user->Gem : 0;
  userCoopKey = user ? user->CoopKey : 0;
  userToken = user ? user->SeasonPassToken() : 0;

  const int32_t lower = isInstantAnimation ? 0 : 1;
  auto show = [](ui::Text* text, int32_t value) {
    if (text) text->SetText(std::to_string(value));
  };
  show(GoldText, userGold - lower * goldGain);
  show(TrophyText, userTrophy - lower * TrophyGain);
  show(GemText, userGem - lower * gemGain);

  for (size_t i = 0; i < Icons.size(); ++i) {
    if (!Icons[i]) continue;
    const int index = static_cast<int>(i);
    if (goldGain > 0 && isGold) Fly(*Icons[i], index, GoldIcon, false);
    if (TrophyGain > 0 && isTrophy) Fly(*Icons[i], index, TrophyIcon, true);
    if (gemGain > 0 && isGem) Fly(*Icons[i], index, GemIcon, false);
    if (keyGain > 0 && isKey) Fly(*Icons[i], index, KeyIcon, false);
    // No token gain is passed in, so an effect flagged for tokens flies on every call.
    if (isToken) Fly(*Icons[i], index, TokenIcon, false);
  }

  // The counts start from these fields, so they are wound back to match the labels set above.
  if (!isInstantAnimation) {
    userTrophy -= TrophyGain;
    userGold -= goldGain;
    userGem -= gemGain;
  }
  // A running count that was started without an end callback is not caught by the check at the
  // top, so it is stopped here.
  seq.Kill();
  seq = tweens.NewSequence();
  seq.SetTarget(this);
  // Where the next joined count starts: the last count's start, or the
  // trophy pause's start once that pause was appended.
  float joinAt = 0, end = 0;
  bool any = false;
  // Insert takes absolute times. With d for kCountDelay and c for kCountSeconds, gold and trophies
  // both run from d to d + c. Gems start at 2d + c after a trophy gain, and at d, along with the
  // gold, without one.
  auto count = [&](int32_t& value, int32_t gain, ui::Text* text) {
    const int32_t from = value;
    // Points at the member, not a local, because the tween writes through it after this method has
    // returned.
    int32_t* counted = &value;
    seq.Insert(joinAt + kCountDelay,
               tweens.Value<int>(from, from + gain, kCountSeconds, [counted, text](int v) {
                 *counted = v;
                 if (text) text->SetText(std::to_string(v));
               }).SetEase(tw::Ease::Linear));
    end = std::max(end, joinAt + kCountDelay + kCountSeconds);
    any = true;
  };
  if (goldGain > 0) count(userGold, goldGain, GoldText);
  if (TrophyGain > 0) {
    count(userTrophy, TrophyGain, TrophyText);
    joinAt = end;
    seq.AppendInterval(kTrophyPause);
    end += kTrophyPause;
  }
  if (gemGain > 0) count(userGem, gemGain, GemText);

  if (!any) {
    // Nothing to count: the sequence completes at once.
    seq.Kill();
    // A gain of keys or tokens alone also ends here: the callback runs at once, while the icons
    // have yet to fly.
    if (AnimationEndCallBack) AnimationEndCallBack();
    return;
  }
  pendingEnd_ = std::move(AnimationEndCallBack);
  // The member is emptied before the callback runs, so the callback may itself start the next
  // animation without being called again by it.
  seq.OnComplete([this] {
    if (auto done = std::exchange(pendingEnd_, nullptr)) done();
  });
  seq.Play();
}

namespace {

// Depth first: a child is tested, then its whole subtree, before the next sibling. A child with
// the right name but no Text does not end the search.
ui::Text* FindText(platform::engine::Transform& at, const std::string& name) {
  for (int i = 0; i < at.childCount(); ++i) {
    auto* child = at.GetChild(i);
    if (child->name() == name)
      if (auto* text = child->gameObject().GetComponent<ui::Text>()) return text;
    if (auto* found = FindText(*child, name)) return found;
  }
  return nullptr;
}

}  // namespace

// A counter that is not found is null; its flight target then takes the fallback position and its
// label is skipped.
TopBarCounters FindTopBarCounters(ui::RectTransform& page) {
  auto& root = page.gameObject().transform();
  return {FindText(root, "Gold"), FindText(root, "Trophies"), FindText(root, "Gems")};
}

GoldTrophyGainEffect* BuildCurrencyFlyIns([[maybe_unused]] platform::engine::Runtime& runtime, ui::RectTransform& parent,
                                          const TopBarCounters& counters) {
  auto* economy = meta::economy::EconomyManager::Instance();
  if (!economy) {
    platform::log::Warn("top bar fly-ins: no economy controller in the scene; the gains show without them");
    return nullptr;
  }
  // The flight targets sit on the counters (or at the bar's corners for the
  // keys and tokens, which have no counter).
  auto target = [&parent](const char* name, ui::Text* counter, Vector2 fallback) {
    auto* object = ui::CreateUiObject(name, &parent);
    auto& rt = ui::Rt(*object);
    rt.SetSizeDelta({60, 60});
    // The counter's position is copied once, at build time, and later moves are not followed.
    rt.SetAnchoredPosition(counter ? ui::Rt(counter->gameObject()).anchoredPosition() : fallback);
    return &rt;
  };
  ui::RectTransform* goldIcon = target("GoldFlyTarget", counters.gold, {-300, 880});
  ui::RectTransform* trophyIcon = target("TrophyFlyTarget", counters.trophy, {0, 580});
  ui::RectTransform* gemIcon = target("GemFlyTarget", counters.gem, {300, 880});
  ui::RectTransform* keyIcon = target("KeyFlyTarget", nullptr, {-440, 780});
  ui::RectTransform* tokenIcon = target("TokenFlyTarget", nullptr, {440, 780});
  // Each kind flies the art's picture of what it counts (the trophies, which
  // the art does not picture, a gold medal); the catalogue's own name where
  // no art is loaded.
  struct Kind {
    const char* name;
    const char* sprite;
    const char* art;  // "": the medal mark
    meta::economy::CurrencyFlyIn* meta::economy::EconomyManager::*slot;
  };
  // The order is tied to the index tests in the loop: gold, trophies, gems, keys, tokens. Row 0 is
  // also the effect returned.
  const Kind kinds[] = {
      {"GoldGainEffect", "GoldSmall", "gold", &meta::economy::EconomyManager::goldTrophyGainEffect},
      {"TrophyGainEffect", "Trophy", "", &meta::economy::EconomyManager::TrophyTrophyGainEffect},
      {"GemGainEffect", "GemSmall", "gems", &meta::economy::EconomyManager::GemTrophyGainEffect},
      {"KeyGainEffect", "CoopKey", "keys", &meta::economy::EconomyManager::KeyGainEffect},
      {"TokenGainEffect", "PassToken", "tokens", &meta::economy::EconomyManager::TokenGainEffect},
  };
  constexpr platform::Color kTrophyGold{0.98f, 0.78f, 0.20f, 1};
  GoldTrophyGainEffect* gold = nullptr;
  for (size_t i = 0; i < std::size(kinds); ++i) {
    auto* object = ui::CreateUiObject(kinds[i].name, &parent);
    ui::Rt(*object).SetSizeDelta({0, 0});
    auto* effect = object->AddComponent<GoldTrophyGainEffect>();
    // One flag per effect, so each flies for its own kind although it is given all the targets and
    // labels.
    effect->isGold = i == 0;
    effect->isTrophy = i == 1;
    effect->isGem = i == 2;
    effect->isKey = i == 3;
    effect->isToken = i == 4;
    effect->GoldIcon = goldIcon;
    effect->TrophyIcon = trophyIcon;
    effect->GemIcon = gemIcon;
    effect->KeyIcon = keyIcon;
    effect->TokenIcon = tokenIcon;
    effect->GoldText = counters.gold;
    effect->TrophyText = counters.trophy;
    effect->GemText = counters.gem;
    const bool medal = !*kinds[i].art;
    std::string picture = medal ? battle::screen::MenuMarkSprite(battle::screen::MenuMark::Medal)
                                : battle::screen::ArtSprite(kinds[i].art);
    // The icons go under the parent itself, beside the targets, because Fly compares their
    // anchored positions. The fifth leaves at 0.4 s and is hidden at 1.35 s.
    effect->CreateIcons(parent, 5, picture.empty() ? std::string(kinds[i].sprite) : picture, {0, 0});
    // The gold tint is for the medal mark; the fallback sprite keeps its own colour.
    if (medal && !picture.empty())
      for (auto* icon : effect->Icons) icon->gameObject().GetComponent<ui::Image>()->SetColor(kTrophyGold);
    economy->*kinds[i].slot = effect;
    if (i == 0) gold = effect;
  }
  return gold;
}

}  // namespace menu::economy
