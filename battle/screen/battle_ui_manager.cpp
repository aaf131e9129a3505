#include "battle/screen/battle_ui_manager.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "battle/enemies/active_targets.h"
#include "battle/flow/base_game_manager.h"
#include "battle/screen/battle_art.h"
#include "battle/screen/battle_effects.h"
#include "battle/screen/enemy_gfx.h"
#include "battle/screen/unit_gfx.h"
#include "battle/screen/battle_texts.h"
#include "battle/units/unit.h"
#include "core/assets/audio_manager.h"
#include "battle/units/unit_manager.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/tween/runner.h"
#include "platform/ui/canvas.h"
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

constexpr int kSlots = units::Board::SLOT_COUNT;
constexpr int kUserLayer = 3, kOpponentLayer = 12;
constexpr double kEmojiSeconds = 2.0;
// A merge the server has not answered in this long gives its units back.
constexpr double kMergeAnswerSeconds = 1.0;
constexpr const char* kEmojiTexts[kEmoteCount] = {":)", ":(", ":O", "GG"};

GameObject* Node(const std::string& name, ui::RectTransform* parent, Vector2 anchorMin, Vector2 anchorMax,
                 Vector2 position = {}, Vector2 size = {}) {
  GameObject* go = ui::CreateUiObject(name, parent);
  ui::RectTransform& rt = ui::Rt(*go);
  rt.SetAnchors(anchorMin, anchorMax);
  rt.SetAnchoredPosition(position);
  rt.SetSizeDelta(size);
  return go;
}

ui::Image* AddImage(GameObject* go, const std::string& sprite, Color colour, bool raycast = false) {
  auto* image = go->AddComponent<ui::Image>();
  image->SetSprite(sprite);
  image->SetColor(colour);
  image->raycastTarget = raycast;
  return image;
}

ui::Text* AddLabel(ui::RectTransform* parent, const std::string& name, const std::string& text, float size,
                   Color colour = Color::white()) {
  GameObject* go = Node(name, parent, {0, 0}, {1, 1});
  auto* t = go->AddComponent<ui::Text>();
  t->SetText(text);
  t->SetFontSize(size);
  t->SetColor(colour);
  t->raycastTarget = false;
  return t;
}

ui::Button* AddButton(GameObject* go, Color colour, std::function<void()> onClick) {
  AddImage(go, kRoundSprite, colour, true);
  auto* b = go->AddComponent<ui::Button>();
  b->onClick.AddListener(std::move(onClick));
  return b;
}

}  // namespace

// ---------------------------------------------------------------- camera

Vector2 BattleCamera::WorldToView(Vector3 w) const {
  return {(w.x - MIN_X) / (MAX_X - MIN_X), (w.z - MIN_Z) / (MAX_Z - MIN_Z)};
}

Vector3 BattleCamera::ScreenToWorld(Vector2 screen) const {
  if (!board_) return {};
  const ui::Rect r = board_->rect();
  const Vector2 local = board_->ScreenToLocal(screen);
  const float u = r.width > 0 ? (local.x - r.x) / r.width : 0;
  const float v = r.height > 0 ? (local.y - r.y) / r.height : 0;
  return {MIN_X + u * (MAX_X - MIN_X), 0, MIN_Z + v * (MAX_Z - MIN_Z)};
}

Vector2 BattleCamera::WorldToScreen(Vector3 w) const {
  if (!board_) return {};
  const ui::Rect r = board_->rect();
  const Vector2 view = WorldToView(w);
  return board_->LocalToScreenPoint({r.x + view.x * r.width, r.y + view.y * r.height});
}

// ---------------------------------------------------------------- hero button

void NewHeroSpellButton::SetCountDownText(float percentage, bool forceSet) {
  if (!firstInit) {
    firstInit = true;
    if (!forceSet) return;
  }
  const bool isReady = percentage >= 1;
  if (isUserButton && button_) button_->SetInteractable(isReady);
  if (fill_) {
    fill_->gameObject().SetActive(!isReady);
    fill_->SetFillAmount(1 - std::clamp(percentage, 0.0f, 1.0f));
  }
  if (hero_) {
    hero_->SetColor(isReady ? Color::white() : greyColour);
    hero_->SetSharedMaterial(isReady ? nullptr : ui::Material::GreyScale());
  }
  ready_ = isReady;
}

// ---------------------------------------------------------------- views

