/*
 * Builds the battle screen in code and keeps it in step with the client's copy of the match. Awake
 * makes the widgets, Bind attaches the match, and OnBattleDataReady fills decks and pedestals
 * once. After that, event methods such as OnManaChanged update single widgets, while LateUpdate
 * polls the scene for units, enemies, health and timers. Button presses and merges leave as posted
 * commands, and a merge waits in pendingMerge_ for its answer. Unit views, slot frames and ray
 * boxes share one numbering, board times kSlots plus slot, where board 0 is the user's.
 */
#include "battle/screen/battle_ui_manager.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "battle/enemies/active_targets.h"
#include "battle/flow/base_game_manager.h"
#include "battle/screen/battle_art.h"
#include "battle/screen/battle_effects.h"
#include "battle/screen/enemy_gfx.h"
#include "battle/screen/presentation_scripts.h"
#include "battle/screen/thrown_views.h"
#include "battle/screen/trap_views.h"
#include "battle/screen/unit_beams.h"
#include "battle/screen/effect_triggers.h"
#include "battle/screen/hero_looks.h"
#include "battle/flow/coop_game_managers.h"
#include "battle/screen/kind_effects.h"
#include "battle/flow/network_traps.h"
#include "battle/screen/unit_gfx.h"
#include "battle/screen/battle_texts.h"
#include "battle/screen/board_vfx.h"
#include "battle/units/faction_skills.h"
#include "core/service.h"
#include "core/services/chest_info_popup.h"
#include "core/services/host_and_social.h"
#include "core/user.h"
#include "core/prefs_manager.h"
#include "battle/flow/total_unit_damage_calculator.h"
#include "battle/screen/screen_widgets.h"
#include "core/enums.h"
#include "core/lobby/unit_records.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_tweens.h"
#include "battle/units/unit.h"
#include "core/assets/audio_manager.h"
#include "battle/units/unit_manager.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/tween/runner.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/material.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace battle::screen {

namespace ui = platform::ui;
using platform::Color;
using platform::Vector2;
using platform::Vector3;
using platform::engine::GameObject;

namespace {

// The flat lists hold board 0's slots first and board 1's after them. Dividing a flat index by
// kSlots therefore gives the board, and the remainder gives the slot.
constexpr int kSlots = units::Board::SLOT_COUNT;
// Physics layers of the slots' ray boxes. The two boards sit on different layers, so the mask
// handed to a raycast decides whose units it can find.
constexpr int kUserLayer = 3, kOpponentLayer = 12;
// A merge the server has not answered in this long gives its units back.
constexpr double kMergeAnswerSeconds = 1.0;

using widgets::AddButton;
using widgets::AddImage;
using widgets::AddLabel;
using widgets::Node;
using widgets::BattleLayer;
using widgets::SetLayer;

// Without an audio manager the call does nothing, so callers need no check of their own.
void BattleSound(std::string_view clip, core::SFX type, float volume = 0) {
  if (auto* audio = core::AudioManager::Instance()) audio->PlaySfx(clip, type, volume);
}

// The ground of each arena's board and the ability flag icons.
void BakeScreenArt(ui::SpriteCatalog& sprites) {
  // The first arena's ground stands for the whole set, since everything here is added in one pass.
  // A screen built later on the same catalogue stops at this line instead of baking again.
  if (sprites.Has(ArenaBackgroundName(0))) return;
  // One colour per arena, in index order. The array takes its size from kArenaBackgroundCount, so
  // raising that count calls for another colour here.
  static const Color kGround[kArenaBackgroundCount] = {
      kBattleBackground,        {0.55f, 0.48f, 0.30f, 1}, {0.62f, 0.70f, 0.78f, 1}, {0.30f, 0.12f, 0.08f, 1},
      {0.20f, 0.28f, 0.12f, 1}, {0.08f, 0.22f, 0.35f, 1}, {0.55f, 0.30f, 0.45f, 1}, {0.22f, 0.20f, 0.30f, 1},
      {0.35f, 0.30f, 0.22f, 1}, {0.15f, 0.15f, 0.17f, 1}, {0.30f, 0.45f, 0.62f, 1}};
  for (int a = 0; a < kArenaBackgroundCount; ++a)
    sprites.AddSprite(ArenaBackgroundName(a), ArtLoaded(sprites) ? GroundTexture(kGround[a])
                                                                 : ui::bake::Rectangle(256, 256, kGround[a]));
  sprites.AddSprite(kFirstAbilityFlagIcon, ui::bake::Circle(32, {0.95f, 0.8f, 0.2f, 1}, {0, 0, 0, 0.6f}, 2));
  sprites.AddSprite(kSecondAbilityFlagIcon, ui::bake::Circle(32, {0.9f, 0.3f, 0.9f, 1}, {0, 0, 0, 0.6f}, 2));
}

}  // namespace

// ---------------------------------------------------------------- camera

Vector2 BattleCamera::WorldToView(Vector3 w) const {
  // Maps the ground plane linearly to fractions of the board: MIN_X gives 0, MAX_X gives 1, and
  // world z becomes the vertical. Height is dropped and nothing is clamped, so a point beyond the
  // field lands outside the board's rect. The result is used directly as an anchor, which keeps
  // views on their spot when the board changes size.
  return {(w.x - MIN_X) / (MAX_X - MIN_X), (w.z - MIN_Z) / (MAX_Z - MIN_Z)};
}

// Runs WorldToView backwards for a touch: screen to the board's local point, then to fractions,
// then to a ground position at height 0. Without a board it returns a default vector. A touch
// outside the board gives a position outside the field, as nothing is clamped.
Vector3 BattleCamera::ScreenToWorld(Vector2 screen) const {
  if (!board_) return {};
  const ui::Rect r = board_->rect();
  const Vector2 local = board_->ScreenToLocal(screen);
  // A rect with no width or height yet would mean a division by zero. The fraction falls back to
  // 0, which places the point on the MIN edge.
  const float u = r.width > 0 ? (local.x - r.x) / r.width : 0;
  const float v = r.height > 0 ? (local.y - r.y) / r.height : 0;
  return {MIN_X + u * (MAX_X - MIN_X), 0, MIN_Z + v * (MAX_Z - MIN_Z)};
}

Vector2 BattleCamera::WorldToScreen(Vector3 w) const {
  if (!board_) return {};
  const ui::Rect r = board_->rect();
  const Vector2 view = WorldToView(w);
  // Adds back the rect's own origin, which ScreenToWorld subtracts. The two must treat it alike,
  // or touches and drawn positions would drift apart.
  return board_->LocalToScreenPoint({r.x + view.x * r.width, r.y + view.y * r.height});
}

// ---------------------------------------------------------------- hero button

void NewHeroSpellButton::SetHeroRenderTimerText(const std::string& sprite, float) {
  // Puts the button into its cooling look before a timer value has arrived: both images get the
  // sprite and the grey material, and the fill is shown. SetCountDownText takes the grey off again
  // once the spell is ready.
  for (ui::Image* i : {hero_, fill_}) {
    if (!i) continue;
    i->SetSprite(sprite);
    i->SetSharedMaterial(ui::Material::GreyScale());
  }
  if (hero_) hero_->SetColor(greyColour);
  if (fill_) fill_->gameObject().SetActive(true);
}

void NewHeroSpellButton::ShowHeroArt(const std::string& sprite) {
  // With no picture the button keeps its plain disc and its text label.
  if (sprite.empty() || !hero_) return;
  GameObject& button = hero_->gameObject();
  GameObject* icon = nullptr;
  // The icon is looked up by its child name, so a repeated call finds the one made earlier and
  // only swaps its sprite. Renaming the node would add a second icon at the next call.
  for (int c = 0; c < button.transform().childCount(); ++c)
    if (button.transform().GetChild(c)->gameObject().name == "HeroIcon") icon = &button.transform().GetChild(c)->gameObject();
  if (!icon) {
    icon = Node("HeroIcon", &ui::Rt(button), {0.14f, 0.14f}, {0.86f, 0.86f});
    AddImage(icon, sprite, Color::white());
    // As first child the picture is drawn before its siblings, so the cool-down fill and the
    // highlights stay visible over it. The text label is then hidden, because the picture takes
    // its place.
    icon->transform().SetAsFirstSibling();
    for (int c = 0; c < button.transform().childCount(); ++c)
      if (button.transform().GetChild(c)->gameObject().name == "Label") button.transform().GetChild(c)->gameObject().SetActive(false);
  }
  icon->GetComponent<ui::Image>()->SetSprite(sprite);
}

void NewHeroSpellButton::SetGrayScale(bool active) {
  if (fill_) fill_->gameObject().SetActive(active);
  if (hero_) hero_->SetColor(active ? Color::white() : greyColour);
  for (ui::Image* i : {hero_, fill_})
    if (i) i->SetSharedMaterial(active ? ui::Material::GreyScale() : nullptr);
}

void NewHeroSpellButton::SetCountDownText(float percentage, bool forceSet) {
  // The first unforced call is swallowed, whatever its value, and only marks the button as
  // initialised. A caller that must have its value shown at once, as after a reconnection, passes
  // forceSet.
  if (!firstInit) {
    firstInit = true;
    if (!forceSet) return;
  }
  const bool isReady = percentage >= 1;
  if (isUserButton && button_) button_->SetInteractable(isReady);
  if (fill_) {
    fill_->gameObject().SetActive(!isReady);
    // The fill covers the part still to wait: at 0.25 three quarters are covered, at 1 nothing is.
    // The clamp keeps values outside 0 to 1 from giving an invalid amount.
    fill_->SetFillAmount(1 - std::clamp(percentage, 0.0f, 1.0f));
  }
  // The ready effects are treated as one set: if a highlight is missing, neither the others nor
  // the ready sound start, though the colours still return to normal. The sound plays at each
  // ready call, so callers should pass a value only when it changed; SyncHud does that through
  // lastHeroTimer_.
  const bool allHighlights = std::all_of(highlights.begin(), highlights.end(), [](auto* h) { return h != nullptr; });
  if (isReady) {
    if (allHighlights) {
      for (GameObject* h : highlights) h->SetActive(true);
      if (onReadySound) onReadySound();
    }
    if (hero_) hero_->SetColor(Color::white());
    for (ui::Image* i : {hero_, fill_})
      if (i) i->SetSharedMaterial(nullptr);
  } else {
    for (GameObject* h : highlights)
      if (h) h->SetActive(false);
    // With tutorialLook set, a cooling button loses its highlights and shows its fill, but its
    // hero keeps the colour and material it had.
    if (!tutorialLook) {
      if (fill_) fill_->gameObject().SetActive(true);
      if (hero_) hero_->SetColor(greyColour);
      for (ui::Image* i : {hero_, fill_})
        if (i) i->SetSharedMaterial(ui::Material::GreyScale());
    }
  }
  ready_ = isReady;
}

// ---------------------------------------------------------------- views

constexpr Color kMarksBack{0.05f, 0.05f, 0.09f, 0.85f};
// Text colour of the star marks that are drawn when the atlas, and with it the pip sprites, is not
// loaded.
constexpr Color kMarksInk{1, 0.86f, 0.25f, 1};

// The widgets of one board slot. A view belongs to the slot and not to a unit: SyncUnits reads
// whichever unit stands there and shows or hides the view, so units that move or merge create no
// views. The raw pointers refer to objects under the board and are not owned here.
struct BattleUIManager::UnitView {
  GameObject* object = nullptr;
  GFXManager* gfx = nullptr;
  // The merge-level marks on a dark strip, so they read on any tile.
  GameObject* marksBack = nullptr;
  ui::Text* marks = nullptr;
  // With the atlas the marks are gold pips along the tile's foot.
  GameObject* pipRow = nullptr;
  std::array<ui::Image*, 6> pips{};
  // No real count equals -1, so the first visible frame lays the pips out even for a unit with no
  // marks.
  int pipsShown = -1;
  units::UnitMergeUI mergeUI;
};

// A hero or boss pedestal: the model shown on it is a tile with the
// kind's initials; hidden when it shows nothing.
struct BattleUIManager::Pedestal {
  GameObject* object = nullptr;
  ui::Image* model = nullptr;
  ui::Text* initials = nullptr;
  ui::Image* icon = nullptr;  // the hero's or boss's picture (with the atlas)
  platform::Vector3 effectPivotPosition;
  // What the pedestal stands for: a zero-based hero number or a boss index, with -1 for nothing.
  // DeactiveBosses compares it to decide which model to hide.
  int shown = -1;
};

BattleUIManager::BattleUIManager() = default;
BattleUIManager::~BattleUIManager() = default;

GFXManager* BattleUIManager::unitGraphics(int board, int slot) const {
  const size_t k = static_cast<size_t>(board * kSlots + slot);
  // Views not built yet, or an index past the end, give null. Only the combined index is checked,
  // so the caller must keep the slot itself below kSlots; a larger one on board 0 would reach into
  // board 1.
  return k < units_.size() ? units_[k]->gfx : nullptr;
}

// Attaches the match and copies the options that steer the screen. For a co-op match the widgets
// must exist already, because SetCoopRewardsText writes to the wave text. Binding null detaches:
// Manager then returns null, LateUpdate does nothing and the buttons post nothing.
void BattleUIManager::Bind(ShownMatch* match) {
  match_ = match;
  if (match_) {
    isCoop = match_->matchOptions().isCoOpGamePlay;
    isTutorial = match_->matchOptions().isTutorial;
    SetCoopRewardsText();
    SetArenaBackground(match_->matchOptions().arenaIndex);
    const flow::MatchContent& content = match_->content().match;
    avatars = content.avatars;
    chests = content.rewards.Chests;
    passiveEvents = PassiveEventsWithProgress(content.rewards.passiveEventLobbyData, core::User::Instance());
    // The settings panel is set up at the first bind only; binding another match leaves it as it
    // is.
    if (!settingsInitialized_) {
      settingsInitialized_ = true;
      settingsPanel.InitializeSettingsPanel(isCoop);
    }
  }
}

void BattleUIManager::Awake() {
  // The widgets have to exist first, since InitializeBattleUI writes to the wave timer and, in
  // co-op, to the reward texts.
  Build();
  InitializeBattleUI();
}

void BattleUIManager::InitializeBattleUI() {
  OnWaveTimer(120);
  currentMana = 100;
  currentSummonCost = 10;
  playerEnemyPositions_.clear();
  opponentEnemyPositions_.clear();
  if (auto* audio = core::AudioManager::Instance()) {
    // Stopping comes before starting: in the other order this call would also silence the battle
    // music just begun.
    audio->StopAllSound();
    audio->PlaySfx("music_battle", core::SFX::BattleLoop);
  }
  SetCoopRewardsText();
}

