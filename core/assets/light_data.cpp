/*
 * Turns the light document into typed settings, finds the right ones for an arena, unit, hero or
 * monster, and writes them to materials. ReadLightDocument fills lists through Reader, which notes
 * bad values and keeps defaults, and then calls Init to build the lookup maps. Those maps point
 * into the lists, so Init has to follow any change to a list. ApplyLight copies a chosen light and
 * effect into a material's properties, and LitTint reads some of them back to work out one flat
 * colour. MaterialManager separately keeps a list of shared materials.
 */
#include "core/assets/light_data.h"

#include <algorithm>

#include "core/assets/addressable_handler.h"
#include "platform/base/json.h"
#include "platform/ui/material.h"

namespace core {

using platform::Color;
using nlohmann::json;

namespace {

// Stores the address of what value returns, so value must return a reference into the list.
// Growing the list afterwards can move its entries and leave the map with dangling pointers. Of
// two entries with the same key, the earlier one is found.
template <class Map, class List, class KeyOf, class ValueOf>
void Index(Map& map, const List& list, KeyOf key, ValueOf value) {
  for (const auto& entry : list) map.emplace(key(entry), &value(entry));  // emplace keeps the first
}

// Returns a reference to the entry or to the fallback itself, so the fallback must outlive the
// result. The callers here pass members of the settings object, not temporaries.
template <class Map, class Key, class T>
const T& Lookup(const Map& map, Key key, const T& fallback) {
  auto it = map.find(key);
  return it != map.end() ? *it->second : fallback;
}

// Reads of one document, each value kept at its default when absent or of
// the wrong kind (reported).
struct Reader {
  // Borrowed and shared with the readers that At makes, so problems from all depths land in one
  // list in reading order.
  std::vector<std::string>* errors;
  std::string path;

  // Builds the dotted path used in messages, such as "global.unitEffectData[2].EFFFECT_DATA" for
  // the effect of the third unit entry.
  Reader At(const std::string& key) const { return {errors, path.empty() ? key : path + "." + key}; }
  void Bad(const std::string& key, const char* what) const {
    errors->push_back("light_data.json: " + (path.empty() ? key : path + "." + key) + ": " + what + "; default kept");
  }
  // An absent key is silent; only a value of the wrong kind is reported. The contains test must
  // come first, because operator[] on a const json has no defined result for an absent key. It is
  // also false for a value that is not an object, so such a value reads as empty. Whole numbers
  // are accepted too.
  void Float(const json& o, const char* key, float& out) const {
    if (!o.contains(key)) return;
    if (o[key].is_number()) out = o[key].get<float>();
    else Bad(key, "not a number");
  }
  void Bool(const json& o, const char* key, bool& out) const {
    if (!o.contains(key)) return;
    // Whole numbers count as well: 0 is false and any other value, such as 2, is true. A fraction
    // such as 1.0 is reported.
    if (o[key].is_boolean()) out = o[key].get<bool>();
    else if (o[key].is_number_integer()) out = o[key].get<int>() != 0;
    else Bad(key, "not a bool");
  }
  // A number written as 3.0 is parsed as floating point and is therefore refused, while 3 is
  // taken.
  void Int(const json& o, const char* key, int& out) const {
    if (!o.contains(key)) return;
    if (o[key].is_number_integer()) out = o[key].get<int>();
    else Bad(key, "not an integer");
  }
  void Arena(const json& o, const char* key, Arenas& out) const {
    // Starts from the current value, so an absent key or one of the wrong kind passes the range
    // test unchanged. A whole number outside 0 to League, such as -1, is reported and never cast
    // to an arena.
    int v = static_cast<int>(out);
    Int(o, key, v);
    if (v >= 0 && v <= static_cast<int>(Arenas::League)) out = static_cast<Arenas>(v);
    else Bad(key, "not an arena");
  }
  void Text(const json& o, const char* key, std::string& out) const {
    if (!o.contains(key)) return;
    if (o[key].is_string()) out = o[key].get<std::string>();
    else Bad(key, "not a string");
  }
  // [r, g, b, a] (a optional) or [x, y] for 2-vectors.
  void Colour(const json& o, const char* key, Color& out) const {
    if (!o.contains(key)) return;
    const json& v = o[key];
    // The array and size tests run before the elements are looked at. Nothing is written until the
    // whole value has passed, so a colour is never half replaced.
    if (!v.is_array() || v.size() < 3 || v.size() > 4 ||
        !std::all_of(v.begin(), v.end(), [](const json& x) { return x.is_number(); })) {
      Bad(key, "not a colour of 3 or 4 numbers");
      return;
    }
    // The fourth number defaults to 1, so [0.2, 0.4, 0.6] is opaque. Values are not clamped, which
    // matters for LIGHT_DIRECTION, read through here although it is a direction.
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
  }
  void Vec2(const json& o, const char* key, platform::Vector2& out) const {
    if (!o.contains(key)) return;
    const json& v = o[key];
    // The size is checked before v[0] and v[1] are touched; a list of three numbers is refused,
    // not cut short.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
      Bad(key, "not a pair of numbers");
      return;
    }
    out = {v[0].get<float>(), v[1].get<float>()};
  }

