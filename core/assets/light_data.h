// Arena light and surface-effect values of the battle's models, and the
// animated background effect of each arena, as the artists set them
// (data/visuals/light_data.json). Model graphics look their values up and
// write them into a property block (a ui::Material used as a block of named
// values), which the 2D drawing turns into tints (LitTint).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/enums.h"
#include "core/singleton.h"
#include "platform/base/math.h"

namespace platform::ui {
class Material;
}

namespace core {

struct ArenaGlobalLightData {
  Arenas ARENA_MODE = Arenas::MagicForest;
  platform::Color SHADOW_COLOR{0, 0, 0, 0};
  platform::Color LIGHT_DIRECTION{-3, 2.59f, 2.57f, 0};  // a 4-vector (x, y, z, w)
  float RAMP_SMOOTH = -0.81f;
  float EMISSION = 0.3f;
  bool RIM_LIGHT_ON = false;
  float RIM_LIGHT_POWER = 0;
  float RIM_LIGHT_STRENGTH = 0;
  platform::Color RIM_COLOR{0, 0, 0, 0};
};

struct EffectData {
  float NOISE_SCALE = 0, VORONOI_SCALE = 0, VORONOI_POWER = 0, FRESNEL_POWER = 0;
  platform::Color COLOR_A{0, 0, 0, 0}, COLOR_B{0, 0, 0, 0}, ICE_GRAY{0, 0, 0, 0};
  bool ICE_GRAY_ACTIVE = false, WORLD_POS = false;
  float ROUGHNESS = 0;
  platform::Color STONE_COLOR{0, 0, 0, 0};
  float SCALE_MAP = 0, STONE_POWER = 0;
};

struct UnitBasedLightData {
  int UNIT_NAME = 0;
  std::vector<ArenaGlobalLightData> LIGHT_DATA;
};
struct UnitBasedEffectData {
  int UNIT_NAME = 0;
  EffectData EFFFECT_DATA;
};
struct HeroBasedEffectData {
  int HERO_NAME = 0;
  EffectData EFFFECT_DATA;
};
struct ArenaBasedEffectData {
  Arenas ARENA_MODE = Arenas::MagicForest;
  EffectData EFFFECT_DATA;
};

class GlobalLightData {
 public:
  // Shader property names.
  static constexpr const char *GlobalNoise = "_global_Noise", *GlobalVoronoi = "_global_Voronoi",
                              *ShadowColor = "_Shadow_Color", *LightDirection = "_Light_Direction",
                              *RampSmooth = "_Ramp_Smooth", *Emission = "_Emission", *RimLightOn = "_On",
                              *RimPower = "_Rim_Power", *RimStrength = "_Strength", *RimColor = "_Rim_Color",
                              *IceVoronoi = "_Ice_Voronoi", *NoiseScale = "_Noise_Scale",
                              *VoronoiScale = "_Vro_Scale", *VoronoiPower = "_Vro_Power",
                              *FresnelPower = "_Fresnel_Power", *Color_A = "_Color_A", *Color_B = "_Color_B",
                              *IceGray = "_Ice_Gray", *IceGrayActive = "_Ice_Gray_Active", *WorldPos = "_World_Pos",
                              *Roughness = "_Roughness", *StoneColor = "_Stone_Color", *ScaleMap = "_Scale_Map",
                              *StonePower = "_Stone_Power";

  ArenaGlobalLightData defaultLightData;
  std::vector<ArenaGlobalLightData> arenaGlobalLightData;
  std::vector<UnitBasedLightData> unitBasedLightData;
  EffectData defaultUnitEffectData;
  std::vector<UnitBasedEffectData> unitEffectData;
  EffectData defaultHeroEffectData;
  std::vector<HeroBasedEffectData> heroEffectData;
  EffectData defaultTrashMonsterEffectData;
  std::vector<ArenaBasedEffectData> trashMonsterEFfectData;
  EffectData defaultMiniBossEffectData;
  std::vector<ArenaBasedEffectData> miniBossEffectData;
  EffectData defaultFastMonsterEffectData;
  std::vector<ArenaBasedEffectData> fastMonsterEffectData;
  EffectData defaultBossEffectData;
  std::vector<ArenaBasedEffectData> bossEffectData;
  std::string globalNoiseTexture, globalVoronoiTexture, iceVoronoiTexture;

  // Builds the look-ups; the first entry of a key wins.
  void Init();