// Stops whatever could still call back into the screen, then removes its objects. The flash and
// the deployment delay hold callbacks that capture this, so their tweens must be killed here and
// not left to run out.
void BattleUIManager::OnDestroy() {
  for (size_t s = 0; s < 2; ++s) {
    flashIn_[s].Kill();
    flashOut_[s].Kill();
  }
  userDeployment_.Kill();
  opponentDeployment_.Kill();
  deploymentDelay_.Kill();
  for (auto& t : coopTweens_) t.Kill();
  pingDisplay.DestroyPingTween();
  pingDisplay.Stop();
  effectTriggers_.reset();
  // The ray boxes are created without a parent, outside the canvas, so destroying the root would
  // leave them behind.
  for (GameObject* c : colliders_) GameObject::Destroy(c);
  colliders_.clear();
  if (root_) GameObject::Destroy(root_);
  root_ = nullptr;
}

// Null until a match with a client manager is bound. Code that can run before that has to check
// the result.
flow::BaseGameManager* BattleUIManager::Manager() const { return match_ ? match_->clientManager() : nullptr; }

std::string BattleUIManager::HeroName(int heroIndex) const {
  const auto* record = match_ ? match_->content().match.lobby.Hero(heroIndex) : nullptr;
  return record ? record->name : std::string();
}

std::string BattleUIManager::HeroArtId(int heroIndex) const {
  const auto* record = match_ ? match_->content().match.lobby.Hero(heroIndex) : nullptr;
  return record ? record->id : std::string("hero_");
}

std::string BattleUIManager::BossArtId(int bossIndex) const {
  // Both the range and the entry are checked, because the boss list may hold null entries. A boss
  // that cannot be found gets the bare prefix as its id.
  if (match_) {
    const auto& bosses = match_->content().match.enemies.Bosses;
    if (bossIndex >= 0 && static_cast<size_t>(bossIndex) < bosses.size() && bosses[static_cast<size_t>(bossIndex)])
      return bosses[static_cast<size_t>(bossIndex)]->id;
  }
  return "boss_";
}

// Looks in two places: the boss record's name if it has one, then the text of the BossName enum
// entry with the same number. An index unknown to both gives an empty string. The enum also serves
// when no match is bound.
std::string BattleUIManager::BossName(int bossIndex) const {
  if (match_) {
    const auto& bosses = match_->content().match.enemies.Bosses;
    if (bossIndex >= 0 && static_cast<size_t>(bossIndex) < bosses.size() && bosses[static_cast<size_t>(bossIndex)] &&
        !bosses[static_cast<size_t>(bossIndex)]->name.empty())
      return bosses[static_cast<size_t>(bossIndex)]->name;
  }
  for (const auto& e : core::EnumText<core::BossName>::Entries())
    if (static_cast<int>(e.value) == bossIndex) return std::string(e.name);
  return std::string();
}

bool BattleUIManager::resultShown() const { return resultPanel_ && resultPanel_->shown(); }

// The order of the steps matters. Sprites are baked before widgets name them, the board exists
// before the pedestals are placed on it, and the opponent's row from the top bar exists before
// BuildUserPanel rewinds both decks. The overlays come last because they refer to the cards of
// both rows, and as later siblings they are drawn over the rest.
void BattleUIManager::Build() {
  BakeBattleArt(ui::UiSystem::Of(runtime()).sprites());
  BakeScreenArt(ui::UiSystem::Of(runtime()).sprites());
  BakeEffectArt(ui::UiSystem::Of(runtime()).sprites());
  root_ = ui::CreateUiObject("BattleCanvas");
  root_->AddComponent<ui::Canvas>();
  root_->AddComponent<CameraResize>();
  auto* scaler = root_->AddComponent<ui::CanvasScaler>();
  scaler->matchWidthOrHeight = 0.5f;
  auto* bg = Node("Background", &ui::Rt(*root_), {0, 0}, {1, 1});
  AddImage(bg, "white", kPanelColour);
  BuildBoard();
  BuildPedestals();
  BuildTopBar();
  BuildUserPanel();
  BuildOverlays();
}

void BattleUIManager::BuildBoard() {
  // Board: between the deck row (bottom 450) and the top bar (top 200).
  GameObject* board = Node("Board", &ui::Rt(*root_), {0, 0}, {1, 1});
  ui::Rt(*board).SetOffsetMin({0, 450});
  ui::Rt(*board).SetOffsetMax({0, -200});
  boardBackground_ = AddImage(board, "white", kBattleBackground, true);
  board->AddComponent<BoardInput>(this);
  board_ = &ui::Rt(*board);
  camera_.SetView(board_);
  const bool art = ArtLoaded(ui::UiSystem::Of(runtime()).sprites());
  // The motif exists only with the atlas, so arenaMotif_ stays null otherwise and
  // SetArenaBackground checks it. It starts hidden because it has no sprite until an arena is set.
  if (art) {
    const Vector2 a = camera_.WorldToView({11, 0, 8.5f}), b = camera_.WorldToView({19.5f, 0, 16.5f});
    GameObject* motif = Node("ArenaMotif", board_, a, b);
    arenaMotif_ = AddImage(motif, "", {1, 1, 1, 0.22f});
    arenaMotif_->preserveAspect = true;
    motif->SetActive(false);
  }

  // The arena's effect layers over the ground (one per arena that has one).
  for (int a = 0; a < kArenaVfxCount; ++a) {
    // A band along the board's left edge.
    GameObject* vfx = Node(ArenaVfxName(a), board_, {0, 0}, {0.03f, 1});
    AddImage(vfx, "white", {1, 1, 1, 0.35f});
    vfx->SetActive(false);
    // SetArenaBackgroundVfx selects by position in this list, so the layers must be added in arena
    // order.
    arenaVfx_.push_back(vfx);
  }
  // The two paths as strips along their corners.
  for (int side = 0; side < 2; ++side) {
    const float z = side == 0 ? 0.0f : 20.0f;
    // Each leg holds its start and end as x, z, x, z. Side 0 runs from (0,0) to (10,0), up to
    // (10,5) and on to (20,5); side 1 has the same shape moved up by 20.
    const std::array<std::array<float, 4>, 3> legs{{{0, z, 10, z}, {10, z, 10, z + 5}, {10, z + 5, 20, z + 5}}};
    for (size_t l = 0; l < legs.size(); ++l) {
      const auto& g = legs[l];
      // Half a unit is added all round, which makes a strip one unit wide and lets neighbouring
      // legs overlap at the corner. The second leg of side 0 covers x 9.5 to 10.5 and z -0.5 to
      // 5.5. Taking min and max keeps this right for a leg that runs backwards.
      const Vector2 a = camera_.WorldToView({std::min(g[0], g[2]) - 0.5f, 0, std::min(g[1], g[3]) - 0.5f});
      const Vector2 b = camera_.WorldToView({std::max(g[0], g[2]) + 0.5f, 0, std::max(g[1], g[3]) + 0.5f});
      GameObject* strip = Node("Path" + std::to_string(side) + "_" + std::to_string(l), board_, a, b);
      if (art) AddImage(strip, kPathSprite, Color::white())->type = ui::Image::Type::Sliced;
      else AddImage(strip, "white", kPathColour);
    }
  }
  // The slowed-spell look over each side's path.
  for (int side = 0; side < 2; ++side) {
    const float z = side == 0 ? 0.0f : 20.0f;
    const Vector2 a = camera_.WorldToView({-0.5f, 0, z - 0.5f}), b = camera_.WorldToView({20.5f, 0, z + 5.5f});
    GameObject* slow = Node(side == 0 ? "UserSlowSpellVFX" : "OpponentSlowSpellVFX", board_, a, b);
    AddImage(slow, "white", {0.4f, 0.55f, 1.0f, 0.18f});
    slow->SetActive(false);
    slowSpellVfx_[static_cast<size_t>(side)] = slow;
  }
  // Slots and unit views; own board first.
  for (int b = 0; b < 2; ++b) {
    for (int i = 0; i < kSlots; ++i) {
      // Slots fill columns of three: i / 3 moves 3 along x, and i % 3 moves 2 down in z. Slot 4 is
      // column 1, row 1, so it stands at (5, -5) on the own board and at (5, 21) on the other.
      // These are starting places; SyncUnits moves frames and boxes to the grid slots' real
      // positions.
      const Vector3 at{2.0f + static_cast<float>(i / 3) * 3, 0, (b == 0 ? -3.0f : 23.0f) - static_cast<float>(i % 3) * 2};
      const Vector2 v = camera_.WorldToView(at);
      const std::string tag = std::to_string(b) + "_" + std::to_string(i);
      GameObject* slot = Node("Slot" + tag, board_, v, v, {}, {130, 66});
      if (art) AddImage(slot, kPlateSprite, kSlotColour)->type = ui::Image::Type::Sliced;
      else AddImage(slot, kRoundSprite, kSlotColour);
      slots_.push_back(slot);
      auto view = std::make_unique<UnitView>();
      view->object = Node("Unit" + tag, board_, v, v, {}, {124, 62});
      view->gfx = view->object->AddComponent<GFXManager>();
      view->marksBack = Node("MarksBack", &ui::Rt(*view->object), {0.15f, 0}, {0.85f, 0}, {0, 2}, {0, 30});
      AddImage(view->marksBack, kRoundSprite, kMarksBack);
      view->marks = AddLabel(&ui::Rt(*view->marksBack), "Marks", "", 28, kMarksInk);
      view->marksBack->SetActive(false);
      // Pips and star marks exclude each other. Without the atlas pipRow stays null, and SyncUnits
      // uses that to choose the star strip.
      if (ArtLoaded(ui::UiSystem::Of(runtime()).sprites())) {
        view->pipRow = Node("Pips", &ui::Rt(*view->object), {0.5f, 0}, {0.5f, 0}, {0, 4}, {0, 0});
        for (size_t p = 0; p < view->pips.size(); ++p) {
          GameObject* pip = Node("Pip" + std::to_string(p), &ui::Rt(*view->pipRow), {0.5f, 0.5f}, {0.5f, 0.5f}, {},
                                 {17, 17});
          view->pips[p] = AddImage(pip, kPipSprite, Color::white());
        }
      }
      view->object->SetActive(false);
      units_.push_back(std::move(view));
    }
  }
  // Effects over the units and enemies, from the screen's pools.
  GameObject* effects = Node("Effects", board_, {0, 0}, {1, 1});
  effects_ = std::make_unique<EffectPool>(&ui::Rt(*effects), &camera_);
  RegisterBattleEffects(*effects_);
  RegisterKindEffects(*effects_);
  // The trigger object gets a lookup instead of a list of graphics, so it asks for the view of a
  // board and slot when it needs one and receives null for an index past the end.
  effectTriggers_ = std::make_unique<EffectTriggers>(*effects_, [this](int b, int t) { return unitGraphics(b, t); });
  for (int side = 0; side < 2; ++side) {
    const std::string name = side == 0 ? "Player" : "Opponent";
    blizzardVFX_[side] = PlayerBoardVFX::Create(name + "BlizzardVFX", board_, {0.75f, 0.9f, 1, 0.9f}, 5);
  }
  effectTriggers_->playBlizzard = [this](int board) {
    if (PlayerBoardVFX* look = blizzardLook(board)) look->SetActive();
  };
  enemyViews_ = std::make_unique<EnemyViews>(board_, &camera_, effects_.get());
  trapViews_ = std::make_unique<TrapViews>(board_, &camera_);
  thrownViews_ = std::make_unique<ThrownObjectViews>(board_, &camera_);
  unitBeams_ = std::make_unique<UnitBeams>(effects_.get());
  // The hero spells' looks over the boards and heroes.
  heroLooks_ = Node("HeroLooks", board_, {0, 0}, {1, 1})->AddComponent<HeroLooks>();
  heroLooks_->Build(camera_);
  // Enemies, traps, thrown objects and hero looks were added to the board after the effects node.
  // Moving the node to the end lets effects draw over them.
  effects->transform().SetAsLastSibling();
  // The unit views were made before the pool existed, so they receive it now. It must be set
  // before effects are played through them.
  for (auto& view : units_) view->gfx->pool = effects_.get();
}

void BattleUIManager::BuildPedestals() {
  // Heroes stand right of their boards; bosses wait left of the open ground.
  const std::array<Vector3, 2> heroAt{Vector3{18, 0, -5}, Vector3{18, 0, 21.5f}};
  const std::array<Vector3, 2> bossAt{Vector3{4, 0, 9}, Vector3{4, 0, 16}};
  // Makes one pedestal with its model hidden; a hero or boss is put on it later through
  // ShowOnPedestal. With the atlas the coloured tile is transparent and the icon carries the
  // picture, otherwise the tile and its initials do.
  auto make = [this](const std::string& name, Vector3 at, Color colour) {
    auto p = std::make_unique<Pedestal>();
    const Vector2 v = camera_.WorldToView(at);
    const bool art = ArtLoaded(ui::UiSystem::Of(runtime()).sprites());
    p->object = Node(name, board_, v, v, {}, {84, 84});
    AddImage(p->object, art ? kPedestalSprite : kDiscSprite, art ? Color::white() : Color{0.2f, 0.2f, 0.25f, 1});
    GameObject* model = Node("Model", &ui::Rt(*p->object), {0.1f, 0.1f}, {0.9f, 0.9f});
    // With the atlas the figure stands on the stone: its picture, raised.
    p->model = AddImage(model, kRoundSprite, art ? Color::clear() : colour);
    p->initials = AddLabel(&ui::Rt(*model), "Initials", "", 26, {0.05f, 0.05f, 0.08f, 1});
    if (art) {
      GameObject* icon = Node("Icon", &ui::Rt(*model), {-0.15f, 0.05f}, {1.15f, 1.35f});
      p->icon = AddImage(icon, "", Color::white());
      p->initials->gameObject().SetActive(false);
    }
    // PedestalGFX is told which images make up the figure, so that light data set on it in
    // OnBattleDataReady concerns these. The icon joins the list only when the atlas provides one.
    p->object->AddComponent<PedestalGFX>()->meshRenderers = {p->model};
    if (p->icon) p->object->GetComponent<PedestalGFX>()->meshRenderers.push_back(p->icon);
    model->SetActive(false);
    // The pivot for effects lies 2.5 above the pedestal's ground point: the user's hero at (18, 0,
    // -5) gets (18, 2.5, -5).
    p->effectPivotPosition = at + Vector3{0, 2.5f, 0};
    return p;
  };
  for (size_t s = 0; s < 2; ++s) {
    const std::string side = s == 0 ? "Player" : "Opponent";
    heroPedestals_[s] = make(side + "HeroPedestal", heroAt[s], {0.75f, 0.6f, 1.0f, 1});
    bossPedestals_[s] = make(side + "BossPedestal", bossAt[s], {0.95f, 0.35f, 0.3f, 1});
    heroParticles_[s] = HeroParticleController::Create(side + "HeroParticles", &ui::Rt(*heroPedestals_[s]->object));
  }
}