  // Each field is read on its own into a struct that starts with its defaults, so one bad value
  // costs only that field.
  ArenaGlobalLightData Light(const json& o) const {
    ArenaGlobalLightData d;
    // The comma expression reports the problem first and then returns the untouched defaults.
    if (!o.is_object()) return Bad("", "not an object"), d;
    Arena(o, "ARENA_MODE", d.ARENA_MODE);
    Colour(o, "SHADOW_COLOR", d.SHADOW_COLOR);
    Colour(o, "LIGHT_DIRECTION", d.LIGHT_DIRECTION);
    Float(o, "RAMP_SMOOTH", d.RAMP_SMOOTH);
    Float(o, "EMISSION", d.EMISSION);
    Bool(o, "RIM_LIGHT_ON", d.RIM_LIGHT_ON);
    Float(o, "RIM_LIGHT_POWER", d.RIM_LIGHT_POWER);
    Float(o, "RIM_LIGHT_STRENGTH", d.RIM_LIGHT_STRENGTH);
    Colour(o, "RIM_COLOR", d.RIM_COLOR);
    return d;
  }
  EffectData Effect(const json& o) const {
    EffectData d;
    if (!o.is_object()) return Bad("", "not an object"), d;
    Float(o, "NOISE_SCALE", d.NOISE_SCALE);
    Float(o, "VORONOI_SCALE", d.VORONOI_SCALE);
    Float(o, "VORONOI_POWER", d.VORONOI_POWER);
    Float(o, "FRESNEL_POWER", d.FRESNEL_POWER);
    Colour(o, "COLOR_A", d.COLOR_A);
    Colour(o, "COLOR_B", d.COLOR_B);
    Colour(o, "ICE_GRAY", d.ICE_GRAY);
    Bool(o, "ICE_GRAY_ACTIVE", d.ICE_GRAY_ACTIVE);
    Bool(o, "WORLD_POS", d.WORLD_POS);
    Float(o, "ROUGHNESS", d.ROUGHNESS);
    Colour(o, "STONE_COLOR", d.STONE_COLOR);
    Float(o, "SCALE_MAP", d.SCALE_MAP);
    Float(o, "STONE_POWER", d.STONE_POWER);
    return d;
  }
  // Calls each with a reader whose path already holds the index, so a message names the exact
  // entry. Anything but a list is reported and yields no entries.
  template <class F>
  void List(const json& o, const char* key, F each) const {
    if (!o.contains(key)) return;
    if (!o[key].is_array()) return Bad(key, "not a list");
    for (size_t i = 0; i < o[key].size(); ++i) each(At(std::string(key) + "[" + std::to_string(i) + "]"), o[key][i]);
  }
  void ArenaEffects(const json& o, const char* key, std::vector<ArenaBasedEffectData>& out) const {
    List(o, key, [&](const Reader& r, const json& e) {
      ArenaBasedEffectData d;
      if (e.is_object()) {
        r.Arena(e, "ARENA_MODE", d.ARENA_MODE);
        if (e.contains("EFFFECT_DATA")) d.EFFFECT_DATA = r.At("EFFFECT_DATA").Effect(e["EFFFECT_DATA"]);
      }
      // Also reached for an entry that is not an object: it is added with default values, so the
      // list keeps the length and order of the document.
      out.push_back(d);
    });
  }
};

}  // namespace

