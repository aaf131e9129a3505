/*
 * Runs a matchmaking websocket server whose callbacks keep one Conn per peer and pass each message
 * to Handle. Searches and room joins that find a partner, and lone searches that have waited long
 * enough in Tick, become a Match through Propose. Once acceptance is settled, Place queues an
 * allocation job for the worker thread, and Complete reports the result to the players. One mutex
 * guards the connections, rooms and matches, while jobMutex guards only the job queue and its stop
 * flag. The allocation itself runs under neither lock, so a slow match server does not hold up
 * messages or ticks.
 */
#include "network/matchmaking/local/matchmaking_stand_in.h"

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "backend/local/running_match.h"
#include "platform/base/json.h"
#include "platform/ws/text_server.h"

namespace network::matchmaking::local {

using json = nlohmann::json;
using Peer = platform::ws::TextServer::Peer;

namespace {

// Decodes query text: "a%20b+c" becomes "a b c". An escape that is cut short or not hexadecimal,
// such as "%2" at the end or "%zz", is kept as it stands.
std::string PercentDecode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      const std::string hex(s.substr(i + 1, 2));
      char* end = nullptr;
      const long v = std::strtol(hex.c_str(), &end, 16);
      // The end pointer shows whether strtol used both characters. The index then moves by 2 here
      // and by 1 in the loop, past the whole escape.
      if (end == hex.c_str() + 2) {
        out.push_back(static_cast<char>(v));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i] == '+' ? ' ' : s[i]);
  }
  return out;
}

