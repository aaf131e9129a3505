// OrvaneCore's own events: page views, attribution mirrors, the match
// connection's events, offers, and the events sent at once.
#include <algorithm>
#include <array>
#include <utility>

#include "core/service.h"
#include "core/services/host_and_social.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "services/orvane_core.h"

namespace services {

namespace {

// Operation name and event name of the match connection's events.
constexpr std::array<std::pair<std::string_view, const char*>, 12> kConnectionEvents = {{
    {"ClientStartSessionEvent", "con_start_session"},
    {"ClientStartSessionAlreadyActiveEvent", "con_start_session_already_active"},
    {"ClientFinishEvent", "con_finish"},
    {"ClientFailedConnectBeforeTimeoutEvent", "con_failed_connect_before_timeout"},
    {"ClientConnectedEvent", "con_connected"},
    {"ClientDisconnectedEvent", "con_disconnected"},
    {"ClientUnexpectedDisconnectedEvent", "con_disconnected_unexpected"},
    {"ClientDisconnectedPossibleEdgeCaseEvent", "con_disconnected_possible_edgecase"},
    {"ClientDisconnectedEdgeCaseEvent", "con_disconnected_edgecase"},
    {"ClientReconnectionCheckEvent", "con_reconnection_check"},
    {"ClientReconnectionTryEvent", "con_reconnection_try"},
    {"ClientFailedReconnectEvent", "con_failed_reconnect"},
}};

}  // namespace

// Queues a "page_view" event whose properties are the caller's plus the user's current highest
// trophy. An object passed in is changed in place, so the caller finds "highest_trophy" in it
// after the call, with any earlier value overwritten.
void OrvaneCore::LogPageView(const std::string& page, nlohmann::json* customProperties) {
  core::User* user = core::User::Instance();
  // Without a user the event still goes out, with a trophy of 0.
  const int32_t highest = user ? user->HighestTrophy : 0;
  // An absent map is taken as an empty one.
  nlohmann::json own = nlohmann::json::object();
  // A null pointer and a JSON value that isn't an object both fall back to the local map; in the
  // second case the caller's value stays untouched.
  nlohmann::json& map = customProperties && customProperties->is_object() ? *customProperties : own;
  map.erase("highest_trophy");
  map["highest_trophy"] = highest;
  auto event = CreateEventWithName("page_view", page, map, std::nullopt, std::nullopt);
  if (!event) return;
  // The trophy ends the list whatever order the map keeps its keys in.
  auto& props = event->properties;
  // Stable, so the other properties keep their relative order: a, highest_trophy, z becomes a, z,
  // highest_trophy.
  std::stable_partition(props.begin(), props.end(), [](const CustomProperty& p) { return p.key != "highest_trophy"; });
  Queue(std::move(*event), true);
}

void OrvaneCore::LogAppsflyerEvent(const std::string& eventName,
                                   const std::map<std::string, std::string>& stringProperties) {
  // The prefix marks the mirrored event, so "purchase" is logged as "af_purchase". The properties
  // travel as the string map; page, custom JSON and result stay unset.
  LogEvent("af_" + eventName, std::nullopt, nullptr, std::nullopt, stringProperties);
}

// Translates an operation name by exact match in kConnectionEvents and queues the event:
// "ClientFinishEvent" sends "con_finish" and returns true. An unknown name queues nothing, logs a
// warning and returns false.
bool OrvaneCore::ConnectionEvent(std::string_view operation) {
  for (const auto& [op, name] : kConnectionEvents) {
    if (op != operation) continue;
    std::string match;
    bool bot = false, coop = false;
    // If the role service isn't provided, the event is still queued, with an empty match id and
    // both flags "false".
    if (auto* role = core::Service<core::AppRoleServices>::Get(runtime_)) {
      match = role->MatchID();
      bot = role->IsBotGamePlay();
      coop = role->IsCoOpGamePlay();
    }
    auto event = CreateEventWithName(name, std::nullopt, nullptr, std::nullopt, std::nullopt);
    // The assignment replaces the whole property list, so these three are all the event carries.
    // The flags are sent as the strings "true" and "false", not as JSON booleans.
    event->properties = {CustomPropertyWithKey("match_id", match),
                         CustomPropertyWithKey("is_bot", std::string(bot ? "true" : "false")),
                         CustomPropertyWithKey("is_coop", std::string(coop ? "true" : "false"))};
    Queue(std::move(*event), true);
    return true;
  }
  platform::log::Warn("OrvaneCore: no connection event named {}", operation);
  return false;
}

// Shared body of LogIAPImpression and LogIAPClicked, which differ only in the event name they
// pass; a change to the properties here affects both.
void OrvaneCore::LogOffer(const char* name, const std::string& productID, const std::string& page,
                          const std::string& localizedTitle, const std::string& unitId,
                          const std::string& productType) {
  auto event = CreateEventWithName(name, std::nullopt, nullptr, std::nullopt, std::nullopt);
  auto& props = event->properties;
  props = {CustomPropertyWithKey("product_id", productID), CustomPropertyWithKey("page", page),
           CustomPropertyWithKey("product_type", productType)};
  // An empty unit id leaves the key out instead of sending it blank, so the event has four
  // properties without a unit and five with one. The title comes last either way.
  if (!unitId.empty()) props.push_back(CustomPropertyWithKey("specific_legendary", unitId));
  props.push_back(CustomPropertyWithKey("localized_title", localizedTitle));
  Queue(std::move(*event), true);
}

void OrvaneCore::LogIAPImpression(const std::string& productID, const std::string& page,
                                  const std::string& localizedTitle, const std::string& unitId,
                                  const std::string& productType) {
  LogOffer("iap_impression", productID, page, localizedTitle, unitId, productType);
}

void OrvaneCore::LogIAPClicked(const std::string& productID, const std::string& page,
                               const std::string& localizedTitle, const std::string& unitId,
                               const std::string& productType) {
  LogOffer("iap_clicked", productID, page, localizedTitle, unitId, productType);
}

// Sends one event as its own batch instead of going through Queue; only a failed send puts it
// there. If no event is created, nothing is sent.
void OrvaneCore::LogEventDirectly(const std::string& eventName, const std::optional<std::string>& page,
                                  const nlohmann::json& customProperties, const std::optional<std::string>& result,
                                  const std::optional<std::map<std::string, std::string>>& stringProperties) {
  auto event = CreateEventWithName(eventName, page, customProperties, result, stringProperties);
  if (!event) return;
  // In flight like a batch, so it is in the backlog file until accepted.
  std::vector<OrvaneEvent> one;
  one.push_back(std::move(*event));
  // Must come before SendEvents: the id is the key under which inFlight_ holds the event, and both
  // callbacks use it to find the batch again.
  const int id = StartBatch(std::move(one));
  // The callback keeps its own copy of the shared flag, because it may run when this object is
  // gone. It has to test the flag before it touches any member.
  auto alive = alive_;
  SendEvents(
      inFlight_[id], BatchAccepted(id, "OrvaneCore: (Directly) Event Send Successfully"),
      [this, alive, id](const std::string& error, const std::string& message) {
        if (!*alive) return;
        platform::log::Warn("OrvaneCore: (Directly) Error sending event: {} message: {}", error, message);
        // Extracting removes the batch and hands over its events in one step, so a failed event
        // isn't held both in flight and in the queue. If the id is no longer there, the node is
        // empty and nothing is queued again.
        auto node = inFlight_.extract(id);
        dirty_ = true;
        if (!node.empty())
          for (auto& e : node.mapped()) Queue(std::move(e), true);
      });
}

void OrvaneCore::LogCertificateIssue(const std::string& domainName) {
  platform::log::Warn("KravoZentari Certificate Issue! Domain: {}", domainName);
  // The null JSON means no custom properties; the domain travels in the string map.
  LogEventDirectly("certificate_issue", std::nullopt, nullptr, std::nullopt,
                   std::map<std::string, std::string>{{"domain", domainName}});
}

}  // namespace services
