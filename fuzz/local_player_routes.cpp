// Any request body on the local backend's player routes: the first byte
// picks the route, the second a follow-up route run on the changed player,
// the rest is the body. An action either answers or refuses (a field of the
// wrong kind or range among them), or throws a std::exception (the backend
// answers 500); nothing may crash, overflow or grow the stored record
// without bound.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/local/day_routes.h"
#include "backend/local/player_routes.h"
#include "fuzz/fuzz_support.h"
#include "platform/base/json.h"

MTD_FUZZ_QUIET_LOG

namespace {

const char* const kRoutes[] = {
    "/set-username", "/update", "/matchmaking/zone", "/tutorial/progress", "/match/endgame/tutorial",
    "/reward/notification/collect", "/reward/promo-code/collect", "/reward/seven-day-login/collect",
    "/reward/daily-login/collect", "/reward/zero-to-hero/mission/collect", "/reward/zero-to-hero/reward/collect",
    "/road/experience/collect", "/road/trophy/collect", "/info/news/read", "/info/wiki/collect", "/info/mails/read",
    "/info/mails/collect", "/info/mails/delete", "/road/season-pass/collect", "/shop/gold/collect",
    "/shop/chest/collect", "/shop/daily-deals/collect", "/shop/daily-deals/refresh", "/quests/daily/refresh",
    "/chest-cycle/start-countdown", "/chest-cycle/open", "/chest-cycle/gemdata", "/chest-cycle/open/gem",
    "/chest-cycle/accelerate", "/card/unit/upgrade", "/card/hero/upgrade", "/road/season-pass/gem-boost",
    "/road/season-pass/collect-all", "/quests/career/progress", "/quests/career/claim", "/quests/career/stage/claim",
    "/quests/career/first-stage/claim", "/quests/beginner/claim", "/quests/progress", "/quests/collect", "/update/ads",
    "/info/mails/seen", "/shop/roulette/spin", "/shop/roulette/watch-ad-spin", "/reward/shopadchest",
    "/reward/watchadchest", "/reward/coop-chest", "/match/coop/ads", "/shop/purchase/gem-promotion",
    "/reward/matchendgold", "/reward/matchendchest", "/sync/faction-config", "/events/challenge/start",
    "/events/challenge/deck-selection", "/events/challenge/claim-reward", "/events/random-kravo/start",
    "/events/random-kravo/deck-selection", "/events/random-kravo/claim-reward", "/events/random-kravo/surrender",
    "/events/treasure-hunt/spin-roulette", "/events/treasure-hunt/claim-cannon-ball-reward",
    "/events/treasure-hunt/claim-road-reward", "/events/treasure-hunt/claim-quest", "/events/treasure-hunt/watch-ad",
    "/events/treasure-hunt/end-tutorial", "/events/treasure-hunt/close-popup",
    "/events/thematic-liveops/set-popup-seen", "/events/thematic-liveops/set-announcement",
    "/events/thematic-liveops/pass-collect", "/events/thematic-liveops/grind-collect",
    "/events/thematic-liveops/roulette/spin", "/events/thematic-liveops/roulette/milestone-reward",
    "/events/thematic-liveops/roulette/buy-currency", "/events/thematic-liveops/roulette/ad-currency",
    "/events/thematic-liveops/collection/exchange", "/events/thematic-liveops/shop/currency-offer",
    "/events/thematic-liveops/shop/gem-offer", "/events/thematic-liveops/quests/claim",
};
constexpr size_t kRouteCount = sizeof(kRoutes) / sizeof(kRoutes[0]);

// The player fixture when the run starts in the source folder, else a small record.
const nlohmann::json& Fixture() {
  static const nlohmann::json player = [] {
    std::ifstream in("data/backend/player.json");
    auto j = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    if (!j.is_object()) j = {{"gold", 500}, {"gem", 50}, {"units", {{"unit_archer", {{"level", 1}}}}}};
    return j;
  }();
  return player;
}

const nlohmann::json kLobby = {{"chests", {{{"id", "chest_silver"}, {"gold", 300}}}},
                               {"shop", {{"chests", {{{"chest_id", "chest_silver"}, {"price", 5}}}}}}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The backend parses a body with the readers' depth limit and refuses any
  // but an object before a route sees it.
  auto parsed = platform::json::Parse(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
  if (!parsed.ok() || !parsed.value().is_object()) return 0;
  const nlohmann::json body = std::move(parsed).value();
  nlohmann::json player = Fixture();
  for (const size_t pick : {size_t{data[0]}, size_t{data[1]}}) {
    try {
      // The day's routes first, as the backend asks them.
      const std::string route = kRoutes[pick % kRouteCount];
      if (!backend::local::DayAction(player, route, body, kLobby, nlohmann::json::array(), 1'800'000'000'000))
        (void)backend::local::PlayerAction(player, route, body, kLobby, 1'800'000'000'000);
    } catch (const std::exception&) {
      // answered 500; the stored record is not written
    }
    if (player.dump().size() > (1u << 20)) throw std::logic_error("the player record grew without bound");
  }
  return 0;
}