struct BattleUIManager::UnitView {
  GameObject* object = nullptr;
  GFXManager* gfx = nullptr;
  ui::Text* marks = nullptr;
  units::UnitMergeUI mergeUI;
};

struct BattleUIManager::DeckPanel {
  ui::Image* art = nullptr;
  ui::Text* initials = nullptr;
  ui::Text* level = nullptr;
  ui::Text* price = nullptr;
  ui::Button* powerUp = nullptr;
  int powerUpLevel = 1;
};

BattleUIManager::BattleUIManager() = default;
BattleUIManager::~BattleUIManager() = default;

GFXManager* BattleUIManager::unitGraphics(int board, int slot) const {
  const size_t k = static_cast<size_t>(board * kSlots + slot);
  return k < units_.size() ? units_[k]->gfx : nullptr;
}

void BattleUIManager::Bind(LocalBotMatch* match) { match_ = match; }

void BattleUIManager::Awake() { Build(); }

void BattleUIManager::OnDestroy() {
  for (size_t s = 0; s < 2; ++s) {
    flashIn_[s].Kill();
    flashOut_[s].Kill();
  }
  for (GameObject* c : colliders_) GameObject::Destroy(c);
  colliders_.clear();
  if (root_) GameObject::Destroy(root_);
  root_ = nullptr;
}

flow::BaseGameManager* BattleUIManager::Manager() const { return match_ ? match_->clientManager() : nullptr; }

bool BattleUIManager::resultShown() const { return resultPanel_ && resultPanel_->activeSelf(); }

void BattleUIManager::Build() {
  BakeBattleArt(ui::UiSystem::Of(runtime()).sprites());
  BakeEffectArt(ui::UiSystem::Of(runtime()).sprites());
  root_ = ui::CreateUiObject("BattleCanvas");
  root_->AddComponent<ui::Canvas>();
  root_->AddComponent<CameraResize>();
  auto* scaler = root_->AddComponent<ui::CanvasScaler>();
  scaler->matchWidthOrHeight = 0.5f;
  auto* bg = Node("Background", &ui::Rt(*root_), {0, 0}, {1, 1});
  AddImage(bg, "white", kPanelColour);
  BuildBoard();
  BuildTopBar();
  BuildUserPanel();
  BuildOverlays();
}

void BattleUIManager::BuildBoard() {
  // Board: between the deck row (bottom 450) and the top bar (top 120).
  GameObject* board = Node("Board", &ui::Rt(*root_), {0, 0}, {1, 1});
  ui::Rt(*board).SetOffsetMin({0, 450});
  ui::Rt(*board).SetOffsetMax({0, -120});
  AddImage(board, "white", kBattleBackground, true);
  board->AddComponent<BoardInput>(this);
  board_ = &ui::Rt(*board);
  camera_.SetView(board_);

  // The two paths as strips along their corners.
  for (int side = 0; side < 2; ++side) {
    const float z = side == 0 ? 0.0f : 20.0f;
    const std::array<std::array<float, 4>, 3> legs{{{0, z, 10, z}, {10, z, 10, z + 5}, {10, z + 5, 20, z + 5}}};
    for (size_t l = 0; l < legs.size(); ++l) {
      const auto& g = legs[l];
      const Vector2 a = camera_.WorldToView({std::min(g[0], g[2]) - 0.5f, 0, std::min(g[1], g[3]) - 0.5f});
      const Vector2 b = camera_.WorldToView({std::max(g[0], g[2]) + 0.5f, 0, std::max(g[1], g[3]) + 0.5f});
      GameObject* strip = Node("Path" + std::to_string(side) + "_" + std::to_string(l), board_, a, b);
      AddImage(strip, "white", kPathColour);
    }
  }
  // Slots and unit views; own board first.
  for (int b = 0; b < 2; ++b) {
    for (int i = 0; i < kSlots; ++i) {
      const Vector3 at{2.0f + static_cast<float>(i / 3) * 3, 0, (b == 0 ? -3.0f : 23.0f) - static_cast<float>(i % 3) * 2};
      const Vector2 v = camera_.WorldToView(at);
      const std::string tag = std::to_string(b) + "_" + std::to_string(i);
      GameObject* slot = Node("Slot" + tag, board_, v, v, {}, {130, 66});
      AddImage(slot, kRoundSprite, kSlotColour);
      slots_.push_back(slot);
      auto view = std::make_unique<UnitView>();
      view->object = Node("Unit" + tag, board_, v, v, {}, {124, 62});
      view->gfx = view->object->AddComponent<GFXManager>();
      view->marks = AddLabel(&ui::Rt(*view->object), "Marks", "", 18, Color::white());
      ui::Rt(view->marks->gameObject()).SetOffsetMax({0, -40});
      ui::Rt(view->marks->gameObject()).SetOffsetMin({0, -10});
      view->object->SetActive(false);
      units_.push_back(std::move(view));
    }
  }
  // Effects over the units and enemies, from the screen's pools.
  GameObject* effects = Node("Effects", board_, {0, 0}, {1, 1});
  effects_ = std::make_unique<EffectPool>(&ui::Rt(*effects), &camera_);
  RegisterBattleEffects(*effects_);
  enemyViews_ = std::make_unique<EnemyViews>(board_, &camera_, effects_.get());
  effects->transform().SetAsLastSibling();
  for (auto& view : units_) view->gfx->pool = effects_.get();
}