// The maps are cleared first because emplace does not replace an existing key: on a second call,
// old pointers would otherwise win over the current entries.
void GlobalLightData::Init() {
  arenaGlobalLightDataDictionary.clear();
  unitBasedLightDataDictionary.clear();
  unitEffectdataDictionary.clear();
  heroBasedEffectDictionary.clear();
  trashMonsterEffectDictionary.clear();
  miniBossEffectDictionary.clear();
  fastMonsterEffectDictionary.clear();
  bossEffectDictionary.clear();
  auto arena = [](const auto& e) { return e.ARENA_MODE; };
  // The explicit reference type is needed. With a plain deduced return the lambda would give back
  // a copy, and Index needs an address inside the list.
  auto effect = [](const auto& e) -> const EffectData& { return e.EFFFECT_DATA; };
  Index(arenaGlobalLightDataDictionary, arenaGlobalLightData, arena, [](const auto& e) -> const auto& { return e; });
  Index(unitBasedLightDataDictionary, unitBasedLightData, [](const auto& e) { return e.UNIT_NAME; },
        [](const auto& e) -> const auto& { return e; });
  Index(unitEffectdataDictionary, unitEffectData, [](const auto& e) { return e.UNIT_NAME; }, effect);
  Index(heroBasedEffectDictionary, heroEffectData, [](const auto& e) { return e.HERO_NAME; }, effect);
  Index(trashMonsterEffectDictionary, trashMonsterEFfectData, arena, effect);
  Index(miniBossEffectDictionary, miniBossEffectData, arena, effect);
  Index(fastMonsterEffectDictionary, fastMonsterEffectData, arena, effect);
  Index(bossEffectDictionary, bossEffectData, arena, effect);
}

const ArenaGlobalLightData& GlobalLightData::GetArenaGlobalLightData(Arenas arena) const {
  return Lookup(arenaGlobalLightDataDictionary, arena, defaultLightData);
}

// Searches from the most specific to the most general: the unit's own light for this arena, then
// the arena's light, then defaultLightData. A unit listed with lights for other arenas only gets
// the same light as a unit that is not listed.
const ArenaGlobalLightData& GlobalLightData::GetUnitBasedLightData(int unitName, Arenas arenas) const {
  auto it = unitBasedLightDataDictionary.find(unitName);
  if (it != unitBasedLightDataDictionary.end()) {
    for (const auto& light : it->second->LIGHT_DATA)
      if (light.ARENA_MODE == arenas) return light;
  }
  return GetArenaGlobalLightData(arenas);
}

// As in the similar getters below, a key without an entry gives the default of its own category.
// The reference points into this object and is good only while its lists stay unchanged.
const EffectData& GlobalLightData::GetUnitEffectData(int u) const {
  return Lookup(unitEffectdataDictionary, u, defaultUnitEffectData);
}
const EffectData& GlobalLightData::GetHeroEffectData(int h) const {
  return Lookup(heroBasedEffectDictionary, h, defaultHeroEffectData);
}
const EffectData& GlobalLightData::GetTrashMonsterEffectData(Arenas a) const {
  return Lookup(trashMonsterEffectDictionary, a, defaultTrashMonsterEffectData);
}
const EffectData& GlobalLightData::GetMiniBossEffectData(Arenas a) const {
  return Lookup(miniBossEffectDictionary, a, defaultMiniBossEffectData);
}
const EffectData& GlobalLightData::GetFastMonsterEffectData(Arenas a) const {
  return Lookup(fastMonsterEffectDictionary, a, defaultFastMonsterEffectData);
}
const EffectData& GlobalLightData::GetBossEffectData(Arenas a) const {
  return Lookup(bossEffectDictionary, a, defaultBossEffectData);
}

// Looked up at each call and not stored, so SetArenaEffect uses what the handler answers at that
// moment.
std::string ArenaEffect::MASK() const { return AddressableHandler::GetTexture(assetId); }

// Follows the same rule as the light maps: pointers into arenaEffects, the first entry of an arena
// kept, and a new call needed after the list changes.
void ArenaEffectData::Init() {
  arenaEffectDictionary.clear();
  for (const auto& e : arenaEffects) arenaEffectDictionary.emplace(e.ARENA_MODE, &e);
}

// Null means that the arena has no effect, and callers must test for it as SetArenaEffect does.
const ArenaEffect* ArenaEffectData::Find(Arenas arena) const {
  auto it = arenaEffectDictionary.find(arena);
  return it != arenaEffectDictionary.end() ? it->second : nullptr;
}