void BattleUIManager::BuildTopBar() {
  // The bar is 200 high at the top edge, the same 200 that the board leaves free with its upper
  // offset. Changing one without the other opens a gap or covers part of the board.
  GameObject* bar = Node("TopBar", &ui::Rt(*root_), {0, 1}, {1, 1}, {0, -100}, {0, 200});
  if (ArtLoaded(ui::UiSystem::Of(runtime()).sprites()))
    AddImage(bar, kBarSprite, {0.09f, 0.10f, 0.18f, 1})->type = ui::Image::Type::Sliced;
  else AddImage(bar, "white", {0.07f, 0.08f, 0.14f, 1});
  ui::RectTransform* rt = &ui::Rt(*bar);
  GameObject* info = Node("OpponentInfo", rt, {0, 0.55f}, {0.4f, 1});
  // Blank until the battle data names the opponent (a stand-in would show first).
  opponentName_ = AddLabel(&ui::Rt(*info), "OpponentName", "", 34);
  ui::Rt(opponentName_->gameObject()).SetAnchors({0, 0.35f}, {1, 1});
  opponentInfo_.opponentName = opponentName_;
  opponentInfo_.clanName = AddLabel(&ui::Rt(*info), "ClanName", "", 20, {0.7f, 0.75f, 0.9f, 1});
  ui::Rt(opponentInfo_.clanName->gameObject()).SetAnchors({0, 0}, {1, 0.35f});
  opponentLives_ = AddLabel(rt, "OpponentLives", "Lives 5", 30, {1, 0.55f, 0.55f, 1});
  ui::Rt(opponentLives_->gameObject()).SetAnchors({0.4f, 0.55f}, {0.6f, 1});
  GameObject* wave = Node("WaveInfoPanel", rt, {0.55f, 0.5f}, {0.72f, 1});
  waveText_ = AddLabel(&ui::Rt(*wave), "WaveText", "Wave 1", 24);
  ui::Rt(waveText_->gameObject()).SetAnchors({0, 0.5f}, {1, 1});
  waveTimer_ = AddLabel(&ui::Rt(*wave), "WaveTimer", WaveTimerText(120, ""), 36);
  ui::Rt(waveTimer_->gameObject()).SetAnchors({0, 0}, {1, 0.55f});
  waveInfoPanel.waveTimer = waveTimer_;
  GameObject* bossInfo = Node("BossInfoButton", &ui::Rt(*wave), {0.85f, 0.55f}, {1, 1});
  waveInfoPanel.bossInfoButton = AddButton(bossInfo, {0.85f, 0.35f, 0.3f, 1}, [this] { OnBossInfoClicked(); });
  AddLabel(&ui::Rt(*bossInfo), "Label", "i", 22);
  GameObject* surrender = Node("SurrenderButton", rt, {0.86f, 0.58f}, {0.98f, 0.95f});
  AddButton(surrender, {0.55f, 0.15f, 0.15f, 1}, [this] { OnSurrenderButtonPressed(); });
  AddLabel(&ui::Rt(*surrender), "Label", "Quit", 26);
  BuildOpponentRow(rt);
  pingDisplay.Build(rt);
}

// Five dot pairs along the bottom of a deck card.
static PowerUpBar BuildDots(ui::RectTransform* card) {
  PowerUpBar bar;
  GameObject* dots = Node("PowerUpBar", card, {0.08f, 0.02f}, {0.92f, 0.14f});
  // Each dot has a fifth of the bar less a margin of 0.03 on both sides; dot 2 spans 0.43 to 0.57.
  // The array position is the level minus one, so only the first pair is visible at the start.
  for (size_t d = 0; d < 5; ++d) {
    const float x0 = 0.2f * static_cast<float>(d);
    GameObject* back = Node("Dot" + std::to_string(d), &ui::Rt(*dots), {x0 + 0.03f, 0}, {x0 + 0.17f, 1});
    AddImage(back, kDiscSprite, {0.1f, 0.1f, 0.15f, 1});
    GameObject* front = Node("Front", &ui::Rt(*back), {0.15f, 0.15f}, {0.85f, 0.85f});
    AddImage(front, kDiscSprite, kPowerUpColour);
    bar.backgroundDots[d] = back;
    bar.frontDots[d] = front;
    const bool shown = d == 0;  // level 1
    back->SetActive(shown);
    front->SetActive(shown);
  }
  return bar;
}

void BattleUIManager::BuildOpponentRow(ui::RectTransform* bar) {
  opponentRow_ = Node("OpponentDeckRow", bar, {0, 0}, {0.8f, 0.55f});
  for (size_t i = 0; i < 5; ++i) {
    const float x0 = 0.2f * static_cast<float>(i);
    GameObject* card = Node("OpponentCard" + std::to_string(i), &ui::Rt(*opponentRow_), {x0 + 0.02f, 0.05f},
                            {x0 + 0.18f, 0.95f});
    OpponentPowerUpUnitPanel& p = opponentPanels_[i];
    p.unitRenderImage = AddImage(card, CardSprite(0), Color::white());
    opponentInitials_[i] = AddLabel(&ui::Rt(*card), "Initials", "", 24, {0.05f, 0.05f, 0.08f, 1});
    p.totalMergeLevelText = AddLabel(&ui::Rt(*card), "MergeLevel", "0", 16, {0.05f, 0.05f, 0.08f, 1});
    ui::Rt(p.totalMergeLevelText->gameObject()).SetAnchors({0.6f, 0.6f}, {1, 1});
    GameObject* flag = Node("AbilityFlag", &ui::Rt(*card), {0, 0.65f}, {0.3f, 1});
    p.abilityFlag = AddImage(flag, kFirstAbilityFlagIcon, Color::white());
    flag->SetActive(false);
    p.bar = BuildDots(&ui::Rt(*card));
    auto* press = card->AddComponent<ui::Button>();
    // The card's picture must accept rays, or the button on the same object would get no press.
    p.unitRenderImage->raycastTarget = true;
    // The index is captured by value, since the loop variable is gone by the time the card is
    // pressed.
    press->onClick.AddListener([this, i] { ShowOpponentUnitInfo(static_cast<int>(i)); });
    opponentDeckPanelObjects_[i] = card;
  }
  opponentMergeInfo_ = AddLabel(bar, "OpponentMergeInfo", "0", 22, {0.8f, 0.85f, 1, 1});
  ui::Rt(opponentMergeInfo_->gameObject()).SetAnchors({0.8f, 0.3f}, {0.86f, 0.55f});
  opponentHeroButton_.reset(
      BuildHeroButton(bar, "OpponentHeroSpellButton", false, {{0.93f, 0.27f}, {0.93f, 0.27f}}, {}, 90));
}

// Makes the widgets of a hero button and returns a new controller object that the caller must own;
// both callers put it straight into a smart pointer. Only the user's version gets a pressable
// button. The opponent's shows the same cool-down and passes a null button, which SetCountDownText
// checks for.
NewHeroSpellButton* BattleUIManager::BuildHeroButton(ui::RectTransform* parent, const std::string& name, bool isUser,
                                                     Vector2Anchor anchor, Vector2 position, float size) {
  GameObject* hero = Node(name, parent, anchor.min, anchor.max, position, {size, size});
  ui::Image* heroImage = AddImage(hero, kDiscSprite, NewHeroSpellButton::greyColour, isUser);
  ui::Button* heroButton = nullptr;
  if (isUser) {
    heroButton = hero->AddComponent<ui::Button>();
    heroButton->onClick.AddListener([this] { OnHeroSpellButtonPressed(); });
    // Disabled until SetCountDownText reports a full timer, so the spell cannot be requested while
    // it cools down.
    heroButton->SetInteractable(false);
  }
  AddLabel(&ui::Rt(*hero), "Label", "HERO", size * 0.18f, {0.1f, 0.05f, 0.2f, 1});
  GameObject* fill = Node("Fill", &ui::Rt(*hero), {0, 0}, {1, 1});
  ui::Image* fillImage = AddImage(fill, kDiscSprite, {0, 0, 0, 0.55f});
  // A radial fill lets SetCountDownText uncover the hero like a clock hand by changing a single
  // amount.
  fillImage->type = ui::Image::Type::Filled;
  fillImage->fillMethod = ui::Image::FillMethod::Radial360;
  auto* button = new NewHeroSpellButton(heroImage, fillImage, heroButton, isUser);
  // The ready highlights: a glow ring, a border, a flame mark.
  const char* names[4] = {"DarkGlow", "StartGlow", "HeroBorder", "Flame"};
  for (size_t k = 0; k < 4; ++k) {
    GameObject* h = Node(names[k], &ui::Rt(*hero), {-0.08f, -0.08f}, {1.08f, 1.08f});
    AddImage(h, kDiscSprite, {1, 0.85f, 0.3f, k == 0 ? 0.25f : 0.12f});
    h->SetActive(false);
    button->highlights[k] = h;
  }
  (isUser ? userHeroObject_ : opponentHeroObject_) = hero;
  return button;
}

void BattleUIManager::BuildUserPanel() {
  // The panel is 450 high and fills exactly the strip that the board leaves free with its lower
  // offset, so the two numbers belong together.
  GameObject* panel = Node("UserPanel", &ui::Rt(*root_), {0, 0}, {1, 0}, {0, 225}, {0, 450});
  ui::RectTransform* rt = &ui::Rt(*panel);
  GameObject* row = Node("DeckRow", rt, {0, 1}, {1, 1}, {0, -95}, {-20, 170});
  for (size_t i = 0; i < 5; ++i) {
    UserPowerUpUnitPanel& p = userPanels_[i];
    p.isTutorial = isTutorial;
    const float x0 = 0.2f * static_cast<float>(i);
    GameObject* card = Node("Card" + std::to_string(i), &ui::Rt(*row), {x0 + 0.01f, 0.3f}, {x0 + 0.19f, 1});
    p.unitRenderImage = AddImage(card, CardSprite(0), Color::white());
    deckInitials_[i] = AddLabel(&ui::Rt(*card), "Initials", "", 34, {0.05f, 0.05f, 0.08f, 1});
    p.totalMergeLevelText = AddLabel(&ui::Rt(*card), "MergeLevel", "0", 20, {0.05f, 0.05f, 0.08f, 1});
    ui::Rt(p.totalMergeLevelText->gameObject()).SetAnchors({0.65f, 0.65f}, {1, 1});
    GameObject* flag = Node("AbilityFlag", &ui::Rt(*card), {0, 0.7f}, {0.25f, 1});
    p.abilityFlag = AddImage(flag, kFirstAbilityFlagIcon, Color::white());
    flag->SetActive(false);
    p.bar = BuildDots(&ui::Rt(*card));
    GameObject* vfx = Node("PowerUpVFX", &ui::Rt(*card), {-0.05f, -0.05f}, {1.05f, 1.05f});
    AddImage(vfx, kRoundSprite, {1, 1, 0.6f, 0.35f});
    vfx->SetActive(false);
    p.powerUpVFX = vfx;
    const int slot = static_cast<int>(i);
    GameObject* up = Node("PowerUpButton", &ui::Rt(*row), {x0 + 0.02f, 0}, {x0 + 0.18f, 0.28f});
    p.powerUpButton = AddButton(up, kPowerUpColour, [this, slot] { OnUpgradeButtonPressed(slot); });
    // Off until OnManaChanged or a price refresh finds enough mana for this card.
    p.powerUpButton->SetInteractable(false);
    p.requiredManaParent = Node("RequiredMana", &ui::Rt(*up), {0, 0}, {1, 1});
    p.requiredManaText = AddLabel(&ui::Rt(*p.requiredManaParent), "Price", "100", 26);
    ui::Rt(p.requiredManaText->gameObject()).SetAnchors({0, 0}, {1, 0.7f});
    // Despite the field's name, this label carries the full price. OnUnitUpgrade and
    // RefreshUpgradeCostTexts write the undiscounted cost here, while requiredManaText holds what
    // the player really pays. It stays hidden unless a discount applies.
    p.discountedPowerupText = Node("Undiscounted", &ui::Rt(*p.requiredManaParent), {0, 0.6f}, {1, 1});
    p.discountedManaText = AddLabel(&ui::Rt(*p.discountedPowerupText), "Price", "100", 16, {0.85f, 0.85f, 0.9f, 1});
    p.discountedPowerupText->SetActive(false);
    userDeckPanelObjects_[i] = card;
    userPowerUpObjects_[i] = up;
  }
  userMergeInfo_ = AddLabel(rt, "UserMergeInfo", "0", 24, {0.8f, 0.85f, 1, 1});
  ui::Rt(userMergeInfo_->gameObject()).SetAnchors({0.0f, 0.2f}, {0.1f, 0.3f});

  GameObject* summonPanel = Node("UserSummonPanel", rt, {0.3f, 0}, {0.7f, 0}, {0, 130}, {0, 230});
  userSummonPanelObject_ = summonPanel;
  GameObject* summon = Node("SummonButton", &ui::Rt(*summonPanel), {0.05f, 0.0f}, {0.95f, 0.75f});
  summonButton_ = AddButton(summon, kSummonColour, [this] { OnSummonButtonPressed(); });
  summonPanel_.summonButton = summonButton_;
  AddLabel(&ui::Rt(*summon), "Label", "SUMMON", 40, {0.1f, 0.05f, 0, 1});
  costText_ = AddLabel(&ui::Rt(*summon), "Cost", "10", 28, {0.1f, 0.05f, 0, 1});
  ui::Rt(costText_->gameObject()).SetAnchors({0, 0}, {1, 0.4f});
  summonPanel_.requiredManaText = costText_;
  manaText_ = AddLabel(&ui::Rt(*summonPanel), "Mana", "100", 40, {0.55f, 0.85f, 1, 1});
  ui::Rt(manaText_->gameObject()).SetAnchors({0.2f, 0.75f}, {1, 1});
  summonPanel_.currentManaText = manaText_;
  for (int k = 0; k < 3; ++k) {
    GameObject* icon = Node("ManaIcon" + std::to_string(k), &ui::Rt(*summonPanel), {0.04f + 0.05f * k, 0.8f},
                            {0.08f + 0.05f * k, 0.95f});
    AddImage(icon, kDiscSprite, {0.55f, 0.85f, 1, 1});
    manaIcons_.push_back(icon);
  }
  GameObject* doubleIncome = Node("DoubleIncomeVFX", &ui::Rt(*summonPanel), {-0.03f, -0.03f}, {1.03f, 0.78f});
  AddImage(doubleIncome, kRoundSprite, {1, 0.9f, 0.3f, 0.3f});
  doubleIncome->SetActive(false);
  summonPanel_.doubleIncomeVFX = doubleIncome;
  GameObject* manaBoost = Node("ManaBoostModifierEffect", &ui::Rt(*summonPanel), {0, 0.75f}, {1, 1});
  AddImage(manaBoost, kRoundSprite, {0.5f, 0.8f, 1, 0.3f});
  manaBoost->SetActive(false);
  manaBoostEffect_ = manaBoost;

  heroButton_.reset(BuildHeroButton(rt, "HeroSpellButton", true, {{0.75f, 0}, {0.75f, 0}}, {100, 130}, 170));

  userLives_ = AddLabel(rt, "UserLives", "Lives 5", 30, {1, 0.55f, 0.55f, 1});
  ui::Rt(userLives_->gameObject()).SetAnchors({0, 0}, {0.3f, 0.12f});

  // Everything the deployment moves starts off screen.
  RewindDeckPanels();
  // RewindDeckPanels only starts tweens. Completing both sequences jumps to their end values, so
  // the panels begin off screen instead of visibly sliding away in the first half second.
  userDeployment_.Complete();
  opponentDeployment_.Complete();
}