void BattleUIManager::BuildTopBar() {
  GameObject* bar = Node("TopBar", &ui::Rt(*root_), {0, 1}, {1, 1}, {0, -60}, {0, 120});
  AddImage(bar, "white", {0.07f, 0.08f, 0.14f, 1});
  ui::RectTransform* rt = &ui::Rt(*bar);
  opponentName_ = AddLabel(rt, "OpponentName", "Bot", 36);
  ui::Rt(opponentName_->gameObject()).SetAnchors({0, 0}, {0.4f, 1});
  opponentLives_ = AddLabel(rt, "OpponentLives", "Lives 5", 32, {1, 0.55f, 0.55f, 1});
  ui::Rt(opponentLives_->gameObject()).SetAnchors({0.4f, 0}, {0.6f, 1});
  GameObject* wave = Node("WaveInfoPanel", rt, {0.6f, 0}, {0.85f, 1});
  waveText_ = AddLabel(&ui::Rt(*wave), "WaveText", "Wave 1", 26);
  ui::Rt(waveText_->gameObject()).SetAnchors({0, 0.5f}, {1, 1});
  waveTimer_ = AddLabel(&ui::Rt(*wave), "WaveTimer", WaveTimerText(120, ""), 40);
  ui::Rt(waveTimer_->gameObject()).SetAnchors({0, 0}, {1, 0.55f});
  GameObject* surrender = Node("SurrenderButton", rt, {0.85f, 0.1f}, {0.98f, 0.9f});
  AddButton(surrender, {0.55f, 0.15f, 0.15f, 1}, [this] { OnSurrenderButtonPressed(); });
  AddLabel(&ui::Rt(*surrender), "Label", "Quit", 28);
  opponentEmoji_ = AddLabel(&ui::Rt(*root_), "OpponentEmoji", "", 64, {1, 1, 0.6f, 1});
  ui::Rt(opponentEmoji_->gameObject()).SetAnchors({0.35f, 0.84f}, {0.65f, 0.9f});
}

