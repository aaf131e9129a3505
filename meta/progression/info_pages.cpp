/*
 * Checks names that must point to a catalogue entry, and builds the mail, news and knowledge
 * managers of a menu scene. The three managers get the same economy context and settings host,
 * each with its own list and reader view, and are then stored in the scene's manager hub.
 */
#include "meta/progression/info_pages.h"

#include <algorithm>

#include "core/managers.h"
#include "meta/progression/json_fields.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"

namespace meta::progression {

// Slashes, spaces and non-ASCII bytes fail the character test. The separate ".." test is needed
// because a single dot is allowed: "a.png" passes, "a..png" does not.
bool IsCatalogueKey(const std::string& name) {
  if (name.empty() || name.size() > 128 || name.find("..") != std::string::npos) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  });
}

namespace fields {
namespace {
template <class J>
std::string KeyOf(const J& o, const char* key, const std::string& what) {
  std::string name = Text(o, key);
  // An empty name is returned without a warning, because a record without a picture is normal. A
  // refused name is logged with at most 80 characters.
  if (name.empty() || IsCatalogueKey(name)) return name;
  platform::log::Warn("{}: \"{}\" is not an asset name; the default picture shows", what, name.substr(0, 80));
  return {};
}
}  // namespace

std::string Key(const nlohmann::json& o, const char* key, const std::string& what) { return KeyOf(o, key, what); }
std::string Key(const nlohmann::ordered_json& o, const char* key, const std::string& what) { return KeyOf(o, key, what); }
}  // namespace fields

InfoManagers BuildInfoManagers(platform::engine::Runtime& runtime, economy::FlowSource flow,
                               economy::PlayerSource player, const InfoViews& views) {
  const economy::EconomyContext context = economy::MakeEconomyContext(std::move(flow), std::move(player));
  InfoManagers m;
  m.mail = runtime.CreateGameObject("MailManager")->AddComponent<MailManager>();
  m.mail->Initialize(views.mailList, views.mailReader, views.settings, context);
  m.news = runtime.CreateGameObject("NewsManager")->AddComponent<NewsManager>();
  m.news->Initialize(views.newsList, views.newsReader, views.settings, context);
  m.knowledge = runtime.CreateGameObject("KnowledgeManager")->AddComponent<KnowledgeManager>();
  m.knowledge->Initialize(views.knowledgeList, views.knowledgeReader, views.settings, context);
  auto* hub = core::ManagerReferenceHub::Instance();
  // A hub that already exists is reused, so whatever else it refers to is kept; the three
  // references are set in either case.
  if (!hub) hub = runtime.CreateGameObject("ManagerReferenceHub")->AddComponent<core::ManagerReferenceHub>();
  hub->MailManager.SetObject(m.mail);
  hub->NewsManager.SetObject(m.news);
  hub->KnowledgeManager.SetObject(m.knowledge);
  return m;
}

}  // namespace meta::progression
