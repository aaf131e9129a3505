/*
 * Runs a small social service over a text websocket, with users, friendships and friend requests
 * in SQLite and with presence, invitations and counters in memory. Start hands the server three
 * handlers, and each locks Impl's mutex before it works on the shared state. OnOpen checks the
 * token and registers the connection, OnMessage passes each text to Handle, and OnClose removes
 * the connection. A change is written first and then pushed as freshly built friend lists, so the
 * lists show the new state. The public setters and accessors take the same mutex, which is not
 * recursive, so code that already holds it must use Impl's helpers instead.
 */
#include "network/social/local/social_stand_in.h"

#include "backend/local/sqlite_db.h"
#include "platform/base/json.h"

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

namespace network::social::local {

using nlohmann::json;
using Peer = platform::ws::TextServer::Peer;

namespace {

// The stand-in's store and its tables.
class Db : public backend::local::SqliteDb {
 public:
  // Creating the tables only when absent lets a database file from an earlier run be opened again
  // with its data. A friendship is one row in either order: (x, y) and (y, x) are different keys,
  // so each reader has to look at both columns.
  explicit Db(const std::string& path) : SqliteDb(path) {
    Exec("CREATE TABLE IF NOT EXISTS users(id TEXT PRIMARY KEY, name TEXT, avatar INTEGER, trophy INTEGER)");
    Exec("CREATE TABLE IF NOT EXISTS friends(a TEXT, b TEXT, PRIMARY KEY(a, b))");
    Exec("CREATE TABLE IF NOT EXISTS requests(sender TEXT, receiver TEXT, expires INTEGER, PRIMARY KEY(sender, receiver))");
  }
};

// Turns %XX into one byte and copies everything else as it is. "%4a" gives 4 * 16 + 10 = 74, the
// letter J. A percent sign without two hex digits after it stays in the text, so "100%" and "%zz"
// come out unchanged. A plus sign is not turned into a space.
std::string PercentDecode(std::string_view v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    // Both digits must lie inside the view: for "%41" at i = 0, index 2 is the last one and
    // passes, while "%4" is copied literally.
    if (v[i] == '%' && i + 2 < v.size()) {
      auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
      };
      int hi = hex(v[i + 1]), lo = hex(v[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        // Skips the two digits; the loop's own increment then steps past the percent sign.
        i += 2;
        continue;
      }
    }
    out += v[i];
  }
  return out;
}

// Reads the part after the question mark into a map. "/social?user_id=a%26b&current_page=3" gives
// user_id "a&b" and current_page "3". A piece without an equals sign is ignored, and a repeated
// key keeps its last value.
std::map<std::string, std::string> Query(const std::string& target) {
  std::map<std::string, std::string> out;
  auto q = target.find('?');
  if (q == std::string::npos) return out;
  std::string_view rest(target);
  rest.remove_prefix(q + 1);
  while (!rest.empty()) {
    auto amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    auto eq = pair.find('=');
    // Decoding comes after the split, so an encoded "&" or "=" inside a value cannot be taken for
    // a separator.
    if (eq != std::string_view::npos) out[PercentDecode(pair.substr(0, eq))] = PercentDecode(pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return out;
}

// Wall-clock time rather than a steady clock, because expiry times are stored in the database and
// must still make sense after a restart.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// An invitation lives only in memory, from CreateMatch until the receiver answers or the sender
// cancels. It keeps the room code so that a refusal or a cancel can release that room.
struct Invitation {
  std::string from, to, gameMode;
  int32_t room = 0;
};

}  // namespace

struct SocialStandIn::Impl {
  SocialStandInOptions options;
  platform::ws::TextServer server;
  mutable std::mutex mutex;  // guards everything below
  std::unique_ptr<Db> db;
  struct Connection {
    std::string user;
    int32_t page = 0;
    bool offline = false;
  };
  // Every accepted connection that has not closed yet, including older ones of a user who has
  // connected again. Page and offline belong to a connection, not to the user.
  std::map<std::shared_ptr<Peer>, Connection> peers;
  std::map<std::string, size_t> openings;
  // Texts by user id, which for a refused connection is the id it claimed.
  std::map<std::string, std::vector<std::string>> received;
  std::vector<std::string> targets;
  std::vector<Invitation> invitations;
  bool answerPings = true, refuseTokens = false, silent = false, stopping = false;
  std::map<std::string, size_t> sentTo;
  int32_t nextRoom = 100000;

  // ---- helpers (mutex held) ----
  // A user's newest connection is the one that counts: presence and pushes
  // go to it alone, so a connection the phone already gave up gets nothing.
  std::map<std::string, std::shared_ptr<Peer>> current;
  // Refused connections and the id each one claimed, kept until they close so that texts still
  // arriving from them can be recorded.
  std::map<std::shared_ptr<Peer>, std::string> refused;

  // Holds one connection at most, or none for a user who is not connected.
  std::vector<std::shared_ptr<Peer>> PeersOf(const std::string& user) const {
    auto it = current.find(user);
    if (it == current.end()) return {};
    return {it->second};
  }
  // The pointer leads into the peers map, so it is good only while the mutex is held and that
  // entry stays. Null means the user is not connected.
  const Connection* Presence(const std::string& user) const {
    auto it = current.find(user);
    if (it == current.end()) return nullptr;
    auto c = peers.find(it->second);
    return c == peers.end() ? nullptr : &c->second;
  }
  // Every outgoing text passes here, which is what makes the silent switch and the counter
  // complete. A peer that is refused or already removed gets nothing, and a text held back by the
  // switch is not counted.
  void Send(const std::shared_ptr<Peer>& peer, const std::string& text) {
    auto it = peers.find(peer);
    if (silent || it == peers.end()) return;
    ++sentTo[it->second.user];
    peer->Send(text);
  }
  void SendTo(const std::string& user, const json& message) {
    const std::string text = message.dump();
    for (auto& p : PeersOf(user)) Send(p, text);
  }
  void Error(const std::shared_ptr<Peer>& peer, const std::string& text) {
    Send(peer, json{{"type", -1}, {"data", {{"error", text}}}}.dump());
  }
  // An id without a row still gives a complete object, with an empty name and zeros, so a
  // friendship whose user was never added does not break the list. The columns come back as text
  // in the order id, name, avatar, trophy, hence index 3 for the trophy and 2 for the avatar.
  json UserData(const std::string& id) {
    auto rows = db->Query("SELECT id, name, avatar, trophy FROM users WHERE id=?", {id});
    if (rows.empty()) return json{{"id", id}, {"name", ""}, {"trophy", 0}, {"avatar_index", 0}};
    return json{{"id", rows[0][0]},
                {"name", rows[0][1]},
                {"trophy", std::stoi(rows[0][3])},
                {"avatar_index", std::stoi(rows[0][2])}};
  }
  bool KnownUser(const std::string& id) { return !db->Query("SELECT id FROM users WHERE id=?", {id}).empty(); }
  bool AreFriends(const std::string& a, const std::string& b) {
    return !db->Query("SELECT a FROM friends WHERE (a=? AND b=?) OR (a=? AND b=?)", {a, b, b, a}).empty();
  }
  // A friendship may be stored in either order, so both columns are searched. UNION also removes
  // the duplicate if both (x, y) and (y, x) exist, and the sort gives lists a steady order.
  std::vector<std::string> FriendsOf(const std::string& u) {
    std::vector<std::string> out;
    for (auto& r : db->Query("SELECT b FROM friends WHERE a=? UNION SELECT a FROM friends WHERE b=? ORDER BY 1", {u, u}))
      out.push_back(r[0]);
    return out;
  }
  // Only the sender of an open invitation counts as waiting, not the player who was invited.
  bool Waiting(const std::string& u) const {
    for (const auto& i : invitations)
      if (i.from == u) return true;
    return false;
  }
  // Builds the whole list anew from the database, the presence and the invitations. Nothing is
  // cached, so a change has to be in place before this runs.
  json FriendList(const std::string& u) {
    json friends = json::array(), requests = json::array();
    for (const auto& f : FriendsOf(u)) {
      const Connection* c = Presence(f);
      friends.push_back({{"is_online", c != nullptr && !c->offline},
                         {"is_in_match", c != nullptr && c->page == 2},
                         {"is_waiting_for_match", Waiting(f)},
                         {"user_data", UserData(f)}});
    }
    // Expired requests are left out of the list but not deleted here. The casts make SQLite
    // compare both times as numbers; as text, "9" would rank above "10".
    const std::string now = std::to_string(NowMs());
    for (auto& r : db->Query("SELECT sender, receiver, expires FROM requests WHERE (sender=? OR receiver=?) AND "
                             "CAST(expires AS INTEGER) > CAST(? AS INTEGER) ORDER BY sender, receiver",
                             {u, u, now})) {
      // The user data is always that of the other side: the receiver when this user sent the
      // request, the sender otherwise.
      const bool sender = r[0] == u;
      requests.push_back({{"is_sender", sender},
                          {"expires_at", std::stoll(r[2])},
                          {"user_data", UserData(sender ? r[1] : r[0])}});
    }
    return json{{"type", 4}, {"data", {{"friends", friends}, {"friend_requests", requests}}}};
  }
  void PushList(const std::string& u) {
    // Skips the queries behind the list when nobody is connected to receive it.
    if (!PeersOf(u).empty()) SendTo(u, FriendList(u));
  }
  // The user and every friend of theirs see the change.
  void PushAround(const std::string& u) {
    PushList(u);
    for (const auto& f : FriendsOf(u)) PushList(f);
  }

  // ---- handlers (server thread) ----
  void OnOpen(const std::shared_ptr<Peer>& peer) {
    std::lock_guard g(mutex);
    // Stop has already cleared the maps; registering a peer now would hold on to it again and keep
    // the server from ending.
    if (stopping) return;
    const std::string target = peer->Target();
    auto q = Query(target);
    // Cuts the target at the token, so the token and whatever follows it are never stored. Without
    // a token the search gives npos and the whole target is kept.
    std::string shown = target.substr(0, target.find("token="));
    targets.push_back(shown + (target.find("token=") == std::string::npos ? "" : "token=***"));
    const std::string user = q["user_id"];
    // With the refuse switch on, or without a token hook, the account stays empty, so no
    // connection is accepted.
    const std::string account = refuseTokens || !options.tokenAccount ? "" : options.tokenAccount(q["token"]);
    // The test for an empty user is needed by itself: an invalid token gives an empty account,
    // which would equal a missing user_id.
    if (user.empty() || account != user) {
      refused[peer] = user;
      peer->Close(4001);
      return;
    }
    // A first connection creates the user, with the id as the name until sync_data or AddUser
    // replaces the row.
    if (!KnownUser(user)) db->Query("INSERT INTO users VALUES(?, ?, 0, 0)", {user, user});
    Connection c{user, 0, false};
    // stoi throws on a missing, non-numeric or too large page, and the connection then starts on
    // page 0 instead of being refused.
    try {
      c.page = std::stoi(q["current_page"]);
    } catch (...) {
      c.page = 0;
    }
    peers[peer] = c;
    // From here the new connection stands for the user. An older one stays in peers until it
    // closes, but gets no more pushes.
    current[user] = peer;
    ++openings[user];
    PushAround(user);
  }

  void OnClose(const std::shared_ptr<Peer>& peer) {
    std::lock_guard g(mutex);
    refused.erase(peer);
    auto it = peers.find(peer);
    if (it == peers.end()) return;
    const std::string user = it->second.user;
    peers.erase(it);
    auto cur = current.find(user);
    // Presence ends only with the newest connection. If a phone opens B before A's close arrives,
    // current already holds B, so closing A changes nothing that friends can see.
    if (cur != current.end() && cur->second == peer) {
      current.erase(cur);
      PushAround(user);
    }
  }

  // Catches what the JSON accessors throw, so one bad text costs its sender an error answer and
  // nothing more. An opponent_id that is a number ends up here, for example.
  void OnMessage(const std::shared_ptr<Peer>& peer, const std::string& text) {
    std::lock_guard g(mutex);
    try {
      Handle(peer, text);
    } catch (const std::exception&) {  // a value of the wrong kind
      Error(peer, "Malformed message");
    }
  }

  // Runs with the mutex held by OnMessage. The text is recorded before it is parsed, so malformed
  // texts show up in Received as well.
  void Handle(const std::shared_ptr<Peer>& peer, const std::string& text) {
    if (auto r = refused.find(peer); r != refused.end()) return received[r->second].push_back(text);
    auto it = peers.find(peer);
    if (it == peers.end()) return;
    const std::string me = it->second.user;
    received[me].push_back(text);
    auto parsed = platform::json::Parse(text);
    json m = parsed.ok() ? std::move(parsed).value() : json();
    // The order matters: contains is meaningful only on an object, and each kind is tested only
    // after the key is known to exist.
    if (!m.is_object() || !m.contains("type") || !m["type"].is_string() || !m.contains("data") ||
        !m["data"].is_object()) {
      Error(peer, "Malformed message");
      return;
    }
    const std::string type = m["type"];
    const json& d = m["data"];
    // Missing or wrongly typed fields read as an empty string here and as false in flag. The
    // contains test must come first, because a const json may not be indexed with an absent key.
    auto text_of = [&](const char* k) { return d.contains(k) && d[k].is_string() ? d[k].get<std::string>() : ""; };
    auto flag = [&](const char* k) { return d.contains(k) && d[k].is_boolean() && d[k].get<bool>(); };
    if (type == "__ping__") {
      if (answerPings) Send(peer, R"({"type":-2})");
    } else if (type == "page_update") {
      auto page = platform::json::As<int32_t>(d.contains("page_number") ? d["page_number"] : json(0), "page_number");
      if (!page.ok()) return Error(peer, "Malformed message: " + page.error().message);
      // A page update also ends the offline state, which is how a client that resumes on the same
      // connection becomes visible again.
      it->second.page = page.value();
      it->second.offline = false;
      PushAround(me);
    } else if (type == "offline") {
      it->second.offline = true;
      PushAround(me);
    } else if (type == "sync_data" && d.contains("user_data") && d["user_data"].is_object()) {
      // The row is written under the connection's own user id, whatever id the data carries. The
      // whole row is replaced, so a missing name becomes empty and a missing number becomes 0.
      const json& u = d["user_data"];
      // Numbers out of range or of another kind are refused, not cast.
      const auto name = platform::json::As<std::string>(u.contains("name") ? u["name"] : json(""), "name");
      const auto avatar = platform::json::As<int32_t>(u.contains("avatar_index") ? u["avatar_index"] : json(0), "avatar_index");
      const auto trophy = platform::json::As<int32_t>(u.contains("trophy") ? u["trophy"] : json(0), "trophy");
      for (const auto* e : {name.ok() ? nullptr : &name.error(), avatar.ok() ? nullptr : &avatar.error(),
                            trophy.ok() ? nullptr : &trophy.error()})
        if (e) return Error(peer, "Malformed message: " + e->message);
      db->Query("INSERT OR REPLACE INTO users VALUES(?, ?, ?, ?)",
                {me, name.value(), std::to_string(avatar.value()), std::to_string(trophy.value())});
      PushAround(me);
    } else if (type == "add_friend") {
      AddFriend(peer, me, text_of("user_id"), flag("is_bot"));
    } else if (type == "respond_friend_request") {
      const std::string other = text_of("user_id");
      // The request must run from the other user to this one, so a sender cannot accept their own
      // request.
      if (db->Query("SELECT sender FROM requests WHERE sender=? AND receiver=?", {other, me}).empty())
        return Error(peer, "No such friend request");
      // The request goes away whether it is accepted or not; only an acceptance adds the
      // friendship.
      db->Query("DELETE FROM requests WHERE sender=? AND receiver=?", {other, me});
      if (flag("is_accepted")) db->Query("INSERT OR IGNORE INTO friends VALUES(?, ?)", {other, me});
      SendTo(other, json{{"type", 1}, {"data", {{"user_id", me}, {"is_accepted", flag("is_accepted")}}}});
      PushAround(me);
      PushAround(other);
    } else if (type == "cancel_friend_request") {
      const std::string other = text_of("user_id");
      db->Query("DELETE FROM requests WHERE sender=? AND receiver=?", {me, other});
      SendTo(other, json{{"type", 3}, {"data", {{"user_id", me}}}});
      // Only the two players see a request in their lists, so their friends need no push.
      PushList(me);
      PushList(other);
    } else if (type == "remove_friend") {
      const std::string other = text_of("user_id");
      if (!AreFriends(me, other)) return Error(peer, "Not friends");
      // Deletes both orders, since the row may have been stored from either side. After this
      // neither appears in the other's FriendsOf, so both need their own PushAround below.
      db->Query("DELETE FROM friends WHERE (a=? AND b=?) OR (a=? AND b=?)", {me, other, other, me});
      SendTo(me, json{{"type", 2}, {"data", {{"user_id", other}}}});
      SendTo(other, json{{"type", 2}, {"data", {{"user_id", me}}}});
      PushAround(me);
      PushAround(other);
    } else if (type == "create_match") {
      CreateMatch(peer, me, d);
    } else if (type == "respond_match_request") {
      const std::string inviter = text_of("user_id");
      for (auto i = invitations.begin(); i != invitations.end(); ++i) {
        if (i->from != inviter || i->to != me) continue;
        // Copied before the erase, which destroys the element. The return inside the loop also
        // matters, because the iterator is no longer valid.
        const Invitation inv = *i;
        invitations.erase(i);
        const bool accepted = flag("is_accepted");
        // An accepted invitation keeps its room for the match; only a refusal gives the code back.
        if (!accepted && options.releaseRoom) options.releaseRoom(inv.room);
        SendTo(inviter, json{{"type", 6}, {"data", {{"user_id", me}, {"is_accepted", accepted}}}});
        PushAround(inviter);
        return;
      }
      Error(peer, "No such invitation");
    } else if (type == "cancel_match_request") {
      for (auto i = invitations.begin(); i != invitations.end(); ++i) {
        if (i->from != me) continue;
        // The copy keeps the room and the receiver for the steps after the erase. With no open
        // invitation the loop ends without an answer or an error.
        const Invitation inv = *i;
        invitations.erase(i);
        if (options.releaseRoom) options.releaseRoom(inv.room);
        SendTo(inv.to, json{{"type", 7}});
        PushAround(me);
        return;
      }
    } else if (type != "online") {
      // A sync_data without a user_data object also ends here, because its branch tests for both.
      // "online" is accepted and does nothing.
      Error(peer, "Unknown message type");
    }
  }

  void AddFriend(const std::shared_ptr<Peer>& peer, const std::string& me, const std::string& other, bool bot) {
    if (bot) {  // the bot never answers; the request is confirmed and forgotten
      Send(peer, json{{"type", 8}, {"data", {{"user_id", "BotUserID"}}}}.dump());
      return;
    }
    // Rejects an empty id, the user's own id and unknown ids before anything is written.
    if (other.empty() || other == me || !KnownUser(other)) return Error(peer, "User not found");
    if (AreFriends(me, other)) return Error(peer, "Already friends");
    // A request in either direction blocks a new one, so two players cannot have crossing
    // requests.
    if (!db->Query("SELECT sender FROM requests WHERE (sender=? AND receiver=?) OR (sender=? AND receiver=?)",
                   {me, other, other, me})
             .empty())
      return Error(peer, "Friend request already pending");
    // The expiry is fixed at sending time; the default lifetime of 7 * 24 * 3600 * 1000 adds
    // 604800000 ms.
    db->Query("INSERT INTO requests VALUES(?, ?, ?)", {me, other, std::to_string(NowMs() + options.requestLifetimeMs)});
    Send(peer, json{{"type", 8}, {"data", {{"user_id", other}}}}.dump());
    json user = UserData(me);
    SendTo(other, json{{"type", 0}, {"data", {{"user", {{"id", me}, {"name", user["name"]}, {"avatar_index", user["avatar_index"]}}}}}});
    PushList(me);
    PushList(other);
  }

  // All checks come before the room is reserved, so a refused invitation never takes a code. The
  // friend must be connected, not offline, not on page 2 and not waiting on an invitation of their
  // own, and the sender may have only one open.
  void CreateMatch(const std::shared_ptr<Peer>& peer, const std::string& me, const json& d) {
    const std::string other = d.value("opponent_id", "");
    const std::string mode = d.value("game_mode", "");
    if (mode != "pvp" && mode != "coop") return Error(peer, "Unknown game mode");
    if (!AreFriends(me, other)) return Error(peer, "Not friends");
    const Connection* c = Presence(other);
    if (!c || c->offline || c->page == 2 || Waiting(other)) return Error(peer, "Friend is not available");
    if (Waiting(me)) return Error(peer, "Invitation already sent");
    // Without a hook the codes count up from 100000, so the first two are 100000 and 100001. Zero
    // or less from the hook means that no room was free.
    const int32_t room = options.reserveRoom ? options.reserveRoom(mode, me) : nextRoom++;
    if (room <= 0) return Error(peer, "No room available");
    invitations.push_back({me, other, mode, room});
    json playerData = d.contains("player_data") && d["player_data"].is_object() ? d["player_data"] : json::object();
    SendTo(other, json{{"type", 5}, {"data", {{"room_code", room}, {"game_mode", mode}, {"user", playerData}}}});
    PushAround(me);
  }
};

SocialStandIn::SocialStandIn(SocialStandInOptions options) : impl_(std::make_shared<Impl>()) {
  impl_->options = std::move(options);
  impl_->db = std::make_unique<Db>(impl_->options.databasePath);
}

SocialStandIn::~SocialStandIn() { Stop(); }

platform::Result<uint16_t> SocialStandIn::Start() {
  // The handlers hold weak pointers because Impl owns the server and the server keeps the
  // handlers. Strong ones would form a cycle, and Impl would never be freed.
  std::weak_ptr<Impl> weak = impl_;
  platform::ws::TextServer::Handlers h;
  h.on_open = [weak](std::shared_ptr<Peer> p) {
    if (auto i = weak.lock()) i->OnOpen(p);
  };
  h.on_message = [weak](std::shared_ptr<Peer> p, std::string text) {
    if (auto i = weak.lock()) i->OnMessage(p, text);
  };
  h.on_close = [weak](std::shared_ptr<Peer> p) {
    if (auto i = weak.lock()) i->OnClose(p);
  };
  return impl_->server.Start(impl_->options.path, impl_->options.port, std::move(h));
}

void SocialStandIn::Stop() {
  // The server runs until every peer object is gone, so let go of ours first.
  {
    std::lock_guard g(impl_->mutex);
    // Set under the same lock that clears the maps, so no connection can slip in between. It is
    // never set back, so one object serves a single run.
    impl_->stopping = true;
    impl_->peers.clear();
    impl_->current.clear();
    impl_->refused.clear();
  }
  // Called without the lock, since a handler still running on the server's thread needs it to
  // finish. A late OnClose finds its peer gone and pushes nothing.
  impl_->server.Stop();
}

std::string SocialStandIn::Endpoint() const {
  // The port is read from the server, because the option may be 0 for a free one; call this after
  // Start.
  return "ws://127.0.0.1:" + std::to_string(impl_->server.port()) + impl_->options.path;
}

// Replaces an existing row. It pushes nothing, so connected players see the change only with their
// next list.
void SocialStandIn::AddUser(const std::string& id, const std::string& name, int32_t avatarIndex, int32_t trophy) {
  std::lock_guard g(impl_->mutex);
  impl_->db->Query("INSERT OR REPLACE INTO users VALUES(?, ?, ?, ?)",
                   {id, name, std::to_string(avatarIndex), std::to_string(trophy)});
}

void SocialStandIn::AddFriendship(const std::string& a, const std::string& b) {
  std::lock_guard g(impl_->mutex);
  impl_->db->Query("INSERT OR IGNORE INTO friends VALUES(?, ?)", {a, b});
}

platform::Result<void> SocialStandIn::LoadFixture(const std::string& path) {
  std::ifstream in(path);
  // Parsing without exceptions turns a missing file or broken JSON into a discarded value, which
  // the object test below reports as a failure.
  json f = json::parse(in, nullptr, false);
  if (!f.is_object()) return platform::Fail("social.fixture", path + " is not a JSON object");
  for (const auto& u : f.value("users", json::array())) {
    if (!u.is_object()) continue;
    // AddUser and AddFriendship lock for themselves, so the mutex must not be held here.
    AddUser(u.value("id", ""), u.value("name", ""), u.value("avatar_index", 0), u.value("trophy", 0));
  }
  for (const auto& p : f.value("friends", json::array()))
    if (p.is_array() && p.size() == 2 && p[0].is_string() && p[1].is_string()) AddFriendship(p[0], p[1]);
  return platform::Ok();
}

void SocialStandIn::SetAnswerPings(bool answer) {
  std::lock_guard g(impl_->mutex);
  impl_->answerPings = answer;
}

void SocialStandIn::SetSilent(bool silent) {
  std::lock_guard g(impl_->mutex);
  impl_->silent = silent;
}

size_t SocialStandIn::SentTo(const std::string& userId) const {
  std::lock_guard g(impl_->mutex);
  auto it = impl_->sentTo.find(userId);
  return it == impl_->sentTo.end() ? 0 : it->second;
}

void SocialStandIn::DropAll() {
  std::lock_guard g(impl_->mutex);
  for (auto& [p, c] : impl_->peers) p->Drop();
}

void SocialStandIn::SetRefuseTokens(bool refuse) {
  std::lock_guard g(impl_->mutex);
  impl_->refuseTokens = refuse;
}

size_t SocialStandIn::OpenConnections(const std::string& userId) const {
  std::lock_guard g(impl_->mutex);
  size_t n = 0;
  // Counts all registered connections, including older ones that presence ignores, so a user who
  // has just reconnected may show 2.
  for (const auto& [p, c] : impl_->peers) n += c.user == userId ? 1 : 0;
  return n;
}

size_t SocialStandIn::Openings(const std::string& userId) const {
  std::lock_guard g(impl_->mutex);
  auto it = impl_->openings.find(userId);
  return it == impl_->openings.end() ? 0 : it->second;
}

std::vector<std::string> SocialStandIn::Received(const std::string& userId) const {
  std::lock_guard g(impl_->mutex);
  auto it = impl_->received.find(userId);
  return it == impl_->received.end() ? std::vector<std::string>{} : it->second;
}

int32_t SocialStandIn::Page(const std::string& userId) const {
  std::lock_guard g(impl_->mutex);
  const auto* c = impl_->Presence(userId);
  return c ? c->page : -1;
}

bool SocialStandIn::Offline(const std::string& userId) const {
  std::lock_guard g(impl_->mutex);
  const auto* c = impl_->Presence(userId);
  return c && c->offline;
}

std::vector<std::string> SocialStandIn::Friends(const std::string& userId) const {
  std::lock_guard g(impl_->mutex);
  return impl_->FriendsOf(userId);
}

std::vector<std::string> SocialStandIn::LastTargets() const {
  std::lock_guard g(impl_->mutex);
  return impl_->targets;
}

}  // namespace network::social::local