void BattleUIManager::BuildUserPanel() {
  GameObject* panel = Node("UserPanel", &ui::Rt(*root_), {0, 0}, {1, 0}, {0, 225}, {0, 450});
  ui::RectTransform* rt = &ui::Rt(*panel);
  GameObject* row = Node("DeckRow", rt, {0, 1}, {1, 1}, {0, -95}, {-20, 170});
  for (int i = 0; i < 5; ++i) {
    auto panelView = std::make_unique<DeckPanel>();
    const float x0 = 0.2f * static_cast<float>(i);
    GameObject* card = Node("Card" + std::to_string(i), &ui::Rt(*row), {x0 + 0.01f, 0.3f}, {x0 + 0.19f, 1});
    panelView->art = AddImage(card, CardSprite(0), Color::white());
    panelView->initials = AddLabel(&ui::Rt(*card), "Initials", "", 34, {0.05f, 0.05f, 0.08f, 1});
    panelView->level = AddLabel(&ui::Rt(*card), "Level", "", 20, {0.05f, 0.05f, 0.08f, 1});
    ui::Rt(panelView->level->gameObject()).SetAnchors({0, 0}, {1, 0.35f});
    const int slot = i;
    GameObject* up = Node("PowerUpButton", &ui::Rt(*row), {x0 + 0.02f, 0}, {x0 + 0.18f, 0.28f});
    panelView->powerUp = AddButton(up, kPowerUpColour, [this, slot] { OnUpgradeButtonPressed(slot); });
    panelView->price = AddLabel(&ui::Rt(*up), "Price", "100", 26);
    panelView->powerUp->SetInteractable(false);
    deck_[static_cast<size_t>(i)] = std::move(panelView);
  }
  GameObject* summonPanel = Node("UserSummonPanel", rt, {0.3f, 0}, {0.7f, 0}, {0, 130}, {0, 230});
  GameObject* summon = Node("SummonButton", &ui::Rt(*summonPanel), {0.05f, 0.0f}, {0.95f, 0.75f});
  summonButton_ = AddButton(summon, kSummonColour, [this] { OnSummonButtonPressed(); });
  AddLabel(&ui::Rt(*summon), "Label", "SUMMON", 40, {0.1f, 0.05f, 0, 1});
  costText_ = AddLabel(&ui::Rt(*summon), "Cost", "10", 28, {0.1f, 0.05f, 0, 1});
  ui::Rt(costText_->gameObject()).SetAnchors({0, 0}, {1, 0.4f});
  manaText_ = AddLabel(&ui::Rt(*summonPanel), "Mana", "100", 40, {0.55f, 0.85f, 1, 1});
  ui::Rt(manaText_->gameObject()).SetAnchors({0, 0.75f}, {1, 1});

  GameObject* hero = Node("HeroSpellButton", rt, {0.75f, 0}, {0.75f, 0}, {100, 130}, {170, 170});
  ui::Image* heroImage = AddImage(hero, kDiscSprite, NewHeroSpellButton::greyColour, true);
  auto* heroButton = hero->AddComponent<ui::Button>();
  heroButton->onClick.AddListener([this] { OnHeroSpellButtonPressed(); });
  AddLabel(&ui::Rt(*hero), "Label", "HERO", 30, {0.1f, 0.05f, 0.2f, 1});
  GameObject* fill = Node("Fill", &ui::Rt(*hero), {0, 0}, {1, 1});
  ui::Image* fillImage = AddImage(fill, kDiscSprite, {0, 0, 0, 0.55f});
  fillImage->type = ui::Image::Type::Filled;
  fillImage->fillMethod = ui::Image::FillMethod::Radial360;
  heroButton_ = std::make_unique<NewHeroSpellButton>(heroImage, fillImage, heroButton, true);
  heroButton->SetInteractable(false);

  GameObject* emote = Node("EmoteButton", rt, {0.05f, 0}, {0.05f, 0}, {90, 130}, {150, 150});
  AddButton(emote, {0.35f, 0.75f, 0.35f, 1}, [this] { emotePanel_->SetActive(!emotePanel_->activeSelf()); });
  AddLabel(&ui::Rt(*emote), "Label", ":)", 48, {0.05f, 0.15f, 0.05f, 1});
  userLives_ = AddLabel(rt, "UserLives", "Lives 5", 30, {1, 0.55f, 0.55f, 1});
  ui::Rt(userLives_->gameObject()).SetAnchors({0, 0}, {0.3f, 0.12f});
  userEmoji_ = AddLabel(&ui::Rt(*root_), "UserEmoji", "", 64, {1, 1, 0.6f, 1});
  ui::Rt(userEmoji_->gameObject()).SetAnchors({0.35f, 0.25f}, {0.65f, 0.31f});
}