// Splits before decoding, so an encoded "&" or "=" stays inside its value. A pair without "=" is
// dropped, and a repeated key keeps its last value.
std::map<std::string, std::string> QueryOf(const std::string& target) {
  std::map<std::string, std::string> out;
  const size_t q = target.find('?');
  if (q == std::string::npos) return out;
  std::string_view rest(target);
  rest.remove_prefix(q + 1);
  while (!rest.empty()) {
    const size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const size_t eq = pair.find('=');
    if (eq != std::string_view::npos) out[PercentDecode(pair.substr(0, eq))] = PercentDecode(pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return out;
}

// A member a message may leave out (or send as null), else of kind T: the
// fallback when it is absent, the reason when it is of another kind.
template <class T, class R = platform::json::detail::ReadType<T, json>>
platform::Result<R> OptionalMember(const json& m, const char* key, std::type_identity_t<R> fallback) {
  auto it = m.find(key);
  if (it == m.end() || it->is_null()) return fallback;
  return platform::json::As<T>(*it, key);
}

enum class Kind { None, Pvp, Coop, Event, Room };
// The usual path is Idle, Searching, Proposed, Accepted, Placing, Done; without acceptance,
// Proposed goes straight to Placing. Cancels, timeouts and failed placements lead back to Idle.
// Done is final for a connection: later start messages on it are ignored.
enum class Stage { Idle, Searching, Proposed, Accepted, Placing, Done };

}  // namespace

struct Match;

struct Conn {
  std::shared_ptr<Peer> peer;
  std::string userId, version;
  double openedAt = 0;
  bool keptAlive = false, askedSomething = false, roomSent = false;
  bool roomCoop = false;  // waiting in a reserved room for a co-op match
  Kind kind = Kind::None;
  Stage stage = Stage::Idle;
  double searchingSince = 0;
  std::string eventId;
  int32_t roomCode = 0;
  json player = json::object();  // the start message's player data
  // Conn and Match own each other through shared pointers, so neither is freed until this one is
  // reset. Leave, Complete, the acceptance timeout in Tick and Stop do that; a new way out of a
  // match must do it too.
  std::shared_ptr<Match> match;
};

struct Match {
  std::vector<std::shared_ptr<Conn>> players;
  // Two paired event searches store Event here, but a lone one is proposed by Tick as Pvp.
  // AllocationRequest therefore recognises an event match by the first player's Conn::kind.
  Kind kind = Kind::Pvp;
  bool friendly = false;
  bool acceptanceRequired = true;
  double proposedAt = 0;
};

struct MatchmakingStandIn::Impl : std::enable_shared_from_this<Impl> {
  explicit Impl(MatchmakingStandInOptions o) : options(std::move(o)) {}

  MatchmakingStandInOptions options;
  platform::ws::TextServer server;
  // OnOpen, OnClose, OnMessage, Tick and the job made in Place take this lock; the helpers they
  // call expect it to be held already. It is not recursive, so a helper that locked it again would
  // deadlock.
  mutable std::mutex mutex;
  // Time stands still between Ticks, so a wait is counted from the last Tick before it began.
  double now = 0, lastHeartbeat = 0;
  std::map<Peer*, std::shared_ptr<Conn>> conns;
  std::map<int32_t, std::shared_ptr<Conn>> rooms;  // code -> waiting member (null: reserved, empty)
  std::map<std::string, int32_t> reservedFor;       // an inviter -> the room of their invitation
  std::deque<std::pair<Switch, int>> switches;
  std::vector<std::string> received;
  size_t keepAlives = 0;
  int completions = 0;
  std::vector<json> allocations;
  // The fixed seed makes the same sequence of calls draw the same room codes on each run.
  std::mt19937 random{12345};

  // The allocation worker.
  std::mutex jobMutex;
  std::condition_variable jobReady;
  std::deque<std::function<void()>> jobs;
  bool stopping = false;
  std::thread worker;

  void Send(const std::shared_ptr<Conn>& c, const json& message) { c->peer->Send(message.dump()); }

  // Codes have six digits and are above 0, which leaves 0 free to mean "no code" in JoinRoom and
  // Tick. Reserved empty rooms count as taken too.
  int32_t NewRoomCode() {
    std::uniform_int_distribution<int32_t> pick(100000, 999999);
    int32_t code = pick(random);
    while (rooms.count(code)) code = pick(random);
    return code;
  }

  std::optional<Switch> TakeSwitch() {
    if (switches.empty()) return std::nullopt;
    auto& [s, left] = switches.front();
    // Copied first, because s refers into the queue's front entry, which pop_front may destroy.
    const Switch out = s;
    if (--left <= 0) switches.pop_front();
    return out;
  }

  void OnOpen(const std::shared_ptr<Peer>& peer) {
    auto c = std::make_shared<Conn>();
    c->peer = peer;
    auto query = QueryOf(peer->Target());
    // Indexing the map gives an empty string when the parameter is missing, so such a connection
    // is still registered.
    c->userId = query["user_id"];
    c->version = query["version"];
    std::lock_guard lock(mutex);
    c->openedAt = now;
    // The raw pointer is a valid key for as long as the entry exists, since the Conn holds the
    // peer.
    conns[peer.get()] = c;
    if (options.refusedVersions.count(c->version))
      Send(c, {{"type", 8}, {"forceUpdate", true}, {"maintenance", false}, {"fail", false}});
  }

  void OnClose(const std::shared_ptr<Peer>& peer) {
    std::lock_guard lock(mutex);
    auto it = conns.find(peer.get());
    if (it == conns.end()) return;
    auto c = it->second;
    conns.erase(it);
    Leave(c);
    // Rooms where this player was waiting go with it. Reserved rooms hold null, so they do not
    // match and stay.
    for (auto r = rooms.begin(); r != rooms.end();)
      r = r->second == c ? rooms.erase(r) : std::next(r);
  }

  // A player leaves its search or proposed match; the others of a proposed
  // match hear that it was not accepted and may search again.
  void Leave(const std::shared_ptr<Conn>& c) {
    // A copy is kept because c->match is reset before the partners are told. While the match is
    // being placed they are not told at all: it goes on, and Complete passes over the closed
    // connection.
    auto m = c->match;
    const bool placing = c->stage == Stage::Placing;
    c->stage = Stage::Idle;
    c->match.reset();
    if (!m || placing) return;
    for (auto& other : m->players) {
      if (other == c || other->match != m) continue;
      other->match.reset();
      other->stage = Stage::Idle;
      Send(other, {{"type", 1}, {"acceptance", "Rejected"}});
    }
  }

  // Whatever a connection sends, the service goes on: a message it cannot
  // read is answered MATCHMAKING_FAILED with the reason and changes nothing.
  void OnMessage(const std::shared_ptr<Peer>& peer, const std::string& text) {
    std::lock_guard lock(mutex);
    auto it = conns.find(peer.get());
    if (it == conns.end()) return;
    auto c = it->second;
    try {
      if (auto refused = Handle(c, text)) Refuse(c, *refused);
    } catch (const std::exception& e) {
      Refuse(c, std::string("the message could not be handled: ") + e.what());
    }
  }

  void Refuse(const std::shared_ptr<Conn>& c, const std::string& why) {
    Send(c, {{"type", 3}, {"success", false}, {"message", why}});
  }

  // The reason a message is refused, or nothing once it is handled.
  std::optional<std::string> Handle(const std::shared_ptr<Conn>& c, const std::string& text) {
    auto parsed = platform::json::Parse(text);
    if (!parsed.ok() || !parsed.value().is_object()) {
      received.push_back(c->userId + " " + text);
      return parsed.ok() ? "the message is not a JSON object" : "the message is not JSON: " + parsed.error().message;
    }
    const json m = std::move(parsed).value();
    // Keep-alives are counted but not recorded, and they do not set askedSomething, so Tick can
    // still open a room for this connection.
    if (m.contains("online")) {
      ++keepAlives;
      c->keptAlive = true;
      return std::nullopt;
    }
    received.push_back(c->userId + " " + text);
    auto type = OptionalMember<std::string>(m, "type", "");
    if (!type.ok()) return type.error().message;
    if (options.refusedVersions.count(c->version)) return std::nullopt;
    if (type.value() == "cancel_matchmaking") {
      // Too late to cancel: the placement goes on and its result is the only answer the player
      // gets.
      if (c->stage == Stage::Placing || c->stage == Stage::Done) return std::nullopt;
      Leave(c);
      Send(c, {{"type", 5}});
      return std::nullopt;
    }
    if (type.value() == "accept_match") {
      Accept(c);
      return std::nullopt;
    }
    Kind kind = Kind::None;
    if (type.value() == "start_matchmaking") kind = Kind::Pvp;
    if (type.value() == "start_coop_matchmaking") kind = Kind::Coop;
    if (type.value() == "start_event_matchmaking") kind = Kind::Event;
    if (type.value() == "connect_room" || type.value() == "connect_room_coop") kind = Kind::Room;
    // Decided before the members are read, so a message of unknown type is refused for its type
    // rather than for a bad member.
    if (kind == Kind::None) return type.value().empty() ? "the message names no type" : "unknown message type";
    // Every member a search reads, checked before anything changes.
    auto player = OptionalMember<platform::json::Object>(m, "PlayerData", nullptr);
    if (!player.ok()) return player.error().message;
    const json playerData = player.value() ? *player.value() : json::object();
    // AllocationRequest reads these numbers much later, when the message can no longer be refused,
    // so their kind is checked now.
    for (const char* key : {"Arena", "RandomArena", "WinCount"})
      if (auto v = OptionalMember<int32_t>(playerData, key, 0); !v.ok()) return "PlayerData: " + v.error().message;
    auto eventId = OptionalMember<std::string>(m, "eventId", "");
    if (!eventId.ok()) return eventId.error().message;
    auto roomCode = OptionalMember<std::string>(m, "roomCode", "");
    if (!roomCode.ok()) return roomCode.error().message;
    // Set even if the search ends at once below. From here on Tick opens no room for this
    // connection.
    c->askedSomething = true;
    // A repeated start while searching, matched or done is dropped without an answer.
    if (c->stage != Stage::Idle) return std::nullopt;
    // Comes before TakeSwitch, so a player sent back to a running match does not use up a switch.
    if (options.runningMatch) {
      if (auto running = options.runningMatch(c->userId)) {
        Send(c, {{"type", 9}, {"data", *running}});
        return std::nullopt;
      }
    }
    if (auto s = TakeSwitch()) {
      // Drop, Fail and TimeOut return with the stage still Idle, so no search is left behind.
      // Garbage breaks out and the search carries on.
      switch (*s) {
        case Switch::Drop:
          c->peer->Drop();
          return std::nullopt;
        case Switch::Fail:
          Send(c, {{"type", 3}});
          return std::nullopt;
        case Switch::TimeOut:
          Send(c, {{"type", 4}});
          return std::nullopt;
        case Switch::Garbage:
          // Sent as raw text, since some of these are not JSON at all. Others parse but hold bad
          // values: port 70000 is above the highest TCP port, 65535, and "12ab" is not a whole
          // number.
          for (const char* g : {"not json", "[1,2]", R"({"type":42})", R"({"type":"2"})",
                                R"({"type":2,"success":true,"data":{"players":[],"ipAddress":"h","port":70000}})",
                                R"({"type":6,"success":true,"data":{"room_code":"12ab"}})"})
            c->peer->Send(g);
          break;
      }
    }
    // Stored before pairing, because Propose may place the match at once and AllocationRequest
    // reads these members.
    c->kind = kind;
    c->player = playerData;
    if (kind == Kind::Event) c->eventId = eventId.value();
    if (kind == Kind::Room) {
      JoinRoom(c, type.value() == "connect_room_coop", roomCode.value());
      return std::nullopt;
    }
    c->stage = Stage::Searching;
    c->searchingSince = now;
    // Takes the first fitting connection in map order, which follows peer addresses and not
    // waiting time. A user does not meet their own second connection.
    for (auto& [p, other] : conns) {
      if (other == c || other->stage != Stage::Searching || other->kind != kind || other->userId == c->userId) continue;
      if (kind == Kind::Event && other->eventId != c->eventId) continue;
      // The waiting player goes first and so gets the "blue" side. The loop must stop here, as c
      // is no longer searching.
      Propose({other, c}, kind, false, options.acceptanceRequired);
      break;
    }
    return std::nullopt;
  }

  void JoinRoom(const std::shared_ptr<Conn>& c, bool coop, const std::string& codeText) {
    int32_t code = 0;
    // stoi throws on empty text, text with no leading number, or a number out of range. These
    // become 0, which is answered with type 7 like an unknown code.
    try {
      code = std::stoi(codeText);
    } catch (...) {
      code = 0;
    }
    auto room = rooms.find(code);
    if (code <= 0 || room == rooms.end() || room->second == c) return Send(c, {{"type", 7}});
    if (!room->second) {  // reserved for an invitation: the first member waits
      room->second = c;
      c->roomCode = code;
      c->roomCoop = coop;
      c->stage = Stage::Searching;
      c->searchingSince = now;
      return;
    }
    auto first = room->second;
    // The room is full, so its code goes; a third player who tries it gets type 7.
    rooms.erase(room);
    first->kind = c->kind = Kind::Room;
    // Here the joiner's message decides between co-op and PvP. Room matches are friendly and skip
    // acceptance.
    Propose({first, c}, coop ? Kind::Coop : Kind::Pvp, true, false);
  }

  // All players get the match and the stage Proposed before Place can run. With no acceptance
  // needed they are already in Placing when this returns, so callers must not set the stage
  // afterwards.
  void Propose(std::vector<std::shared_ptr<Conn>> players, Kind kind, bool friendly, bool acceptance) {
    auto m = std::make_shared<Match>();
    m->players = std::move(players);
    m->kind = kind;
    m->friendly = friendly;
    m->acceptanceRequired = acceptance;
    m->proposedAt = now;
    for (auto& p : m->players) {
      p->match = m;
      p->stage = Stage::Proposed;
      Send(p, {{"type", 0}, {"acceptance_required", acceptance}});
    }
    if (!acceptance) Place(m);
  }

  void Accept(const std::shared_ptr<Conn>& c) {
    auto m = c->match;
    // A second accept from the same player finds the stage Accepted and does nothing.
    if (!m || c->stage != Stage::Proposed) return;
    c->stage = Stage::Accepted;
    // Nobody hears "Accepted" until the last player accepts; for a lone player that is at once.
    for (auto& p : m->players)
      if (p->stage != Stage::Accepted) return;
    for (auto& p : m->players) Send(p, {{"type", 1}, {"acceptance", "Accepted"}});
    Place(m);
  }

  static json Attr(const json& v) { return {{"valueAttribute", v}}; }
  // A room creator who sent only keep-alives has no player data, so the numbers are 0.
  static int32_t PlayerNumber(const Conn& c, const char* key) { return platform::json::Get<int32_t>(c.player, key, 0); }

  json AllocationRequest(const Match& m) const {
    json teams = json::array();
    json ids = json::array();
    const char* names[] = {"blue", "red"};
    for (size_t i = 0; i < m.players.size(); ++i) {
      const auto& p = *m.players[i];
      json attributes = {{"arena", Attr(PlayerNumber(p, "Arena"))}, {"isRealUser", Attr(1)}};
      // Only friendly co-op leaves randomArena out; random co-op and all PvP matches carry it.
      if (!m.friendly || m.kind == Kind::Pvp) attributes["randomArena"] = Attr(PlayerNumber(p, "RandomArena"));
      if (p.kind == Kind::Event) {
        attributes["event_id"] = Attr(p.eventId);
        attributes["win_count"] = Attr(PlayerNumber(p, "WinCount"));
      }
      teams.push_back({{"name", names[i % 2]}, {"players", json::array({{{"playerId", p.userId}, {"attributes", attributes}}})}});
      ids.push_back(p.userId);
    }
    const bool event = !m.players.empty() && m.players[0]->kind == Kind::Event;
    json properties = {{"game_mode", m.kind == Kind::Coop ? "coop" : "pvp"},
                       {"is_event_match", event ? "1" : "0"},
                       {"is_friendly", m.friendly ? "1" : "0"}};
    // matchmaker_data is JSON dumped to a string inside the outer JSON, so the receiver has to
    // parse it a second time.
    return {{"matchmaker_data", json({{"teams", teams}}).dump()}, {"game_properties", properties}, {"players", ids}};
  }

  void Place(const std::shared_ptr<Match>& m) {
    // From here a cancel is ignored and the acceptance timeout in Tick no longer applies.
    for (auto& p : m->players) p->stage = Stage::Placing;
    json request = AllocationRequest(*m);
    allocations.push_back(request);
    // The queued job holds the match but only a weak reference to Impl, so a waiting job does not
    // keep Impl alive.
    std::weak_ptr<Impl> self = weak_from_this();
    Post([self, m, request] {
      auto impl = self.lock();
      if (!impl) return;
      // Called without the mutex, because the HTTP request can take many seconds. Players may
      // leave meanwhile, which Complete allows for.
      std::optional<json> reply = impl->Allocate(request);
      std::lock_guard lock(impl->mutex);
      impl->Complete(*m, reply);
    });
  }

  // An allocate function wins over the URL. With neither, or on a transport error, a status other
  // than 200 or a reply that is not an object, the placement fails and the players get type 3.
  std::optional<json> Allocate(const json& request) {
    if (options.allocate) return options.allocate(request);
    if (options.allocatorUrl.empty()) return std::nullopt;
    httplib::Client client(options.allocatorUrl);
    client.set_connection_timeout(5);
    client.set_read_timeout(40);  // the supervisor waits up to 30 s for the sessions
    auto res = client.Post("/allocations", request.dump(), "application/json");
    if (!res || res->status != 200) return std::nullopt;
    auto reply = platform::json::Parse(res->body);
    if (!reply.ok() || !reply.value().is_object()) return std::nullopt;
    return std::move(reply).value();
  }

  void Complete(const Match& m, const std::optional<json>& reply) {
    for (auto& p : m.players) {
      p->stage = Stage::Done;
      p->match.reset();
      // This player closed the connection during placement; the others still get their result.
      if (!conns.count(p->peer.get())) continue;
      if (!reply) {
        // Back to Idle, so the player can search again on the same connection.
        p->stage = Stage::Idle;
        p->match.reset();
        Send(p, {{"type", 3}});
        continue;
      }
      namespace pj = platform::json;
      json players = json::array();
      // Each player gets the sessions of all players, while "arena" below is the player's own.
      for (const auto& s : pj::Get<pj::Array>(*reply, "player_sessions"))
        players.push_back({{"playerId", pj::Get<std::string>(s, "player_id", "")},
                           {"playerSessionId", pj::Get<std::string>(s, "player_session_id", "")}});
      json data = {{"players", players},
                   {"ipAddress", pj::Get<std::string>(*reply, "address", "127.0.0.1")},
                   {"port", pj::Get<int32_t>(*reply, "port", 0)},
                   {"gameSessionArn", pj::Get<std::string>(*reply, "session_id", "")},
                   {"arena", PlayerNumber(*p, "Arena")}};
      Send(p, {{"type", 2}, {"success", true}, {"data", data}});
      ++completions;
    }
  }

  void Post(std::function<void()> job) {
    std::lock_guard lock(jobMutex);
    jobs.push_back(std::move(job));
    jobReady.notify_one();
  }

  void Work() {
    while (true) {
      std::function<void()> job;
      {
        std::unique_lock lock(jobMutex);
        jobReady.wait(lock, [&] { return stopping || !jobs.empty(); });
        // Tested after the wait, so stopping ends the thread only once the queue is empty: jobs
        // already queued still run.
        if (jobs.empty()) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      // Runs outside jobMutex. Place holds the main mutex when it posts, and a job takes that
      // mutex, so running a job under jobMutex could deadlock the two threads.
      job();
    }
  }

  void Tick(double t) {
    std::lock_guard lock(mutex);
    now = t;
    // However far time jumps, a Tick sends at most one heartbeat. With a spacing of 1, ticks at
    // 0.5, 1.2 and 2.0 send only at 1.2, since 2.0 is just 0.8 later.
    if (now - lastHeartbeat >= options.heartbeatSeconds) {
      lastHeartbeat = now;
      for (auto& [p, c] : conns) Send(c, {{"type", -1}});
    }
    // Propose may run inside this loop because it changes players but does not add or remove
    // connections.
    for (auto& [p, c] : conns) {
      // Room members are left out, so they wait for a partner without a time limit.
      if (c->stage == Stage::Searching && c->kind != Kind::Room && now - c->searchingSince >= options.botWaitSeconds) {
        // A lone event player is proposed as Pvp, but Conn::kind stays Event, so the request still
        // carries the event attributes.
        Propose({c}, c->kind == Kind::Coop ? Kind::Coop : Kind::Pvp, false, options.acceptanceRequired);
        continue;
      }
      if ((c->stage == Stage::Proposed || c->stage == Stage::Accepted) && c->match &&
          now - c->match->proposedAt >= options.acceptWaitSeconds) {
        // The loop resets c->match as well, so this copy keeps the player list alive. Players who
        // had accepted also return to Idle, and the outer loop then finds them Idle and does not
        // time them out twice.
        auto m = c->match;
        for (auto& q : m->players) {
          q->match.reset();
          q->stage = Stage::Idle;
          Send(q, {{"type", 4}});
        }
        continue;
      }
      if (c->keptAlive && !c->askedSomething && !c->roomSent && now - c->openedAt >= options.roomGraceSeconds) {
        // At most one room is opened per connection.
        c->roomSent = true;
        int32_t code = 0;
        // A reservation is used once. If its room has gone in the meantime, the player gets a new
        // code instead.
        if (auto reserved = reservedFor.find(c->userId); reserved != reservedFor.end()) {
          if (rooms.count(reserved->second)) code = reserved->second;
          reservedFor.erase(reserved);
        }
        if (code == 0) code = NewRoomCode();
        c->roomCode = code;
        c->stage = Stage::Searching;
        c->kind = Kind::Room;
        c->searchingSince = now;
        Send(c, {{"type", 6}, {"success", true}, {"data", {{"room_code", code}}}});
        // Indexing adds a null entry for a new code, so a fresh room and an empty reserved one
        // take the same path: the creator waits in it.
        auto invited = rooms[code];
        if (!invited) {
          rooms[code] = c;
          continue;
        }
        // The invited player waits in it already: the creator comes first.
        rooms.erase(code);
        invited->kind = Kind::Room;
        // The creator has sent only keep-alives and named no mode, so the invited player's choice
        // counts.
        Propose({c, invited}, invited->roomCoop ? Kind::Coop : Kind::Pvp, true, false);
      }
    }
  }
};

std::optional<json> OngoingMatchFromRecords(const std::vector<std::string>& records, const std::string& userId) {
  for (const auto& text : records) {
    // Parsing without exceptions turns bad text into a value that is not an object, so it is
    // skipped like another user's record. The first record that yields an answer wins.
    const json r = json::parse(text, nullptr, false);
    if (!r.is_object() || r.value("user_id", json()) != userId) continue;
    if (auto answer = backend::local::RunningMatchAnswer(r)) return answer;
  }
  return std::nullopt;
}

MatchmakingStandIn::MatchmakingStandIn(MatchmakingStandInOptions options)
    : impl_(std::make_shared<Impl>(std::move(options))) {}

MatchmakingStandIn::~MatchmakingStandIn() { Stop(); }

platform::Result<uint16_t> MatchmakingStandIn::Start(uint16_t port) {
  platform::ws::TextServer::Handlers handlers;
  // Impl owns the server that stores these handlers; a shared pointer here would form a cycle and
  // keep Impl alive.
  std::weak_ptr<Impl> weak = impl_;
  handlers.on_open = [weak](std::shared_ptr<Peer> peer) {
    if (auto i = weak.lock()) i->OnOpen(peer);
  };
  handlers.on_message = [weak](std::shared_ptr<Peer> peer, std::string text) {
    if (auto i = weak.lock()) i->OnMessage(peer, text);
  };
  handlers.on_close = [weak](std::shared_ptr<Peer> peer) {
    if (auto i = weak.lock()) i->OnClose(peer);
  };
  auto bound = impl_->server.Start("/matchmaking", port, std::move(handlers));
  if (!bound.ok()) return bound.error();
  // Started only after the port is bound, so a failed Start leaves no thread to join. The bare
  // pointer holds because Stop joins the worker before impl_ is released.
  impl_->worker = std::thread([impl = impl_.get()] { impl->Work(); });
  return bound.value();
}

void MatchmakingStandIn::Stop() {
  // The order matters: the server stops first, then the worker finishes its queue, and only then
  // is the state cleared. The main mutex must not be held during the join, since jobs need it. A
  // running allocation delays the return.
  impl_->server.Stop();
  {
    std::lock_guard lock(impl_->jobMutex);
    impl_->stopping = true;
    impl_->jobReady.notify_all();
  }
  if (impl_->worker.joinable()) impl_->worker.join();
  std::lock_guard lock(impl_->mutex);
  for (auto& [p, c] : impl_->conns) c->match.reset();  // matches hold their players
  impl_->conns.clear();
  impl_->rooms.clear();
  impl_->reservedFor.clear();
}

uint16_t MatchmakingStandIn::port() const { return impl_->server.port(); }
std::string MatchmakingStandIn::Endpoint() const {
  return "ws://127.0.0.1:" + std::to_string(port()) + "/matchmaking";
}

void MatchmakingStandIn::Tick(double nowSeconds) { impl_->Tick(nowSeconds); }

// Queued behind earlier switches: SetSwitch(Fail, 2) and then SetSwitch(Drop) fail two searches
// and drop the third.
void MatchmakingStandIn::SetSwitch(Switch s, int searches) {
  std::lock_guard lock(impl_->mutex);
  impl_->switches.emplace_back(s, searches);
}

int32_t MatchmakingStandIn::ReserveRoom(const std::string& creator) {
  std::lock_guard lock(impl_->mutex);
  const int32_t code = impl_->NewRoomCode();
  // The null entry keeps the code from being drawn again and lets the first member who joins wait
  // in the room.
  impl_->rooms[code] = nullptr;
  if (!creator.empty()) impl_->reservedFor[creator] = code;
  return code;
}

void MatchmakingStandIn::ReleaseRoom(int32_t roomCode) {
  std::lock_guard lock(impl_->mutex);
  // Only an empty room is removed; a member already waiting keeps theirs. The creator's
  // reservation goes in both cases.
  if (auto room = impl_->rooms.find(roomCode); room != impl_->rooms.end() && !room->second) impl_->rooms.erase(room);
  for (auto r = impl_->reservedFor.begin(); r != impl_->reservedFor.end();)
    r = r->second == roomCode ? impl_->reservedFor.erase(r) : std::next(r);
}

// Returns a copy made under the lock, so the caller can read it while the server goes on
// receiving.
std::vector<std::string> MatchmakingStandIn::Received() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received;
}
size_t MatchmakingStandIn::KeepAlivesReceived() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->keepAlives;
}
int MatchmakingStandIn::CompletionsSent() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->completions;
}
std::vector<json> MatchmakingStandIn::Allocations() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->allocations;
}
size_t MatchmakingStandIn::OpenConnections() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->conns.size();
}
size_t MatchmakingStandIn::Waiting() const {
  std::lock_guard lock(impl_->mutex);
  size_t n = 0;
  // Counts members waiting in rooms as well as random searches, since both are in Searching.
  for (auto& [p, c] : impl_->conns) n += c->stage == Stage::Searching;
  return n;
}

}  // namespace network::matchmaking::local
