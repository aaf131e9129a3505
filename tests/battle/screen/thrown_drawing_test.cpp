// The drawing of thrown objects, unit beams and the units' particle looks:
// the particle looks against the board's rules on a model by itself, then a
// real bot match whose decks hold the kinds drawn, where the screen follows
// the client's stones, bombs, stars and beams.
#include <gtest/gtest.h>

#include <memory>

#include "battle/abilities/ability_ports.h"
#include "battle/abilities/projectiles/bombs.h"
#include "battle/abilities/projectiles/stones.h"
#include "battle/enemies/object_pooler.h"
#include "battle/enemies/spawner.h"
#include "battle/abilities/projectiles/merge_spells.h"
#include "battle/flow/base_game_manager.h"
#include "battle/flow/network_attack_sync.h"
#include "battle/flow/network_traps.h"
#include "battle/screen/battle_effects.h"
#include "battle/screen/battle_session.h"
#include "battle/screen/battle_ui_manager.h"
#include "battle/screen/thrown_views.h"
#include "battle/screen/trap_views.h"
#include "battle/screen/unit_beams.h"
#include "battle/screen/unit_gfx.h"
#include "battle/screen/unit_particles.h"
#include "battle/units/networked_unit_manager.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "core/enums.h"
#include "platform/engine/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "tests/battle/screen/bot_match_screen.h"
#include "tests/support/source_files.h"
#include "platform/render/renderer.h"
#include "tests/support/ui/ui_driver.h"
#include "tests/support/ui/ui_world.h"