void BattleUIManager::BuildOverlays() {
  ui::RectTransform* rt = &ui::Rt(*root_);
  // Life-loss flashes over each side's half of the board.
  damageFlash_[0] = AddImage(Node("DamageFlashEffectUser", rt, {0, 0}, {1, 0.5f}), "white", {1, 0, 0, 0});
  damageFlash_[1] = AddImage(Node("DamageFlashEffectOpponent", rt, {0, 0.5f}, {1, 1}), "white", {1, 0, 0, 0});
  emotePanel_ = Node("EmotePanel", rt, {0.02f, 0.24f}, {0.6f, 0.3f});
  AddImage(emotePanel_, kRoundSprite, {0, 0, 0, 0.6f}, true);
  for (int i = 0; i < kEmoteCount; ++i) {
    const float x0 = 0.25f * static_cast<float>(i);
    GameObject* e = Node("Emoji" + std::to_string(i), &ui::Rt(*emotePanel_), {x0 + 0.02f, 0.1f}, {x0 + 0.23f, 0.9f});
    AddButton(e, {0.95f, 0.9f, 0.5f, 1}, [this, i] { OnEmojiPressed(i); });
    AddLabel(&ui::Rt(*e), "Label", kEmojiTexts[i], 40, {0.1f, 0.1f, 0.1f, 1});
  }
  emotePanel_->SetActive(false);

  // The surrender dialog: a press outside its body closes it.
  surrenderPanel_ = Node("SurrenderPopUpPanel", rt, {0, 0}, {1, 1});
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
  ui::Rt(*body).SetLocalScale({0.85f, 0.85f});
  surrenderPanel_->SetActive(false);

  resultPanel_ = Node("ResultPanel", rt, {0, 0}, {1, 1});
  AddImage(resultPanel_, "white", {0.02f, 0.03f, 0.08f, 0.92f}, true);
  resultTitle_ = AddLabel(&ui::Rt(*resultPanel_), "Title", "", 96);
  ui::Rt(resultTitle_->gameObject()).SetAnchors({0, 0.62f}, {1, 0.75f});
  resultDetail_ = AddLabel(&ui::Rt(*resultPanel_), "Detail", "", 40);
  ui::Rt(resultDetail_->gameObject()).SetAnchors({0.05f, 0.48f}, {0.95f, 0.62f});
  resultDetail_->SetWordWrapping(true);
  GameObject* again = Node("PlayAgainButton", &ui::Rt(*resultPanel_), {0.2f, 0.3f}, {0.8f, 0.38f});
  AddButton(again, kSummonColour, [this] {
    if (onPlayAgain) onPlayAgain();
  });
  AddLabel(&ui::Rt(*again), "Label", "New match", 44, {0.1f, 0.05f, 0, 1});
  GameObject* quit = Node("QuitButton", &ui::Rt(*resultPanel_), {0.2f, 0.18f}, {0.8f, 0.26f});
  AddButton(quit, {0.4f, 0.4f, 0.5f, 1}, [this] {
    if (onQuit) onQuit();
  });
  AddLabel(&ui::Rt(*quit), "Label", "Quit", 44);
  resultPanel_->SetActive(false);

  // The board's ray targets: one box per slot, own board on the user layer.
  for (int b = 0; b < 2; ++b) {
    for (int i = 0; i < kSlots; ++i) {
      const Vector3 at{2.0f + static_cast<float>(i / 3) * 3, 0, (b == 0 ? -3.0f : 23.0f) - static_cast<float>(i % 3) * 2};
      GameObject* go = GameObject::Create("SlotRayTarget" + std::to_string(b) + "_" + std::to_string(i));
      go->layer = b == 0 ? kUserLayer : kOpponentLayer;
      go->transform().SetPosition(at);
      auto* box = go->AddComponent<platform::physics::BoxCollider>();
      box->size = {2.6f, 1.0f, 1.8f};
      box->isTrigger = true;
      colliders_.push_back(go);
    }
  }
}

// ---------------------------------------------------------------- buttons

void BattleUIManager::OnSummonButtonPressed() {
  if (auto* audio = core::AudioManager::Instance(); audio && match_) audio->PlaySfx("summon", core::SFX::Summon);
  if (match_) match_->Summon();
}

void BattleUIManager::OnUpgradeButtonPressed(int index) {
  if (match_ && index >= 0 && index < 5) match_->UpgradeUnit(index);
}

void BattleUIManager::OnHeroSpellButtonPressed() {
  if (match_) match_->UseHeroSpell();
}

void BattleUIManager::OnEmojiPressed(int index) {
  if (match_) match_->SendEmoji(index);
  if (emotePanel_) emotePanel_->SetActive(false);
}

void BattleUIManager::OnSurrenderButtonPressed() {
  if (!IsPlaying()) return;
  surrenderPanel_->SetActive(true);
  ui::Rt(surrenderPanel_->transform().GetChild(0)->gameObject()).SetLocalScale({1, 1});
}

void BattleUIManager::OnSurrenderYesPressed() {
  OnResignButtonPressed();
  OnSurrenderButtonOutPressed();
}

void BattleUIManager::OnSurrenderNoPressed() { OnSurrenderButtonOutPressed(); }

void BattleUIManager::OnSurrenderButtonOutPressed() {
  surrenderPanel_->SetActive(false);
  ui::Rt(surrenderPanel_->transform().GetChild(0)->gameObject()).SetLocalScale({0.85f, 0.85f});
}

