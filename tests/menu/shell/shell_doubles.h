// Doubles of what the menu shell reports to: the analytics client.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/analytics.h"

namespace menu::shell::testing {

class RecordingAnalytics final : public core::AnalyticsClient {
 public:
  struct View {
    std::string page;
    std::string prev;  // "prev_page", or "-" when the view has no properties
  };
  std::vector<View> views;
  core::CurrentPage page = core::CurrentPage::MainMenu;

  void SetCurrentPage(core::CurrentPage p) override { page = p; }
  core::CurrentPage GetCurrentPage() const override { return page; }
  void LogPageView(const std::string& name, nlohmann::json* properties) override {
    views.push_back({name, properties && properties->contains("prev_page") ? (*properties)["prev_page"].get<std::string>()
                                                                           : std::string("-")});
  }
  void LogAppsflyerEvent(const std::string&, const std::map<std::string, std::string>&) override {}
  bool ConnectionEvent(std::string_view) override { return true; }
  void LogIAPImpression(const std::string&, const std::string&, const std::string&, const std::string&,
                        const std::string&) override {}
  void LogIAPClicked(const std::string&, const std::string&, const std::string&, const std::string&,
                     const std::string&) override {}
  void TrySendOrvaneUserData() override {}
  void SendDeviceToken(const std::string&, const std::string&) override {}
  void SendStatistics(const std::string&) override {}
  void LogCertificateIssue(const std::string&) override {}
};

}  // namespace menu::shell::testing
