/*
 * Signs a match server's report and posts it to the backend on loopback. The PvP form only builds
 * the body and hands it to the general form, which does the signing, the sending and the
 * unwrapping of the answer.
 */
#include "tests/support/backend/match_reports.h"

#include <httplib.h>

namespace test_support {

nlohmann::json ReportPvpMatch(int port, const backend::http::SigningKeys& serverKeys, const PvpReport& report,
                              int64_t nowMs) {
  return ReportMatchEnd(port, serverKeys, "/api/user/server/endgame/pvp",
                        {{"user_id", report.userId}, {"win", report.win}, {"at", report.at},
                         {"quest_data", report.questData}},
                        nowMs);
}

nlohmann::json ReportMatchEnd(int port, const backend::http::SigningKeys& serverKeys, const std::string& path,
                              const nlohmann::json& report, int64_t nowMs) {
  // Dumped once, so that the text signed is the text sent.
  const std::string body = report.dump();
  backend::http::KeyGenerator signer;
  signer.SetKeys(serverKeys);
  const auto& h = signer.GenerateHTTPKeys(path, body, nowMs);
  httplib::Client client("127.0.0.1", port);
  auto r = client.Post(path.c_str(), {{"authorization", h[0]}, {"api-key", h[1]}, {"req-date", h[2]}}, body,
                       "application/json");
  if (!r || r->status != 200) return nullptr;
  const auto envelope = nlohmann::json::parse(r->body, nullptr, false);
  // A 200 alone is not acceptance: the envelope must also carry a true "success".
  return envelope.is_object() && envelope.value("success", false) ? envelope.value("data", nlohmann::json()) : nullptr;
}

}  // namespace test_support
