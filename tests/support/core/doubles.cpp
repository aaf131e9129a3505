/*
 * Holds the longer bodies of the test doubles. Recording doubles write a text line into their
 * CallLog and keep event records whole beside it, while the fake content turns indexes into ids
 * and back by a fixed rule.
 */
#include "tests/support/core/doubles.h"

#include <algorithm>

namespace core::testing {

size_t CallLog::Count(const std::string& prefix) const {
  // Matches by prefix, so counting "EventLogDontCall" also counts the "EventLogDontCallAsync"
  // lines.
  return static_cast<size_t>(std::count_if(calls.begin(), calls.end(),
                                           [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

platform::task::Task<bool> RecordingBackendEventLogSender::SendEventLog(EventLogRecord record) {
  // The module is read before the record is moved away below.
  Record("SendEventLog " + record.module);
  sent.push_back(std::move(record));
  co_return accept;
}

void RecordingClientFlow::EventLogDontCall(const EventLogRecord& record) {
  Record("EventLogDontCall " + record.module);
  eventLogs.push_back(record);
}

void RecordingServerBackendClient::EventLogDontCall(const EventLogRecord& record) {
  Record("EventLogDontCall " + record.module);
  eventLogs.push_back(record);
}

platform::task::Task<void> RecordingServerBackendClient::EventLogDontCallAsync(EventLogRecord record) {
  Record("EventLogDontCallAsync " + record.module);
  eventLogs.push_back(std::move(record));
  co_return;
}

namespace {
// For prefix 'u', "u12" gives 12, while "u", "h12" and "u1x" give -1. A sign is not a digit, so no
// id yields another negative number.
int32_t IndexOf(const std::string& id, char prefix) {
  if (id.size() < 2 || id[0] != prefix || id.find_first_not_of("0123456789", 1) != std::string::npos) return -1;
  return std::stoi(id.substr(1));
}
}  // namespace

// A negative index becomes an empty id, which GetUnitIndex turns back into -1.
std::string FakeContent::GetUnitID(int32_t unitIndex) const { return unitIndex < 0 ? "" : std::string("u").append(std::to_string(unitIndex)); }
std::string FakeContent::GetHeroID(int32_t heroIndex) const { return heroIndex < 0 ? "" : std::string("h").append(std::to_string(heroIndex)); }
int32_t FakeContent::GetUnitIndex(const std::string& id) const { return IndexOf(id, 'u'); }
int32_t FakeContent::GetHeroIndex(const std::string& id) const { return IndexOf(id, 'h'); }
int32_t FakeContent::GetUnitRarityLevel(const std::string& id) const {
  auto it = rarityLevels.find(id);
  return it == rarityLevels.end() ? 0 : it->second;
}
// Heroes share the units' table; their "h" ids keep the entries apart.
int32_t FakeContent::GetHeroRarityLevel(const std::string& id) const { return GetUnitRarityLevel(id); }

void FakePromotions::InitializePromotionData(const nlohmann::json& availablePromotions) {
  // Logs how many promotions came, not what they were; ids stays as the test set it.
  Record("InitializePromotionData " + std::to_string(availablePromotions.size()));
}

bool FakePromotions::CheckIfPromotionSavedToPrefs(const std::string& promotionID) const {
  return std::find(savedToPrefs.begin(), savedToPrefs.end(), promotionID) != savedToPrefs.end();
}

// Page, result and string properties are dropped; only the name and custom properties can be
// checked.
void RecordingAnalytics::LogEvent(const std::string& eventName, const std::optional<std::string>&,
                                  const nlohmann::json& customProperties, const std::optional<std::string>&,
                                  const std::optional<std::map<std::string, std::string>>&) {
  Record("LogEvent " + eventName);
  events.push_back({eventName, customProperties});
}

}  // namespace core::testing