void BattleUIManager::BuildOverlays() {
  ui::RectTransform* rt = &ui::Rt(*root_);
  // Damage numbers over the board's enemies.
  GameObject* numbers = Node("DamageValues", board_, {0, 0}, {1, 1});
  damageValues_ = std::make_unique<DamageValuePool>(&ui::Rt(*numbers), &camera_);
  // Mana numbers over units and enemies, from the boards' effect calls.
  effectTriggers_->showManaNumber = [this](Vector3 at, int amount, bool isSteal) {
    const bool coop = match_ && match_->matchOptions().isCoOpGamePlay;
    // The pool may have no number to give, in which case this one is dropped. The position is
    // moved 0.5 up the board so the text does not cover the unit or enemy.
    if (DamageValue* v = damageValues_->Take("DamageEffectValue", at + Vector3{0, 0, 0.5f}))
      v->SetDamageEffectValue(amount, isSteal, coop, damageValues_->settingOn);
  };
  // The arena modifier's info button and its slot on the board's corner.
  GameObject* info = Node("ArenaInfoButton", board_, {0.01f, 0.9f}, {0.1f, 0.97f});
  arenaInfo.firstDescriptionButton = AddButton(info, {0.5f, 0.8f, 1, 1}, nullptr);
  arenaInfo.firstDescriptionImage = info->GetComponent<ui::Image>();
  arenaInfo.firstDescriptionButtonRT = &ui::Rt(*info);
  arenaInfo.isPlaying = [this] { return IsPlaying(); };
  // Evaluated when the name is asked for, not now, because modifierId_ arrives only with
  // OnStartPanel. No match, no modifier (a negative type) and an unknown id all give an empty
  // name, which callers can pass on as it is.
  arenaInfo.modifierName = [this] {
    auto* m = Manager();
    if (!m || !match_ || m->CurrentModifier().type < 0) return std::string();
    const auto& mods = match_->content().match.enemies.ArenaModifierDictionary;
    auto it = mods.find(modifierId_);
    return it == mods.end() ? std::string() : it->second.Name;
  };
  arenaInfo.modifierDescription = [this] {
    const auto& mods = match_->content().match.enemies.ArenaModifierDictionary;
    auto it = mods.find(modifierId_);
    return it == mods.end() ? std::string() : it->second.Description;
  };
  arenaInfo.modifierIcon = [] { return std::string(kRoundSprite); };
  info->SetActive(false);
  GameObject* arenaTip = Node("ArenaInfoTooltip", rt, {0.5f, 0.5f}, {0.5f, 0.5f});
  SetLayer(arenaTip, BattleLayer::Popup);
  arenaInfo.infoTooltip = arenaTip->AddComponent<Tooltip>();
  arenaInfo.infoTooltip->Build();
  arenaTip->SetActive(false);
  // Life-loss flashes over each side's half of the board.
  damageFlash_[0] = AddImage(Node("DamageFlashEffectUser", rt, {0, 0}, {1, 0.5f}), "white", {1, 0, 0, 0});
  // The flash images start with alpha 0 and stay in place for the whole match; DamageFlashEffect
  // only animates their alpha.
  damageFlash_[1] = AddImage(Node("DamageFlashEffectOpponent", rt, {0, 0.5f}, {1, 1}), "white", {1, 0, 0, 0});

  // Co-op: the wave banner and the key counter.
  coopWavePanel_ = Node("CoOpWavePanel", rt, {0.1f, 0.55f}, {0.9f, 0.62f});
  coopWaveImage_ = AddImage(Node("Image", &ui::Rt(*coopWavePanel_), {0, 0}, {1, 1}), kRoundSprite, {0, 0, 0, 0});
  coopWaveText_ = AddLabel(&ui::Rt(coopWaveImage_->gameObject()), "Text", "", 56, {1, 1, 1, 0});
  coopKeyRewardParent_ = Node("CoopKeyReward", rt, {0.6f, 0.7f}, {0.85f, 0.75f});
  coopTotalKeyText_ = AddLabel(&ui::Rt(*coopKeyRewardParent_), "TotalKeys", "0", 30, {1, 0.9f, 0.4f, 1});
  coopKeyRewardAnimatedText_ = AddLabel(&ui::Rt(*coopKeyRewardParent_), "KeyAddition", "", 26, {1, 1, 0.6f, 1});
  ui::Rt(coopKeyRewardAnimatedText_->gameObject()).SetAnchors({0, -1}, {1, 0});
  coopKeyRewardAnimatedText_->gameObject().SetActive(false);
  coopKeyRewardParent_->SetActive(false);
  afkText_ = AddLabel(rt, "AfkText", "", 36, {1, 1, 1, 1});
  ui::Rt(afkText_->gameObject()).SetAnchors({0.05f, 0.45f}, {0.95f, 0.5f});
  afkText_->SetWordWrapping(true);
  afkText_->gameObject().SetActive(false);

  // Presentations over the board.
  battleStartAnimation.factionInitialEffect = &factionInitialEffect;
  battleStartAnimation.Build(rt, board_);
  factionInitialEffect.Build(rt);
  // The start effect flies to the cards themselves, so it needs their transforms. This works only
  // because both deck rows were built before the overlays.
  for (size_t i = 0; i < 5; ++i) {
    factionInitialEffect.cardTransformsUser[i] = &ui::Rt(*userDeckPanelObjects_[i]);
    factionInitialEffect.cardTransformsOpponent[i] = &ui::Rt(*opponentDeckPanelObjects_[i]);
  }
  bossStartAnimation.Build(rt);
  // Names and descriptions are fetched through callbacks when a boss is presented, since no match
  // content has to be bound while the screen is being built.
  bossStartAnimation.bossNameOf = [this](int b) { return BossName(b); };
  bossStartAnimation.bossDescriptionOf = [this](int b) { return BossDescription(b); };
  bossDisplayCanvas.Build(rt);
  arenaShuffle.Build(rt);

  // The reconnection warning.
  GameObject* countdown = Node("ReconnectionCountdown", rt, {0.05f, 0.42f}, {0.95f, 0.58f});
  reconnectionCountdownImage_ = AddImage(countdown, kRoundSprite, {0.05f, 0.05f, 0.1f, 0});
  countdownText_ = AddLabel(&ui::Rt(*countdown), "CountdownText", "", 30);
  countdownText_->SetWordWrapping(true);
  countdown->SetActive(false);

  // The shared closer behind an open panel, then the settings over it.
  GameObject* closer = Node("BattleGeneralNegativeSpace", rt, {0, 0}, {1, 1});
  negativeSpace.button = AddButton(closer, {0, 0, 0, 0.01f}, nullptr);
  closer->SetActive(false);
  GameObject* settingsArea = Node("SettingsArea", rt, {0, 1}, {1, 1}, {0, -100}, {0, 200});
  settingsPanel.Build(&ui::Rt(*settingsArea), [this] { OnSurrenderButtonPressed(); });
  settingsPanel.negativeSpace = &negativeSpace;
  settingsPanel.isPlaying = [this] { return IsPlaying(); };

  // The unit and boss tooltip on a canvas of its own.
  GameObject* tipCanvas = Node("TooltipCanvas", rt, {0, 0}, {1, 1});
  SetLayer(tipCanvas, BattleLayer::Popup);
  GameObject* tip = Node("BattleTooltip", &ui::Rt(*tipCanvas), {0.5f, 0.55f}, {0.5f, 0.55f});
  battleTooltip_ = tip->AddComponent<BattleTooltip>();
  battleTooltip_->BuildBattle();
  battleTooltip_->canvasGO = tipCanvas;
  tipCanvas->SetActive(false);

  // The surrender dialog: a press outside its body closes it.
  surrenderPanel_ = Node("SurrenderPopUpPanel", rt, {0, 0}, {1, 1});
  SetLayer(surrenderPanel_, BattleLayer::Popup);
  AddButton(surrenderPanel_, {0, 0, 0, 0.55f}, [this] { OnSurrenderButtonOutPressed(); });
  GameObject* body = Node("Body", &ui::Rt(*surrenderPanel_), {0.15f, 0.4f}, {0.85f, 0.6f});
  AddImage(body, kRoundSprite, {0.15f, 0.17f, 0.28f, 1}, true);
  ui::Text* ask = AddLabel(&ui::Rt(*body), "Question", "Surrender this match?", 44);
  ui::Rt(ask->gameObject()).SetAnchors({0, 0.55f}, {1, 1});
  GameObject* yes = Node("Yes", &ui::Rt(*body), {0.08f, 0.1f}, {0.45f, 0.45f});
  AddButton(yes, {0.75f, 0.2f, 0.2f, 1}, [this] { OnSurrenderYesPressed(); });
  AddLabel(&ui::Rt(*yes), "Label", "Yes", 40);
  GameObject* no = Node("No", &ui::Rt(*body), {0.55f, 0.1f}, {0.92f, 0.45f});
  AddButton(no, {0.3f, 0.55f, 0.3f, 1}, [this] { OnSurrenderNoPressed(); });
  AddLabel(&ui::Rt(*no), "Label", "No", 40);
  // The dialog rests at its small scale while hidden. Opening sets it to 1 and closing sets it
  // back.
  ui::Rt(*body).SetLocalScale({surrenderPopupScale, surrenderPopupScale});
  surrenderPanel_->SetActive(false);

  BuildResultPanel();
  BuildEmojiPanel();

  // The board's ray targets: one box per slot, own board on the user layer.
  for (int b = 0; b < 2; ++b) {
    for (int i = 0; i < kSlots; ++i) {
      // The same formula as for the slot frames in BuildBoard, and the boxes are added in the same
      // order. UnitOfCollider turns a box's position in the list back into board and slot, so
      // neither may change alone.
      const Vector3 at{2.0f + static_cast<float>(i / 3) * 3, 0, (b == 0 ? -3.0f : 23.0f) - static_cast<float>(i % 3) * 2};
      GameObject* go = GameObject::Create("SlotRayTarget" + std::to_string(b) + "_" + std::to_string(i));
      go->layer = b == 0 ? kUserLayer : kOpponentLayer;
      go->transform().SetPosition(at);
      auto* box = go->AddComponent<platform::physics::BoxCollider>();
      // Slots stand 3 apart in x and 2 in z, so boxes of 2.6 by 1.8 leave gaps of 0.4 and 0.2. A
      // ray pointing straight down therefore meets at most one slot, and a touch in a gap finds
      // none.
      box->SetSize({2.6f, 1.0f, 1.8f});
      box->SetTrigger(true);
      colliders_.push_back(go);
    }
  }
}

void BattleUIManager::BuildEmojiPanel() {
  // The end screen takes it over when it opens.
  std::vector<int32_t> deck;
  // Without a user the panel still works, with the first five emojis as its deck.
  if (auto* user = core::User::Instance()) deck = user->EmojiDeck;
  else deck = {0, 1, 2, 3, 4};
  EmojiBattleManager::Port port;
  // An emoji is only posted here; OnEmoji is the method that hands one to the emoji manager for
  // display.
  port.send = [this](int emojiIndex) {
    if (match_) match_->Post<flow::command::Emoji>(emojiIndex);
  };
  // This test is wider than IsPlaying: emojis are allowed whenever the result is not shown, which
  // includes the time before the match has started.
  port.isPlaying = [this] { return !resultShown(); };
  port.toggleForEmoteLayout = [this](bool active) { ToggleForEmoteLayout(active); };
  emojiBattleManager = root_->AddComponent<EmojiBattleManager>();
  emojiBattleManager->Build(ui::Rt(*root_), std::move(port), std::move(deck));
}

void BattleUIManager::BuildResultPanel() {
  ui::RectTransform* rt = &ui::Rt(*root_);
  resultPanel_ = std::make_unique<BattleResultPanel>();
  resultPanel_->Build(rt);
  SetLayer(resultPanel_->rootObject(), BattleLayer::Popup);
  // The handler is looked up when the result panel reports back, so battleCompleted may be
  // assigned after the screen is built, or not at all.
  resultPanel_->battleCompleted = [this](bool playAgain) {
    if (battleCompleted) battleCompleted(playAgain);
  };
}

// ---------------------------------------------------------------- buttons

void BattleUIManager::OnSummonButtonPressed() {
  if (match_) BattleSound("battle_action_summon", core::SFX::Summon);
  if (match_) match_->Post<flow::command::Summon>();
}

void BattleUIManager::OnUpgradeButtonPressed(int index) {
  // Only sends the request. Dots and price change when OnUnitUpgrade is called, so a request that
  // is not granted leaves the card as it was. The index is a deck slot from 0 to 4.
  if (match_ && index >= 0 && index < 5) match_->Post<flow::command::UpgradeUnit>(index);
}

void BattleUIManager::OnHeroSpellButtonPressed() {
  if (match_) match_->Post<flow::command::HeroSpell>();
}


void BattleUIManager::OnSurrenderButtonPressed() {
  if (!IsPlaying()) return;
  surrenderPanel_->SetActive(true);
  // Child 0 is the dialog's body, the first child made in BuildOverlays. Adding another child
  // before it would make this line scale the wrong object.
  ui::Rt(surrenderPanel_->transform().GetChild(0)->gameObject()).SetLocalScale({1, 1});
}

void BattleUIManager::OnSurrenderYesPressed() {
  OnResignButtonPressed();
  OnSurrenderButtonOutPressed();
}

void BattleUIManager::OnSurrenderNoPressed() { OnSurrenderButtonOutPressed(); }

void BattleUIManager::OnSurrenderButtonOutPressed() {
  surrenderPanel_->SetActive(false);
  ui::Rt(surrenderPanel_->transform().GetChild(0)->gameObject()).SetLocalScale({surrenderPopupScale, surrenderPopupScale});
}

// Forfeits only a running match that is not co-op. In co-op nothing is posted, so Yes just closes
// the dialog.
void BattleUIManager::OnResignButtonPressed() {
  auto* m = Manager();
  if (match_ && m && !m->IsCoop() && m->IsPlaying.Get()) match_->Post<flow::command::Forfeit>();
}

// ---------------------------------------------------------------- match display

bool BattleUIManager::Discounted() const {
  auto* m = Manager();
  return m && m->CurrentModifier().Is(flow::ArenaModifierType::UPGRADE_DISCOUNT);
}