void ArenaEffectData::SetArenaEffect(Arenas arenas, platform::ui::Material& mat) const {
  const ArenaEffect* e = Find(arenas);
  // Without an effect just these two properties are written; the others keep what an earlier call
  // left in the material. The branch below sets Default back to 0, so the same material can go
  // from one arena to another.
  if (!e) {
    mat.SetFloat(Default, 1);
    // The first Color is the name of a property, while the one before :: is the colour type, since
    // lookup there considers only types and namespaces.
    mat.SetColor(Color, Color::white());
    return;
  }
  mat.SetFloat(Default, 0);
  mat.SetTexture(Mask, e->MASK());
  mat.SetColor(Color, e->COLOR);
  mat.SetFloat(TexturePower, e->TEXTURE_POWER);
  mat.SetFloat(Speed, e->SPEED);
  mat.SetFloat(DistortionAmount, e->DISTORTION_AMOUNT);
  // The pair travels in the first two channels of a colour: a scale of (2, 3) becomes (2, 3, 0,
  // 0).
  mat.SetColor(ScaleIn, {e->SCALE_IN.x, e->SCALE_IN.y, 0, 0});
  mat.SetColor(ScaleOut, {e->SCALE_OUT.x, e->SCALE_OUT.y, 0, 0});
  // Flags are passed as the floats 1 and 0.
  mat.SetFloat(DistortionDir, e->DISTORTION_DIR ? 1 : 0);
  mat.SetFloat(LightEnabled, e->LIGHT_ENABLED ? 1 : 0);
  mat.SetColor(LightColor, e->LIGHT_COLOR);
  mat.SetFloat(Opacity_Speed, e->OPACITY_SPEED);
}

// Does not give up on bad content: the result is usable in any case, and what went wrong is listed
// in errors.
LightDocument ReadLightDocument(const json& doc) {
  LightDocument out;
  Reader r{&out.errors, ""};
  // Returns before Init, which leaves the maps empty, so each lookup falls back to its default.
  if (!doc.is_object()) {
    out.errors.push_back("light_data.json: not an object; defaults kept");
    return out;
  }
  GlobalLightData& g = out.light;
  if (doc.contains("global")) {
    const json& o = doc["global"];
    const Reader gr = r.At("global");
    if (o.contains("defaultLightData")) g.defaultLightData = gr.At("defaultLightData").Light(o["defaultLightData"]);
    gr.List(o, "arenaGlobalLightData", [&](const Reader& x, const json& e) { g.arenaGlobalLightData.push_back(x.Light(e)); });
    gr.List(o, "unitBasedLightData", [&](const Reader& x, const json& e) {
      UnitBasedLightData d;
      if (e.is_object()) {
        x.Int(e, "UNIT_NAME", d.UNIT_NAME);
        x.List(e, "LIGHT_DATA", [&](const Reader& y, const json& l) { d.LIGHT_DATA.push_back(y.Light(l)); });
      }
      g.unitBasedLightData.push_back(std::move(d));
    });
    // Leaves the target as it is when the key is absent, so the built-in default of that category
    // remains.
    auto effect = [&](const char* key, EffectData& into) {
      if (o.contains(key)) into = gr.At(key).Effect(o[key]);
    };
    effect("defaultUnitEffectData", g.defaultUnitEffectData);
    effect("defaultHeroEffectData", g.defaultHeroEffectData);
    effect("defaultTrashMonsterEffectData", g.defaultTrashMonsterEffectData);
    effect("defaultMiniBossEffectData", g.defaultMiniBossEffectData);
    effect("defaultFastMonsterEffectData", g.defaultFastMonsterEffectData);
    effect("defaultBossEffectData", g.defaultBossEffectData);
    gr.List(o, "unitEffectData", [&](const Reader& x, const json& e) {
      UnitBasedEffectData d;
      // An entry that is not an object is still added below, with its default name and effect.
      if (e.is_object()) {
        x.Int(e, "UNIT_NAME", d.UNIT_NAME);
        if (e.contains("EFFFECT_DATA")) d.EFFFECT_DATA = x.At("EFFFECT_DATA").Effect(e["EFFFECT_DATA"]);
      }
      g.unitEffectData.push_back(d);
    });
    gr.List(o, "heroEffectData", [&](const Reader& x, const json& e) {
      HeroBasedEffectData d;
      if (e.is_object()) {
        x.Int(e, "HERO_NAME", d.HERO_NAME);
        if (e.contains("EFFFECT_DATA")) d.EFFFECT_DATA = x.At("EFFFECT_DATA").Effect(e["EFFFECT_DATA"]);
      }
      g.heroEffectData.push_back(d);
    });
    gr.ArenaEffects(o, "trashMonsterEFfectData", g.trashMonsterEFfectData);
    gr.ArenaEffects(o, "miniBossEffectData", g.miniBossEffectData);
    gr.ArenaEffects(o, "fastMonsterEffectData", g.fastMonsterEffectData);
    gr.ArenaEffects(o, "bossEffectData", g.bossEffectData);
    gr.Text(o, "globalNoiseTexture", g.globalNoiseTexture);
    gr.Text(o, "globalVoronoiTexture", g.globalVoronoiTexture);
    gr.Text(o, "iceVoronoiTexture", g.iceVoronoiTexture);
  }
  if (doc.contains("arenaEffects")) {
    const json& o = doc["arenaEffects"];
    const Reader ar = r.At("arenaEffects");
    ar.Text(o, "oceanMaterial", out.arenaEffects.oceanMaterial);
    ar.List(o, "arenaEffects", [&](const Reader& x, const json& e) {
      ArenaEffect d;
      if (e.is_object()) {
        x.Arena(e, "ARENA_MODE", d.ARENA_MODE);
        x.Text(e, "assetId", d.assetId);
        x.Colour(e, "COLOR", d.COLOR);
        x.Float(e, "TEXTURE_POWER", d.TEXTURE_POWER);
        x.Float(e, "SPEED", d.SPEED);
        x.Float(e, "DISTORTION_AMOUNT", d.DISTORTION_AMOUNT);
        x.Vec2(e, "SCALE_IN", d.SCALE_IN);
        x.Vec2(e, "SCALE_OUT", d.SCALE_OUT);
        x.Bool(e, "DISTORTION_DIR", d.DISTORTION_DIR);
        x.Bool(e, "LIGHT_ENABLED", d.LIGHT_ENABLED);
        x.Colour(e, "LIGHT_COLOR", d.LIGHT_COLOR);
        x.Float(e, "OPACITY_SPEED", d.OPACITY_SPEED);
      }
      out.arenaEffects.arenaEffects.push_back(std::move(d));
    });
  }
  // Must come after the last push_back: the maps hold addresses of list entries, and a growing
  // vector moves them.
  out.light.Init();
  out.arenaEffects.Init();
  return out;
}