void BattleUIManager::OnResignButtonPressed() {
  auto* m = Manager();
  if (match_ && m && !m->IsCoop() && m->IsPlaying.Get()) match_->Forfeit();
}

// ---------------------------------------------------------------- match display

bool BattleUIManager::Discounted() const {
  auto* m = Manager();
  return m && m->CurrentModifier().Is(flow::ArenaModifierType::UPGRADE_DISCOUNT);
}

void BattleUIManager::OnManaChanged(int mana, int summonCost) {
  currentMana = mana;
  currentSummonCost = summonCost;
  manaText_->SetText(std::to_string(mana));
  costText_->SetText(std::to_string(summonCost));
  summonButton_->SetInteractable(currentMana >= summonCost);
  // Power-ups stay off until the first summon has raised the cost.
  for (size_t i = 0; i < deck_.size(); ++i)
    deck_[i]->powerUp->SetInteractable(summonCost >= 11 && currentMana >= currentUnitCosts[i]);
}

void BattleUIManager::OnUnitUpgrade(bool isOwnPlayer, int deckSlot, int newLevel) {
  if (!isOwnPlayer || deckSlot < 0 || deckSlot >= 5) return;
  auto& panel = *deck_[static_cast<size_t>(deckSlot)];
  currentUnitCosts[static_cast<size_t>(deckSlot)] = newLevel > 4 ? INT_MAX : PowerUpPrice(newLevel, Discounted());
  panel.powerUpLevel = newLevel;
  panel.price->SetText(PriceText(currentUnitCosts[static_cast<size_t>(deckSlot)]));
  panel.level->SetText("Lv " + std::to_string(newLevel));
  panel.powerUp->SetInteractable(currentMana >= currentUnitCosts[static_cast<size_t>(deckSlot)]);
}

void BattleUIManager::OnAfterMerge(int serverPlayerIndex, bool success) {
  if (!match_ || serverPlayerIndex != match_->LocalPlayerIndex()) return;
  if (auto* audio = core::AudioManager::Instance(); audio && success) audio->PlaySfx("merge", core::SFX::Merge);
  for (units::Unit*& u : pendingMerge_) {
    if (u) u->CanBeMerged = true;
    u = nullptr;
  }
}

void BattleUIManager::OnWaveTimer(float seconds) { waveTimer_->SetText(WaveTimerText(seconds, waveTimer_->text())); }

void BattleUIManager::OnPlayerHealth(int side, int lives) {
  const size_t s = side == 0 ? 0 : 1;
  (s == 0 ? userLives_ : opponentLives_)->SetText("Lives " + std::to_string(std::max(lives, 0)));
  if (lives < lives_[s]) DamageFlashEffect(static_cast<int>(s));
  lives_[s] = lives;
}

void BattleUIManager::DamageFlashEffect(int side) {
  const size_t s = side == 0 ? 0 : 1;
  ui::Image* image = damageFlash_[s];
  if (!image) return;
  flashIn_[s].Kill();
  flashOut_[s].Kill();
  platform::engine::Ref<ui::Image> ref(image);
  auto setAlpha = [ref](float a) {
    if (auto* i = ref.get()) i->SetColor({1, 0, 0, a});
  };
  setAlpha(0);
  flashIn_[s] = runtime().tweens().Value<float>(0.0f, 1.0f, FLASH_HALF_SECONDS, setAlpha);
  flashIn_[s].OnComplete([this, s, setAlpha] {
    flashOut_[s] = runtime().tweens().Value<float>(1.0f, 0.0f, FLASH_HALF_SECONDS, setAlpha);
  });
}

