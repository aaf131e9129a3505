#include "apps/client/flow_settings.h"

#include <fmt/format.h>

#include "client/connection_manager.h"
#include "core/services/device_services.h"
#include "core/service.h"
#include "menu/shell/settings_menu.h"
#include "menu/shell/settings_panel.h"
#include "menu/shell/ui_manager.h"
#include "menu/shell/user_content.h"
#include "services/help_desk.h"

namespace flow_app {

void BuildSettingsAndProfile(platform::engine::Runtime& runtime, std::function<::client::ConnectionManager*()> flow,
                             menu::shell::UIManager& shell, menu::shell::SettingsMenu& settingsMenu) {
  // Links leave through the device's browser.
  shell.urlOpener = [&runtime](const std::string& url) {
    if (auto* opener = core::Service<core::UrlOpener>::Get(runtime)) opener->OpenURL(url);
  };
  menu::shell::SettingsPanelOptions options;
  options.openUrl = [](const std::string& url) {
    if (auto* s = menu::shell::UIManager::Instance()) s->OpenURL(url);
  };
  options.showConversation = [] {
    if (auto* desk = ::services::HelpShiftManager::Instance()) desk->ShowConversation();
  };
  options.showFAQ = [] {
    if (auto* desk = ::services::HelpShiftManager::Instance()) desk->ShowFAQ();
  };
  // No system clipboard without a window: the copy is printed.
  options.copyToClipboard = [](const std::string& text) { fmt::print("client: copied {}\n", text); };
  menu::shell::SettingsPanel::Build(runtime, flow, settingsMenu, shell.OverlayRoot(), std::move(options));
  menu::shell::UserContent::Build(runtime, std::move(flow), shell.PageRoot(menu::shell::MainMenuCanvasPanel::Battle),
                                  shell.OverlayRoot());
}

}  // namespace flow_app
