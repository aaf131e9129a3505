/*
 * Turns the image names stored in card and avatar records into sprites at each read, and parses
 * chest records from JSON. Reads go through two small helpers, one for the unit card atlas and one
 * for the loose textures; nothing is cached in a record, so a getter's result can change once a
 * download arrives or the maps are cleared. Chest parsing stands apart from this and touches no
 * shared state.
 */
#include "core/assets/art_records.h"

#include "core/assets/addressable_handler.h"

namespace core {

namespace {
// The atlas look-up takes the name exactly as stored, while Remote drops a file extension first. A
// name such as "knight.png" can therefore match "knight" in the textures but not in the atlas.
std::string Atlas(const std::string& name) { return SpriteAtlasHandler::Get().GetSprite(kUnitCardsAtlas, name); }
std::string Remote(const std::string& name) { return AddressableHandler::GetTexture(name); }
}  // namespace

std::string UnitCardSO::RenderedImage() const { return Atlas(renderedImageName); }
std::string UnitCardSO::InfoPanelRenderedImage() const { return Remote(infoPanelName); }
std::string UnitCardSO::WikiHeaderImage() const { return Remote(wikiHeaderName); }
std::string UnitCardSO::QuestIcon() const { return Remote(questIconName); }

// Overwrites just the fields passed in. When a record is reused, the others, such as isFirstGain,
// Size and factionId, keep their old values.
void UnitCardSO::CreateUnitCard(Rarity rarityType, int32_t id, const std::string& name, int32_t startingRank,
                                int32_t rank, int32_t pieces, const std::string& renderedImage,
                                const std::string& infoPanelRenderedImage, const std::string& wikiHeaderImage,
                                const std::string& questIcon) {
  CardRarity = rarityType;
  Index = id;
  Name = name;
  StartingRank = startingRank;
  Rank = rank;
  Pieces = pieces;
  SetRenderedImage(renderedImage);
  SetInfoPanelRenderedImage(infoPanelRenderedImage);
  SetWikiHeaderImage(wikiHeaderImage);
  SetQuestIcon(questIcon);
}

std::string HeroCardSO::RenderedImage() const { return Atlas(renderedImageName); }
// Shares the unit card atlas with the rendered image; the other hero images come from the loose
// textures.
std::string HeroCardSO::FragmentImage() const { return Atlas(shardIconName); }
std::string HeroCardSO::DeckHeroBG() const { return Remote(deckHeroBGName); }
std::string HeroCardSO::InfoPanelRenderedImage() const { return Remote(infoPanelName); }
std::string HeroCardSO::WikiHeaderImage() const { return Remote(wikiHeaderName); }
std::string HeroCardSO::QuestIcon() const { return Remote(questIconName); }

std::string AvatarSO::AvatarSprite() const { return Remote(avatarSpriteName); }

// Keys that are absent leave their field at its default, so an empty object gives a default
// record. A key that is present with null is of the wrong kind and fails. On any error the partly
// filled record is dropped, and the caller gets only the error.
platform::Result<ChestSO> ChestSO::FromEntry(const nlohmann::json& e) {
  if (!e.is_object()) return platform::Error{"chest", "chest entry is not an object"};
  ChestSO c;
  auto bad = [](const char* key) { return platform::Error{"chest", std::string("chest ") + key + ": wrong kind"}; };
  auto text = [&](const char* key, std::string& out) -> bool {
    // The contains test has to come first: indexing a const JSON object with a missing key is
    // undefined.
    if (!e.contains(key)) return true;
    if (!e[key].is_string()) return false;
    out = e[key].get<std::string>();
    return true;
  };
  auto ints = [&](const char* key, std::vector<int32_t>& out) -> bool {
    if (!e.contains(key)) return true;
    if (!e[key].is_array()) return false;
    for (const auto& v : e[key]) {
      // Only whole-number JSON values pass: 2 is accepted, 2.0 is not, and one bad element rejects
      // the entire list.
      if (!v.is_number_integer()) return false;
      out.push_back(v.get<int32_t>());
    }
    return true;
  };
  if (!text("id", c.Id)) return bad("id");
  if (!text("name", c.Name)) return bad("name");
  if (e.contains("time")) {
    // Any number will do here, so 3600 and 0.5 are both read as float.
    if (!e["time"].is_number()) return bad("time");
    c.Time = e["time"].get<float>();
  }
  if (e.contains("chest")) {
    if (!e["chest"].is_number_integer()) return bad("chest");
    c.ChestName = e["chest"].get<int32_t>();
  }
  // Pairs each key with its target inside c, so a further integer list needs just one more row.
  // Rows are checked in order and the first bad one is reported, for example "chest golds: wrong
  // kind".
  const std::pair<const char*, std::vector<int32_t>*> lists[] = {
      {"golds", &c.GoldReward},
      {"common_units", &c.CommonUnitCardRewardCount},
      {"rare_units", &c.RareUnitCardRewardCount},
      {"epic_units", &c.EpicUnitCardRewardCount},
      {"legendary_units", &c.LegendaryUnitCardRewardCount},
      {"common_heroes", &c.CommonHeroCardRewardCount},
      {"rare_heroes", &c.RareHeroCardRewardCount},
      {"epic_heroes", &c.EpicHeroCardRewardCount},
      {"legendary_heroes", &c.LegendaryHeroCardRewardCount},
      {"legendary_max_hero_count", &c.LegendarHeroCardMaxRewardCount},
  };
  for (auto [key, out] : lists)
    if (!ints(key, *out)) return bad(key);
  // Handled outside the table because its elements are floats; whole numbers are accepted too, so
  // [0, 0.5] is valid.
  if (e.contains("legendary_unit_chance")) {
    if (!e["legendary_unit_chance"].is_array()) return bad("legendary_unit_chance");
    for (const auto& v : e["legendary_unit_chance"]) {
      if (!v.is_number()) return bad("legendary_unit_chance");
      c.LegendaryUnitCardProbabilty.push_back(v.get<float>());
    }
  }
  return c;
}

}  // namespace core