void BattleUIManager::OnBattleDataReady() {
  auto* m = Manager();
  if (!m || decksInitialized) return;
  decksInitialized = true;
  opponentName_->SetText(m->opponentName.empty() ? "Bot" : m->opponentName);
  const auto& lobby = match_->content().match.lobby;
  // Each board's models: the kinds of that player's deck.
  std::array<std::vector<int>, 2> kinds;
  for (const auto& e : m->userBattleDeck) kinds[0].push_back(e.index);
  for (const auto& e : m->opponentBattleDeck) kinds[1].push_back(e.index);
  BattleVisuals::Of(runtime()).arena = static_cast<core::Arenas>(std::clamp(match_->options().arenaIndex, 0, 11));
  ApplyArenaBackground(*board_->gameObject().GetComponent<ui::Image>(), BattleVisuals::Of(runtime()));
  for (size_t k = 0; k < units_.size(); ++k) {
    GFXManager& gfx = *units_[k]->gfx;
    gfx.unitRecord = [&lobby](int kind) { return lobby.Unit(kind); };
    gfx.Clear();
    gfx.Initialize(kinds[k / kSlots]);
    gfx.ApplyLight(match_->options().arenaIndex);
  }
  for (size_t i = 0; i < deck_.size() && i < m->userBattleDeck.size(); ++i) {
    const auto* record = lobby.Unit(m->userBattleDeck[i].index);
    deck_[i]->art->SetSprite(CardSprite(record ? record->rarity : 0));
    deck_[i]->initials->SetText(ui::NoParse(Initials(record ? record->name : "")));
    OnUnitUpgrade(true, static_cast<int>(i), 1);
  }
}

void BattleUIManager::OnEmoji(int side, int emojiIndex) {
  if (emojiIndex < 0 || emojiIndex >= kEmoteCount) return;
  const size_t s = side == 0 ? 0 : 1;
  (s == 0 ? userEmoji_ : opponentEmoji_)->SetText(kEmojiTexts[emojiIndex]);
  emojiUntil_[s] = runtime().time().unscaledTime() + kEmojiSeconds;
}

void BattleUIManager::ActivateBattleEndPanel(const flow::MatchResultValues& result, const std::string&, int, int,
                                             std::array<int, 2>) {
  merge_.ClearAllDragEnd();
  emotePanel_->SetActive(false);
  surrenderPanel_->SetActive(false);
  resultTitle_->SetText(result.success ? "VICTORY" : "DEFEAT");
  std::string detail = "Trophies " + std::string(result.secondCurrencyChange >= 0 ? "+" : "") +
                       std::to_string(result.secondCurrencyChange) + "   Gold +" +
                       std::to_string(std::max(result.firstCurrencyChange, 0));
  resultDetail_->SetText(detail);
  resultPanel_->SetActive(true);
}

// ---------------------------------------------------------------- merge input

units::Unit* BattleUIManager::UnitOfCollider(const GameObject* object) const {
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
  return RaycastDown({ground.x, BattleCamera::HEIGHT, ground.z}, layerMask);
}

units::Unit* BattleUIManager::RaycastDown(Vector3 origin, int layerMask) {
  auto* world = platform::physics::PhysicsWorld::Find(runtime());
  if (!world) return nullptr;
  auto hit = world->Raycast(origin, {0, -1, 0}, 1000, layerMask);
  return hit && hit->collider ? UnitOfCollider(&hit->collider->gameObject()) : nullptr;
}

bool BattleUIManager::HasMatchManager() const { return Manager() != nullptr; }

bool BattleUIManager::IsPlaying() const {
  auto* m = Manager();
  return m && m->IsPlaying.Get() && !resultShown();
}

void BattleUIManager::MergeUnits(units::Unit& dragged, units::Unit& target, int) {
  if (!match_) return;
  pendingMerge_ = {&dragged, &target};
  pendingMergeAt_ = runtime().time().unscaledTime();
  // Slots, not unit objects: switches move units between slots.
  auto& board = match_->clientScene().unitManager(0).board();
  const units::GridSlot& from = board.GetGridSlot(dragged);
  const units::GridSlot& to = board.GetGridSlot(target);
  match_->Merge(from.x, from.y, to.x, to.y);
}

void BattleUIManager::ShowMergeableUnits(units::Unit& dragged, int userIndex) {
  if (!match_) return;
  for (int i = 0; i < kSlots; ++i) {
    units::Unit& u = match_->clientScene().unit(0, i);
    SetMergeableColor(u, dragged, userIndex);
  }
}

void BattleUIManager::SetMergeableColor(units::Unit& unit, units::Unit& dragged, int) {
  unit.SetMergeableColorActive(&unit != &dragged && unit.IsActive() && dragged.IsMergeableAnyType(unit));
}

void BattleUIManager::ActivateAllUnits(int) {
  if (!match_) return;
  for (int i = 0; i < kSlots; ++i) match_->clientScene().unit(0, i).SetMergeableColorActive(false);
}

void BattleUIManager::BoardTouch(units::TouchPhase phase, Vector2 screen) {
  if (resultShown()) return;
  merge_.Frame(phase, screen);
}