namespace battle::screen {
namespace {

using platform::Vector3;
using platform::engine::GameObject;
namespace ui = platform::ui;

constexpr int kCyclops = static_cast<int>(core::UnitName::CYCLOPS);
constexpr int kBountyHunter = static_cast<int>(core::UnitName::BOUNTY_HUNTER);
constexpr int kSeer = static_cast<int>(core::UnitName::SEER);
constexpr int kPeacemaker = static_cast<int>(core::UnitName::PEACEMAKER);
constexpr int kPoseidon = static_cast<int>(core::UnitName::POSEIDON);
constexpr int kBlackWidow = static_cast<int>(core::UnitName::BLACK_WIDOW);

// ---------------------------------------------------------------- particle looks

TEST(UnitParticlesTest, PeacemakerAuraWhileAloneAndSeerOrbByTheCountOfSeers) {
  mtd::test::UiWorld w;
  BakeEffectArt(ui::UiSystem::Of(w.runtime).sprites());
  auto* gfx = w.Add("Unit", {124, 62})->AddComponent<GFXManager>();
  gfx->Initialize({kPeacemaker, kSeer, 3});
  EXPECT_EQ(gfx->GetUnitParticleController(3), nullptr);
  auto* peacemaker = dynamic_cast<PeaceMakerParticleController*>(gfx->GetUnitParticleController(kPeacemaker));
  auto* seer = dynamic_cast<SeerParticleController*>(gfx->GetUnitParticleController(kSeer));
  ASSERT_TRUE(peacemaker && seer);
  // Asked twice, the parts are the same three.
  EXPECT_EQ(peacemaker->GetParticleSystems().size(), 3u);
  EXPECT_EQ(peacemaker->GetParticleSystems().size(), 3u);

  GameObject* go = GameObject::Create("Board unit");
  units::Unit& unit = *go->AddComponent<units::Unit>(0, true);
  unit.SetUnitActive(true);
  struct Case {
    int kind;
    bool alone, odd;
    bool auraShown, orbShown, magicalOrbShown;
  };
  // (A Seer's orb shows until its rule says otherwise.)
  for (const Case c : {Case{kPeacemaker, true, false, true, true, false}, Case{kPeacemaker, false, false, false, true, false},
                       Case{kSeer, false, false, false, true, false}, Case{kSeer, false, true, false, false, true}}) {
    SCOPED_TRACE(testing::Message() << c.kind << " alone " << c.alone << " odd " << c.odd);
    unit.EditModel().index = c.kind;
    unit.kindState.hermitAlone = c.alone;
    unit.kindState.seerOdd = c.odd;
    gfx->Sync(unit);
    EXPECT_EQ(peacemaker->peaceMakerParticle->activeSelf(), c.auraShown);
    EXPECT_EQ(seer->orb->activeSelf(), c.orbShown);
    EXPECT_EQ(seer->magicalOrb->activeSelf(), c.magicalOrbShown);
  }
}

// ---------------------------------------------------------------- in a match

// The game's content with every bot deck (so the player's too) holding the
// kinds drawn here.
bot::BotMatchContent ContentWithKinds(const std::array<int, 5>& kinds) {
  auto loaded = bot::BotMatchContent::Load(test_support::SourcePath("data"));
  EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error().message);
  if (!loaded.ok()) return bot::BotMatchContent{};
  bot::BotMatchContent c = std::move(loaded.value());
  for (auto& deck : c.bots.BotDecks)
    for (size_t i = 0; i < kinds.size(); ++i) {
      deck.units[i].index = kinds[i];
      if (const auto* record = c.match.lobby.Unit(kinds[i])) deck.units[i].id = record->id;
    }
  return c;
}

const bot::BotMatchContent& DrawnKindsContent() {
  static const bot::BotMatchContent content = ContentWithKinds({kCyclops, kBountyHunter, kSeer, kPeacemaker, kPoseidon});
  return content;
}

// The same with the black widow first.
const bot::BotMatchContent& WidowContent() {
  static const bot::BotMatchContent content = ContentWithKinds({kBlackWidow, kBountyHunter, kSeer, kPeacemaker, kPoseidon});
  return content;
}

using match_screen::kFrame;

class ThrownDrawingTest : public match_screen::BotMatchScreen {
 protected:
  explicit ThrownDrawingTest(const bot::BotMatchContent& content = DrawnKindsContent())
      : BotMatchScreen(content, 5), content_(content) {}
  void SetUp() override {
    ASSERT_TRUE(FramesUntil([&] { return session->match().stage() == LocalBotMatch::Stage::Playing; }, 300))
        << session->match().failure();
    ASSERT_TRUE(FramesUntil([&] { return Server().IsPlaying.Get() && session->screen().decksInitialized; }, 300));
    const auto& deck = session->match().clientManager()->userBattleDeck;
    ASSERT_FALSE(deck.empty());
    EXPECT_EQ(deck[0].index, content_.bots.BotDecks.front().units[0].index);
  }
  flow::BaseGameManager& Server() { return *session->match().serverManager(); }
  flow::MatchScene& Client() { return session->match().clientScene(); }
  // Runs `fn` on the match server's Runtime.
  template <class F>
  auto OnServer(F&& fn) {
    platform::engine::Runtime::Scope scope(session->match().serverRuntime());
    return fn(session->match().serverScene());
  }
  // A unit summoned on the server's player-0 board and, once it stands,
  // made `kind` there and on the phone; its slot.
  int Place(int kind) {
    const int tower = OnServer([&](flow::MatchScene& s) {
      units::UnitManager& board = s.unitManager(0);
      std::array<bool, 15> before{};
      for (int t = 0; t < 15; ++t) before[static_cast<size_t>(t)] = !board.units()[static_cast<size_t>(t)]->IsEmptyUnit();
      board.GenerateUnitWithMergeLevel(1);
      for (int t = 0; t < 15; ++t)
        if (!before[static_cast<size_t>(t)] && !board.units()[static_cast<size_t>(t)]->IsEmptyUnit()) return t;
      return -1;
    });
    if (tower < 0) return -1;
    auto& unit = *session->match().serverScene().unitManager(0).units()[static_cast<size_t>(tower)];
    if (!FramesUntil([&] { return unit.IsActive(); }, 60)) return -1;
    OnServer([&](flow::MatchScene& s) { s.unitManager(0).ChangeUnit(unit, kind, 1); });
    if (!FramesUntil([&] { return Shown(Client().unit(0, tower)) && Client().unit(0, tower).Index() == kind; }, 60)) return -1;
    return tower;
  }
  static bool Shown(const units::Unit& u) { return u.IsActive() && !u.IsEmptyUnit(); }
  // The client's first enemy of the player's own side.
  abilities::EnemyTarget* FirstEnemy() {
    auto* e = Client().abilityContext().targets->FirstTarget(0);
    return e && e->IsAlive() ? e : nullptr;
  }
  platform::Vector2 DrawnAt(GameObject* widget) { return ui::Rt(*widget).anchorMin(); }
  platform::Vector2 View(Vector3 world) { return session->screen().camera().WorldToView(world); }

