// The match server supervisor: the fleet manager of one machine, for
// scripts/play and the tests. It keeps a warm pool of ready match servers on
// free ports, answers their sidecar calls itself (one loopback sidecar per
// process), and places sessions on them:
//
//   mtd_supervisor [--warm N] [--max M] [--placements-per-second N]
//                  [--control-port P] [--base-port B]
//                  [--server PATH] [--logs DIR] [-- server options]
//
// The control port and the sidecars are a loopback control plane: they take
// no credentials, so any process of the machine may place a session. How
// often placements are taken is bounded (--placements-per-second, a burst of
// as many): one beyond it is answered 429, as it would hold a ready server
// for up to 30 s.
//
// POST /allocations on 127.0.0.1:P with {"matchmaker_data": "<JSON text>",
// "game_properties": {...}, "players": ["user id", ...]} answers
// {"address", "port", "session_id", "player_sessions": [{"player_id",
// "player_session_id"}]}, or 503 when every process is busy and the maximum
// is reached. A ready process is marked allocated and a replacement started
// (once the placement is taken, while another process is ready); with none
// ready a process is started holding the session. The answer comes
// once the process has accepted every player session of the allocation (its
// POST /accept), so a player who joins at once is taken; a process that ends
// its session (POST /shutdown) or exits first, or does not accept within
// 30 s, gets a 503 instead. A ready process's
// GET /gameserver?wait=S is held until it is placed (up to 20 s), so the
// placement reaches it at once. Exited
// processes are reaped, one silent for 10 s is killed and replaced, and on
// SIGTERM every match is ended the forced way (SIGTERM to each server).
#include <fmt/format.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/command_line.h"
#include "apps/end_with_parent.h"
#include "platform/base/json.h"
#include "platform/net/bounded_http_server.h"
#include "platform/net/free_ports.h"

extern char** environ;

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;
// The control port and the sidecars read each request within the bounds of
// every HTTP server of the programs (a request line of 100 MB was buffered whole).
using HttpServer = platform::net::BoundedServer<httplib::Server>;

constexpr double kSilentSeconds = 10;
// The longest a process's /gameserver call is held.
constexpr double kMaxHoldSeconds = 20;
// How long an allocation waits for its process to accept the player sessions.
constexpr auto kAcceptWait = std::chrono::seconds(30);

struct Options {
  int placementsPerSecond = 10;
  int warm = 1;
  int max = 4;
  int controlPort = 9400;
  int basePort = 30000;
  std::string server = MTD_SERVER_PATH;
  std::string logFolder = ".";
  std::vector<std::string> serverArgs;
};

// A body read as JSON as every reader of outside bytes reads it (nesting
// within the depth limit, no NUL byte); anything else reads as discarded.
json ParseBody(std::string_view text) {
  auto doc = platform::json::Parse(text);
  return doc ? std::move(doc).value() : json(json::value_t::discarded);
}

// Placements taken at most `perSecond` a second, a burst of as many.
class PlacementRate {
 public:
  explicit PlacementRate(int perSecond) : perSecond_(perSecond), tokens_(perSecond) {}
  // False when the bound is reached; caller holds the supervisor's lock.
  bool Take() {
    const auto now = Clock::now();
    tokens_ = std::min<double>(perSecond_, tokens_ + std::chrono::duration<double>(now - last_).count() * perSecond_);
    last_ = now;
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
  }
  void Refuse(httplib::Response& res) const {
    res.status = 429;
    res.set_header("Retry-After", "1");
    res.set_content(json{{"error", fmt::format("placements are limited to {} a second", perSecond_)}}.dump(),
                    "application/json");
  }

 private:
  int perSecond_;
  double tokens_;
  Clock::time_point last_ = Clock::now();
};

std::string RandomId(const char* prefix) {
  static std::mt19937_64 rng(std::random_device{}());
  return fmt::format("{}-{:016x}", prefix, rng());
}

// The player sessions of one allocation and which of them the process
// accepted. Shared with the waiting answer, which may outlive the process.
struct Placement {
  std::set<std::string> expected, accepted;
  bool failed = false;  // the process ended or went before accepting them
  bool done() const { return failed || accepted == expected; }
};

// One match server process and the sidecar that answers it.
struct Process {
  pid_t pid = -1;
  int port = 0;
  std::string state = "Starting";  // Starting, Ready, Allocated, Shutdown
  json annotations = json::object();
  std::shared_ptr<Placement> placement;
  Clock::time_point lastContact = Clock::now();
  std::unique_ptr<HttpServer> sidecar;
  std::thread thread;
  int sidecarPort = 0;
  bool exited = false;
};

