// Cost of one frame of match traffic: a board of 15 unit records and 30 enemy
// updates written and read with the network writer, and the same traffic
// carried end to end (synchronised list and variables, server to one client
// over loopback) with the bytes it puts on the wire per second at 30 frames
// per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/runtime.h"
#include "platform/net/loopback_transport.h"
#include "platform/net/network.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/sync_list.h"
#include "platform/net/sync_var.h"

namespace {

using namespace platform::net;
using platform::engine::GameObject;
using platform::engine::Runtime;

// A board slot as the match sends it: 11 fields, 21 bytes.
struct BoardUnit {
  uint8_t x = 0;
  uint8_t y = 0;
  int16_t unitIndex = -1;
  uint8_t mergeLevel = 0;
  bool isHacked = false;
  float partialHackValue = 0;
  bool isFrozen = false;
  bool isGolden = false;
  float speedBuff = 100;
  float damageBuff = 100;
  int16_t buffUpdateCount = 0;
  bool operator==(const BoardUnit&) const = default;
  void Serialize(NetworkWriter& w) const {
    // The fields go out without names or tags, so Deserialize must read them in this same order
    // and with the same widths.
    w.WriteByte(x);
    w.WriteByte(y);
    w.WriteInt16(unitIndex);
    w.WriteByte(mergeLevel);
    w.WriteBool(isHacked);
    w.WriteFloat(partialHackValue);
    w.WriteBool(isFrozen);
    w.WriteBool(isGolden);
    w.WriteFloat(speedBuff);
    w.WriteFloat(damageBuff);
    w.WriteInt16(buffUpdateCount);
  }
  void Deserialize(NetworkReader& r) {
    x = r.ReadByte();
    y = r.ReadByte();
    unitIndex = r.ReadInt16();
    mergeLevel = r.ReadByte();
    isHacked = r.ReadBool();
    partialHackValue = r.ReadFloat();
    isFrozen = r.ReadBool();
    isGolden = r.ReadBool();
    speedBuff = r.ReadFloat();
    damageBuff = r.ReadFloat();
    buffUpdateCount = r.ReadInt16();
  }
};

struct Position {
  float x = 0, y = 0, z = 0;
  bool operator==(const Position&) const = default;
  void Serialize(NetworkWriter& w) const {
    w.WriteFloat(x);
    w.WriteFloat(y);
    w.WriteFloat(z);
  }
  void Deserialize(NetworkReader& r) {
    x = r.ReadFloat();
    y = r.ReadFloat();
    z = r.ReadFloat();
  }
};

// An enemy's per-frame update: net id, position, health.
struct EnemyUpdate {
  uint32_t netId = 0;
  Position position;
  int32_t health = 0;
  void Serialize(NetworkWriter& w) const {
    // The id is written in variable length, so the size of an update can depend on how large its
    // id is.
    w.WriteVarUInt(netId);
    w.Write(position);
    w.WriteInt32(health);
  }
  void Deserialize(NetworkReader& r) {
    // The bound is the largest uint32_t, so the cast narrows a value within it without losing
    // bits.
    netId = static_cast<uint32_t>(r.ReadVarUIntAtMost(UINT32_MAX));
    position = r.Read<Position>();
    health = r.ReadInt32();
  }
};

constexpr int BOARD_UNITS = 15;
constexpr int ENEMIES = 30;
constexpr int FRAMES_PER_SECOND = 30;

// Puts each unit on its own cell of a 5 by 3 grid: unit 14 gets x 4, y 2, unitIndex 0 and
// mergeLevel 3. The fields not set here keep their defaults.
std::vector<BoardUnit> MakeBoard() {
  std::vector<BoardUnit> units(BOARD_UNITS);
  for (int i = 0; i < BOARD_UNITS; ++i) {
    units[i].x = static_cast<uint8_t>(i / 3);
    units[i].y = static_cast<uint8_t>(i % 3);
    units[i].unitIndex = static_cast<int16_t>(i % 7);
    units[i].mergeLevel = static_cast<uint8_t>(1 + i % 6);
  }
  return units;
}

std::vector<EnemyUpdate> MakeEnemies() {
  std::vector<EnemyUpdate> enemies(ENEMIES);
  // Ids run from 100 to 129; the last enemy, i = 29, stands at (14.5, 1, -7.25) with health 500.
  for (int i = 0; i < ENEMIES; ++i) enemies[i] = {static_cast<uint32_t>(100 + i), {i * 0.5f, 1.0f, -i * 0.25f}, 500};
  return enemies;
}

// Writes no record counts, so a reader has to know that BOARD_UNITS units come first and ENEMIES
// updates follow.
void WriteFrame(NetworkWriter& w, const std::vector<BoardUnit>& board, const std::vector<EnemyUpdate>& enemies) {
  for (const auto& u : board) w.Write(u);
  for (const auto& e : enemies) w.Write(e);
}

void BM_WriteBoardAndEnemies(benchmark::State& state) {
  auto board = MakeBoard();
  auto enemies = MakeEnemies();
  NetworkWriter w;
  for (auto _ : state) {
    // Without the clear, frames would pile up in the writer and the size read after the loop would
    // not be that of one frame.
    w.Clear();
    WriteFrame(w, board, enemies);
    benchmark::DoNotOptimize(w.data().data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(w.size());
  state.counters["bytes_per_second_at_30fps"] = static_cast<double>(w.size() * FRAMES_PER_SECOND);
}
BENCHMARK(BM_WriteBoardAndEnemies);

void BM_ReadBoardAndEnemies(benchmark::State& state) {
  NetworkWriter w;
  // Encoded once, ahead of the timed loop, so that only reading is measured. The writer has to
  // outlive the readers made over its span.
  WriteFrame(w, MakeBoard(), MakeEnemies());
  std::vector<BoardUnit> board(BOARD_UNITS);
  std::vector<EnemyUpdate> enemies(ENEMIES);
  for (auto _ : state) {
    NetworkReader r(w.span());
    for (auto& u : board) u = r.Read<BoardUnit>();
    for (auto& e : enemies) e = r.Read<EnemyUpdate>();
    // Bytes left over after the last record mean that a type's Serialize and Deserialize disagree.
    if (!r.AtEnd()) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(enemies.data());
  }
}
BENCHMARK(BM_ReadBoardAndEnemies);

class BoardSync : public NetworkBehaviour {
 public:
  SyncList<BoardUnit> units{this};
};

class EnemySync : public NetworkBehaviour {
 public:
  SyncVar<Position> position{this};
  // Starts at the health MakeEnemies uses. The benchmark takes off one per iteration and does not
  // stop at zero, so long runs go negative.
  SyncVar<int32_t> health{this, 500};
};

constexpr uint32_t BOARD_ASSET = 1;
constexpr uint32_t ENEMY_ASSET = 2;

// Builds the same components for both ends: the server calls it directly, the client from its
// spawn handlers. An asset other than BOARD_ASSET becomes an enemy.
GameObject* Make(Runtime& runtime, uint32_t asset) {
  GameObject* go = runtime.CreateGameObject(asset == BOARD_ASSET ? "board" : "enemy");
  go->AddComponent<NetworkIdentity>()->SetAssetId(asset);
  if (asset == BOARD_ASSET) go->AddComponent<BoardSync>();
  else go->AddComponent<EnemySync>();
  return go;
}

// One server frame and one client frame per iteration; every enemy moves and
// loses health, and range(0) board slots change (their counter field).
void BM_SyncedMatchFrame(benchmark::State& state) {
  const int boardChanges = static_cast<int>(state.range(0));
  const float dt = 1.0f / FRAMES_PER_SECOND;
  LoopbackHub hub;
  Runtime serverRuntime, clientRuntime;
  auto serverTransport = hub.CreateEndpoint("server");
  auto clientTransport = hub.CreateEndpoint("client");
  NetworkOptions options;
  options.pingInterval = 1e9;  // game traffic only
  Network server(serverRuntime, options), client(clientRuntime, options);
  // Registered before the client connects, so that a handler for each asset is in place when the
  // first spawn arrives.
  for (uint32_t asset : {BOARD_ASSET, ENEMY_ASSET})
    client.client().RegisterSpawnHandler(asset, [&, asset](const SpawnInfo&) { return Make(clientRuntime, asset); });
  BoardSync* board = nullptr;
  std::vector<EnemySync*> enemies;
  {
    Runtime::Scope scope(serverRuntime);
    if (!server.server().Listen(*serverTransport, "match").ok()) return state.SkipWithError("listen");
    board = Make(serverRuntime, BOARD_ASSET)->GetComponent<BoardSync>();
    // The board is filled before it is spawned, so it already has its 15 units at that moment.
    for (const auto& u : MakeBoard()) board->units.Add(u);
    server.server().Spawn(&board->gameObject());
    for (int i = 0; i < ENEMIES; ++i) {
      auto* e = Make(serverRuntime, ENEMY_ASSET)->GetComponent<EnemySync>();
      server.server().Spawn(&e->gameObject());
      enemies.push_back(e);
    }
  }
  {
    Runtime::Scope scope(clientRuntime);
    if (!client.client().Connect(*clientTransport, "match").ok()) return state.SkipWithError("connect");
  }
  // Connecting and spawning take some frames; these untimed steps let them finish, and the check
  // below expects one board and 30 enemies, 31 objects.
  for (int i = 0; i < 10; ++i) {
    serverRuntime.Step(dt);
    clientRuntime.Step(dt);
  }
  if (client.client().spawned().size() != 1 + ENEMIES) return state.SkipWithError("not spawned");

  // Leaves the traffic of joining and spawning out of the per-frame averages.
  serverTransport->ResetStats();
  int64_t frame = 0;
  for (auto _ : state) {
    {
      Runtime::Scope scope(serverRuntime);
      for (int i = 0; i < boardChanges; ++i) {
        // The changed slots move on by one each frame and wrap around: with two changes, frame 14
        // touches slots 14 and 0. With 15, each slot changes once a frame.
        int slot = static_cast<int>((frame + i) % BOARD_UNITS);
        // This is a copy, so the new counter reaches the list only through Set.
        BoardUnit u = board->units[slot];
        ++u.buffUpdateCount;
        board->units.Set(slot, u);
      }
      for (auto* e : enemies) {
        Position p = e->position.Get();
        p.x += 0.01f;
        e->position = p;
        e->health = e->health.Get() - 1;
      }
    }
    // The server steps first, so the client's step follows the handling of this frame's changes.
    serverRuntime.Step(dt);
    clientRuntime.Step(dt);
    ++frame;
  }
  // Taken before either side stops, so closing the connection adds nothing to the average.
  double bytesPerFrame = static_cast<double>(serverTransport->stats().totalBytes()) / static_cast<double>(frame);
  state.counters["bytes_per_frame"] = bytesPerFrame;
  // Scaled from bytes per frame, so the figure does not depend on how fast the loop ran.
  state.counters["bytes_per_second_at_30fps"] = bytesPerFrame * FRAMES_PER_SECOND;
  state.counters["messages_per_frame"] =
      static_cast<double>(serverTransport->stats().totalMessages()) / static_cast<double>(frame);
  {
    // Each side is stopped within its own runtime's scope, the client before the server.
    Runtime::Scope scope(clientRuntime);
    client.Stop();
  }
  Runtime::Scope scope(serverRuntime);
  server.Stop();
}
// All slots, two slots, then none; the last leaves the enemies as the only changing objects.
BENCHMARK(BM_SyncedMatchFrame)->Arg(15)->Arg(2)->Arg(0);

}  // namespace
