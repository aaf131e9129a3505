/*
 * Builds the look of one board slot from UI objects that are made once and then switched on and
 * off. Awake makes what every slot carries, Initialize adds the deck's models and effects, and
 * InitializeArenaModesEffect adds those of the arena's modifiers; an object that was not made
 * stays null, which Show accepts. From then on Sync carries the unit's flags into the setters. The
 * model setters look up activeModelIndex, so the model has to be chosen before its ice or
 * highlight is set, and colour changes end in RefreshTint.
 */
#include "battle/screen/unit_gfx.h"

#include <algorithm>

#include "battle/screen/battle_art.h"
#include "battle/screen/battle_effects.h"
#include "battle/screen/battle_texts.h"
#include "battle/screen/unit_particles.h"
#include "battle/units/board.h"
#include "battle/units/unit.h"
#include "core/assets/addressable_handler.h"
#include "core/assets/art_records.h"
#include "core/assets/light_data.h"
#include "core/lobby/unit_records.h"
#include "platform/anim/particle_effect.h"
#include "platform/engine/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/particles.h"
#include "platform/ui/material.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/ui_system.h"

namespace battle::screen {

namespace ui = platform::ui;
using platform::Color;
using platform::Vector2;
using platform::engine::GameObject;

namespace {

constexpr Vector2 kModelSize{124, 62};

// Modifier types with a look on the slot.
constexpr int kAttackSpeedTiles = 1, kMergeFail = 3, kMergeRankBoost = 4, kSummonInstantDestroy = 6,
              kMergeRankDamageModifier = 8, kNewUnitSleep = 13, kBossMergeRankModifier = 17;

}  // namespace

void GFXManager::Awake() {
  // The plate under the model, the scene's own effect objects and the
  // arena buff looks every slot carries.
  // The plate shares the art's page when there is one, so a tile draws in one batch.
  const bool art = ArtLoaded(ui::UiSystem::Of(runtime()).sprites()) && ui::UiSystem::Of(runtime()).sprites().Has(kPlateSprite);
  platform = Badge("Platform", art ? kPlateSprite : kRoundSprite, kSlotColour, {0.5f, 0.5f}, {132, 68});
  if (art) platform->GetComponent<ui::Image>()->type = ui::Image::Type::Sliced;
  platform->SetActive(false);
  stunEffect = Badge("StunEffect", "fx_star", {1, 0.95f, 0.3f, 1}, {0.5f, 1.0f}, {30, 30});
  if (auto* rotator = stunEffect->AddComponent<SpriteRotator>()) {
    rotator->spriteTransform = &stunEffect->transform();
    rotator->rotationSpeed = 6;
  }
  switcherooSleep = Label("SwitcherooSleep", "z", {0.6f, 0.9f, 1, 1}, {0.15f, 0.85f});
  sirenEffect = Badge("SirenEffect", "fx_ring", {0.3f, 0.8f, 1, 0.8f}, {0.5f, 0.5f}, {150, 86});
  // Notes rising from the ring while the Siren's buff lasts.
  for (int i = 0; i < 2; ++i) {
    GameObject* notes = ui::CreateUiObject("SirenParticles" + std::to_string(i), &ui::Rt(*sirenEffect));
    // The two emitters sit at 0.3 and 0.3 + 0.4 = 0.7 of the ring's width. They are children of
    // the ring, so hiding the ring hides them too.
    ui::Rt(*notes).SetAnchors({0.3f + 0.4f * static_cast<float>(i), 0.5f}, {0.3f + 0.4f * static_cast<float>(i), 0.5f});
    auto* effect = notes->AddComponent<platform::anim::ParticleEffect>();
    // SetSirenEffect sets the duration before it starts the particles, so they must not start by
    // themselves.
    effect->playOnAwake = false;
    effect->startLifetime = 0.7f;
    auto* drawn = notes->AddComponent<ui::UiParticles>();
    drawn->sprite = kRoundSprite;
    drawn->startColor = {0.5f, 0.9f, 1, 0.9f};
    drawn->endColor = {0.5f, 0.9f, 1, 0};
    drawn->spreadDegrees = 50;
    drawn->rate = 12;
    sirenParticles.push_back(effect);
  }
  arenaDamageBuff = Badge("ArenaDamageBuff", "fx_star", {1, 0.3f, 0.2f, 1}, {0.08f, 0.15f}, {20, 20});
  arenaSpeedBuff = Badge("ArenaSpeedBuff", "fx_star", {0.3f, 1, 0.4f, 1}, {0.92f, 0.15f}, {20, 20});
  clockEffect = Badge("ClockEffect", "fx_ring", {0.6f, 0.85f, 1, 0.9f}, {0.85f, 0.85f}, {26, 26});
  voodooWitchEffect = Badge("VoodooWitchEffect", "fx_ring", {0.6f, 0.2f, 0.7f, 0.85f}, {0.5f, 0.5f}, {110, 60});
  voodooWitchEffectCoop = Badge("VoodooWitchEffectCoop", "fx_ring", {0.3f, 0.8f, 0.5f, 0.85f}, {0.5f, 0.5f}, {110, 60});
  for (GameObject* go : {stunEffect, switcherooSleep, sirenEffect, arenaDamageBuff, arenaSpeedBuff, clockEffect,
                         voodooWitchEffect, voodooWitchEffectCoop})
    go->SetActive(false);
  // The one-shot switch looks.
  auto oneShot = [this](const std::string& name, Color colour, const SpriteAnimationSheet& sheet) {
    GameObject* go = Badge(name, "", colour, {0.5f, 0.5f}, {120, 120});
    auto* a = go->AddComponent<SpriteAnimator>();
    a->spriteRenderer = go->GetComponent<ui::Image>();
    // The animator keeps the sheet's address, so a sheet passed in has to outlive it.
    a->spriteAnimSheet = &sheet;
    a->animateOnce = true;
    go->SetActive(false);
    return a;
  };
  switcherooSwitchEffect = oneShot("SwitcherooSwitchEffect", {0.5f, 0.9f, 1, 1}, SparkleSheet());
  cultistBossSwitchEffect = oneShot("CultistBossSwitchEffect", {0.8f, 0.3f, 0.9f, 1}, BurstSheet());
}

void GFXManager::PlaySwitchEffect() {
  if (!switcherooSwitchEffect) return;
  switcherooSwitchEffect->gameObject().SetActive(true);
  switcherooSwitchEffect->Play(true, false, true);
}

void GFXManager::CultistSwitchEffect() {
  if (!cultistBossSwitchEffect) return;
  cultistBossSwitchEffect->gameObject().SetActive(true);
  // A particle look: it plays out and hides.
  cultistBossSwitchEffect->Play(true, false, true);
}

// Equal minimum and maximum anchors pin the image to one point of the slot at a fixed size: {0.5,
// 0.5} with {132, 68} is the centred plate. It takes no raycasts, so a look does not block touches
// meant for what lies beneath.
GameObject* GFXManager::Badge(const std::string& name, const std::string& sprite, Color colour, Vector2 anchor,
                              Vector2 size) {
  GameObject* go = ui::CreateUiObject(name, &ui::Rt(gameObject()));
  ui::Rt(*go).SetAnchors(anchor, anchor);
  ui::Rt(*go).SetSizeDelta(size);
  auto* image = go->AddComponent<ui::Image>();
  image->SetSprite(sprite);
  image->SetColor(colour);
  image->raycastTarget = false;
  return go;
}

GameObject* GFXManager::Label(const std::string& name, const std::string& text, Color colour, Vector2 anchor) {
  GameObject* go = ui::CreateUiObject(name, &ui::Rt(gameObject()));
  ui::Rt(*go).SetAnchors(anchor, anchor);
  ui::Rt(*go).SetSizeDelta({50, 34});
  auto* t = go->AddComponent<ui::Text>();
  t->SetText(text);
  t->SetFontSize(26);
  t->SetColor(colour);
  t->raycastTarget = false;
  return go;
}

// Null is accepted, so a setter for an effect the deck or arena lacks does nothing. The state test
// lets Sync repeat its calls without switching objects that are already right.
void GFXManager::Show(GameObject* go, bool active) {
  if (go && go->activeSelf() != active) go->SetActive(active);
}

void GFXManager::Clear() { gfxDictionary_.clear(); }

// Adds the parts of each model from back to front, since later siblings are drawn on top: icon,
// badge, initials, golden ring. Kinds already in the map are passed over, so a repeated call adds
// only new models. A kind without a record still gets a model, with rarity 0 and an empty name.
void GFXManager::Initialize(const std::vector<int>& deckKinds) {
  for (int kind : deckKinds) {
    if (gfxDictionary_.contains(kind)) continue;
    const core::lobby::UnitSerializable* record = unitRecord ? unitRecord(kind) : nullptr;
    GFXModel m;
    m.Index = kind;
    m.object = ui::CreateUiObject("Model" + std::to_string(kind), &ui::Rt(gameObject()));
    ui::Rt(*m.object).SetAnchors({0, 0}, {1, 1});
    ui::Rt(*m.object).SetSizeDelta({0, 0});
    m.body = m.object->AddComponent<ui::Image>();
    // The card art of the downloaded atlas, else the tile of the rarity.
    // The kind's card record names its art in the atlas by the kind's id.
    core::UnitCardSO card;
    if (record) card.CreateUnitCard(static_cast<core::Rarity>(std::clamp(record->rarity, 0, 3)), kind, record->name, 0, 0, 0,
                                    record->id, "", "", "");
    const std::string art = record ? card.RenderedImage() : core::AddressableHandler::whitePixel;
    m.body->SetSprite(art != core::AddressableHandler::whitePixel ? art : CardSprite(record ? record->rarity : 0));
    m.body->raycastTarget = false;
    // With the atlas: the kind's icon in its rarity frame, its faction's badge.
    const std::string icon = ArtSprite(record ? record->id : "unit_");
    if (!icon.empty()) {
      // Having an icon decides the layout: the frame replaces the sprite just set on the body, and
      // m.icon later keeps the initials hidden.
      m.body->SetSprite(FrameSprite(record ? record->rarity : 0));
      m.body->type = ui::Image::Type::Sliced;
      GameObject* picture = ui::CreateUiObject("Icon", &ui::Rt(*m.object));
      ui::Rt(*picture).SetSizeDelta({58, 58});
      m.icon = picture->AddComponent<ui::Image>();
      m.icon->SetSprite(icon);
      m.icon->raycastTarget = false;
      if (const std::string badge = FactionBadge(record ? record->faction_id : ""); !badge.empty()) {
        GameObject* b = ui::CreateUiObject("FactionBadge", &ui::Rt(*m.object));
        ui::Rt(*b).SetAnchors({0.1f, 0.82f}, {0.1f, 0.82f});
        ui::Rt(*b).SetSizeDelta({24, 24});
        m.badge = b->AddComponent<ui::Image>();
        m.badge->SetSprite(badge);
        m.badge->raycastTarget = false;
      }
    }
    GameObject* initials = ui::CreateUiObject("Initials", &ui::Rt(*m.object));
    ui::Rt(*initials).SetAnchors({0, 0}, {1, 1});
    ui::Rt(*initials).SetSizeDelta({0, 0});
    m.initials = initials->AddComponent<ui::Text>();
    m.initials->SetText(ui::NoParse(Initials(record ? record->name : "")));
    m.initials->SetFontSize(30);
    m.initials->SetColor({0.05f, 0.05f, 0.08f, 1});
    m.initials->raycastTarget = false;
    if (m.icon) initials->SetActive(false);
    GameObject* detail = ui::CreateUiObject("Golden", &ui::Rt(*m.object));
    ui::Rt(*detail).SetAnchors({0, 0}, {1, 1});
    ui::Rt(*detail).SetSizeDelta({6, 6});
    m.detail = detail->AddComponent<ui::Image>();
    m.detail->SetSprite("fx_ring");
    m.detail->SetColor({1, 0.84f, 0.2f, 1});
    m.detail->raycastTarget = false;
    detail->SetActive(false);
    // Each model owns its block, so ice or light on one slot does not colour the same kind on
    // another.
    m.block = std::make_shared<ui::Material>("UnitModel");
    core::SetTextureIndex(*m.block, kind);
    m.object->SetActive(false);

    // The deck kind's own effect objects.
    auto add = [](std::vector<GameObject*>& list, GameObject* go) { list.push_back(go); };
    // These effects hang on the slot and not on the model, so a deck with a MENTOR can show its
    // buff on a unit of another kind. The two lists serve DisableAllEffectVFX and
    // DisableAllBuffVFX; a look added to neither is out of their reach.
    switch (kind) {
      case POM_POM_DEMON:
        instaKillEffect = Badge("InstaKillEffect", "fx_star", {0.9f, 0.1f, 0.4f, 1}, {0.9f, 0.85f}, {22, 22});
        add(allEffectVFXList, instaKillEffect);
        break;
      case MENTOR:
        mentorEffect = Badge("MentorEffect", "fx_ring", {1, 0.9f, 0.4f, 1}, {0.5f, 0.5f}, {140, 76});
        add(allBuffVFXList, mentorEffect);
        break;
      case CYBORC:
        cyborcBlueBuffEffect = Badge("CyborcBlue", "fx_beam_0", {0.3f, 0.5f, 1, 1}, {0.5f, 0.0f}, {124, 8});
        cyborcRedBuffEffect = Badge("CyborcRed", "fx_beam_0", {1, 0.3f, 0.3f, 1}, {0.0f, 0.5f}, {8, 62});
        cyborcPurpleBuffEffect = Badge("CyborcPurple", "fx_ring", {0.7f, 0.3f, 1, 1}, {0.5f, 0.5f}, {130, 70});
        cyborcAbilityBlueBuffEffect = Badge("CyborcAbilityBlue", "fx_star", {0.3f, 0.5f, 1, 1}, {0.2f, 0.1f}, {18, 18});
        cyborcAbilityRedBuffEffect = Badge("CyborcAbilityRed", "fx_star", {1, 0.3f, 0.3f, 1}, {0.8f, 0.1f}, {18, 18});
        cyborcHorizontalBuffEffect = Badge("CyborcHorizontal", "fx_beam_1", {0.3f, 0.5f, 1, 0.8f}, {0.5f, 0.5f}, {200, 8});
        cyborcVerticalBuffEffect = Badge("CyborcVertical", "fx_beam_1", {1, 0.3f, 0.3f, 0.8f}, {0.5f, 0.5f}, {8, 120});
        break;
      case PRAYING_MANTIS:
        prayingMantisShield = Badge("PrayingMantisShield", "fx_ring", {0.4f, 1, 0.4f, 1}, {0.5f, 0.5f}, {136, 74});
        add(allBuffVFXList, prayingMantisShield);
        break;
      case NURSE: {
        // The clear image is only a holder: switching it off hides the three bears together.
        nurseEffect = Badge("NurseEffect", "white", Color::clear(), {0.85f, 0.8f}, {40, 16});
        auto bear = [&](const char* name, Color c, float x) {
          GameObject* b = ui::CreateUiObject(name, &ui::Rt(*nurseEffect));
          ui::Rt(*b).SetAnchors({x, 0.5f}, {x, 0.5f});
          ui::Rt(*b).SetSizeDelta({14, 14});
          auto* img = b->AddComponent<ui::Image>();
          img->SetSprite(kDiscSprite);
          img->SetColor(c);
          img->raycastTarget = false;
          b->SetActive(false);
          return img;
        };
        blueBearImage = bear("BlueBear", {0.3f, 0.5f, 1, 1}, 0.15f);
        redBearImage = bear("RedBear", {1, 0.3f, 0.3f, 1}, 0.5f);
        purpleBearImage = bear("PurpleBear", {0.7f, 0.3f, 1, 1}, 0.85f);
        break;
      }
      case CHAMELEON:
        chameleonSpeedBuffEffect = Badge("ChameleonSpeedBuff", "fx_star", {0.3f, 1, 0.6f, 1}, {0.1f, 0.85f}, {20, 20});
        chameleonEffect = Badge("ChameleonEffect", "fx_ring", {0.3f, 1, 0.6f, 1}, {0.5f, 0.5f}, {136, 74});
        add(allBuffVFXList, chameleonEffect);
        break;
      case JOKER:
        jokerEffect = Badge("JokerEffect", "fx_ring", {0.85f, 0.3f, 1, 1}, {0.5f, 0.5f}, {140, 76});
        add(allBuffVFXList, jokerEffect);
        break;
      case SWITCHERO:
        switcherooShield = Badge("SwitcherooShield", "fx_ring", {0.3f, 1, 1, 1}, {0.5f, 0.5f}, {138, 75});
        add(allBuffVFXList, switcherooShield);
        break;
      case PEACEMAKER:
        peacemakerShield = Badge("PeacemakerShield", "fx_ring", {1, 1, 1, 1}, {0.5f, 0.5f}, {142, 78});
        add(allBuffVFXList, peacemakerShield);
        break;
      case TOTEM:
        attackSpeedBuff = Badge("AttackSpeedBuff", "fx_star", {1, 0.6f, 0.1f, 1}, {0.9f, 0.5f}, {20, 20});
        add(allBuffVFXList, attackSpeedBuff);
        break;
      default: break;
    }
    // This has to be stored before m is moved into the map; afterwards the map's entry is the
    // model.
    m.particleController = MakeUnitParticleController(kind, *m.object);
    gfxDictionary_.emplace(kind, std::move(m));
  }
  allBuffVFXList.push_back(sirenEffect);
  for (GameObject* go : {instaKillEffect, mentorEffect, cyborcBlueBuffEffect, cyborcRedBuffEffect,
                         cyborcPurpleBuffEffect, cyborcAbilityBlueBuffEffect, cyborcAbilityRedBuffEffect,
                         cyborcHorizontalBuffEffect, cyborcVerticalBuffEffect, prayingMantisShield, nurseEffect,
                         chameleonSpeedBuffEffect, chameleonEffect, jokerEffect, switcherooShield, peacemakerShield,
                         attackSpeedBuff})
    if (go) go->SetActive(false);
  // The new models have had no light yet, so the last arena given to ApplyLight is applied again,
  // or 0 if there was none.
  ApplyLight(arena_);
}

// shownModifierTypes_ outlives the call: {1, 1, 3} makes one speed badge and one label, and a
// later {3} makes nothing. A type without a case leaves made null and is not recorded.
void GFXManager::InitializeArenaModesEffect(const std::vector<int>& modifierTypes) {
  for (int type : modifierTypes) {
    if (std::find(shownModifierTypes_.begin(), shownModifierTypes_.end(), type) != shownModifierTypes_.end()) continue;
    GameObject* made = nullptr;
    switch (type) {
      case kAttackSpeedTiles:
        made = arenaSpeedDebuff = Badge("ArenaSpeedDebuff", "fx_star", {0.4f, 0.4f, 1, 1}, {0.92f, 0.85f}, {20, 20});
        break;
      case kMergeFail: made = mergeFailEffect = Label("MergeFailEffect", "x", {1, 0.3f, 0.3f, 1}, {0.5f, 0.5f}); break;
      case kMergeRankBoost:
        made = mergeRankBoostEffect = Badge("MergeRankBoost", "fx_sparkle_0", {0.5f, 1, 0.5f, 1}, {0.5f, 0.9f}, {30, 30});
        break;
      case kSummonInstantDestroy:
        made = summonDestroyEffect = Badge("SummonDestroy", "fx_burst_2", {1, 0.4f, 0.2f, 1}, {0.5f, 0.5f}, {90, 90});
        break;
      case kMergeRankDamageModifier:
        made = mergeRankDamageBuffEffect =
            Badge("MergeRankDamageBuff", "fx_star", {1, 0.5f, 0.1f, 1}, {0.08f, 0.85f}, {20, 20});
        break;
      case kNewUnitSleep: made = arenaSleepEffect = Label("ArenaSleepEffect", "Zz", {0.8f, 0.8f, 1, 1}, {0.85f, 0.85f}); break;
      case kBossMergeRankModifier:
        made = arenaDemoteEffect = Badge("ArenaDemoteEffect", "fx_burst_3", {0.6f, 0.2f, 0.9f, 1}, {0.5f, 0.5f}, {100, 100});
        break;
      default: break;
    }
    if (made) {
      made->SetActive(false);
      shownModifierTypes_.push_back(type);
    }
  }
}

const GFXModel* GFXManager::CurrentActiveModel() const {
  auto it = gfxDictionary_.find(activeModelIndex);
  return it != gfxDictionary_.end() ? &it->second : nullptr;
}

UnitParticleController* GFXManager::GetUnitParticleController(int index) const {
  auto it = gfxDictionary_.find(index);
  return it != gfxDictionary_.end() ? it->second.particleController : nullptr;
}

// Neither flag is used. A kind with a model goes to ActivateModel; for another kind the old model
// and the plate are hidden and the index falls back to -1, so later model setters find nothing to
// change.
void GFXManager::SetGraphics(int index, bool, bool) {
  if (gfxDictionary_.contains(index)) {
    ActivateModel(index);
    return;
  }
  // No model of that kind: none shown.
  if (auto it = gfxDictionary_.find(activeModelIndex); it != gfxDictionary_.end()) it->second.object->SetActive(false);
  if (platform) platform->SetActive(false);
  activeModelIndex = -1;
}

// A throw may cut off the one before it. Killing a tween leaves the scale where it stood, so it is
// put back to 1 first; otherwise the new swing would start from a swollen size and return to it.
// The yoyo splits the time into two legs: 0.3 s gives 0.15 s up to 1.2 and 0.15 s back. Less than
// 0.02 s counts as 0.02 s.
bool GFXManager::PlayThrow(float seconds) {
  auto it = gfxDictionary_.find(activeModelIndex);
  if (it == gfxDictionary_.end() || !it->second.object) return false;
  ui::RectTransform& rt = ui::Rt(*it->second.object);
  throwTween_.Kill();
  rt.SetLocalScale({1, 1});
  ++throwsPlayed_;
  // Out and back: the swing, then the release.
  throwTween_ = ui::TweenScale(rt, {1.2f, 1.2f}, std::max(seconds, 0.02f) / 2).SetLoops(2, platform::tween::LoopType::Yoyo);
  return true;
}

// The index must be in the map, since at() throws otherwise; SetGraphics checks this first. Asking
// for the kind already shown returns at once, so Sync can ask every time.
void GFXManager::ActivateModel(int index) {
  if (index == activeModelIndex) return;
  // A throw under way ends with the model it played on.
  if (throwTween_.IsActive()) {
    throwTween_.Kill();
    if (auto it = gfxDictionary_.find(activeModelIndex); it != gfxDictionary_.end() && it->second.object)
      ui::Rt(*it->second.object).SetLocalScale({1, 1});
  }
  if (auto it = gfxDictionary_.find(activeModelIndex); it != gfxDictionary_.end()) {
    // This acts on activeModelIndex, so it has to run before the index changes; otherwise the old
    // model would still be greyed the next time it is shown.
    ResetMergeableEffect();
    it->second.object->SetActive(false);
  }
  activeModelIndex = index;
  GFXModel& m = gfxDictionary_.at(index);
  m.object->SetActive(true);
  if (platform) {
    platform->SetActive(true);
    // As the first sibling, the plate is drawn before the models and lies behind them.
    platform->transform().SetAsFirstSibling();
  }
  RefreshTint(m);
}

// The index is cleared after the block above because both the CYBORC test and ResetMergeableEffect
// read it.
void GFXManager::DisableGfx() {
  if (auto it = gfxDictionary_.find(activeModelIndex); it != gfxDictionary_.end()) {
    if (activeModelIndex == CYBORC) DisableCyborcVfx();
    ResetMergeableEffect();
    it->second.object->SetActive(false);
  }
  activeModelIndex = -1;
  if (platform) platform->SetActive(false);
}

void GFXManager::ResetMergeableEffect() {
  if (auto it = gfxDictionary_.find(activeModelIndex); it != gfxDictionary_.end()) {
    it->second.mergeable = true;
    RefreshTint(it->second);
  }
  if (platform) platform->GetComponent<ui::Image>()->SetTint(Color::white());
}

// Greys or restores the model, the plate and the nurse's bears together. Without a shown model
// nothing changes, the plate included.
void GFXManager::SetMergeable(bool mergeable) {
  auto it = gfxDictionary_.find(activeModelIndex);
  if (it == gfxDictionary_.end()) return;
  it->second.mergeable = mergeable;
  RefreshTint(it->second);
  if (platform) platform->GetComponent<ui::Image>()->SetTint(mergeable ? Color::white() : disabledSpecularColor);
  if (nurseEffect)
    for (ui::Image* bear : {blueBearImage, redBearImage, purpleBearImage})
      if (bear) bear->SetTint(mergeable ? Color::white() : disabledSpecularColor);
}

void GFXManager::SetHighlight(bool on) {
  if (highlight_ == on) return;
  highlight_ = on;
  if (auto it = gfxDictionary_.find(activeModelIndex); it != gfxDictionary_.end()) RefreshTint(it->second);
}

void GFXManager::SetDetailActive(bool active) {
  golden_ = active;
  if (auto it = gfxDictionary_.find(activeModelIndex); it != gfxDictionary_.end())
    Show(&it->second.detail->gameObject(), active);
}

// The body's colour is built in layers, the later one winning: light and ice from the block, then
// the grey factor, then the highlight. A lit channel of 0.9 becomes 0.9 x 0.33 = 0.297 when not
// mergeable, while a highlighted model takes kHighlightColour whatever came before. The ice values
// are written first because LitTint works from the block.
void GFXManager::RefreshTint(GFXModel& m) {
  // The light, ice and stone values of the block give the model's colour;
  // greyed while not mergeable, highlighted as a merge partner.
  m.block->SetFloat("_Ice", m.iceShown ? 1.0f : 0.0f);
  m.block->SetFloat("_Dissolve_Ice", m.iceShown ? 1.1f : -0.75f);
  Color c = core::LitTint(*m.block);
  if (!m.mergeable) c = {c.r * disabledSpecularColor.r, c.g * disabledSpecularColor.g, c.b * disabledSpecularColor.b, 1};
  // ApplyLight and SetFreezeEffect refresh hidden models too, so the highlight is tied to the one
  // shown.
  if (highlight_ && m.Index == activeModelIndex) c = kHighlightColour;
  m.body->SetTint(c);
  // The picture keeps its colours: greyed while not mergeable, bluish under ice.
  const Color picture = !m.mergeable ? Color{0.42f, 0.42f, 0.45f, 1} : m.iceShown ? Color{0.7f, 0.9f, 1, 1} : Color::white();
  if (m.icon) m.icon->SetTint(picture);
  if (m.badge) m.badge->SetTint(m.mergeable ? Color::white() : picture);
}

// Hidden models are lit as well, so a change of kind needs no new lighting. RefreshTint has to
// follow for each model, since its tint is computed from the block.
void GFXManager::ApplyLight(int arena) {
  arena_ = arena;
  auto& visuals = BattleVisuals::Of(runtime());
  for (auto& [kind, m] : gfxDictionary_) {
    const auto a = static_cast<core::Arenas>(arena);
    core::ApplyLight(*m.block, visuals.light.light.GetUnitBasedLightData(kind, a),
                     visuals.light.light.GetUnitEffectData(kind));
    RefreshTint(m);
  }
}

// Ice goes onto the shown model only but comes off all of them. If kind 12 freezes and the slot
// turns to kind 31 while still frozen, both carry ice; the thaw, called with 31 shown, clears 12
// as well.
void GFXManager::SetFreezeEffect(bool active) {
  auto it = gfxDictionary_.find(activeModelIndex);
  if (it == gfxDictionary_.end()) return;
  it->second.iceShown = active;
  RefreshTint(it->second);
  if (!active) {
    for (auto& [kind, m] : gfxDictionary_) {
      if (!m.iceShown) continue;
      m.iceShown = false;
      RefreshTint(m);
    }
  }
}

// sleepEffect doubles as the on flag: while it is set, further calls with true do nothing, so one
// sleep spawns one effect. It is set to null after recycling, so the returned object is no longer
// touched and the next sleep can spawn again.
void GFXManager::SetSleepEffect(bool active) {
  if (active) {
    if (sleepEffect || !pool) return;
    // At the unit's world point (the last one Sync saw).
    sleepEffect = pool->Spawn(kSleepingBeautyEffect, sleepAt_);
    if (GameObject* heart = pool->Spawn(kSleepingBeautyHeart, sleepAt_))
      if (auto* fx = heart->GetComponent<OneShotEffect>()) fx->SetAnimationActive();
  } else if (sleepEffect) {
    if (pool) pool->RecycleObject(sleepEffect);
    sleepEffect = nullptr;
  }
}

void GFXManager::SetSirenEffect(bool active, float duration) {
  if (active) {
    sirenDuration = duration;
    Show(sirenEffect, true);
    for (platform::anim::ParticleEffect* p : sirenParticles) {
      // The length is changed only while the effect is stopped, so a recast stops it first and
      // then plays it with the new duration, which is kept at 0.01 s or more.
      p->Stop();
      if (!p->isPlaying()) p->duration = std::max(duration, 0.01f);
      p->Play();
    }
    return;
  }
  Show(sirenEffect, false);
}

// At most one bear shows, in the order both, damage, speed. With isDamage and isSpeed true but
// isBoth false the red bear shows, not the purple one; with all three false the holder is hidden.
void GFXManager::SetNurseEffect(bool isDamage, bool isSpeed, bool isBoth) {
  if (!nurseEffect) return;
  nurseEffect->SetActive(isDamage || isSpeed || isBoth);
  if (purpleBearImage) purpleBearImage->gameObject().SetActive(isBoth);
  if (redBearImage) redBearImage->gameObject().SetActive(!isBoth && isDamage);
  if (blueBearImage) blueBearImage->gameObject().SetActive(!isBoth && !isDamage && isSpeed);
}

float GFXManager::SetArenaDemoteEffectActive(bool active) {
  if (!arenaDemoteEffect) return 0;
  Show(arenaDemoteEffect, active);
  return ARENA_DEMOTE_SECONDS;
}

void GFXManager::DisableAllEffectVFX() {
  for (GameObject* go : allEffectVFXList) Show(go, false);
}

void GFXManager::DisableAllBuffVFX() {
  for (GameObject* go : allBuffVFXList) Show(go, false);
}

// The column flag is stored for every call, but the blue edge and the horizontal beam are touched
// only when isOnCenter is true and this is no ability buff. An ability buff shows through its own
// star.
void GFXManager::SetCyborcColumnEffectActive(bool isAdd, bool isOnCenter, bool isAbilityBuff) {
  _columnBuffed = isAdd;
  _columnAbilityBuffed = isAbilityBuff;
  Show(cyborcAbilityBlueBuffEffect, isAbilityBuff);
  if (isOnCenter && !isAbilityBuff) {
    if (_columnBuffed) Show(cyborcHorizontalBuffEffect, true);
    Show(cyborcBlueBuffEffect, _columnBuffed);
  }
  CheckBothBuffed();
}

// The row works like the column, and either may be set first: column true and then row true lights
// the purple ring at the second call, and a later row false puts it out.
void GFXManager::SetCyborcRowEffectActive(bool isAdd, bool isOnCenter, bool isAbilityBuff) {
  _rowBuffed = isAdd;
  _rowAbilityBuffed = isAbilityBuff;
  Show(cyborcAbilityRedBuffEffect, isAbilityBuff);
  if (isOnCenter && !isAbilityBuff) {
    if (_rowBuffed) Show(cyborcVerticalBuffEffect, true);
    Show(cyborcRedBuffEffect, _rowBuffed);
  }
  CheckBothBuffed();
}

void GFXManager::CheckBothBuffed() { Show(cyborcPurpleBuffEffect, _columnBuffed && _rowBuffed); }

void GFXManager::DisableCyborcVfx() {
  for (GameObject* go : {cyborcPurpleBuffEffect, cyborcBlueBuffEffect, cyborcRedBuffEffect, cyborcAbilityBlueBuffEffect,
                         cyborcAbilityRedBuffEffect})
    Show(go, false);
}

// One Clock at the unit's level or above is enough: a Clock of merge level 3 slows levels up to 3
// but not 4. An inactive, empty or protected unit is answered before the other board is searched.
bool SlowedByClock(units::Unit& u, const units::Board& opposingBoard) {
  if (!u.IsActive() || u.IsEmptyUnit() || u.HasProtection(false, false)) return false;
  constexpr int kClock = static_cast<int>(core::UnitName::CLOCK);
  return std::any_of(opposingBoard.ActiveUnits().begin(), opposingBoard.ActiveUnits().end(), [&u](const units::Unit* c) {
    return c && c->IsActive() && c->Index() == kClock && c->MergeLevel() >= u.MergeLevel();
  });
}

// The order matters: the position comes first because SetSleepEffect spawns at it, then the model,
// because highlight and ice act on the active one.
void GFXManager::Sync(const units::Unit& u) {
  sleepAt_ = u.WorldPosition();
  if (!u.IsActive() || u.IsEmptyUnit()) {
    if (activeModelIndex != -1) DisableGfx();
    SetSleepEffect(false);
    SetVoodooWitchEffectActive(false);
    SetVoodooWitchCoopEffectActive(false);
    return;
  }
  SetGraphics(u.Index(), false, false);
  if (UnitParticleController* particles = GetUnitParticleController(u.Index()))
    SyncUnitParticleController(*particles, u);
  SetHighlight(u.mergeableHighlight);
  if (golden_ != u.isGolden) SetDetailActive(u.isGolden);
  auto it = gfxDictionary_.find(activeModelIndex);
  const bool frozen = u.IsFrozen || u.freezeShown;
  // The unit's state is compared with the model's own ice and not with a flag of the slot, so a
  // frozen unit that changes kind gets ice on its new model.
  if (it != gfxDictionary_.end() && it->second.iceShown != frozen) SetFreezeEffect(frozen);
  SetStunEffectActive(u.isBabaYagaStunned);
  SetSleepEffect(u.sleepShown || u.IsSleeping);
  SetSwitcheroSleepActive(u.IsSwitcheroSleeping);
  SetArenaModifierSleepActive(u.arenaSleepShown);
  SetSwitcheroShieldActive(u.switcheroShield);
  SetPeacemakerShieldActive(u.isPeacemakerShieldActive);
  SetJokerEffect(u.isJokerBuffed);
  SetMentorEffectActive(u.isMentorBuffed);
  // Every cast starts a new Siren timer on the unit, a recast included.
  if (u.sirenEffectShown && u.timers().sirenTween.IsActive() && !(u.timers().sirenTween == sirenCastSeen_)) {
    // Remembering the tween restarts the particles once per cast. While that same timer runs
    // neither branch is taken, so the look plays on undisturbed.
    sirenCastSeen_ = u.timers().sirenTween;
    SetSirenEffect(true, u.timers().sirenTween.Duration());
  } else if (!u.sirenEffectShown) {
    SetSirenEffect(false, 0);
  }
  // Several causes share one look, so they are joined in a single call; with one call per cause
  // the last would override the others.
  SetDamageBuffEffectActive(u.isArenaDamageBuffed || u.isTileDamageBuffed);
  SetSpeedBuffEffectActive(u.isArenaSpeedBuffed || u.isTileSpeedBuffed || u.babaYagaCoOpBuffShown);
  SetSpeedDebuffEffectActive(u.isArenaSpeedDebuffed || u.isMinibossSlowed);
  SetVoodooWitchEffectActive(u.voodooEffectShown);
  SetVoodooWitchCoopEffectActive(u.voodooCoOpBuffShown);
}

}  // namespace battle::screen
