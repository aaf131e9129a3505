#include "backend/local/player_store.h"

#include <fstream>

namespace backend::local {

using nlohmann::json;

json PlayerSnapshot(const std::string& stored, const std::string& fixturePath, const std::string& account) {
  json player = json::parse(stored, nullptr, false);
  if (player.is_object() && player.contains("orvane_id")) return player;
  json fixture;
  if (!fixturePath.empty()) {
    std::ifstream in(fixturePath);
    fixture = json::parse(in, nullptr, false);
  }
  if (!fixture.is_object()) fixture = json::object();
  // The sign-up's placeholder record keeps only its name.
  if (player.is_object() && player.contains("name")) fixture["name"] = player["name"];
  fixture["id"] = account;
  fixture["orvane_id"] = account;
  return fixture;
}

}  // namespace backend::local