// Writes the full set of light and effect properties without conditions, so a material that is
// used again keeps none of these values from its earlier use. The stone and ice switches that
// LitTint reads are not set here.
void ApplyLight(platform::ui::Material& b, const ArenaGlobalLightData& l, const EffectData& e) {
  using G = GlobalLightData;
  b.SetColor(G::ShadowColor, l.SHADOW_COLOR);
  b.SetColor(G::LightDirection, l.LIGHT_DIRECTION);
  b.SetFloat(G::RampSmooth, l.RAMP_SMOOTH);
  b.SetFloat(G::Emission, l.EMISSION);
  b.SetFloat(G::RimLightOn, l.RIM_LIGHT_ON ? 1 : 0);
  b.SetFloat(G::RimPower, l.RIM_LIGHT_POWER);
  b.SetFloat(G::RimStrength, l.RIM_LIGHT_STRENGTH);
  b.SetColor(G::RimColor, l.RIM_COLOR);
  b.SetFloat(G::FresnelPower, e.FRESNEL_POWER);
  b.SetFloat(G::NoiseScale, e.NOISE_SCALE);
  b.SetColor(G::Color_A, e.COLOR_A);
  b.SetColor(G::Color_B, e.COLOR_B);
  b.SetFloat(G::VoronoiScale, e.VORONOI_SCALE);
  b.SetFloat(G::VoronoiPower, e.VORONOI_POWER);
  b.SetFloat(G::Roughness, e.ROUGHNESS);
  b.SetFloat(G::IceGrayActive, e.ICE_GRAY_ACTIVE ? 1 : 0);
  b.SetColor(G::IceGray, e.ICE_GRAY);
  b.SetFloat(G::WorldPos, e.WORLD_POS ? 1 : 0);
  b.SetColor(G::StoneColor, e.STONE_COLOR);
  b.SetFloat(G::ScaleMap, e.SCALE_MAP);
  b.SetFloat(G::StonePower, e.STONE_POWER);
}

// Writes the same index under four property names, so the caller need not know which of them a
// material uses.
void SetTextureIndex(platform::ui::Material& b, int index) {
  for (const char* p : {"_indexLp", "_indexGs", "_indexIce", "_indexSs"}) b.SetFloat(p, static_cast<float>(index));
}