  const bot::BotMatchContent& content_;
};

TEST_F(ThrownDrawingTest, StonesBombsAndStarsAreDrawnWhereThePhoneHoldsThem) {
  ThrownObjectViews& views = *session->screen().thrownViews();
  // A stone the server starts for the player rolls on the phone's own path.
  OnServer([](flow::MatchScene& s) {
    s.boardsNetwork()->gameObject().GetComponent<flow::NetworkAttackSync>()->RpcSpawnPoseidonWave(0, 3.0f, false);
  });
  auto& stones = Client().poseidonWaves()->activePoseidonWaves;
  ASSERT_TRUE(FramesUntil([&] { return !stones[0].empty() && views.shown(ThrownObjectViews::Stone) >= 1; }, 10));
  for (int f = 0; f < 20; ++f) {
    Frames(1);
    ASSERT_FALSE(stones[0].empty());
    EXPECT_LT((DrawnAt(views.widget(ThrownObjectViews::Stone, 0)) - View(stones[0].front()->transform().position()))
                  .magnitude(),
              1e-4f);
  }
  ASSERT_TRUE(FramesUntil([&] { return stones[0].empty(); }, 100));
  Frames(1);
  EXPECT_EQ(views.shown(ThrownObjectViews::Stone), static_cast<int>(stones[1].size()));

  // A nuke-duke bomb: drawn on its landing point, then its blast, then gone.
  OnServer([](flow::MatchScene& s) {
    GameObject* obj = s.spawner()->SpawnDukeNukeBomb(0);
    auto* b = obj ? obj->GetComponent<abilities::DukeNukeBomb>() : nullptr;
    ASSERT_NE(b, nullptr);
    b->radius = 5;
    b->damage = 1;
  });
  ASSERT_TRUE(FramesUntil([&] { return views.shown(ThrownObjectViews::DukeBomb) == 1; }, 15));
  const auto copies = platform::engine::Object::FindObjectsOfType<abilities::DukeNukeBomb>();
  const abilities::DukeNukeBomb* copy = nullptr;
  for (auto* c : copies)
    if (c->gameObject().activeInHierarchy()) copy = c;
  ASSERT_NE(copy, nullptr);
  EXPECT_LT((DrawnAt(views.widget(ThrownObjectViews::DukeBomb, 0)) - View(copy->transform().position())).magnitude(), 1e-4f);
  float largest = 0;
  ASSERT_TRUE(FramesUntil([&] {
    if (GameObject* g = views.widget(ThrownObjectViews::DukeBomb, 0)) largest = std::max(largest, ui::Rt(*g).localScale().x);
    return views.shown(ThrownObjectViews::DukeBomb) == 0;
  }, 90));
  EXPECT_FLOAT_EQ(largest, 2.0f);  // radius 5 blasts at twice its parts' size

  // A level-up star falls onto the unit, lands and goes.
  const int tower = Place(kSeer);
  ASSERT_GE(tower, 0);
  ASSERT_TRUE(FramesUntil([&] { return Shown(Client().unit(0, tower)); }, 30));
  int landings = 0;
  Client().StarfallLanded.Subscribe([&](int board, int t) { landings += board == 0 && t == tower; });
  OnServer([&](flow::MatchScene& s) { s.boardsNetwork()->SendLevelUpStarFallEventToClient(0, tower); });
  ASSERT_TRUE(FramesUntil([&] { return views.shown(ThrownObjectViews::Star) == 1; }, 10));
  ASSERT_TRUE(FramesUntil([&] { return landings == 1; }, 40));
  const Vector3 unitAt = Client().unit(0, tower).WorldPosition();
  Frames(1);
  ASSERT_EQ(views.shown(ThrownObjectViews::Star), 1);  // its trail still shrinks
  EXPECT_LT((DrawnAt(views.widget(ThrownObjectViews::Star, 0)) - View(unitAt + Vector3{0, 2.5f, 0})).magnitude(), 1e-4f);
  ASSERT_TRUE(FramesUntil([&] { return views.shown(ThrownObjectViews::Star) == 0; }, 60));
  EXPECT_EQ(landings, 1);

  // The space key makes a falling star fall onto its target again, with no
  // landing report; the server reads no key.
  OnServer([&](flow::MatchScene& s) { s.boardsNetwork()->SendLevelUpStarFallEventToClient(0, tower); });
  ASSERT_TRUE(FramesUntil([&] { return landings == 2; }, 40));
  const auto* pool = Client().spawner()->gameObject().GetComponent<enemies::ObjectPooler>();
  ASSERT_EQ(pool->InUseList("Starfall").size(), 1u);
  const auto* star = pool->InUseList("Starfall").front()->GetComponent<abilities::StarfallEffect>();
  EXPECT_FALSE(star->falling());
  driver->Key("Space");
  Frames(1);
  EXPECT_TRUE(star->falling());
  // Back up where a fall starts (20 along each of x and z), onto the same point.
  EXPECT_GT(Vector3::Distance(star->transform().position(), star->target), 20.0f);
  EXPECT_LT(Vector3::Distance(star->target, unitAt + Vector3{0, 2.5f, 0}), 1e-4f);
  ASSERT_TRUE(FramesUntil([&] { return pool->InUseList("Starfall").empty(); }, 90));
  EXPECT_EQ(landings, 2);
}

TEST_F(ThrownDrawingTest, StonesTurnWithTheirRunsBends) {
  ThrownObjectViews& views = *session->screen().thrownViews();
  OnServer([](flow::MatchScene& s) {
    s.boardsNetwork()->gameObject().GetComponent<flow::NetworkAttackSync>()->RpcSpawnPoseidonWave(0, 3.0f, false);
  });
  auto& stones = Client().poseidonWaves()->activePoseidonWaves;
  ASSERT_TRUE(FramesUntil([&] { return !stones[0].empty() && views.shown(ThrownObjectViews::Stone) >= 1; }, 10));
  const abilities::PoseidonBullet* stone = stones[0].front().get();
  ASSERT_NE(stone, nullptr);
  const float u = stone->pathDuration / 3.5f;
  // Player 0's stone faces up the path, turns left with the first bend and
  // down with the second; each turn runs with its bend, never jumps.
  std::vector<std::pair<float, float>> seen;  // (run time, drawn rotation)
  while (!stones[0].empty() && stones[0].front().get() == stone && stone->rolling()) {
    seen.emplace_back(stone->elapsed(), ui::Rt(*views.widget(ThrownObjectViews::Stone, 0)).localRotation());
    Frames(1);
    ASSERT_LT(seen.size(), 200u);
  }
  auto at = [&](float from, float to) {
    std::vector<float> r;
    for (const auto& [t, rot] : seen)
      if (t >= from && t < to) r.push_back(rot);
    return r;
  };
  for (float r : at(0, 0.8f * u)) EXPECT_NEAR(r, 0, 1e-3f);
  const std::vector<float> firstTurn = at(0.82f * u, 1.2f * u);
  ASSERT_GE(firstTurn.size(), 2u);
  for (size_t i = 1; i < firstTurn.size(); ++i) EXPECT_GT(firstTurn[i], firstTurn[i - 1]) << "the turn advances";
  for (float r : at(1.22f * u, 2.28f * u)) EXPECT_NEAR(r, 90, 1e-3f);
  for (float r : at(2.7f * u, 3.5f * u)) EXPECT_NEAR(std::abs(r), 180, 1e-3f);
  ASSERT_FALSE(at(2.7f * u, 3.5f * u).empty());
}

// The three trap kinds as the server lists them for player 0.
struct TrapCase {
  TrapViews::Kind kind;
  const char* name;
  std::function<void(flow::MatchScene&, int tower, float at)> add;
};
const TrapCase kTrapCases[] = {
    {TrapViews::Porcupine, "porcupine",
     [](flow::MatchScene& s, int tower, float at) {
       s.boardsNetwork()->gameObject().GetComponent<flow::NetworkPorcupineTrap>()->AddTrapToList(0, tower, at, false);
     }},
    {TrapViews::Cactivist, "cactivist",
     [](flow::MatchScene& s, int tower, float at) {
       s.boardsNetwork()->gameObject().GetComponent<flow::NetworkCactivistTrap>()->AddTrapToList(0, tower, at);
     }},
    {TrapViews::Gravedigger, "grave digger",
     [](flow::MatchScene& s, int tower, float at) {
       s.boardsNetwork()->gameObject().GetComponent<flow::NetworkGravediggerTrap>()->AddTrapToList(0, tower, at);
     }},
};

TEST_F(ThrownDrawingTest, TrapsFlyFromTheThrowingUnitsSlotThenLieWhereTheyLand) {
  TrapViews& traps = *session->screen().trapViews();
  const int tower = Place(kCyclops);
  ASSERT_GE(tower, 0);
  GFXManager* gfx = session->screen().unitGraphics(0, tower);
  ASSERT_NE(gfx, nullptr);
  const enemies::Spawner& spawner = *Client().spawner();
  float at = 0.2f;
  for (const TrapCase& c : kTrapCases) {
    SCOPED_TRACE(c.name);
    at += 0.2f;
    const int throwsBefore = gfx->throwsPlayed();
    const int shownBefore = traps.shown(c.kind);
    OnServer([&](flow::MatchScene& s) { c.add(s, tower, at); });
    ASSERT_TRUE(FramesUntil([&] { return traps.shown(c.kind) == shownBefore + 1; }, 10));
    const int n = shownBefore;
    const platform::Vector2 slot = View(Client().unit(0, tower).WorldPosition());
    const platform::Vector2 landing = View(spawner.GetThrowableTargetPosition(0, at));
    // The unit throws, and the trap leaves its slot rather than appearing
    // where it lands.
    EXPECT_EQ(gfx->throwsPlayed(), throwsBefore + 1);
    EXPECT_TRUE(gfx->throwing());
    ASSERT_TRUE(traps.inFlight(c.kind, n));
    EXPECT_LT((DrawnAt(traps.widget(c.kind, n)) - slot).magnitude(), 1e-4f);
    float last = (slot - landing).magnitude();
    ASSERT_GT(last, 1e-3f);
    ASSERT_TRUE(FramesUntil([&] {
      const float left = (DrawnAt(traps.widget(c.kind, n)) - landing).magnitude();
      EXPECT_LE(left, last + 1e-5f) << "it closes in on its landing point";
      last = left;
      return !traps.inFlight(c.kind, n);
    }, 10));
    EXPECT_LT((DrawnAt(traps.widget(c.kind, n)) - landing).magnitude(), 1e-4f);
    Frames(3);
    EXPECT_LT((DrawnAt(traps.widget(c.kind, n)) - landing).magnitude(), 1e-4f) << "and stays there";
  }

  // A slot with nothing on it throws nothing: the trap still travels from
  // the slot on its own.
  int empty = -1;
  for (int t = 0; t < units::Board::SLOT_COUNT && empty < 0; ++t)
    if (!Shown(Client().unit(0, t))) empty = t;
  ASSERT_GE(empty, 0);
  const int throwsBefore = gfx->throwsPlayed();
  const int shownBefore = traps.shown(TrapViews::Porcupine);
  OnServer([&](flow::MatchScene& s) { kTrapCases[0].add(s, empty, 0.9f); });
  ASSERT_TRUE(FramesUntil([&] { return traps.shown(TrapViews::Porcupine) == shownBefore + 1; }, 10));
  EXPECT_TRUE(traps.inFlight(TrapViews::Porcupine, shownBefore));
  EXPECT_LT((DrawnAt(traps.widget(TrapViews::Porcupine, shownBefore)) - View(Client().unit(0, empty).WorldPosition()))
                .magnitude(),
            1e-4f);
  EXPECT_EQ(gfx->throwsPlayed(), throwsBefore);
}

TEST_F(ThrownDrawingTest, RebuiltTrapsLieWhereTheyLandedWithoutAFlight) {
  TrapViews& traps = *session->screen().trapViews();
  const int tower = Place(kCyclops);
  ASSERT_GE(tower, 0);
  GameObject& boards = Client().boardsNetwork()->gameObject();
  const std::initializer_list<flow::TrapSynchroniser*> syncs{boards.GetComponent<flow::NetworkPorcupineTrap>(),
                                                              boards.GetComponent<flow::NetworkCactivistTrap>(),
                                                              boards.GetComponent<flow::NetworkGravediggerTrap>()};
  // The phone first takes player 0 for the other side, so the traps it
  // then sees thrown are drawn on the other board.
  for (flow::TrapSynchroniser* sync : syncs) sync->SetLocalPlayerIndex(1);
  for (const TrapCase& c : kTrapCases) OnServer([&](flow::MatchScene& s) { c.add(s, tower, 0.6f); });
  ASSERT_TRUE(FramesUntil([&] {
    for (const TrapCase& c : kTrapCases)
      if (traps.shown(c.kind) != 1 || traps.inFlight(c.kind, 0)) return false;
    return true;
  }, 20));
  // Back to its own player, it builds its shown traps again, as after a
  // (re)join: each is new to the own board and comes back at once where it
  // lies there, with no flight and no throw.
  GFXManager* gfx = session->screen().unitGraphics(0, tower);
  const int throwsBefore = gfx->throwsPlayed();
  for (flow::TrapSynchroniser* sync : syncs) sync->SetLocalPlayerIndex(0);
  auto* gravedigger = boards.GetComponent<flow::NetworkGravediggerTrap>();
  ASSERT_EQ(gravedigger->UserTrapObjects.size(), 1u);
  ASSERT_TRUE(gravedigger->UserTrapObjects[0].isReconnect);
  Frames(1);
  const platform::Vector2 landing = View(Client().spawner()->GetThrowableTargetPosition(0, 0.6f));
  for (const TrapCase& c : kTrapCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(traps.shown(c.kind), 1);
    EXPECT_FALSE(traps.inFlight(c.kind, 0));
    EXPECT_LT((DrawnAt(traps.widget(c.kind, 0)) - landing).magnitude(), 1e-4f);
  }
  EXPECT_EQ(gfx->throwsPlayed(), throwsBefore);
}

TEST_F(ThrownDrawingTest, CyclopsAndBountyHunterBeamsFollowTheirShots) {
  UnitBeams& beams = *session->screen().unitBeams();
  ASSERT_TRUE(FramesUntil([&] { return FirstEnemy() != nullptr; }, 600));
  const int tower = Place(kCyclops);
  ASSERT_GE(tower, 0);
  // The Cyclops's beam stays on the first enemy while it walks.
  ASSERT_TRUE(FramesUntil([&] { return beams.shown(0, tower); }, 30));
  for (int f = 0; f < 10; ++f) {
    Frames(1);
    if (abilities::EnemyTarget* first = FirstEnemy()) {
      ASSERT_TRUE(beams.shown(0, tower));
      EXPECT_EQ(beams.end(0, tower), first->HitPoint());
    }
  }
  ASSERT_NE(beams.beam(0, tower), nullptr);
  EXPECT_TRUE(beams.beam(0, tower)->renderer->gameObject().activeSelf());

  // A Bounty Hunter's beam shows at each shot, for its distance / 25 s.
  OnServer([&](flow::MatchScene& s) { s.unitManager(0).ChangeUnit(*s.unitManager(0).units()[static_cast<size_t>(tower)], kBountyHunter, 1); });
  ASSERT_TRUE(FramesUntil([&] { return !beams.shown(0, tower); }, 10));
  ASSERT_TRUE(FramesUntil([&] { return beams.shown(0, tower); }, 120));
  const Vector3 from = Client().unit(0, tower).WorldPosition() + Vector3{0, 1.5f, 0};
  const float seconds = Vector3::Distance(from, beams.end(0, tower)) / UnitBeams::BOUNTY_HUNTER_BEAM_SPEED;
  int shownFrames = 0;
  while (beams.shown(0, tower) && shownFrames < 100) {
    Frames(1);
    ++shownFrames;
  }
  EXPECT_NEAR(shownFrames * kFrame, seconds, kFrame + 1e-4f);

  // Another kind in the slot draws no beam.
  OnServer([&](flow::MatchScene& s) { s.unitManager(0).ChangeUnit(*s.unitManager(0).units()[static_cast<size_t>(tower)], kSeer, 1); });
  Frames(60);
  EXPECT_FALSE(beams.shown(0, tower));
  EXPECT_FALSE(beams.beam(0, tower)->renderer->gameObject().activeSelf());
}

TEST_F(ThrownDrawingTest, ParticleLooksFollowTheBoardsRulesOnThePhone) {
  // One Peacemaker stands alone: its aura shows. One Seer is an odd count:
  // its magical orb shows.
  const int peacemaker = Place(kPeacemaker);
  const int seer = Place(kSeer);
  ASSERT_TRUE(peacemaker >= 0 && seer >= 0);
  ASSERT_TRUE(FramesUntil([&] {
    return Client().unit(0, peacemaker).Index() == kPeacemaker && Client().unit(0, seer).Index() == kSeer;
  }, 30));
  Frames(10);
  auto* aura = dynamic_cast<PeaceMakerParticleController*>(
      session->screen().unitGraphics(0, peacemaker)->GetUnitParticleController(kPeacemaker));
  auto* orb = dynamic_cast<SeerParticleController*>(session->screen().unitGraphics(0, seer)->GetUnitParticleController(kSeer));
  ASSERT_TRUE(aura && orb);
  EXPECT_TRUE(Client().unit(0, peacemaker).kindState.hermitAlone);
  EXPECT_TRUE(aura->peaceMakerParticle->activeSelf());
  EXPECT_TRUE(orb->magicalOrb->activeSelf());
  EXPECT_FALSE(orb->orb->activeSelf());
  // A second Seer makes the count even: the plain orb again.
  const int second = Place(kSeer);
  ASSERT_GE(second, 0);
  ASSERT_TRUE(FramesUntil([&] { return Client().unit(0, second).Index() == kSeer; }, 30));
  Frames(10);
  EXPECT_TRUE(orb->orb->activeSelf());
  EXPECT_FALSE(orb->magicalOrb->activeSelf());
}


// The black widow's magnet on the phone: the radius of the widow's levels
// (as the server's magnet has it), drawn as a disc over that radius, resized
// with the widow's level and gone with the widow.
class MagnetDrawingTest : public ThrownDrawingTest {
 protected:
  MagnetDrawingTest() : ThrownDrawingTest(WidowContent()) {}
  // The in-use magnet of the scene's pool standing on `at`, or null.
  static GameObject* MagnetAt(flow::MatchScene& scene, Vector3 at) {
    const auto* pool = scene.spawner()->gameObject().GetComponent<enemies::ObjectPooler>();
    for (GameObject* obj : pool->InUseList("Magnet"))
      if (obj->activeInHierarchy() && Vector3::Distance(obj->transform().position(), at) < 0.01f) return obj;
    return nullptr;
  }
  // The shown magnet disc centred on the view point of `world`, or null.
  GameObject* DiscAt(Vector3 world) {
    ThrownObjectViews& views = *session->screen().thrownViews();
    for (int n = 0; n < views.shown(ThrownObjectViews::Magnet); ++n) {
      GameObject* w = views.widget(ThrownObjectViews::Magnet, n);
      const auto& rt = ui::Rt(*w);
      if (((rt.anchorMin() + rt.anchorMax()) * 0.5f - View(world)).magnitude() < 1e-4f) return w;
    }
    return nullptr;
  }
};

TEST_F(MagnetDrawingTest, TheWidowsMagnetHasItsRadiusAndIsDrawnOverIt) {
  const int tower = Place(kBlackWidow);
  ASSERT_GE(tower, 0);
  flow::MatchScene& server = session->match().serverScene();
  const units::Unit& serverWidow = *server.unitManager(0).units()[static_cast<size_t>(tower)];
  auto radiusOf = [](GameObject* magnet) { return magnet ? magnet->transform().lossyScale().x : -1.0f; };
  auto expectDrawn = [&](float radius) {
    const Vector3 at = Client().unit(0, tower).WorldPosition();
    GameObject* mine = MagnetAt(Client(), at);
    ASSERT_NE(mine, nullptr);
    EXPECT_FLOAT_EQ(radiusOf(mine), radius);
    GameObject* disc = DiscAt(at);
    ASSERT_NE(disc, nullptr);
    // The disc spans the radius each way on the ground.
    const auto& rt = ui::Rt(*disc);
    const platform::Vector2 a = View(at - Vector3{radius, 0, radius}), b = View(at + Vector3{radius, 0, radius});
    EXPECT_NEAR(rt.anchorMax().x - rt.anchorMin().x, std::abs(b.x - a.x), 1e-4f);
    EXPECT_NEAR(rt.anchorMax().y - rt.anchorMin().y, std::abs(b.y - a.y), 1e-4f);
    EXPECT_TRUE(disc->activeInHierarchy());
  };
  ASSERT_TRUE(FramesUntil([&] { return MagnetAt(server, serverWidow.WorldPosition()) && DiscAt(Client().unit(0, tower).WorldPosition()); }, 30));
  const float first = radiusOf(MagnetAt(server, serverWidow.WorldPosition()));
  EXPECT_NE(first, 1.0f) << "the data's radius, not the pooled object's size";
  expectDrawn(first);

  // A merge level up widens the magnet on both.
  OnServer([&](flow::MatchScene& s) { s.unitManager(0).ChangeUnit(*s.unitManager(0).units()[static_cast<size_t>(tower)], kBlackWidow, 3); });
  ASSERT_TRUE(FramesUntil([&] { return Client().unit(0, tower).MergeLevel() == 3; }, 30));
  Frames(5);
  const float wider = radiusOf(MagnetAt(server, serverWidow.WorldPosition()));
  EXPECT_GT(wider, first);
  expectDrawn(wider);

  // Another kind in the slot takes the magnet away, and its disc.
  OnServer([&](flow::MatchScene& s) { s.unitManager(0).ChangeUnit(*s.unitManager(0).units()[static_cast<size_t>(tower)], kSeer, 1); });
  ASSERT_TRUE(FramesUntil([&] { return Client().unit(0, tower).Index() == kSeer; }, 30));
  Frames(5);
  EXPECT_EQ(MagnetAt(Client(), Client().unit(0, tower).WorldPosition()), nullptr);
  EXPECT_EQ(DiscAt(Client().unit(0, tower).WorldPosition()), nullptr);
}

}  // namespace
}  // namespace battle::screen