class Supervisor {
 public:
  explicit Supervisor(Options o) : options_(std::move(o)), placements_(options_.placementsPerSecond) {}

  int Run() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    HttpServer control;
    control.Post("/allocations", [this](const httplib::Request& req, httplib::Response& res) { Allocate(req, res); });
    control.Get("/processes", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      json list = json::array();
      for (const auto& p : processes_) list.push_back({{"pid", p->pid}, {"port", p->port}, {"state", p->state}});
      res.set_content(list.dump(), "application/json");
    });
    if (!control.bind_to_port("127.0.0.1", options_.controlPort) || !control.DeepenBacklog()) {
      fmt::print(stderr, "mtd_supervisor: cannot listen on 127.0.0.1:{}\n", options_.controlPort);
      return 1;
    }
    std::thread controlThread([&] { control.listen_after_bind(); });
    fmt::print("supervisor listening on 127.0.0.1:{}\n", options_.controlPort);
    std::fflush(stdout);
    timespec tick{0, 100 * 1000 * 1000};
    while (true) {
      const int sig = sigtimedwait(&set, nullptr, &tick);
      if (sig == SIGTERM || sig == SIGINT) break;
      std::vector<std::unique_ptr<Process>> dead;
      {
        std::lock_guard lock(mutex_);
        dead = Reap();
        TopUp();
      }
      // Outside the lock: a sidecar's handler may be waiting for it.
      for (auto& p : dead) StopSidecar(*p);
    }
    control.stop();
    controlThread.join();
    EndAll();
    return 0;
  }

 private:
  // Starts a process, holding `session` when given. Caller holds the lock.
  Process* Start(const json* session) {
    auto p = std::make_unique<Process>();
    Process* raw = p.get();
    p->sidecar = std::make_unique<HttpServer>();
    auto touch = [this, raw] {
      std::lock_guard lock(mutex_);
      raw->lastContact = Clock::now();
    };
    p->sidecar->Post("/ready", [this, raw, touch](const httplib::Request&, httplib::Response& res) {
      touch();
      std::lock_guard lock(mutex_);
      if (raw->state == "Starting") raw->state = "Ready";
      res.set_content("{}", "application/json");
    });
    p->sidecar->Post("/health", [touch](const httplib::Request&, httplib::Response& res) {
      touch();
      res.set_content("{}", "application/json");
    });
    p->sidecar->Post("/allocate", [this, raw, touch](const httplib::Request& req, httplib::Response& res) {
      touch();
      const json body = ParseBody(req.body);
      std::lock_guard lock(mutex_);
      if (!body.is_object()) {
        res.status = 400;
        return;
      }
      // A process that holds its session from the start reports it; any
      // other allocation here places a session on a ready server.
      if (raw->state != "Allocated" && !placements_.Take()) return placements_.Refuse(res);
      raw->annotations = body;
      raw->state = "Allocated";
      res.set_content("{}", "application/json");
    });
    // The process took a player session: its status becomes ACTIVE, and the
    // allocation waiting for it may be answered.
    p->sidecar->Post("/accept", [this, raw, touch](const httplib::Request& req, httplib::Response& res) {
      touch();
      const json body = ParseBody(req.body);
      if (!body.is_object() || !body.contains("player_session_id") || !body["player_session_id"].is_string()) {
        res.status = 400;
        return;
      }
      const std::string id = body["player_session_id"];
      std::lock_guard lock(mutex_);
      if (raw->placement && raw->placement->expected.count(id)) raw->placement->accepted.insert(id);
      auto listed = raw->annotations.find("session.player_sessions");
      if (listed != raw->annotations.end() && listed->is_string()) {
        json sessions = ParseBody(listed->get<std::string>());
        if (sessions.is_array()) {
          for (auto& s : sessions)
            if (s.is_object() && s.value("player_session_id", "") == id) s["status"] = "ACTIVE";
          *listed = sessions.dump();
        }
      }
      accepted_.notify_all();
      res.set_content("{}", "application/json");
    });
    p->sidecar->Post("/shutdown", [this, raw, touch](const httplib::Request&, httplib::Response& res) {
      touch();
      std::lock_guard lock(mutex_);
      raw->state = "Shutdown";
      // A process that ends its session before taking the players (it could
      // not fetch their data, say) fails the placement now, not at its exit.
      if (raw->placement && !raw->placement->done()) {
        raw->placement->failed = true;
        accepted_.notify_all();
      }
      changed_.notify_all();
      res.set_content("{}", "application/json");
    });
    // With wait=S the answer is held (up to S seconds, at most kMaxHoldSeconds)
    // while the process is waiting for a session, so a placement reaches it
    // at once instead of at its next poll.
    p->sidecar->Get("/gameserver", [this, raw, touch](const httplib::Request& req, httplib::Response& res) {
      touch();
      std::unique_lock lock(mutex_);
      double hold = std::atof(req.get_param_value("wait").c_str());
      hold = hold > 0 ? std::min(hold, kMaxHoldSeconds) : 0;  // also for a NaN
      changed_.wait_for(lock, std::chrono::duration<double>(hold), [&] {
        return stopping_ || raw->exited || (raw->state != "Starting" && raw->state != "Ready");
      });
      json doc{{"state", raw->state == "Starting" ? "Ready" : raw->state}, {"address", "127.0.0.1"}, {"port", raw->port}};
      if (raw->state == "Allocated") doc["annotations"] = raw->annotations;
      res.set_content(doc.dump(), "application/json");
    });
    p->sidecarPort = p->sidecar->bind_to_any_port("127.0.0.1");
    if (p->sidecarPort <= 0 || !p->sidecar->DeepenBacklog()) return nullptr;
    p->thread = std::thread([raw] { raw->sidecar->listen_after_bind(); });
    p->port = NextPort();
    std::vector<std::string> argv{options_.server, "-port", std::to_string(p->port)};
    std::string sessionFile;
    if (session) {
      // Allocated from the start: it holds its session.
      p->annotations = *session;
      p->state = "Allocated";
      sessionFile = fmt::format("{}/session-{}.json", options_.logFolder, p->port);
      std::ofstream(sessionFile) << session->dump();
      argv.push_back("--session");
      argv.push_back(sessionFile);
    }
    for (const auto& a : options_.serverArgs) argv.push_back(a);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::string_view(*e).rfind("HOST_SDK_HTTP_PORT=", 0) != 0) env.emplace_back(*e);
    env.push_back("HOST_SDK_HTTP_PORT=" + std::to_string(p->sidecarPort));
    std::vector<char*> args, envp;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = fmt::format("{}/server-{}.out", options_.logFolder, p->port);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    const int rc = posix_spawn(&p->pid, args[0], &actions, &attr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
      StopSidecar(*p);
      return nullptr;
    }
    p->lastContact = Clock::now();
    processes_.push_back(std::move(p));
    return raw;
  }

  int NextPort() {
    for (int attempt = 0; attempt < 1000; ++attempt) {
      const int port = options_.basePort + 300 * (nextSlot_++ % 100);
      bool used = false;
      for (const auto& p : processes_) used = used || p->port == port;
      if (!used && platform::net::MultiplexPortsFree(port)) return port;
    }
    return options_.basePort;
  }

  static void StopSidecar(Process& p) {
    if (p.sidecar) p.sidecar->stop();
    if (p.thread.joinable()) p.thread.join();
  }

  std::vector<std::unique_ptr<Process>> Reap() {
    std::vector<std::unique_ptr<Process>> dead;
    for (auto& p : processes_) {
      int status = 0;
      if (!p->exited && waitpid(p->pid, &status, WNOHANG) == p->pid) p->exited = true;
      const double silent = std::chrono::duration<double>(Clock::now() - p->lastContact).count();
      if (!p->exited && silent > kSilentSeconds) {
        fmt::print("supervisor: process {} on port {} silent for {:.0f} s, replacing it\n", p->pid, p->port, silent);
        kill(p->pid, SIGKILL);
        waitpid(p->pid, &status, 0);
        p->exited = true;
      }
    }
    for (auto it = processes_.begin(); it != processes_.end();) {
      if ((*it)->exited) {
        if ((*it)->placement) (*it)->placement->failed = true;
        dead.push_back(std::move(*it));
        it = processes_.erase(it);
      } else {
        ++it;
      }
    }
    if (!dead.empty()) {
      accepted_.notify_all();
      changed_.notify_all();
    }
    return dead;
  }

  // Keeps `warm` processes starting or ready. While a placement waits for
  // its process to take the players and another process is ready, the
  // replacement waits: its start (the content, the whole configuration
  // download) would share the cores and the backend with that session's start.
  void TopUp() {
    int ready = 0, idle = 0;
    bool placing = false;
    for (const auto& p : processes_) {
      ready += p->state == "Starting" || p->state == "Ready";
      idle += p->state == "Ready";
      placing = placing || (p->placement && !p->placement->done());
    }
    if (placing && idle > 0) return;
    while (ready < options_.warm && static_cast<int>(processes_.size()) < options_.max) {
      if (!Start(nullptr)) break;
      ++ready;
    }
  }

  void Allocate(const httplib::Request& req, httplib::Response& res) {
    const json body = ParseBody(req.body);
    if (!body.is_object() || (body.contains("players") && !body["players"].is_array())) {
      res.status = 400;
      res.set_content(R"({"error": "the body is not an allocation request"})", "application/json");
      return;
    }
    {
      std::lock_guard lock(mutex_);
      if (!placements_.Take()) return placements_.Refuse(res);
    }
    const std::string sessionId = RandomId("gs");
    json sessions = json::array(), out = json::array();
    auto placement = std::make_shared<Placement>();
    for (const auto& player : body.value("players", json::array())) {
      if (!player.is_string()) continue;
      const std::string ps = RandomId("ps");
      placement->expected.insert(ps);
      sessions.push_back({{"player_session_id", ps}, {"player_id", player}, {"status", "RESERVED"}});
      out.push_back({{"player_id", player}, {"player_session_id", ps}});
    }
    const json props = body.contains("game_properties") && body["game_properties"].is_object() ? body["game_properties"]
                                                                                                 : json::object();
    const json annotations{{"session.id", sessionId},
                           {"session.matchmaker_data", body.value("matchmaker_data", std::string("{}"))},
                           {"session.game_properties", props.dump()},
                           {"session.player_sessions", sessions.dump()}};
    std::unique_lock lock(mutex_);
    Process* target = nullptr;
    for (auto& p : processes_)
      if (p->state == "Ready") {
        target = p.get();
        break;
      }
    if (target) {
      target->annotations = annotations;
      target->state = "Allocated";
      changed_.notify_all();
    } else if (static_cast<int>(processes_.size()) < options_.max) {
      target = Start(&annotations);
    }
    if (!target) {
      res.status = 503;
      res.set_content(R"({"error": "no match server free"})", "application/json");
      return;
    }
    target->placement = placement;
    const int port = target->port;
    TopUp();
    // `target` may be reaped while this waits; only the placement is read.
    const bool taken = accepted_.wait_for(lock, kAcceptWait, [&] { return placement->done(); });
    // A replacement held back for this placement starts now.
    if (!taken) placement->failed = true;
    TopUp();
    if (!taken || placement->failed) {
      res.status = 503;
      res.set_content(R"({"error": "the match server did not take its session"})", "application/json");
      return;
    }
    res.set_content(json{{"address", "127.0.0.1"}, {"port", port}, {"session_id", sessionId},
                         {"player_sessions", out}}
                        .dump(),
                    "application/json");
  }

  void EndAll() {
    std::vector<std::unique_ptr<Process>> all;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      changed_.notify_all();
      all = std::move(processes_);
      processes_.clear();
    }
    for (auto& p : all)
      if (!p->exited) kill(p->pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    for (auto& p : all) {
      int status = 0;
      while (!p->exited && Clock::now() < deadline) {
        if (waitpid(p->pid, &status, WNOHANG) == p->pid) p->exited = true;
        else std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (!p->exited) {
        kill(p->pid, SIGKILL);
        waitpid(p->pid, &status, 0);
      }
      StopSidecar(*p);
    }
  }

  Options options_;
  std::mutex mutex_;
  std::condition_variable accepted_;
  std::condition_variable changed_;  // a process's state, for the held /gameserver calls
  bool stopping_ = false;
  std::vector<std::unique_ptr<Process>> processes_;
  PlacementRate placements_;  // under mutex_
  int nextSlot_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  apps::EndWithParent();
  Options o;
  apps::CommandLine cl("mtd_supervisor", "[options] [-- server options]",
                       "The match servers of one machine: a warm pool of ready servers on free ports, each one's\n"
                       "sidecar, and POST /allocations on 127.0.0.1:<control port>; runs until SIGTERM.");
  cl.Int("--warm", "N", "ready servers to keep waiting (default 1)", o.warm, 0, 1000)
      .Int("--placements-per-second", "N", "sessions placed at most a second, a burst of as many (default 10)",
           o.placementsPerSecond, 1, 10000)
      .Int("--max", "M", "servers at most, ready or playing (default 4)", o.max, 1, 1000)
      .Int("--control-port", "P", "the allocation service's port on 127.0.0.1 (default 9400)", o.controlPort, 1, 65535)
      .Int("--base-port", "B", "the first server's base port (1000 to 65000, default 30000)", o.basePort, 1000, 65000)
      .Text("--server", "PATH", "the match server program", o.server)
      .Text("--logs", "DIR", "the folder of the servers' output and logs (default .)", o.logFolder)
      .Rest("options passed to every match server", o.serverArgs);
  if (auto code = cl.Parse(argc, argv)) return *code;
  apps::InitAskedLogLevel();
  if (o.warm > o.max) return cl.Fail("--warm must not be above --max");
  Supervisor s(std::move(o));
  return s.Run();
}