// Stores mana and cost before it sets the buttons, because later upgrades and price refreshes
// compare with these stored values. A card at the top level costs INT_MAX, so the same comparison
// keeps its button off without a separate test.
void BattleUIManager::OnManaChanged(int mana, int summonCost) {
  currentMana = mana;
  currentSummonCost = summonCost;
  summonPanel_.SetManaTexts(mana, summonCost);
  // While the tutorial holds mana back, the summon button keeps the state it has, though the
  // numbers still change.
  if (!isTutoManaPrevention) summonPanel_.ToggleSummonButton(currentMana >= summonCost);
  // The tutorial's first match leaves the power-up buttons alone until it sets the release flag.
  if (isTutorial && !firstMatchTutorialManaChangeRelease) return;
  // Power-ups stay off until the first summon has raised the cost.
  for (size_t i = 0; i < userPanels_.size(); ++i)
    userPanels_[i].TogglePowerUpButton(summonCost >= 11 && currentMana >= currentUnitCosts[i]);
}

void BattleUIManager::OnUnitUpgrade(bool isOwnPlayer, int deckSlot, int newLevel) {
  if (deckSlot < 0 || deckSlot >= 5) return;
  const size_t i = static_cast<size_t>(deckSlot);
  // Of the opponent only the level dots are shown, so prices, sound and button do not apply.
  if (!isOwnPlayer) {
    opponentPanels_[i].SetPowerUpBar(newLevel);
    return;
  }
  BattleSound("battle_action_powerup", core::SFX::Menu, 0.2f);
  UserPowerUpUnitPanel& panel = userPanels_[i];
  // At level 5 there is nothing left to buy, so the cost becomes INT_MAX and both texts read MAX.
  // Below that the stored cost is what the player pays while the second text keeps the full price:
  // level 2 with a discount stores 120 and shows 200 beside it.
  currentUnitCosts[i] = newLevel > 4 ? INT_MAX : PowerUpPrice(newLevel, Discounted());
  const std::string price = newLevel > 4 ? "MAX" : std::to_string(currentUnitCosts[i]);
  const std::string full = newLevel > 4 ? "MAX" : std::to_string(PowerUpPrice(newLevel, false));
  panel.SetPowerUpBar(newLevel);
  panel.SetRequiredManaText(price);
  panel.SetDiscountedText(full);
  if (firstMatchTutorialManaChangeRelease) panel.TogglePowerUpButton(currentMana >= currentUnitCosts[i]);
}

// Recomputes the five prices from the levels in the scene. It is needed when the arena modifier
// changes, since a discount alters the prices without an upgrade event. Without a manager or match
// it leaves the texts unchanged.
void BattleUIManager::RefreshUpgradeCostTexts() {
  auto* m = Manager();
  if (!m || !match_) return;
  const bool discounted = Discounted();
  for (size_t i = 0; i < userPanels_.size(); ++i) {
    // Board 0 is the user's. The clamp turns a level that is not set yet into 1, so the card shows
    // the first price.
    const int level = std::clamp(match_->clientScene().boardPort(0).PowerUpLevel(static_cast<int>(i)), 1, 5);
    currentUnitCosts[i] = PowerUpPrice(level, discounted);
    userPanels_[i].SetRequiredManaText(PriceText(currentUnitCosts[i]));
    userPanels_[i].ShowDiscountedPowerupText(PowerUpPrice(level, false), discounted);
    userPanels_[i].TogglePowerUpButton(currentMana >= currentUnitCosts[i]);
  }
  if (!isTutorial) SetDoubleIncomeVFX();
}

void BattleUIManager::SetDoubleIncomeVFX() {
  auto* m = Manager();
  summonPanel_.ActivateDoubleIncomeVFX(m && m->CurrentModifier().Is(flow::ArenaModifierType::DOUBLE_INCOME));
}

// Writes one total per deck card and their sum beside the row. SyncHud calls it only when a total
// has changed, which spares the texts a rewrite per frame.
void BattleUIManager::UpdateUserUnitMergeLevels(bool isUser, const std::array<int, 5>& totals) {
  int sum = 0;
  for (size_t i = 0; i < totals.size(); ++i) {
    sum += totals[i];
    if (isUser) userPanels_[i].SetTotalMergeLevelText(std::to_string(totals[i]));
    else opponentPanels_[i].SetTotalMergeLevelText(std::to_string(totals[i]));
  }
  ui::Text* info = isUser ? userMergeInfo_ : opponentMergeInfo_;
  if (info) info->SetText(std::to_string(sum));
}

void BattleUIManager::SetOpponentUserName(const std::string& name) { opponentInfo_.SetOpponentName(name); }

void BattleUIManager::SetDecks(const std::vector<flow::BattleDeckElement>& userDeck,
                               const std::vector<flow::BattleDeckElement>& opponentDeck, int userHeroIndex,
                               int opponentHeroIndex) {
  // Stored ahead of the guard, so the hero whose spell sound OnHeroSpell picks is updated even
  // when the decks are already set.
  userHeroIndex_ = userHeroIndex;
  if (decksInitialized || !match_) return;
  // Marks the decks as done. OnBattleDataReady tests the same flag, so data that arrives again
  // does not rebuild the cards or add second icons.
  decksInitialized = true;
  const auto& lobby = match_->content().match.lobby;
  // Prepares one card and returns its frame sprite with the unit's model. The level is passed in
  // as the deck's rank and raised by the rarity's starting rank: rank 2 with a starting rank of 3
  // gives 5. For a unit without a record the level stays as given and the card uses rarity 0; if
  // the starting rank cannot be read, 0 is added.
  auto cardOf = [&](const flow::BattleDeckElement& e, ui::Text* initials, int& level) {
    const auto* record = lobby.Unit(e.index);
    units::UnitModel model;
    model.index = e.index;
    if (record) {
      model.name = record->name;
      model.is_awakeable = record->is_awakeable != 0;
      auto rank = core::lobby::GetStartingRank(record->rarity);
      level = e.rankLevel + (rank.ok() ? rank.value() : 0);
    }
    if (initials) initials->SetText(ui::NoParse(Initials(model.name)));
    // With the atlas the card is the kind's icon in its rarity frame.
    const std::string art = ArtSprite(record ? record->id : "unit_");
    if (!art.empty() && initials) {
      initials->gameObject().SetActive(false);
      ui::RectTransform* card = initials->transform().parent() ? &ui::Rt(initials->transform().parent()->gameObject()) : nullptr;
      if (card) {
        GameObject* icon = Node("Icon", card, {0.1f, 0.16f}, {0.9f, 0.92f});
        AddImage(icon, art, Color::white())->preserveAspect = true;
        // Taking the initials' place among the children puts the icon under the merge level and
        // the ability flag, which were added later and must stay readable.
        icon->transform().SetSiblingIndex(initials->transform().GetSiblingIndex());
      }
      return std::make_pair(FrameSprite(record ? record->rarity : 0), model);
    }
    return std::make_pair(CardSprite(record ? record->rarity : 0), model);
  };
  for (size_t i = 0; i < 5; ++i) {
    if (i < userDeck.size()) {
      int level = userDeck[i].rankLevel;
      auto [sprite, model] = cardOf(userDeck[i], deckInitials_[i], level);
      userPanels_[i].SetUnitRenderImage(sprite);
      userPanels_[i].SetUnitAbilityFlag(level, model);
    }
    if (i < opponentDeck.size()) {
      int level = opponentDeck[i].rankLevel;
      auto [sprite, model] = cardOf(opponentDeck[i], opponentInitials_[i], level);
      opponentPanels_[i].SetUnitRenderImage(sprite);
      opponentPanels_[i].SetUnitInfo(level, model);
    }
    // Puts both sides at level 1, which also fills currentUnitCosts. Until then the affordability
    // tests in OnManaChanged have no real prices to compare with.
    OnUnitUpgrade(true, static_cast<int>(i), 1);
    OnUnitUpgrade(false, static_cast<int>(i), 1);
  }
  // The faction cards the start effect flies to (not in the tutorial).
  if (!isTutorial) {
    // The lists hold deck positions from 0 to 4, not unit kinds, because the effect uses them to
    // find the card transforms set in BuildOverlays.
    std::vector<int> user, opponent;
    if (const auto* f = Manager() ? Manager()->factionSkills() : nullptr) {
      for (size_t i = 0; i < 5; ++i) {
        if (i < userDeck.size() && f->IsUnitInFaction(userDeck[i].index)) user.push_back(static_cast<int>(i));
        if (i < opponentDeck.size() && f->IsUnitInFaction(opponentDeck[i].index)) opponent.push_back(static_cast<int>(i));
      }
    }
    factionInitialEffect.SetLists(std::move(user), std::move(opponent));
  }
  // The plain disc and grey look come first; ShowHeroArt then lays the picture over the disc where
  // there is one.
  heroButton_->SetHeroRenderTimerText(kDiscSprite, 0);
  opponentHeroButton_->SetHeroRenderTimerText(kDiscSprite, 0);
  // With the atlas each button shows its hero under the cool-down fill.
  for (auto [button, heroIndex] : {std::pair{heroButton_.get(), userHeroIndex}, {opponentHeroButton_.get(), opponentHeroIndex}})
    button->ShowHeroArt(ArtSprite(HeroArtId(heroIndex)));
}

// ---------------------------------------------------------------- hero buttons

void BattleUIManager::SetDefaultUserHeroSpellTime(int userIndex, float time) {
  heroSpellTimes[userIndex == 0 ? 0 : 1] = time;
}
void BattleUIManager::OnUserHeroSpellTimerChanged(float p) { heroButton_->SetCountDownText(p, false); }
void BattleUIManager::OnOpponentHeroSpellTimerChanged(float p) { opponentHeroButton_->SetCountDownText(p, false); }
// Forces the value, because the button's first ordinary call would be swallowed and a spell that
// was ready before the reconnection would stay grey.
void BattleUIManager::SetHeroSpellButtonActiveOnReconnection(int playerIndex) {
  (playerIndex == 0 ? heroButton_ : opponentHeroButton_)->SetCountDownText(1, true);
}

// Heroes without an entry give an empty clip, and OnHeroSpell then plays nothing.
std::string_view HeroSpellClip(int heroIndex) {
  switch (heroIndex) {
    case 1: return "hero_frankeinstein_spell";
    case 2: return "monkey_king";
    case 4: return "hero_medusa_spell";
    default: return "";
  }
}

void BattleUIManager::OnHeroSpell(int serverPlayerIndex) {
  // The index uses the server's numbering, so it is compared with the local player's before the
  // user's hero is used to choose a sound. The opponent's casts are ignored here.
  if (!match_ || serverPlayerIndex != match_->LocalPlayerIndex()) return;
  if (const std::string_view clip = HeroSpellClip(userHeroIndex_); !clip.empty()) BattleSound(clip, core::SFX::HeroSpell);
}

void BattleUIManager::OnHeroSpellEnabled(int side, bool enabled, float cooldown) {
  // Here side is already relative to this phone, 0 being the user, so no conversion is needed.
  if (side == 0 && enabled) BattleSound("battle_action_herospellready", core::SFX::HeroSpell);
  // A cooldown of zero or less carries no new time and leaves the stored one in place.
  if (cooldown > 0) SetDefaultUserHeroSpellTime(side, cooldown);
}

// ---------------------------------------------------------------- pedestals

static bool ShowOnPedestal(GameObject* model, ui::Text* initials, const std::string& name, bool on,
                           ui::Image* icon = nullptr, const std::string& artId = "") {
  if (!model) return false;
  if (initials) initials->SetText(Initials(name));  // letters and digits only
  // The picture is changed only when the model is shown; a hidden one keeps its old picture, which
  // nobody sees.
  if (icon && on) icon->SetSprite(ArtSprite(artId));
  model->SetActive(on);
  return on;
}

// Hero indices run from 1 to 8, while shown counts from 0: hero 4 is stored as 3. Other values,
// such as 0 or 9, hide the model and store -1. The tutorial stores 0 for a valid hero, but the
// name and picture still follow the real index. The return value tells whether a model is now
// visible.
bool BattleUIManager::ChangeSelectedUserHeroAndReturnAnimator(int heroIndex) {
  Pedestal& p = *heroPedestals_[0];
  const bool valid = heroIndex >= 1 && heroIndex <= 8;
  const int shown = isTutorial ? 0 : heroIndex - 1;
  p.shown = valid ? shown : -1;
  return ShowOnPedestal(&p.model->gameObject(), p.initials, valid ? HeroName(heroIndex) : "", valid, p.icon,
                        HeroArtId(heroIndex));
}

bool BattleUIManager::ChangeSelectedOpponentHeroAndReturnAnimator(int heroIndex) {
  Pedestal& p = *heroPedestals_[1];
  const bool valid = heroIndex >= 1 && heroIndex <= 8;
  p.shown = valid ? (isTutorial ? 0 : heroIndex - 1) : -1;
  return ShowOnPedestal(&p.model->gameObject(), p.initials, valid ? HeroName(heroIndex) : "", valid, p.icon,
                        HeroArtId(heroIndex));
}

void BattleUIManager::HeroExplodeOnLose(int userIndex) {
  Pedestal& p = *heroPedestals_[userIndex == 0 ? 0 : 1];
  p.model->gameObject().SetActive(false);
}

void BattleUIManager::SetBossModels(int bossIndex) {
  // The old boss must be hidden before the loop, since DeactiveBosses recognises it by the shown
  // value that the loop overwrites. -1 means that no boss has been set yet.
  if (previousBossIndex != -1) DeactiveBosses(previousBossIndex);
  previousBossIndex = bossIndex;
  for (auto& p : bossPedestals_) {
    p->shown = bossIndex;
    ShowOnPedestal(&p->model->gameObject(), p->initials, BossName(bossIndex), true, p->icon, BossArtId(bossIndex));
  }
}

// Hides a model only where the pedestal still stands for this boss. A call for an earlier boss
// therefore does not remove the current one.
void BattleUIManager::DeactiveBosses(int bossIndex) {
  for (auto& p : bossPedestals_)
    if (p->shown == bossIndex) p->model->gameObject().SetActive(false);
}

void BattleUIManager::EnemyEffectsPrep(int playerIndex, Vector3 position) {
  // Server numbering is turned into own and other side here, so the two lists mean the same on
  // both phones.
  const int local = match_ ? match_->LocalPlayerIndex() : 0;
  (playerIndex == local ? playerEnemyPositions_ : opponentEnemyPositions_).push_back(position);
}

// Adds up the positions that are far enough apart on each side. Clearing the lists afterwards
// keeps one boss phase's positions from being counted in the next.
void BattleUIManager::StartBossPhaseLightEffects() {
  lightEffectsSpawned_ += static_cast<int>(KeptLightPositions(playerEnemyPositions_).size());
  lightEffectsSpawned_ += static_cast<int>(KeptLightPositions(opponentEnemyPositions_).size());
  playerEnemyPositions_.clear();
  opponentEnemyPositions_.clear();
}

// ---------------------------------------------------------------- presentations

std::string BattleUIManager::BossDescription(int bossIndex) const {
  if (!match_) return std::string();
  const auto& bosses = match_->content().match.enemies.Bosses;
  if (bossIndex < 0 || static_cast<size_t>(bossIndex) >= bosses.size() || !bosses[static_cast<size_t>(bossIndex)])
    return std::string();
  return bosses[static_cast<size_t>(bossIndex)]->description;
}