void BoardInput::OnPointerDown(ui::PointerEventData& e) { screen_->BoardTouch(units::TouchPhase::Began, e.position); }
void BoardInput::OnBeginDrag(ui::PointerEventData& e) { screen_->BoardTouch(units::TouchPhase::Held, e.position); }
void BoardInput::OnDrag(ui::PointerEventData& e) { screen_->BoardTouch(units::TouchPhase::Held, e.position); }
void BoardInput::OnPointerUp(ui::PointerEventData& e) { screen_->BoardTouch(units::TouchPhase::Ended, e.position); }

// ---------------------------------------------------------------- each frame

void BattleUIManager::LateUpdate() {
  if (!match_ || !match_->clientManager()) return;
  SyncHud();
  SyncUnits();
  SyncEnemies();
}

void BattleUIManager::SyncHud() {
  auto* m = Manager();
  if (m->Wave.Get() != shownWave_) {
    shownWave_ = m->Wave.Get();
    waveText_->SetText("Wave " + std::to_string(shownWave_ + 1) + (m->GetIsBossPhase() ? " boss" : ""));
  }
  // Ready when the server has enabled the spell; the local tween only fills.
  const float hero = m->HeroSpellEnabled(0) ? 1.0f : std::min(m->GetTweenTimer(0), 0.999f);
  if (hero != lastHeroTimer_ && m->isGameStarted.Get()) {
    lastHeroTimer_ = hero;
    heroButton_->SetCountDownText(hero, false);
  }
  const double now = runtime().time().unscaledTime();
  if (userEmoji_->text().size() && now >= emojiUntil_[0]) userEmoji_->SetText("");
  if (opponentEmoji_->text().size() && now >= emojiUntil_[1]) opponentEmoji_->SetText("");
  if (pendingMerge_[0] && now - pendingMergeAt_ > kMergeAnswerSeconds) OnAfterMerge(match_->LocalPlayerIndex(), false);
}

void BattleUIManager::SyncUnits() {
  // Slot frames and ray boxes stand where each board's grid slots are.
  for (size_t k = 0; k < slots_.size() && k < colliders_.size(); ++k) {
    auto* slot = match_->clientScene().unitManager(static_cast<int>(k) / kSlots).board().GetGridSlot(
        static_cast<int>(k) % kSlots);
    if (!slot) continue;
    const Vector2 at = camera_.WorldToView(slot->worldPos);
    ui::Rt(*slots_[k]).SetAnchors(at, at);
    colliders_[k]->transform().SetPosition(slot->worldPos);
  }
  for (size_t k = 0; k < units_.size(); ++k) {
    UnitView& v = *units_[k];
    units::Unit& u = match_->clientScene().unit(static_cast<int>(k) / kSlots, static_cast<int>(k) % kSlots);
    const bool shown = u.IsActive() && !u.IsEmptyUnit();
    if (v.object->activeSelf() != shown) v.object->SetActive(shown);
    if (!shown) continue;
    // A modifier with a look on the slots gets its objects when it first comes.
    if (const int type = Manager()->CurrentModifier().type; type >= 0) v.gfx->InitializeArenaModesEffect({type});
    v.gfx->Sync(u);
    v.mergeUI.UpdateMergeLevel(u.MergeLevel());
    std::string marks;
    for (bool on : v.mergeUI.shownMarks())
      if (on) marks += "*";
    if (v.marks->text() != marks) v.marks->SetText(marks);
    // The dragged unit's graphics follow the pointer, lifted.
    const bool dragged = merge_.draggedUnit() == &u;
    const Vector2 at = camera_.WorldToView(dragged ? merge_.visualsPosition() : u.WorldPosition());
    ui::RectTransform& rt = ui::Rt(*v.object);
    rt.SetAnchors(at, at);
    rt.SetLocalScale(dragged ? Vector2{1.15f, 1.15f} : Vector2{1, 1});
    if (dragged) v.object->transform().SetAsLastSibling();
  }
}

void BattleUIManager::SyncEnemies() {
  // Boss effects fly to the end of each side's path, beside the boss's pedestal.
  enemyViews_->bossEffectPivot = {Vector3{20, 0, 5}, Vector3{20, 0, 25}};
  enemyViews_->Sync(match_->clientScene().targets(), Manager()->GetIsBossPhase(), BattleVisuals::Of(runtime()).arena);
}

}  // namespace battle::screen
