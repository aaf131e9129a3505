// The art records of unit cards, hero cards, avatars and chests. They hold
// images by name: each image property resolves its stored name at every
// read, through the sprite atlases or the downloaded textures, so the art
// can come from downloaded asset sets (the white sprite until it has).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/enums.h"
#include "platform/base/result.h"

namespace core {

enum class AvatarType : int32_t { Unit = 0, Hero = 1, Other = 2 };

inline constexpr const char* kUnitCardsAtlas = "Unit Cards";

struct UnitCardSO {
  Rarity CardRarity = Rarity::Common;
  int32_t Index = 0;
  std::string Name;
  int32_t StartingRank = 0;
  int32_t Rank = 0;
  int32_t Pieces = 0;
  bool isFirstGain = false;
  UnitSize Size = UnitSize::Small;
  std::string renderedImageName, infoPanelName, wikiHeaderName, questIconName;
  std::string localized_name;
  std::string AwakeningImageOne, AwakeningImageTwo;
  std::string factionId;

  // Atlas "Unit Cards".
  std::string RenderedImage() const;
  void SetRenderedImage(const std::string& spriteName) { renderedImageName = spriteName; }
  // Downloaded textures.
  std::string InfoPanelRenderedImage() const;
  void SetInfoPanelRenderedImage(const std::string& spriteName) { infoPanelName = spriteName; }
  std::string WikiHeaderImage() const;
  void SetWikiHeaderImage(const std::string& spriteName) { wikiHeaderName = spriteName; }
  std::string QuestIcon() const;
  void SetQuestIcon(const std::string& spriteName) { questIconName = spriteName; }

  void CreateUnitCard(Rarity rarityType, int32_t id, const std::string& name, int32_t startingRank, int32_t rank,
                      int32_t pieces, const std::string& renderedImage, const std::string& infoPanelRenderedImage,
                      const std::string& wikiHeaderImage, const std::string& questIcon);

  bool operator==(const UnitCardSO&) const = default;
};

struct HeroCardSO {
  Rarity CardRarity = Rarity::Common;
  int32_t Index = 0;
  std::string Name;
  int32_t StartingRank = 0;
  int32_t Rank = 0;
  int32_t Pieces = 0;
  bool Summoned = false;
  bool isFirstGain = false;
  std::string renderedImageName, deckHeroBGName, infoPanelName, wikiHeaderName, questIconName, shardIconName;
  bool hasAbility = false;
  std::string abilityImageOne, abilityImageTwo;
  int32_t abilityLocalizationKeyOne = 0, abilityLocalizationKeyTwo = 0;
  std::string localized_name;

  std::string RenderedImage() const;  // atlas "Unit Cards"
  void SetRenderedImage(const std::string& spriteName) { renderedImageName = spriteName; }
  std::string FragmentImage() const;  // atlas "Unit Cards"
  void SetFragmentImage(const std::string& spriteName) { shardIconName = spriteName; }
  std::string DeckHeroBG() const;
  std::string InfoPanelRenderedImage() const;
  std::string WikiHeaderImage() const;
  std::string QuestIcon() const;
  bool HasAbility() const { return hasAbility; }

  bool operator==(const HeroCardSO&) const = default;
};

struct AvatarSO {
  int32_t ID = 0;
  int32_t avatarIndex = 0;
  core::AvatarType AvatarType = AvatarType::Unit;
  std::string avatarSpriteName;
  std::string AvatarSprite() const;
};

struct ChestSO {
  std::string Id, Name;
  float Time = 0;
  int32_t ChestName = 0;
  std::vector<int32_t> GoldReward;
  std::vector<int32_t> CommonUnitCardRewardCount, RareUnitCardRewardCount, EpicUnitCardRewardCount,
      LegendaryUnitCardRewardCount;
  std::vector<int32_t> CommonHeroCardRewardCount, RareHeroCardRewardCount, EpicHeroCardRewardCount,
      LegendaryHeroCardRewardCount;
  std::vector<float> LegendaryUnitCardProbabilty, LegendaryHeroCardProbabilty;
  std::vector<int32_t> LegendarHeroCardMaxRewardCount;
  std::string chestIcon;

  // One chest entry of the lobby configuration; a key of the wrong kind is
  // an error naming it.
  static platform::Result<ChestSO> FromEntry(const nlohmann::json& entry);
};

}  // namespace core