// Gathers what decides the presentation and what it shows, then returns the number that the
// animation reports. The modifier's name is read through arenaInfo, so modifierId_ must be current
// before this is called.
float BattleUIManager::StartBattleAnimation(int bossIndex, bool isFirstWave) {
  auto* m = Manager();
  const bool hasModifier = m && m->CurrentModifier().type >= 0;
  const bool modifiersAtCoop = match_ && match_->content().match.enemies.ModifiersEnabledAtCoop;
  const PresentationChoice choice = ChoosePresentation(isCoop, modifiersAtCoop, userTrophy, hasModifier, isFirstWave);
  PresentationContent content;
  content.bossName = BossName(bossIndex);
  content.bossIcon = kDiscSprite;
  content.modifierName = arenaInfo.modifierName ? arenaInfo.modifierName() : std::string();
  content.modifierIcon = kRoundSprite;
  return battleStartAnimation.StartBattleAnimation(choice, content);
}

void BattleUIManager::ToggleBossButton(bool active) { waveInfoPanel.bossInfoButton->SetInteractable(active); }

void BattleUIManager::OnBossInfoClicked() {
  battleTooltip_->ActiveUnitInfoCanvas(true);
  battleTooltip_->InitializeBossFields(BossName(currentBossIndex), BossDescription(currentBossIndex));
}

void BattleUIManager::ShowOpponentUnitInfo(int deckSlot) {
  // Cards react only during play. The level and model shown are those that SetDecks stored in the
  // panel, so power-ups bought during the match do not change the level in this tooltip.
  if (!HasMatchManager() || !IsPlaying() || deckSlot < 0 || deckSlot >= 5) return;
  const OpponentPowerUpUnitPanel& p = opponentPanels_[static_cast<size_t>(deckSlot)];
  battleTooltip_->InitializeUnitFields(p.level(), p.unitModel());
  battleTooltip_->ActiveUnitInfoCanvas(true);
}

void BattleUIManager::SetModifierInfoButton() { arenaInfo.SetArenaInfoButtons(); }

// Finds hits by comparing each enemy's health with the value kept from the last frame. A drop from
// 500 to 420 shows 80 and records a hit; a rise from 420 to 450 shows 30 as healing and records
// none.
void BattleUIManager::SyncDamageNumbers() {
  auto* targets = match_->clientScene().targets();
  if (!targets) return;
  // The numbers are on when no preferences exist, otherwise the player's setting decides.
  damageValues_->settingOn = !core::PrefsManager::Instance() ||
                             core::PrefsManager::Bool(core::PrefsManager::DAMAGE_VALUE_ACTIVE_SETTING);
  std::vector<std::pair<const void*, int>> seen;
  std::vector<EnemyHit> hits;
  for (int side = 0; side < 2; ++side) {
    for (enemies::Enemy* e : targets->FirstTargets(side, 200)) {
      if (!e) continue;
      const int health = e->Health();
      // Starting from the present health means that an enemy seen for the first time counts as
      // unchanged, so it gets no number for the health it arrives with.
      int before = health;
      for (const auto& [k, h] : enemyHealth_)
        if (k == e) before = h;
      if (health != before) {
        const Vector3 at = e->transform().position() + Vector3{0, 0, 0.6f};
        if (DamageValue* v = damageValues_->Take("DamageValue", at, false))
          v->SetDamageValue(std::abs(before - health), health > before, false);
        // Recorded even when the pool had no number to give, so the hit sound does not depend on
        // the display.
        if (health < before) hits.push_back({side, e->EnemyID()});
      }
      seen.emplace_back(e, health);
    }
  }
  // The new list replaces the old one completely, which drops the enemies that have left. Old
  // entries are only compared as addresses and not followed, so an enemy that has since been
  // destroyed does no harm here.
  enemyHealth_ = std::move(seen);
  damageValues_->Draw();
  hitSounds_.Play(match_->clientScene(), hits, match_->LocalPlayerIndex());
}

// ---------------------------------------------------------------- arena

void BattleUIManager::SetArenaBackground(int currentArenaIndex) {
  // The tutorial keeps the background it was built with.
  if (isTutorial || !boardBackground_) return;
  // The image was tinted with the plain ground colour when built. White removes the tint, so the
  // arena's sprite appears in its own colours.
  boardBackground_->SetColor(Color::white());
  boardBackground_->SetSprite(ArenaBackgroundName(currentArenaIndex < kArenaBackgroundCount ? currentArenaIndex : 0));
  // The arena's motif, faint on the open ground between the boards.
  if (arenaMotif_) {
    arenaMotif_->SetSprite(ArtSprite("arena_" + std::to_string(std::max(currentArenaIndex, 0))));
    arenaMotif_->gameObject().SetActive(true);
  }
  SetArenaBackgroundVfx(currentArenaIndex);
  auto* m = Manager();
  if (m && m->CurrentModifier().Is(flow::ArenaModifierType::SLOWER_SPELLS)) ActivateHeroSpellDebuffVFX(true);
}

void BattleUIManager::SetArenaBackgroundVfx(int currentArenaIndex) {
  // Shows at most one layer. An arena without an effect layer, such as index 8, matches none and
  // so turns them all off.
  for (size_t a = 0; a < arenaVfx_.size(); ++a) arenaVfx_[a]->SetActive(static_cast<int>(a) == currentArenaIndex);
}

void BattleUIManager::ActivateHeroSpellDebuffVFX(bool active) {
  for (GameObject* v : slowSpellVfx_)
    if (v) v->SetActive(active);
}

void BattleUIManager::ActivateManaBoostEffect() {
  manaBoostEffect_->SetActive(true);
  // The hiding call runs five seconds later, when the object may already be destroyed. The Ref
  // then gives null and the call does nothing, where a plain pointer would dangle.
  platform::engine::Ref<GameObject> ref(manaBoostEffect_);
  coopTweens_.push_back(runtime()
                            .tweens()
                            .DelayedCall(5.0f,
                                         [ref] {
                                           if (auto* go = ref.get()) go->SetActive(false);
                                         })
                            .SetUnscaled());
}

// ---------------------------------------------------------------- co-op counters

void BattleUIManager::SetCoopRewardsText() {
  if (!isCoop) return;
  waveText_->SetText(CoopRewardsWaveText(waveCount));
  coopKeyRewardParent_->SetActive(true);
  coopTotalKeyText_->SetText("0");
}

// Records the wave, shows the added keys for one second and sets the total at once. The hiding
// call goes into coopTweens_, so a later ShowCoopWave or reset also cancels it.
void BattleUIManager::OnCoOpRewardsRefreshed(int wave, int keyCount, int keyAddition) {
  if (!isCoop) return;
  waveCount = wave;
  coopKeyRewardAnimatedText_->SetText("+" + std::to_string(keyAddition));
  coopKeyRewardAnimatedText_->gameObject().SetActive(true);
  platform::engine::Ref<ui::Text> ref(coopKeyRewardAnimatedText_);
  coopTweens_.push_back(runtime()
                            .tweens()
                            .DelayedCall(1.0f,
                                         [ref] {
                                           if (auto* t = ref.get()) t->gameObject().SetActive(false);
                                         })
                            .SetUnscaled());
  coopTotalKeyText_->SetText(std::to_string(keyCount));
}

void BattleUIManager::ShowCoopWave(int myWaveCount) {
  waveText_->SetText(CoopWaveText(myWaveCount));
  waveCount = myWaveCount;
  coopWaveText_->SetText(CoopBannerText(waveCount));
  // Running fades are stopped first, since two fades on the same banner would work against each
  // other.
  for (auto& t : coopTweens_) t.Kill();
  coopTweens_.clear();
  // Two loops with a yoyo mean up for half a second and back down for another half, so the banner
  // returns to its starting alpha without a second tween.
  coopTweens_.push_back(ui::TweenFade(*coopWaveImage_, 0.5f, 0.5f).SetLoops(2, platform::tween::LoopType::Yoyo));
  coopTweens_.push_back(ui::TweenFade(*coopWaveText_, 1.0f, 0.5f).SetLoops(2, platform::tween::LoopType::Yoyo));
}

void BattleUIManager::CoopWaveReconnectionReset(int wave, int keyAmount) {
  for (auto& t : coopTweens_) t.Kill();
  coopTweens_.clear();
  // A fade killed halfway would leave the banner partly visible, so its alpha is set to 0 by hand.
  coopWaveImage_->SetColor({0, 0, 0, 0});
  coopWaveText_->SetColor({1, 1, 1, 0});
  waveText_->SetText(CoopReconnectionWaveText(wave));
  coopTotalKeyText_->SetText(std::to_string(keyAmount));
}

void BattleUIManager::OnCoopWaveEnd(int wave, int keys, int keysAdded) {
  if (!isCoop) return;
  // The banner must come before the reward refresh at the end. ShowCoopWave kills the tweens in
  // coopTweens_, so in the other order it would cancel the call that hides the added keys. It also
  // sets waveCount to the coming wave, which the refresh then sets back to the one that ended.
  ShowCoopWave(wave + 1);
  // The boss models go when the new wave brings a boss or the final boss.
  if (const auto* coop = dynamic_cast<const flow::BaseCoOpGameManager*>(Manager()))
    if (coop->BossWaveCheck(wave) || wave + 1 == coop->coOpmaxWaveNumber) DeactiveBosses(currentBossIndex);
  OnCoOpRewardsRefreshed(wave, keys, keysAdded);
}

void BattleUIManager::OnCoopWaveReset(int waveNumber, int keys) {
  if (isCoop) CoopWaveReconnectionReset(waveNumber, keys);
}

void BattleUIManager::OnHealthRefilled(int side) { heroLooks_->ShowRefill(side); }

int BattleUIManager::ReturnWaveCount() const { return CoopResultWaves(waveCount, isFinalBossAndIsKilled); }

void BattleUIManager::SetActiveTapToScreenPanel(bool active, const std::string& text) {
  if (!isCoop) return;
  // NoParse makes the text appear as written, so characters that look like markup are not
  // interpreted.
  afkText_->SetText(ui::NoParse(text));
  afkText_->gameObject().SetActive(active);
}

// ---------------------------------------------------------------- connection

void BattleUIManager::ToggleForEmoteLayout(bool active) { userSummonPanelObject_->SetActive(active); }

void BattleUIManager::ShowReconnectionCountdown(int remainingTime) {
  countdownText_->SetText(ReconnectionCountdownText(remainingTime));
  GameObject& go = reconnectionCountdownImage_->gameObject();
  go.SetActive(true);
  platform::engine::Ref<ui::Image> ref(reconnectionCountdownImage_);
  ui::TweenFade(*reconnectionCountdownImage_, 2.0f, 2.0f).OnComplete([ref] {
    auto* image = ref.get();
    if (!image) return;
    ui::TweenFade(*image, 0.0f, 2.0f);
    image->gameObject().SetActive(false);
  });
}

void BattleUIManager::ReconnectionClear() {
  pingDisplay.DestroyPingTween();
  emojiBattleManager->ReconnectionReset();
  if (isCoop) {
    platform::log::Info("Co-op wave count at the reconnection clear: {}", waveCount);
    // After OnCoopWaveEnd waveCount holds the wave that ended, so one is added to show the wave
    // being played: 4 gives 5. The key total reads 0 until the next rewards refresh.
    CoopWaveReconnectionReset(waveCount + 1, 0);
  }
}

// ---------------------------------------------------------------- deck deployment

namespace {
// Where the deployment takes a panel, and where the rewind leaves it.
constexpr float kUserAway = -460, kOpponentAway = 260;
// The resting heights must equal the positions given to these panels in BuildUserPanel, because
// the deployment returns them here. The away values are added on top: the summon panel rewinds to
// 130 - 460 = -330.
constexpr float kSummonHomeY = 130, kHeroHomeY = 130;
}  // namespace

// Brings the user's panels in one after another: the summon panel, five cards with their buttons,
// the hero and the three mana icons. Appended steps follow each other and a joined one runs beside
// its predecessor, which makes 0.5 + 0.5 + 0.1 + 0.3 = 1.4 seconds before the callback. A second
// call kills the first sequence together with its pending callback.
void BattleUIManager::UserDeckDeploymentAnimation(std::function<void()> then) {
  userDeployment_.Kill();
  userDeployment_ = runtime().tweens().NewSequence();
  // The x value is read while the sequence is being put together and stays fixed, so only the
  // height moves.
  auto to = [](GameObject* go, float y, float d) {
    ui::RectTransform& rt = ui::Rt(*go);
    return ui::TweenAnchorPos(rt, {rt.anchoredPosition().x, y}, d);
  };
  userDeployment_.Append(to(userSummonPanelObject_, kSummonHomeY, 0.5f));
  for (size_t i = 0; i < 5; ++i) {
    userDeployment_.Append(to(userDeckPanelObjects_[i], 0, 0.1f));
    userDeployment_.Join(to(userPowerUpObjects_[i], 0, 0.1f));
  }
  userDeployment_.Append(to(userHeroObject_, kHeroHomeY, 0.1f));
  for (GameObject* icon : manaIcons_) userDeployment_.Append(ui::TweenScale(ui::Rt(*icon), {1, 1}, 0.1f));
  if (then) userDeployment_.AppendCallback(std::move(then));
}

void BattleUIManager::OpponentDeckDeploymentAnimation() {
  opponentDeployment_.Kill();
  opponentDeployment_ = runtime().tweens().NewSequence();
  auto to = [](GameObject* go, float y, float d) {
    ui::RectTransform& rt = ui::Rt(*go);
    return ui::TweenAnchorPos(rt, {rt.anchoredPosition().x, y}, d);
  };
  opponentDeployment_.Append(to(opponentRow_, 0, 0.5f));
  for (GameObject* card : opponentDeckPanelObjects_) opponentDeployment_.Append(to(card, 0, 0.1f));
  opponentDeployment_.Append(to(opponentHeroObject_, 0, 0.1f));
}

// Moves everything the deployment brings in back off screen: the user's parts downwards, the
// opponent's upwards. All steps are joined, so they run together and the longest, half a second,
// sets the length. BuildUserPanel completes the sequences at once to get the starting layout.
void BattleUIManager::RewindDeckPanels() {
  auto to = [](GameObject* go, float y, float d) {
    ui::RectTransform& rt = ui::Rt(*go);
    return ui::TweenAnchorPos(rt, {rt.anchoredPosition().x, y}, d);
  };
  // Both deployments must be stopped, or their tweens would go on pulling the same panels home.
  userDeployment_.Kill();
  opponentDeployment_.Kill();
  userDeployment_ = runtime().tweens().NewSequence();
  opponentDeployment_ = runtime().tweens().NewSequence();
  userDeployment_.Join(to(userHeroObject_, kHeroHomeY + kUserAway, 0.1f));
  userDeployment_.Join(to(userSummonPanelObject_, kSummonHomeY + kUserAway, 0.5f));
  for (size_t i = 0; i < 5; ++i) {
    userDeployment_.Join(to(userDeckPanelObjects_[i], kUserAway, 0.1f));
    userDeployment_.Join(to(userPowerUpObjects_[i], kUserAway, 0.1f));
  }
  // The icons shrink at once and are not part of the sequence, so completing or killing it does
  // not affect them.
  for (GameObject* icon : manaIcons_) ui::Rt(*icon).SetLocalScale({0, 0});
  opponentDeployment_.Join(to(opponentRow_, kOpponentAway, 0.5f));
  for (GameObject* card : opponentDeckPanelObjects_) opponentDeployment_.Join(to(card, kOpponentAway, 0.1f));
  opponentDeployment_.Join(to(opponentHeroObject_, kOpponentAway, 0.1f));
}