void MaterialManager::Awake() {
  GenericSingletonClass<MaterialManager>::Awake();
  // A duplicate or inactive manager returns before the two blocks are created, so code using them
  // must allow for that.
  if (IsSingletonDuplicate() || !active) return;
  materials.clear();
  healthBarMaterialBlock = std::make_shared<platform::ui::Material>("HealthBarBlock");
  radialTimerFillMaterialBlock = std::make_shared<platform::ui::Material>("RadialTimerFillBlock");
}

// Null and repeated materials are ignored. The comparison is by pointer, so two equal but separate
// materials are both kept. The list shares ownership and keeps a material alive until it is
// removed or the list is cleared.
void MaterialManager::AddToList(const std::shared_ptr<platform::ui::Material>& m) {
  if (active && m && std::find(materials.begin(), materials.end(), m) == materials.end()) materials.push_back(m);
}

// Removing a material that is not in the list does nothing.
void MaterialManager::RemoveFromList(const std::shared_ptr<platform::ui::Material>& m) {
  if (active) std::erase(materials, m);
}

void MaterialManager::ClearMaterials() {
  if (active) materials.clear();
}

// Works in layers on white, and the order matters: shadow, emission, rim light, then stone or ice
// over the result. Properties that were never set take the fallback given in each call.
Color LitTint(const platform::ui::Material& b) {
  using G = GlobalLightData;
  // Shadow: the ramp (about -1 hard to +1 soft) sets how much of the shadow
  // colour shows on a flat sprite; its alpha says how strong it is.
  const Color shadow = b.GetColor(G::ShadowColor, Color::clear());
  const float ramp = std::clamp(b.GetFloat(G::RampSmooth, -0.81f), -1.0f, 1.0f);
  // A ramp of 1 gives no shadow and -1 gives the full 0.35 of the alpha. A black shadow with alpha
  // 1 and ramp -1 therefore darkens white to 0.65.
  const float shadowShare = shadow.a * 0.35f * (1 - (ramp + 1) * 0.5f);
  Color c = Color::LerpUnclamped(Color::white(), {shadow.r, shadow.g, shadow.b, 1}, shadowShare);
  const float emission = std::clamp(b.GetFloat(G::Emission, 0), 0.0f, 1.0f);
  // Moves a channel up to half of the way to 1: with emission 1, 0.6 becomes 0.6 + 0.4 * 0.5 =
  // 0.8. As long as the channel is no greater than 1, it cannot pass 1.
  auto lift = [&](float v) { return v + (1 - v) * emission * 0.5f; };
  c = {lift(c.r), lift(c.g), lift(c.b), 1};
  // The flag is stored as a float of 0 or 1, hence the comparison with the middle.
  if (b.GetFloat(G::RimLightOn, 0) >= 0.5f) {
    const Color rim = b.GetColor(G::RimColor, Color::clear());
    // Full strength adds a quarter of the rim colour: a red of 0.8 adds 0.2. This is a plain sum,
    // so the next line caps each channel at 1.
    const float s = std::clamp(b.GetFloat(G::RimStrength, 0), 0.0f, 1.0f) * 0.25f;
    c = {std::min(1.0f, c.r + rim.r * s), std::min(1.0f, c.g + rim.g * s), std::min(1.0f, c.b + rim.b * s), 1};
  }
  // Stone is tested first, so it wins when both switches are on. The ice share in the other branch
  // is half at a dissolve of 0.175, since (0.175 + 0.75) / 1.85 = 0.5.
  if (b.GetFloat("_Stone", 0) >= 0.5f) {
    const Color stone = b.GetColor(G::StoneColor, Color::clear());
    // A stone colour whose alpha is not above 0 counts as not given, and a middle grey takes its
    // place.
    const Color grey = stone.a > 0 ? Color{stone.r, stone.g, stone.b, 1} : Color{0.55f, 0.55f, 0.55f, 1};
    // The dissolve value is divided by 3, so 1.5 gives an even mix and 3 gives the stone colour
    // alone.
    c = Color::Lerp(c, grey, b.GetFloat("_Dissolve_Stone", 0) / 3);
  } else if (b.GetFloat("_Ice", 0) >= 0.5f) {
    // Dissolve runs from -0.75 (none) to 1.1 (full).
    c = Color::Lerp(c, {0.55f, 0.80f, 1.0f, 1}, (b.GetFloat("_Dissolve_Ice", -0.75f) + 0.75f) / 1.85f);
  }
  return c;
}

}  // namespace core