  const ArenaGlobalLightData& GetArenaGlobalLightData(Arenas arena) const;
  const ArenaGlobalLightData& GetUnitBasedLightData(int unitName, Arenas arenas) const;
  const EffectData& GetUnitEffectData(int unitName) const;
  const EffectData& GetHeroEffectData(int heroName) const;
  const EffectData& GetTrashMonsterEffectData(Arenas arena) const;
  const EffectData& GetMiniBossEffectData(Arenas arena) const;
  const EffectData& GetFastMonsterEffectData(Arenas arena) const;
  const EffectData& GetBossEffectData(Arenas arena) const;
  const std::string& GetGlobalNoiseTexture() const { return globalNoiseTexture; }
  const std::string& GetGlobalVoronoiTexture() const { return globalVoronoiTexture; }
  const std::string& GetIceVoronoiTexture() const { return iceVoronoiTexture; }

 private:
  std::map<Arenas, const ArenaGlobalLightData*> arenaGlobalLightDataDictionary;
  std::map<int, const UnitBasedLightData*> unitBasedLightDataDictionary;
  std::map<int, const EffectData*> unitEffectdataDictionary, heroBasedEffectDictionary;
  std::map<Arenas, const EffectData*> trashMonsterEffectDictionary, miniBossEffectDictionary,
      fastMonsterEffectDictionary, bossEffectDictionary;
};

struct ArenaEffect {
  Arenas ARENA_MODE = Arenas::MagicForest;
  std::string assetId;
  platform::Color COLOR = platform::Color::white();
  float TEXTURE_POWER = 0, SPEED = 0, DISTORTION_AMOUNT = 0;
  platform::Vector2 SCALE_IN{1, 1}, SCALE_OUT{1, 1};
  bool DISTORTION_DIR = false, LIGHT_ENABLED = false;
  platform::Color LIGHT_COLOR = platform::Color::white();
  float OPACITY_SPEED = 0;
  // The mask: the downloaded texture named assetId (the white sprite when
  // it is not loaded), looked up at each read.
  std::string MASK() const;
};

class ArenaEffectData {
 public:
  static constexpr const char *Default = "_Default", *MainTex = "_MainTex", *Mask = "_Mask", *Color = "_Color",
                              *TexturePower = "_Texture_Power", *Speed = "_Speed", *DistortionAmount = "_Dis_amount",
                              *ScaleIn = "_Scale_In", *ScaleOut = "_Scale_Out", *DistortionDir = "_Distortion_Dir",
                              *LightEnabled = "_Light_Enabled", *LightColor = "_Light_Color",
                              *Opacity_Speed = "_Opacity_Speed";
  std::string oceanMaterial;  // sprite of the ocean floor's board background
  std::vector<ArenaEffect> arenaEffects;

  void Init();
  const ArenaEffect* Find(Arenas arena) const;
  // Writes the arena's background effect into the material; an arena
  // without an effect only gets "_Default" 1 and a white "_Color".
  void SetArenaEffect(Arenas arenas, platform::ui::Material& mat) const;

 private:
  std::map<Arenas, const ArenaEffect*> arenaEffectDictionary;
};

// Shared material blocks and the registry of materials made at run time.
// Works only when `active`; otherwise it provides no blocks and ignores the
// registry calls.
class MaterialManager : public GenericSingletonClass<MaterialManager> {
 public:
  explicit MaterialManager(bool active = true) : active(active) {}
  bool active = true;
  std::vector<std::shared_ptr<platform::ui::Material>> materials;
  // One block shared by every enemy health bar, one by every radial timer fill.
  std::shared_ptr<platform::ui::Material> healthBarMaterialBlock, radialTimerFillMaterialBlock;
  std::shared_ptr<platform::ui::Material> sevenDwarvesEnragedHairMat, sevenDwarvesDefaultHairMat;

  void AddToList(const std::shared_ptr<platform::ui::Material>& material);
  void RemoveFromList(const std::shared_ptr<platform::ui::Material>& material);
  // Drops every registered material (the loading scene's load).
  void ClearMaterials();

 protected:
  void Awake() override;
};

// Both records read from their JSON document; a value of the wrong kind
// keeps its default and is reported in `errors`.
struct LightDocument {
  GlobalLightData light;
  ArenaEffectData arenaEffects;
  std::vector<std::string> errors;
};
LightDocument ReadLightDocument(const nlohmann::json& doc);

// The light application: light and surface values into one block, in the
// order the model shaders read them.
void ApplyLight(platform::ui::Material& block, const ArenaGlobalLightData& light, const EffectData& effect);
// The four texture-variant indexes of a model.
void SetTextureIndex(platform::ui::Material& block, int index);

// The 2D look of a block: the colour a model's sprite is tinted with. The
// shadow colour darkens by the ramp, emission brightens, the rim adds its
// colour; an ice look ("_Ice" with "_Dissolve_Ice") blends towards pale blue
// and a stone look ("_Stone" with "_Dissolve_Stone") towards the stone
// colour (grey when none is set).
platform::Color LitTint(const platform::ui::Material& block);

}  // namespace core