// Puts the user's panels where the deployment would have ended, for a player who returns to a
// running match and should not wait for the animation. The sequence is killed first, otherwise it
// would move the panels again on the next frame.
void BattleUIManager::OnReconnectUserPanel() {
  userDeployment_.Kill();
  auto place = [](GameObject* go, float y) {
    ui::RectTransform& rt = ui::Rt(*go);
    rt.SetAnchoredPosition({rt.anchoredPosition().x, y});
  };
  place(userSummonPanelObject_, kSummonHomeY);
  for (size_t i = 0; i < 5; ++i) {
    place(userDeckPanelObjects_[i], 0);
    place(userPowerUpObjects_[i], 0);
  }
  place(userHeroObject_, kHeroHomeY);
  for (GameObject* icon : manaIcons_) ui::TweenScale(ui::Rt(*icon), {1, 1}, 0.1f);
}

// The opponent's counterpart: the row, its cards and the hero button rest at height 0.
void BattleUIManager::OnReconnectOpponentPanel() {
  opponentDeployment_.Kill();
  auto place = [](GameObject* go, float y) {
    ui::RectTransform& rt = ui::Rt(*go);
    rt.SetAnchoredPosition({rt.anchoredPosition().x, y});
  };
  place(opponentRow_, 0);
  for (GameObject* card : opponentDeckPanelObjects_) place(card, 0);
  place(opponentHeroObject_, 0);
}

// ---------------------------------------------------------------- wave events

void BattleUIManager::OnWaveTimer(float seconds) { OnWaveTimerChanged(seconds); }

void BattleUIManager::OnStartPanel(int bossIndex, const std::string& modifierId, bool isFirstWave) {
  // The id must be stored before the info button and the start animation are set up, since both
  // get the modifier's name through callbacks that read it. Prices are refreshed in between
  // because a new modifier can bring or end a discount.
  modifierId_ = modifierId;
  SetCurrentBossIndex(bossIndex);
  SetBossModels(bossIndex);
  SetModifierInfoButton();
  RefreshUpgradeCostTexts();
  StartBattleAnimation(bossIndex, isFirstWave);
}

void BattleUIManager::OnWaveEnd() {}

void BattleUIManager::OnPlayerHealth(int side, int lives) {
  const size_t s = side == 0 ? 0 : 1;
  // Has to be decided before OnPlayerHealthShown overwrites the stored lives. Calling that method
  // directly shows a value without a flash, even if it is lower.
  const bool lost = lives < lives_[s];
  OnPlayerHealthShown(side, lives);
  if (lost) DamageFlashEffect(static_cast<int>(s));
}

void BattleUIManager::OnPlayerHealthShown(int side, int lives) {
  const size_t s = side == 0 ? 0 : 1;
  (s == 0 ? userLives_ : opponentLives_)->SetText("Lives " + std::to_string(std::max(lives, 0)));
  // The raw value is stored, while the text shows nothing below 0.
  lives_[s] = lives;
}

void BattleUIManager::DamageFlashEffect(int side) {
  const size_t s = side == 0 ? 0 : 1;
  ui::Image* image = damageFlash_[s];
  // The sound belongs to the user's own loss; the opponent's side flashes silently.
  if (s == 0) BattleSound("battle_lifelost", core::SFX::DamageFlash);
  if (!image) return;
  // A second loss during a flash restarts it. Both halves must be killed, because either one may
  // be running and would go on writing the same alpha.
  flashIn_[s].Kill();
  flashOut_[s].Kill();
  platform::engine::Ref<ui::Image> ref(image);
  // The setter holds a Ref to the image, so a tween step that comes after the image is gone
  // changes nothing.
  auto setAlpha = [ref](float a) {
    if (auto* i = ref.get()) i->SetColor({1, 0, 0, a});
  };
  setAlpha(0);
  flashIn_[s] = runtime().tweens().Value<float>(0.0f, 1.0f, FLASH_HALF_SECONDS, setAlpha);
  // The second half starts only when the first has finished. This callback captures this, which is
  // why OnDestroy kills the flash tweens.
  flashIn_[s].OnComplete([this, s, setAlpha] {
    flashOut_[s] = runtime().tweens().Value<float>(1.0f, 0.0f, FLASH_HALF_SECONDS, setAlpha);
  });
}

void BattleUIManager::OnBattleDataReady() {
  auto* m = Manager();
  // Runs its setup once: SetDecks raises the flag, and later calls return here.
  if (!m || decksInitialized) return;
  SetOpponentUserName(m->opponentName.empty() ? "Bot" : m->opponentName);
  // Each board's models: the kinds of that player's deck.
  const auto& lobby = match_->content().match.lobby;
  // Index 0 holds the user's kinds and index 1 the opponent's, matching the board numbers, so a
  // flat view index divided by kSlots picks the right list below.
  std::array<std::vector<int>, 2> kinds;
  for (const auto& e : m->userBattleDeck) kinds[0].push_back(e.index);
  for (const auto& e : m->opponentBattleDeck) kinds[1].push_back(e.index);
  BattleVisuals::Of(runtime()).arena = static_cast<core::Arenas>(std::clamp(match_->matchOptions().arenaIndex, 0, 11));
  ApplyArenaBackground(*board_->gameObject().GetComponent<ui::Image>(), BattleVisuals::Of(runtime()));
  {
    // The pedestals' models take the arena's light with the boss effect values.
    const BattleVisuals& v = BattleVisuals::Of(runtime());
    for (auto* pedestals : {&heroPedestals_, &bossPedestals_})
      for (auto& p : *pedestals)
        if (auto* gfx = p->object->GetComponent<PedestalGFX>())
          gfx->SetGlobalLightAndTextureData(v.light.light.GetArenaGlobalLightData(v.arena),
                                            v.light.light.GetBossEffectData(v.arena));
  }
  for (size_t k = 0; k < units_.size(); ++k) {
    GFXManager& gfx = *units_[k]->gfx;
    // The lookup refers to the lobby records inside the match's content and does not copy them, so
    // the match must outlive the views that use it.
    gfx.unitRecord = [&lobby](int kind) { return lobby.Unit(kind); };
    gfx.Clear();
    gfx.Initialize(kinds[k / kSlots]);
    gfx.ApplyLight(match_->matchOptions().arenaIndex);
  }
  SetDecks(m->userBattleDeck, m->opponentBattleDeck, m->userBattleHero.index, m->opponentBattleHero.index);
  // The pedestals are filled from the same hero indices as the buttons. Each call hides the model
  // when the index is outside 1 to 8.
  ChangeSelectedUserHeroAndReturnAnimator(m->userBattleHero.index);
  ChangeSelectedOpponentHeroAndReturnAnimator(m->opponentBattleHero.index);
  // The rows deploy a second after the decks arrive.
  deploymentDelay_ = runtime().tweens().DelayedCall(DEPLOYMENT_DELAY, [this] {
    // Both rows start together; the user's takes 0.3 seconds longer because of its mana icons.
    UserDeckDeploymentAnimation();
    OpponentDeckDeploymentAnimation();
  });
}

void BattleUIManager::OnEmoji(int side, int emojiIndex) { emojiBattleManager->EmojiUpdate(side, emojiIndex); }

// Ends the wait for a merge, whether by an answer or by the time limit in SyncHud, which passes
// success as false. Both units can be merged again either way. If an answer comes after the limit,
// pendingMerge_ is already empty, so it only plays the sound when it reports success.
void BattleUIManager::OnAfterMerge(int serverPlayerIndex, bool success) {
  if (!match_ || serverPlayerIndex != match_->LocalPlayerIndex()) return;
  if (success) BattleSound("battle_action_merge", core::SFX::Merge);
  for (units::Unit*& u : pendingMerge_) {
    if (u) u->CanBeMerged = true;
    u = nullptr;
  }
}

void BattleUIManager::ActivateBattleEndPanel(const flow::MatchResultValues& result, const std::string& gameModeId,
                                             int userGameModeScore, int opponentGameModeScore,
                                             std::array<int, 2> criticalDamage) {
  // Ends a drag still in progress, since BoardTouch ignores touches once the result is shown and
  // the release would not arrive.
  merge_.ClearAllDragEnd();
  surrenderPanel_->SetActive(false);
  auto* m = Manager();
  BattleResultPanel::Context c;
  if (match_) {
    flow::TotalUnitDamageCalculator& stats = match_->clientScene().statistics();
    // Only a match that was not online has its damage rates computed here; for an online one the
    // statistics are passed on as they stand.
    if (!result.isOnlineMatch) stats.CalculateDPSValues();
    c.statistics = &stats;
    c.lobby = &match_->content().match.lobby;
  }
  if (m) {
    c.decks[0] = m->userBattleDeck;
    c.decks[1] = m->opponentBattleDeck;
    c.heroes[0] = m->userBattleHero;
    c.heroes[1] = m->opponentBattleHero;
    c.userName = m->userName.empty() ? "You" : m->userName;
    c.opponentName = m->opponentName.empty() ? "Bot" : m->opponentName;
    c.friendly = m->options().isFriendly;
    c.botMatch = m->options().isBotGamePlay;
    // The friend service is optional. Without it the flag keeps its default.
    if (auto* social = core::Service<core::EndScreenFriendRequests>::Get(runtime()))
      c.opponentIsFriend = social->CheckIfOpponentIsFriend();
    c.userAvatarIndex = m->userAvatarID;
    c.opponentAvatarID = m->opponentAvatarID;
  }
  c.avatars = avatars;
  c.chests = chests;
  // The arena standing the menu's chest popup reads the chest for.
  if (auto* popups = core::Service<core::ChestInfoPopups>::Get(runtime())) {
    c.highestArena = popups->HighestArena();
    c.leagueArenaIndex = popups->LeagueArenaIndex();
  }
  c.passiveEvents = passiveEvents;
  if (auto* rt = platform::engine::Runtime::Current()) c.nowMs = rt->EpochMilliseconds();
  // The player's streaks with this match.
  if (result.success) {
    // The streaks must be updated before resultContext is copied into the survey below, so that
    // the copy includes this match. A win after two wins stores 3 and clears the losses. Each call
    // counts one match, so this method must run once per match.
    resultContext.winStreak += 1;
    resultContext.loseStreak = 0;
  } else {
    resultContext.loseStreak += 1;
    resultContext.winStreak = 0;
  }
  c.userTrophy = resultContext.trophy;
  c.tutorial = isTutorial;
  c.coop = result.isCoopMatch;
  c.gameModeId = gameModeId;
  c.survey = resultContext;
  c.survey.coop = result.isCoopMatch;
  c.survey.friendly = c.friendly;
  c.survey.gameModeId = gameModeId;
  c.survey.win = result.success;
  // The context is moved away here, so the lines below use result and the arguments and must not
  // read c again. It is set before the panel is filled and opened.
  resultPanel_->SetContext(std::move(c));
  resultPanel_->analytics = analytics;
  resultPanel_->UpdateTotalDamagePanelValues();
  resultPanel_->OpenBattleResultPanel(!result.isCoopMatch, result.success, result.secondCurrencyChange,
                                      result.tokenChange, result.winRate, result.opponentTrophy,
                                      result.opponentTrophyChange, result.opponentWinrate, result.firstCurrencyChange,
                                      criticalDamage, CoopResultWaves(waveCount, isFinalBossAndIsKilled),
                                      result.coopKeyReward, result.isAfk);
  resultPanel_->SetChestPanel(result.chestId);
  if (emojiBattleManager) {
    // The tutorial disables the emoji button at the end. Otherwise the emoji panel moves under the
    // result panel's root, so it remains usable with that panel in front.
    if (isTutorial) emojiBattleManager->DisableBattleEndEmojiButton();
    else emojiBattleManager->MoveUnder(ui::Rt(*resultPanel_->rootObject()));
  }
  if (!gameModeId.empty()) {
    resultPanel_->SwitchToGameModeCanvas(userGameModeScore, opponentGameModeScore, gameModeId == "random_kravo");
  }
  // A finished co-op match is celebrated however it ended, other matches only when won.
  resultPanel_->PlayParticles(result.isCoopMatch || result.success);
  pingDisplay.DestroyPingTween();
}

// ---------------------------------------------------------------- merge input

units::Unit* BattleUIManager::UnitOfCollider(const GameObject* object) const {
  // The position of the box in the list gives board and slot: with 15 slots a board, box 17 would
  // be slot 2 of board 1. The unit is read at the moment of the touch, so moves and switches since
  // the last frame are respected. A foreign object or a missing slot gives null.
  for (size_t i = 0; i < colliders_.size(); ++i) {
    if (colliders_[i] != object || !match_) continue;
    // The box stands on a grid slot; the unit there may be another object.
    auto* slot = match_->clientScene().unitManager(static_cast<int>(i) / kSlots).board().GetGridSlot(
        static_cast<int>(i) % kSlots);
    return slot ? slot->unit : nullptr;
  }
  return nullptr;
}

units::Unit* BattleUIManager::RaycastFromCamera(Vector2 touch, int layerMask) {
  const Vector3 ground = camera_.ScreenToWorld(touch);
  // The touch is turned into a ground point, and the ray starts straight above it. Only x and z
  // therefore decide which slot is hit, independent of how the screen is drawn.
  return RaycastDown({ground.x, BattleCamera::HEIGHT, ground.z}, layerMask);
}

// Null covers several cases alike: no physics world, no box under the point on the given layers,
// or a slot without a unit. The caller cannot tell them apart.
units::Unit* BattleUIManager::RaycastDown(Vector3 origin, int layerMask) {
  auto* world = platform::physics::PhysicsWorld::Find(runtime());
  if (!world) return nullptr;
  auto hit = world->Raycast(origin, {0, -1, 0}, 1000, layerMask);
  return hit && hit->collider ? UnitOfCollider(&hit->collider->gameObject()) : nullptr;
}

bool BattleUIManager::HasMatchManager() const { return Manager() != nullptr; }

bool BattleUIManager::IsPlaying() const {
  auto* m = Manager();
  // An open result panel counts as not playing, even if the manager still says otherwise.
  return m && m->IsPlaying.Get() && !resultShown();
}

