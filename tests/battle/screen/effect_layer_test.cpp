// The phone's effect layer: every effect object the client's spawn front
// hands out is drawn at the point its taker places it, the board changes
// the phone replays start their effects, and missing art never leaves an
// effect without a look.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/enemies/active_targets.h"
#include "battle/enemies/enemy.h"
#include "battle/enemies/spawner.h"
#include "battle/flow/network_attack_sync.h"
#include "battle/flow/base_game_manager.h"
#include "battle/screen/battle_effects.h"
#include "battle/screen/battle_session.h"
#include "battle/screen/effect_layer.h"
#include "battle/screen/effect_triggers.h"
#include "battle/units/networked_unit_manager.h"
#include "battle/units/spell_flights.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "platform/engine/game_object.h"
#include "platform/render/renderer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "tests/battle/screen/bot_match_screen.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_driver.h"
#include "tests/support/ui/ui_world.h"

namespace battle::screen {
namespace {

using match_screen::Content;
using match_screen::kFrame;

namespace ui = platform::ui;
using enemies::EffectTaker;
using enemies::EffectTakers;
using platform::Vector2;
using platform::Vector3;
using platform::engine::GameObject;


class EffectLayerMatchTest : public match_screen::BotMatchScreen {
 protected:
  void StartPlaying() {
    ASSERT_TRUE(FramesUntil([&] { return session->match().stage() == LocalBotMatch::Stage::Playing; }, 300))
        << session->match().failure();
    ASSERT_TRUE(FramesUntil([&] {
      return session->match().serverManager()->IsPlaying.Get() && session->screen().decksInitialized;
    }, 300));
  }
  // Where the screen draws a world point.
  Vector2 ViewOf(Vector3 world) { return session->screen().camera().WorldToView(world); }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  EffectLayer& Layer() { return session->screen().effectTriggers()->layer(); }

};

// Each taker of the spawn front, as the client's copy of the match calls it,
// draws one object at the taker's placement (the given point plus its
// offset) that goes back to its pool by itself. The objects other views
// draw from the client's match (stars, magnets, enemy and boss deaths, boss
// start, bullets) are left to them.
TEST_F(EffectLayerMatchTest, EveryTakerOfTheSpawnFrontIsDrawnAtItsPlacementAndReturns) {
  StartPlaying();
  const EffectTaker* drawn[] = {
      &EffectTakers::Orbiter,         &EffectTakers::ArenaProjectile,    &EffectTakers::Skyrise,
      &EffectTakers::UnitShuffle,     &EffectTakers::ManaBlocker,        &EffectTakers::HeartBreaker,
      &EffectTakers::ThreeSix,        &EffectTakers::Snowball,           &EffectTakers::ArtilleryStrike,
      &EffectTakers::Valentines,      &EffectTakers::VoodooSpread,       &EffectTakers::VoodooTravelCoop,
      &EffectTakers::ChefDemote,      &EffectTakers::InstaKill,          &EffectTakers::Shield,
      &EffectTakers::ExecutionerSlash, &EffectTakers::FreezeIce,         &EffectTakers::BoneBreaker,
      &EffectTakers::StunnedCirclingStars, &EffectTakers::WerewolfFire,  &EffectTakers::PomPomBlast,
      &EffectTakers::FireBlast,       &EffectTakers::DwarfBlast,         &EffectTakers::DwarfMergeBlast,
      &EffectTakers::RankedOfficerBlast, &EffectTakers::BlackjackBlast,  &EffectTakers::PaladinBlast,
      &EffectTakers::Vampirism,       &EffectTakers::Clock,              &EffectTakers::Skull,
      &EffectTakers::CowgirlOneShot,  &EffectTakers::PuppeteerBoss,      &EffectTakers::Prophet,
      &EffectTakers::VoodooWitch,     &EffectTakers::MentorMerge,        &EffectTakers::Transformer,
      &EffectTakers::BabaYaga,        &EffectTakers::MagicianSparkle,    &EffectTakers::SummonerFlower,
  };
  enemies::Spawner& spawner = *session->match().clientScene().spawner();
  EffectPool& pool = *session->screen().effects();
  // The skull of an instant kill brings the kill's flash over the same enemy.
  const Vector3 killed{3, 0, 8};
  spawner.SpawnEffect(EffectTakers::Skull, killed);
  ASSERT_EQ(Layer().played(EffectTakers::InstaKill.tag), 1);
  EXPECT_EQ(pool.SpawnedAt(Layer().lastPlayed(EffectTakers::InstaKill.tag)), killed + EffectTakers::InstaKill.offset);

  const Vector3 p{6, 0, 4};
  std::vector<GameObject*> objects;
  for (const EffectTaker* taker : drawn) {
    SCOPED_TRACE(taker->tag);
    const int before = Layer().played(taker->tag);
    spawner.SpawnEffect(*taker, p);
    ASSERT_EQ(Layer().played(taker->tag), before + 1);
    GameObject* go = Layer().lastPlayed(taker->tag);
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(go->activeInHierarchy());
    EXPECT_EQ(pool.SpawnedAt(go), p + taker->offset);
    EXPECT_LT(Distance(ui::Rt(*go).anchorMin(), ViewOf(p + taker->offset)), 1e-4f);
    objects.push_back(go);
  }
  // Each goes back by itself (the unit shuffle's particle comes 9.5 s in).
  const size_t liveBefore = pool.liveCount();
  ASSERT_TRUE(FramesUntil([&] {
    for (GameObject* go : objects)
      if (go->activeSelf()) return false;
    return true;
  }, 400)) << liveBefore << " live";

  for (const EffectTaker* taker : {&EffectTakers::Bullet, &EffectTakers::Magnet, &EffectTakers::DeathVfx,
                                   &EffectTakers::BossDeath, &EffectTakers::BossStart,
                                   &EffectTakers::TrojanHorseDeath, &EffectTakers::Starfall}) {
    const int before = Layer().played();
    spawner.SpawnEffect(*taker, p);
    EXPECT_EQ(Layer().played(), before) << taker->tag << " is another view's";
  }
}

// The board changes the phone replays start their effects over the unit,
// and the unit's lasting states show as its badges.
TEST_F(EffectLayerMatchTest, BoardChangesStartTheirEffectsAndStatesShowOnTheUnit) {
  StartPlaying();
  units::UnitManager& server = session->match().serverScene().unitManager(0);
  server.GenerateUnit(true, false, false);
  auto& client = session->match().clientScene();
  int tower = -1;
  ASSERT_TRUE(FramesUntil([&] {
    for (int t = 0; t < 15; ++t)
      if (client.unit(0, t).IsActive() && !client.unit(0, t).IsEmptyUnit()) tower = t;
    return tower >= 0;
  }, 60));
  units::Unit& u = client.unit(0, tower);
  const Vector3 at = u.WorldPosition();

  // The server freezes its unit; the phone's copy turns to ice.
  for (units::Unit* s : server.board().ActiveUnits()) s->SetUnitFrozenServer(true, false);
  ASSERT_TRUE(FramesUntil([&] { return Layer().played(EffectTakers::FreezeIce.tag) == 1; }, 30));
  EXPECT_EQ(session->screen().effects()->SpawnedAt(Layer().lastPlayed(EffectTakers::FreezeIce.tag)),
            at + EffectTakers::FreezeIce.offset);
  Frames(5);
  EXPECT_EQ(Layer().played(EffectTakers::FreezeIce.tag), 1) << "once per freeze";

  // The Magician's shuffle and the Chef's demotion, as the phone replays
  // the boards' changes, play over the changed unit.
  for (auto [action, taker] : {std::pair{core::UnitAction::SHUFFLE, &EffectTakers::MagicianSparkle},
                               std::pair{core::UnitAction::CHEF_DESTROY, &EffectTakers::ChefDemote}}) {
    SCOPED_TRACE(taker->tag);
    client.boardsNetwork()->UnitChangeReplayed.Raise(0, tower, action, 1, 1);
    ASSERT_EQ(Layer().played(taker->tag), 1);
    EXPECT_EQ(session->screen().effects()->SpawnedAt(Layer().lastPlayed(taker->tag)), at + taker->offset);
  }

  struct Case {
    const char* name;
    std::function<void(units::Unit&, bool)> set;
    const char* tag;  // the one-shot it starts, or null
    Vector3 offset;
    int badge;  // the badge it shows, or -1
  } cases[] = {
      {"protection", [](units::Unit& x, bool on) { x.SetProtectionBuff(on); }, EffectTakers::Shield.tag,
       EffectTakers::Shield.offset, EffectLayer::Shielded},
      {"execution mark", [](units::Unit& x, bool on) { x.isTargeted = on; }, EffectTakers::ExecutionerSlash.tag,
       EffectTakers::ExecutionerSlash.offset, -1},
      {"voodoo hit", [](units::Unit& x, bool on) { x.voodooEffectShown = on; }, EffectTakers::VoodooWitch.tag,
       EffectTakers::VoodooWitch.offset, -1},
      {"hack", [](units::Unit& x, bool on) { x.SetHackState(on, x.partialHackValue, x.hackHitChance); }, nullptr, {}, EffectLayer::Hacked},
      {"curse", [](units::Unit& x, bool on) {
         x.isCursed = on;
         x.SetHackState(on, x.partialHackValue, x.hackHitChance);
       }, nullptr, {}, EffectLayer::Cursed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = c.tag ? Layer().played(c.tag) : 0;
    c.set(u, true);
    Frames(1);
    if (c.tag) {
      ASSERT_EQ(Layer().played(c.tag), before + 1);
      EXPECT_EQ(session->screen().effects()->SpawnedAt(Layer().lastPlayed(c.tag)), at + c.offset);
    }
    if (c.badge >= 0) {
      GameObject* badge = Layer().badge(0, tower, static_cast<EffectLayer::Badge>(c.badge));
      ASSERT_NE(badge, nullptr);
      EXPECT_TRUE(badge->activeInHierarchy());
      if (c.badge == EffectLayer::Cursed) {
        EXPECT_FALSE(Layer().badge(0, tower, EffectLayer::Hacked)->activeSelf()) << "a curse is not a plain hack";
      }
      EXPECT_LT(Distance(ui::Rt(badge->transform().parent()->gameObject()).anchorMin(),
                         ViewOf(at + Vector3{0, 2.5f, 0})), 1e-4f);
    }
    c.set(u, false);
    Frames(1);
    if (c.badge >= 0) {
      EXPECT_FALSE(Layer().badge(0, tower, static_cast<EffectLayer::Badge>(c.badge))->activeInHierarchy());
    }
  }
}

// A Fire Dragon's shots, as the server publishes them, blast on the phone
// at the enemy it aims at; a Paladin's only while it is enraged.
TEST_F(EffectLayerMatchTest, AnAreaUnitsPublishedShotsBlastAtItsEnemy) {
  StartPlaying();
  units::UnitManager& server = session->match().serverScene().unitManager(0);
  server.GenerateUnit(true, false, false);
  Frames(5);
  ASSERT_FALSE(server.board().ActiveUnits().empty());
  units::Unit& dragon = *server.board().ActiveUnits()[0];
  server.ChangeUnit(dragon, static_cast<int>(core::UnitName::FIRE_DRAGON), 1);
  ASSERT_TRUE(FramesUntil([&] { return Layer().played(EffectTakers::FireBlast.tag) > 0; }, 900))
      << "no blast while enemies walk";
  GameObject* blast = Layer().lastPlayed(EffectTakers::FireBlast.tag);
  const Vector3 placed = session->screen().effects()->SpawnedAt(blast);
  // Over the enemy the server says the dragon aims at; a kind whose target
  // the server does not publish blasts at its side's front enemy.
  auto& client = session->match().clientScene();
  const auto* attacks = client.boardsNetwork()->gameObject().GetComponent<flow::NetworkAttackSync>();
  const int id = attacks->GetSyncTargetedEnemyId(0, dragon.TowerIndex());
  Vector3 enemy{};
  bool found = false;
  for (const enemies::EnemyEntry& e : client.targets()->EnemyList(0))
    if (e.enemy && e.enemy->EnemyID() == id) enemy = e.enemy->transform().position(), found = true;
  if (!found) {
    ASSERT_EQ(id, -1) << "a published target is on the side's list";
    ASSERT_NE(client.abilityContext().targets->FirstTarget(0), nullptr);
    enemy = client.abilityContext().targets->FirstTarget(0)->Position();
  }
  EXPECT_LT(Vector3::Distance(placed, enemy + EffectTakers::FireBlast.offset), 0.5f);

  // A Paladin that is not enraged hits one enemy: its shots blast nothing.
  server.ChangeUnit(dragon, static_cast<int>(core::UnitName::PALADIN), 1);
  const int tower = dragon.TowerIndex();
  const units::Unit& paladin = client.unit(0, tower);
  double last = attacks->GetAttackTimer(0, tower);
  int shots = 0;
  ASSERT_TRUE(FramesUntil([&] {
    const double now = attacks->GetAttackTimer(0, tower);
    if (paladin.Index() == static_cast<int>(core::UnitName::PALADIN) && now != last && now > 0) ++shots;
    last = now;
    EXPECT_FALSE(paladin.kindState.isEnraged);
    return shots >= 3;
  }, 900));
  EXPECT_EQ(Layer().played(EffectTakers::PaladinBlast.tag), 0);
}

// Missing art never leaves an effect without a look: a composed tag draws
// its catalogue art when there is one, else its shape and glyph; a tag with
// its own look gets the art laid over it.
TEST(EffectLayerArtTest, CatalogueArtWhenPresentElseAComposedShape) {
  mtd::test::UiWorld w;
  ui::RectTransform* board = &ui::Rt(*w.Add("Board", {1080, 1920}));
  BattleCamera camera;
  camera.SetView(board);
  ui::SpriteCatalog& sprites = ui::UiSystem::Of(w.runtime).sprites();
  BakeEffectArt(sprites);
  sprites.AddSprite("fx_SnowballEffect", ui::Pixels(8, 8, 0xffffffffu));
  sprites.AddSprite("fx_SkullFX", ui::Pixels(8, 8, 0xffffffffu));
  EffectPool pool(board, &camera);
  RegisterBattleEffects(pool);
  RegisterKindEffects(pool);
  EffectLayer layer(pool);

  GameObject* snow = layer.Play("SnowballEffect", {1, 0, 1});
  ASSERT_NE(snow, nullptr);
  EXPECT_EQ(snow->GetComponent<ui::Image>()->sprite(), "fx_SnowballEffect");
  GameObject* ice = layer.Play("IceFX", {1, 0, 1});
  ASSERT_NE(ice, nullptr);
  EXPECT_EQ(ice->GetComponent<ui::Image>()->sprite(), "fx_ring") << "no art: the composed ring";
  EXPECT_NE(ice->GetComponentInChildren<ui::Text>(), nullptr) << "with its glyph";
  // A look cut short mid-fade and taken again starts from its own tint.
  for (int i = 0; i < 21; ++i) w.runtime.Step(kFrame);
  ASSERT_LT(ice->GetComponent<ui::Image>()->color().a, 1.0f) << "fading";
  pool.RecycleObject(ice);
  GameObject* again = layer.Play("IceFX", {2, 0, 2});
  ASSERT_EQ(again, ice) << "from the pool";
  EXPECT_EQ(again->GetComponent<ui::Image>()->color().a, 1.0f);
  EXPECT_TRUE(again->GetComponentInChildren<ui::Text>()->enabled());
  // A burst without art flips through its frames over the look's life.
  GameObject* blast = layer.Play("BoneBreakerEffect", {1, 0, 1});
  ASSERT_NE(blast, nullptr);
  auto* burst = blast->GetComponent<ComposedEffectVFX>();
  ASSERT_NE(burst->animator, nullptr);
  EXPECT_TRUE(burst->animator->IsPlaying());
  const std::string first = burst->image->sprite();
  for (int i = 0; i < 9; ++i) w.runtime.Step(kFrame);
  EXPECT_NE(burst->image->sprite(), first);
  GameObject* skull = layer.Play(kSkullFx, {1, 0, 1});
  ASSERT_NE(skull, nullptr);
  bool art = false;
  for (ui::Image* image : skull->GetComponentsInChildren<ui::Image>())
    art = art || image->sprite() == "fx_SkullFX";
  EXPECT_TRUE(art);
  EXPECT_EQ(layer.Play("NoSuchEffect", {}), nullptr);

  // A spell rocket's flying body wears its family's art, else its tint.
  for (auto [family, sprite] : {std::pair{units::SpellFamily::Snowball, "fx_SnowballEffect"},
                                std::pair{units::SpellFamily::HeartBreaker, "fx_star"}}) {
    GameObject* go = pool.Spawn(kRocketEffect, {1, 0, 1});
    auto* rocket = go->GetComponent<RocketEffect>();
    DressRocket(pool, *rocket, RocketTag(family));
    EXPECT_EQ(rocket->rocketeerObject->GetComponent<ui::Image>()->sprite(), sprite);
    pool.RecycleObject(go);
  }
}

}  // namespace
}  // namespace battle::screen
