/*
 * Builds and drives the battle's overlay controls. Opening the settings panel registers its close
 * action with the shared closer, and a press on the closer's button, a second press on the
 * settings button or the opening of another registered panel all run that action. The music and
 * sound switches write through to the stored preferences, and their presses pass a gate that
 * requires a running match. The arena parts are separate: a tooltip button for the current
 * modifier, and a timed shuffle whose delayed calls check that their object still exists before
 * touching it.
 */
#include "battle/screen/battle_settings.h"

#include "battle/screen/battle_art.h"
#include "battle/screen/screen_widgets.h"
#include "battle/screen/tooltip.h"
#include "battle/screen/battle_texts.h"
#include "core/assets/audio_manager.h"
#include "core/enums.h"
#include "core/prefs_manager.h"
#include "platform/base/random.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/ui_tweens.h"

namespace battle::screen {

namespace ui = platform::ui;
using platform::Color;
using platform::engine::GameObject;
using widgets::AddButton;
using widgets::AddImage;
using widgets::AddLabel;
using widgets::Node;

// ---------------------------------------------------------------- closer

bool BattleGeneralNegativeSpace::OpenNegativeSpace(const Action& action) {
  if (cachedAction_.run && cachedAction_ == action) {
    // Running the action may reach CloseNegativeSpace, as CloseSettingsPanel does, and that
    // empties cachedAction_ while its function is still executing. The local copy keeps the
    // function alive until it returns.
    Action cached = cachedAction_;
    cached.run();
    if (button) button->gameObject().SetActive(false);
    cachedAction_ = {};
    return true;
  }
  // A different panel is open, so it is closed first. The field is emptied before the call, and
  // the new action is stored further down, after that panel's own CloseNegativeSpace has had its
  // chance to clear the field.
  if (cachedAction_.run) {
    Action other = cachedAction_;
    cachedAction_ = {};
    other.run();
  }
  if (button) {
    button->gameObject().SetActive(true);
    // The listener gets its own copy of the function, so it does not depend on cachedAction_,
    // which is reset during the close.
    auto run = action.run;
    button->onClick.AddListener([run] { run(); });
  }
  cachedAction_ = action;
  return false;
}

// Forgets the action without running it. Close actions call this themselves, so running it here
// would recurse.
void BattleGeneralNegativeSpace::CloseNegativeSpace() {
  if (button) {
    button->onClick.RemoveAllListeners();
    button->gameObject().SetActive(false);
  }
  cachedAction_ = {};
}

// ---------------------------------------------------------------- settings

void BattleSettingsPanel::Build(ui::RectTransform* parent, std::function<void()> onSurrender) {
  GameObject* button = Node("SettingsButton", parent, {0.72f, 0.58f}, {0.84f, 0.95f});
  settingsButton = AddButton(button, {0.35f, 0.4f, 0.55f, 1}, nullptr);
  settingsButtonImage = button->GetComponent<ui::Image>();
  AddLabel(&ui::Rt(*button), "Label", "Set", 24);
  // The vertical anchors run from -2.4 to 0, which hangs the panel below its parent's lower edge.
  panel = Node("SettingsPanel", parent, {0.45f, -2.4f}, {0.98f, 0});
  settingsPanelRT = &ui::Rt(*panel);
  settingsPanelImage = AddImage(panel, kRoundSprite, {0.12f, 0.14f, 0.22f, 0.96f}, true);
  // Makes one labelled button of the panel. A non-null `cross` also receives the red mark that
  // InitializeSettingsPanel shows while the switch is off; the surrender row passes null and gets
  // none.
  auto row = [&](const std::string& name, float y0, float y1, const std::string& label, GameObject** cross) {
    GameObject* go = Node(name, settingsPanelRT, {0.08f, y0}, {0.92f, y1});
    ui::Button* b = AddButton(go, {0.25f, 0.3f, 0.45f, 1}, nullptr);
    AddLabel(&ui::Rt(*go), "Label", label, 26);
    if (cross) {
      *cross = Node("OffCross", &ui::Rt(*go), {0.8f, 0.15f}, {0.95f, 0.85f});
      AddImage(*cross, kDiscSprite, {0.9f, 0.2f, 0.2f, 1});
    }
    return b;
  };
  musicButton = row("MusicButton", 0.68f, 0.95f, "Music", &musicOffCross);
  sfxButton = row("SfxButton", 0.37f, 0.64f, "Sound", &sfxOffCross);
  surrenderButton = row("SurrenderButton", 0.05f, 0.33f, "Surrender", nullptr);
  if (onSurrender) surrenderButton->onClick.AddListener(std::move(onSurrender));
  // Hidden at 0.8 scale, the pose from which OpenSettingsPanel grows the panel to full size.
  ui::Rt(*panel).SetLocalScale({0.8f, 0.8f});
  panel->SetActive(false);
}

// Needs Build to have run, and belongs once per panel: the listeners are added, not replaced, so a
// second call would make each press toggle twice.
void BattleSettingsPanel::InitializeSettingsPanel(bool isCoop) {
  isMusicOn = core::PrefsManager::Bool(core::PrefsManager::MUSIC_ACTIVE_SETTING);
  isSfxOn = core::PrefsManager::Bool(core::PrefsManager::SFX_ACTIVE_SETTING);
  if (!core::PrefsManager::Instance()) isMusicOn = isSfxOn = true;  // no store: the defaults
  musicOffCross->SetActive(!isMusicOn);
  sfxOffCross->SetActive(!isSfxOn);
  settingsButtonImage->SetColor(transparentColor);
  musicButton->onClick.AddListener([this] { OnMusicButtonPressed(); });
  sfxButton->onClick.AddListener([this] { OnSfxButtonPressed(); });
  settingsButton->onClick.AddListener([this] { OpenSettingsPanel(); });
  // Co-op has no surrender button, so the panel loses 90 units of height with it.
  if (isCoop) {
    surrenderButton->gameObject().SetActive(false);
    const platform::Vector2 size = settingsPanelRT->sizeDelta();
    settingsPanelRT->SetSizeDelta({size.x, size.y - 90});
  }
}

// The gate for the panel's buttons: false when no match is playing, and an unset isPlaying counts
// as not playing. The click is played here, before the caller changes anything, so switching sound
// off is still heard while switching it on is silent.
bool BattleSettingsPanel::Click() {
  if (!isPlaying || !isPlaying()) return false;
  if (isSfxOn) {
    ++clicks;
    if (playClick) playClick();
  }
  return true;
}

// The flag flips first, then the store and the audio manager follow if they exist; the cross shows
// the opposite of the flag. Without a store the switch still works for this panel.
void BattleSettingsPanel::OnMusicButtonPressed() {
  if (!Click()) return;
  isMusicOn = !isMusicOn;
  if (auto* prefs = core::PrefsManager::Instance()) prefs->SetBool(core::PrefsManager::MUSIC_ACTIVE_SETTING, isMusicOn);
  if (auto* audio = core::AudioManager::Instance()) audio->ToggleMusic();
  musicOffCross->SetActive(!isMusicOn);
}

void BattleSettingsPanel::OnSfxButtonPressed() {
  if (!Click()) return;
  isSfxOn = !isSfxOn;
  if (auto* prefs = core::PrefsManager::Instance()) prefs->SetBool(core::PrefsManager::SFX_ACTIVE_SETTING, isSfxOn);
  sfxOffCross->SetActive(!isSfxOn);
}

void BattleSettingsPanel::OpenSettingsPanel() {
  if (!Click()) return;
  settingsButtonImage->SetColor(Color::white());
  // The owner and name identify this panel, so a second press finds its own action already
  // registered. The closer then runs CloseSettingsPanel and returns true, and the press ends there
  // instead of reopening the panel. Without a closer the press just opens the panel.
  const bool closed = negativeSpace && negativeSpace->OpenNegativeSpace({this, "CloseSettingsPanel", [this] {
                                                                           CloseSettingsPanel();
                                                                         }});
  if (closed) return;
  panel->SetActive(true);
  // An opening and a closing tween would otherwise both drive the same scale when presses follow
  // each other within 0.2 s.
  scale_.Kill();
  scale_ = ui::TweenScale(*settingsPanelRT, {1, 1}, 0.2f).SetEase(platform::tween::Ease::OutBack);
}

// Not gated by Click, so the panel can still be closed after the match has stopped playing.
void BattleSettingsPanel::CloseSettingsPanel() {
  if (negativeSpace) negativeSpace->CloseNegativeSpace();
  scale_.Kill();
  platform::engine::Ref<GameObject> ref(panel);
  scale_ = ui::TweenScale(*settingsPanelRT, {1.1f, 1.1f}, 0.2f)
               .SetEase(platform::tween::Ease::OutBack)
               .OnComplete([this, ref] {
                 // The panel can be destroyed during the 0.2 s tween, so the reference is checked
                 // before the panel's objects are used.
                 if (!ref.get()) return;
                 panel->SetActive(false);
                 settingsButtonImage->SetColor(transparentColor);
                 // Back to the starting scale; otherwise the next opening would begin from 1.1 and
                 // shrink to 1.
                 settingsPanelRT->SetLocalScale({0.8f, 0.8f});
               });
}

// ---------------------------------------------------------------- arena info

void ArenaInfo::SetArenaInfoButtons() {
  // With no modifier the button is left exactly as it was, neither shown nor hidden.
  if (!modifierName || modifierName().empty()) return;
  firstDescriptionButton->gameObject().SetActive(true);
  if (modifierIcon) firstDescriptionImage->SetSprite(modifierIcon());
  // One handler, whatever the number of waves that set the button.
  firstDescriptionButton->onClick.RemoveAllListeners();
  // The name and description are fetched at press time, so the tooltip follows the modifier
  // current then, not the one at registration.
  firstDescriptionButton->onClick.AddListener([this] {
    OpenInfoButton(firstDescriptionButtonRT, modifierName(), modifierDescription ? modifierDescription() : "");
  });
}

void ArenaInfo::OpenInfoButton(ui::RectTransform* buttonRT, const std::string& header, const std::string& description) {
  if (!isPlaying || !isPlaying() || !infoTooltip) return;
  infoTooltip->InitializeTooltipAsChild(buttonRT, description, PointerDirection::Top, PointerAlignment::Left, header, 0,
                                        false);
  infoTooltip->OpenTooltip();
}

// ---------------------------------------------------------------- arena shuffle

void ArenaShuffle::Build(ui::RectTransform* parent) {
  islandShuffleParent = Node("ArenaIslandShuffle", parent, {0.15f, 0.4f}, {0.85f, 0.62f});
  AddImage(islandShuffleParent, kRoundSprite, {0.08f, 0.1f, 0.16f, 0.9f});
  arenaImage = AddImage(Node("Island", &ui::Rt(*islandShuffleParent), {0.05f, 0.1f}, {0.4f, 0.9f}),
                        ArenaBackgroundName(0), Color::white());
  arenaName = AddLabel(&ui::Rt(*islandShuffleParent), "ArenaName", "", 34);
  ui::Rt(arenaName->gameObject()).SetAnchors({0.42f, 0}, {1, 1});
  islandShuffleParent->SetActive(false);
  arenaShuffleGameboard = Node("ArenaShuffleGameboard", parent, {0, 0.3f}, {1, 0.8f});
  AddImage(arenaShuffleGameboard, "white", {1, 1, 1, 0.15f});
  arenaShuffleOutline = Node("Outline", &ui::Rt(*arenaShuffleGameboard), {0.45f, 0.45f}, {0.55f, 0.55f});
  AddImage(arenaShuffleOutline, kRoundSprite, {1, 1, 1, 0.4f});
  arenaShuffleGameboard->SetActive(false);
}

// Records the arena, then looks its name up by enum value; a number without an entry leaves the
// label empty.
void ArenaShuffle::Show(int arena) {
  shown_.push_back(arena);
  arenaImage->SetSprite(ArenaBackgroundName(arena));
  const auto entries = core::EnumText<core::Arenas>::Entries();
  std::string name;
  for (const auto& e : entries)
    if (static_cast<int>(e.value) == arena) name = std::string(e.name);
  arenaName->SetText(name);
}

void ArenaShuffle::SetArenaIslandShuffle(int arenaIndex) {
  // A restart cancels what is left of the previous run. Its pending hide, for example, could
  // otherwise close the new presentation early.
  for (auto& t : tweens_) t.Kill();
  tweens_.clear();
  shown_.clear();
  islandShuffleParent->SetActive(true);
  auto& tweens = platform::engine::Runtime::Current()->tweens();
  platform::engine::Ref<GameObject> ref(islandShuffleParent);
  // The random picks land at 0, 0.2, 0.4, 0.6 and 0.8 s, the real arena at 1.0 s and the hide at
  // 2.0 s. An undisturbed run therefore leaves six entries in shown_, the last being arenaIndex.
  // Random picks may repeat.
  for (int k = 0; k < 5; ++k) {
    tweens_.push_back(tweens.DelayedCall(0.2f * static_cast<float>(k), [this, ref] {
      if (ref.get()) Show(platform::engine::Runtime::Current()->random().Range(0, 11));
    }));
  }
  tweens_.push_back(tweens.DelayedCall(1.0f, [this, ref, arenaIndex] {
    if (ref.get()) Show(arenaIndex);
  }));
  tweens_.push_back(tweens.DelayedCall(2.0f, [ref] {
    if (auto* go = ref.get()) go->SetActive(false);
  }));
}

void ArenaShuffle::ActivateArenaIslandShuffleParent(bool active) { islandShuffleParent->SetActive(active); }
void ArenaShuffle::ActivateArenaShuffleGameBoard(bool active) { arenaShuffleGameboard->SetActive(active); }

// Grows the outline from the middle of the board while `amount` is driven to 1.5, then hides the
// board. The caller shows the board beforehand with ActivateArenaShuffleGameBoard.
void ArenaShuffle::ArenaShuffleGameBoardVFX() {
  ui::TweenScale(ui::Rt(*arenaShuffleOutline), {6.0799994f, 8.41846f}, 1.5f);
  platform::engine::Ref<GameObject> ref(arenaShuffleGameboard);
  tweens_.push_back(platform::engine::Runtime::Current()
                        ->tweens()
                        .Value<float>(amount, 1.5f, 1.5f, [this](float v) { amount = v; })
                        .OnComplete([ref] {
                          if (auto* go = ref.get()) go->SetActive(false);
                        }));
}

}  // namespace battle::screen