void BattleUIManager::MergeUnits(units::Unit& dragged, units::Unit& target, int) {
  if (!match_) return;
  // Both units are remembered so OnAfterMerge can release them, and the time starts the one-second
  // limit checked in SyncHud. Unscaled time is used so that a slowed or paused game does not
  // extend the wait.
  pendingMerge_ = {&dragged, &target};
  pendingMergeAt_ = runtime().time().unscaledTime();
  // Slots, not unit objects: switches move units between slots.
  auto& board = match_->clientScene().unitManager(0).board();
  // The slots are read at the moment of sending, so the command names the places where the two
  // units stand now. Board 0 is the user's, the only board merges are sent from.
  const units::GridSlot& from = board.GetGridSlot(dragged);
  const units::GridSlot& to = board.GetGridSlot(target);
  match_->Post<flow::command::Merge>(from.x, from.y, to.x, to.y);
}

// Marks the partners of a unit that has just been picked up, over the whole own board.
// ActivateAllUnits clears the marks again.
void BattleUIManager::ShowMergeableUnits(units::Unit& dragged, int userIndex) {
  if (!match_) return;
  BattleSound("battle_action_pickup", core::SFX::UnitClicked);
  for (int i = 0; i < kSlots; ++i) {
    units::Unit& u = match_->clientScene().unit(0, i);
    SetMergeableColor(u, dragged, userIndex);
  }
}

void BattleUIManager::SetMergeableColor(units::Unit& unit, units::Unit& dragged, int) {
  // A unit is not its own partner, and an inactive one is ruled out before its merge rule is
  // asked.
  unit.SetMergeableColorActive(&unit != &dragged && unit.IsActive() && dragged.IsMergeableAnyType(unit));
}

void BattleUIManager::ActivateAllUnits(int) {
  if (!match_) return;
  for (int i = 0; i < kSlots; ++i) match_->clientScene().unit(0, i).SetMergeableColorActive(false);
}

void BattleUIManager::BoardTouch(units::TouchPhase phase, Vector2 screen) {
  // Once the result is open the board no longer takes part in touches, so no new drag can start
  // beneath it.
  if (resultShown()) return;
  merge_.Frame(phase, screen);
}

// Translates pointer events into the phases that the merge logic expects. The start of a drag
// counts as Held, like the moves after it, because the press itself has already sent Began.
void BoardInput::OnPointerDown(ui::PointerEventData& e) { screen_->BoardTouch(units::TouchPhase::Began, e.position); }
void BoardInput::OnBeginDrag(ui::PointerEventData& e) { screen_->BoardTouch(units::TouchPhase::Held, e.position); }
void BoardInput::OnDrag(ui::PointerEventData& e) { screen_->BoardTouch(units::TouchPhase::Held, e.position); }
void BoardInput::OnPointerUp(ui::PointerEventData& e) { screen_->BoardTouch(units::TouchPhase::Ended, e.position); }

// ---------------------------------------------------------------- each frame

void BattleUIManager::LateUpdate() {
  // The methods below use Manager without checking it, so this guard is what makes them valid. The
  // order matters too: units are placed and shown first, so effects triggered later in the frame
  // meet views that are up to date.
  if (!match_ || !match_->clientManager()) return;
  SyncHud();
  SyncUnits();
  SyncEnemies();
  SyncDamageNumbers();
  effectTriggers_->Sync(match_->clientScene(), match_->LocalPlayerIndex(), Manager() && Manager()->IsPlaying.Get());
  heroLooks_->Sync(match_->clientScene());
}

void BattleUIManager::SyncHud() {
  auto* m = Manager();
  if (!isCoop && m->Wave.Get() != shownWave_) {
    // Waves count from 0 in the match and from 1 on screen: wave 0 reads "Wave 1". Co-op writes
    // its own wave texts and is left out.
    shownWave_ = m->Wave.Get();
    waveText_->SetText("Wave " + std::to_string(shownWave_ + 1) + (m->GetIsBossPhase() ? " boss" : ""));
  }
  // Ready when the server has enabled the spell; the local tween only fills.
  for (int side = 0; side < 2; ++side) {
    // Converts a side of the screen into the match's player number. For a phone that plays as 1,
    // side 0 reads player 1 and side 1 reads player 0.
    const int player = side == 0 ? m->localPlayerIndex() : 1 - m->localPlayerIndex();
    // The cap keeps a full local timer at 0.999, just below the 1 that SetCountDownText treats as
    // ready.
    const float hero = m->HeroSpellEnabled(player) ? 1.0f : std::min(m->GetTweenTimer(player), 0.999f);
    float& last = lastHeroTimer_[static_cast<size_t>(side)];
    // Passing on changes only is what keeps the ready sound from repeating in every frame. Before
    // the game has started nothing is stored either, so the present value still counts as new once
    // it does.
    if (hero != last && m->isGameStarted.Get()) {
      last = hero;
      if (side == 0) OnUserHeroSpellTimerChanged(hero);
      else OnOpponentHeroSpellTimerChanged(hero);
    }
  }
  // Each board's merge totals per deck slot.
  for (int board = 0; board < 2; ++board) {
    std::array<int, 5> totals{};
    const auto& deck = board == 0 ? m->userBattleDeck : m->opponentBattleDeck;
    for (int t = 0; t < kSlots; ++t) {
      const units::Unit& u = match_->clientScene().unit(board, t);
      if (!u.IsActive() || u.IsEmptyUnit()) continue;
      // Levels are added per kind: two units of one kind at levels 2 and 3 give its card 5. A unit
      // whose kind is not in the deck counts for no card.
      for (size_t k = 0; k < deck.size() && k < totals.size(); ++k)
        if (deck[k].index == u.Index()) totals[k] += u.MergeLevel();
    }
    if (totals != shownMergeTotals_[static_cast<size_t>(board)]) {
      shownMergeTotals_[static_cast<size_t>(board)] = totals;
      UpdateUserUnitMergeLevels(board == 0, totals);
    }
  }
  const double now = runtime().time().unscaledTime();
  // Treats a missing answer as a failed merge, so the two units do not stay locked. Testing the
  // first entry is enough, because MergeUnits fills both together and OnAfterMerge clears both.
  if (pendingMerge_[0] && now - pendingMergeAt_ > kMergeAnswerSeconds) OnAfterMerge(match_->LocalPlayerIndex(), false);
}

void BattleUIManager::SyncUnits() {
  // Slot frames and ray boxes stand where each board's grid slots are.
  for (size_t k = 0; k < slots_.size() && k < colliders_.size(); ++k) {
    auto* slot = match_->clientScene().unitManager(static_cast<int>(k) / kSlots).board().GetGridSlot(
        static_cast<int>(k) % kSlots);
    // Without a grid slot the frame and its box keep their last place. Frame and box move
    // together, so what the player sees and what a touch hits remain the same spot.
    if (!slot) continue;
    const Vector2 at = camera_.WorldToView(slot->worldPos);
    ui::Rt(*slots_[k]).SetAnchors(at, at);
    colliders_[k]->transform().SetPosition(slot->worldPos);
  }
  // The board looks stand over each board's middle slot.
  for (int side = 0; side < 2; ++side) {
    const units::Unit* middle = match_->clientScene().unitManager(side).board().GetUnit(units::Board::WIDTH / 2,
                                                                                     units::Board::HEIGHT / 2);
    // With no unit at the middle slot the look stays where it was last put.
    if (middle && blizzardVFX_[side]) {
      const Vector2 at = camera_.WorldToView(middle->WorldPosition());
      ui::Rt(blizzardVFX_[side]->gameObject()).SetAnchors(at, at);
    }
  }
  // A Siren cast reaching a board plays that side's hero particles.
  for (int side = 0; side < 2; ++side) {
    // Slots without a shown siren effect contribute a default tween. sirenTimers_ keeps its own
    // entry for each side between frames, so the two boards are judged apart.
    std::array<platform::tween::Tween, kSlots> timers{};
    for (int t = 0; t < kSlots; ++t) {
      const units::Unit& u = match_->clientScene().unit(side, t);
      if (u.IsActive() && !u.IsEmptyUnit() && u.sirenEffectShown)
        timers[static_cast<size_t>(t)] = u.timers().sirenTween;
    }
    if (SirenCastReached(timers, sirenTimers_[static_cast<size_t>(side)]) && heroParticles_[side])
      heroParticles_[side]->ActivateSirenParticle();
  }
  for (size_t k = 0; k < units_.size(); ++k) {
    UnitView& v = *units_[k];
    units::Unit& u = match_->clientScene().unit(static_cast<int>(k) / kSlots, static_cast<int>(k) % kSlots);
    const bool shown = u.IsActive() && !u.IsEmptyUnit();
    // Switched only on a real change, which avoids toggling the object in each frame.
    if (v.object->activeSelf() != shown) v.object->SetActive(shown);
    // A hidden view is not updated further. Whatever is out of date on it is brought up to date in
    // the frame in which it appears again, because the steps below run then.
    if (!shown) continue;
    // A modifier with a look on the slots gets its objects when it first comes.
    if (const int type = Manager()->CurrentModifier().type; type >= 0) v.gfx->InitializeArenaModesEffect({type});
    v.gfx->Sync(u);
    // The slowing comes from the other side, so the opposing board is passed: 1 minus the view's
    // own board number.
    v.gfx->SetClockEffectActive(
        SlowedByClock(u, match_->clientScene().unitManager(1 - static_cast<int>(k) / kSlots).board()));
    v.mergeUI.UpdateMergeLevel(u.MergeLevel());
    std::string marks;
    int shownMarks = 0;
    for (bool on : v.mergeUI.shownMarks())
      if (on) ++shownMarks;
    if (v.pipRow) {
      // One pip a level, centred on the tile's foot.
      if (shownMarks != v.pipsShown) {
        v.pipsShown = shownMarks;
        for (int p = 0; p < static_cast<int>(v.pips.size()); ++p) {
          GameObject& pip = v.pips[static_cast<size_t>(p)]->gameObject();
          pip.SetActive(p < shownMarks);
          // Pips stand 15 apart around the middle: three are placed at -15, 0 and 15, two at -7.5
          // and 7.5. Positions are computed for hidden pips as well, which has no visible effect.
          ui::Rt(pip).SetAnchoredPosition({(static_cast<float>(p) - static_cast<float>(shownMarks - 1) / 2) * 15, 0});
        }
      }
    } else {
      // One star for each shown mark. With pips the text stays empty, which hides the dark strip
      // below.
      marks.assign(static_cast<size_t>(shownMarks), '*');
    }
    if (v.marks->text() != marks) v.marks->SetText(marks);
    // The two flags are equal exactly when the strip is in the wrong state, visible without marks
    // or hidden with them, so it is switched only then.
    if (v.marksBack->activeSelf() == marks.empty()) v.marksBack->SetActive(!marks.empty());
    // The kind's model is made on its first showing: the marks stay over it.
    GameObject* over = v.pipRow ? v.pipRow : v.marksBack;
    // The order is changed only when something has been added after the marks; moving them in each
    // frame would be needless work.
    if (platform::engine::Transform& t = over->transform(); t.GetSiblingIndex() != t.parent()->childCount() - 1)
      t.SetAsLastSibling();
    // The dragged unit's graphics follow the pointer, lifted.
    const bool dragged = merge_.draggedUnit() == &u;
    // Only the picture follows the pointer. The unit keeps its slot in the scene, so a drag that
    // ends without a merge lets the view return by itself in the next frame.
    const Vector2 at = camera_.WorldToView(dragged ? merge_.visualsPosition() : u.WorldPosition());
    ui::RectTransform& rt = ui::Rt(*v.object);
    rt.SetAnchors(at, at);
    rt.SetLocalScale(dragged ? Vector2{1.15f, 1.15f} : Vector2{1, 1});
    // Drawn last on the board, so the lifted unit passes over the other units and is not hidden
    // behind them.
    if (dragged) v.object->transform().SetAsLastSibling();
  }
}

void BattleUIManager::SyncEnemies() {
  // Boss effects fly to the end of each side's path, beside the boss's pedestal.
  enemyViews_->bossEffectPivot = {Vector3{20, 0, 5}, Vector3{20, 0, 25}};
  enemyViews_->Sync(match_->clientScene().targets(), Manager()->GetIsBossPhase(), BattleVisuals::Of(runtime()).arena);
  // Boss sounds are timed in game time, not unscaled time, so a sound with a delay waits along
  // with a game that is slowed or paused.
  bossSounds_.Sync(match_->clientScene().targets(), match_->LocalPlayerIndex(), runtime().time().time());
  // The traps sit on the boards' network object beside the boards' lists.
  flow::NetworkPorcupineTrap* porcupine = nullptr;
  flow::NetworkCactivistTrap* cactivist = nullptr;
  flow::NetworkGravediggerTrap* gravedigger = nullptr;
  // Without the boards' network object the three pointers stay null and are passed on as null,
  // which is why the loop below checks each one.
  if (auto* boards = match_->clientScene().boardsNetwork()) {
    GameObject& go = boards->gameObject();
    porcupine = go.GetComponent<flow::NetworkPorcupineTrap>();
    cactivist = go.GetComponent<flow::NetworkCactivistTrap>();
    gravedigger = go.GetComponent<flow::NetworkGravediggerTrap>();
  }
  // A live trap's unit plays its throw on its slot; a slot without a shown
  // unit has nothing to throw with, and the trap travels on its own.
  const auto unitThrow = [this, alive = std::weak_ptr<int>(throwGuard_)](int board, int tower) {
    // This function is stored in the trap objects, which can outlive the screen. The weak pointer
    // expires with throwGuard_ and must be tested first, before this is touched. The range check
    // is needed because unitGraphics looks only at the combined index. The match is tested again
    // since Bind may have cleared it.
    if (alive.expired() || !match_ || board < 0 || board > 1 || tower < 0 || tower >= kSlots) return false;
    const units::Unit& u = match_->clientScene().unit(board, tower);
    GFXManager* gfx = unitGraphics(board, tower);
    return u.IsActive() && !u.IsEmptyUnit() && gfx && gfx->PlayThrow();
  };
  // Set in each frame rather than once, because a trap component can appear after the screen was
  // built.
  for (flow::TrapSynchroniser* sync : std::initializer_list<flow::TrapSynchroniser*>{porcupine, cactivist, gravedigger})
    if (sync) sync->unitThrow = unitThrow;
  trapViews_->Sync(porcupine, cactivist, gravedigger, match_->clientScene().spawner(), &match_->clientScene(),
                   static_cast<float>(runtime().time().unscaledTime()));
  if (ui::EventSystem::Install(runtime()).KeyPressed("Space")) TriggerStarfalls(match_->clientScene());
  thrownViews_->Sync(match_->clientScene(), &match_->content().match.lobby, match_->LocalPlayerIndex());
  unitBeams_->Sync(match_->clientScene(), Manager()->IsPlaying.Get(), runtime().time().unscaledTime(),
                   match_->LocalPlayerIndex());
}

}  // namespace battle::screen
