// The faction screens of the deck page. FactionDisplayPanel presents the
// period's picked faction and faction skill: for a new period an intro, then
// two spinning reels (faction icons and skill icons, each with a ticking
// pin) that stop on the picked ones, then the two result panels; opened from
// the deck page's faction summary it shows the results at once.
// FactionCardShowcasePanel lists one faction's unit cards with a found
// count; it opens at its authored height every time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "battle/units/faction_skills.h"
#include "core/lobby/menu_records.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace meta::economy {
struct CardData;
}  // namespace meta::economy

namespace menu::economy {

using meta::economy::CardData;

class CardInfoDisplay;

// The faction icon and the skill type's icon (sprite names of the icon lists).
std::string FactionIconSprite(const std::string& factionId);
std::string FactionSkillIconSprite(core::FactionSkillType behaviour);

class FactionDisplayPanel final : public platform::engine::Behaviour {
 public:
  static constexpr int kFirstIconIndex = 2;
  static constexpr int kTargetIconIndex = 13;
  static constexpr int kReelIcons = 16;
  static constexpr float kReelSeconds = 1.7f;
  static constexpr int kPinSwings = 7;
  static constexpr const char* kSingleDescriptionSkillId = "7fgGLdwObzmrkeLReG8J";
  static constexpr const char* kNeutralFactionId = "ym9Ef7r5DCs1Y3gvxZAl";

  // Swing i (1..n) of a pin animation lasts 2 * duration * i / n^2.
  static float SwingSeconds(float duration, int swings, int i);

  // `factions` and `skills` fill the reels in the maps' order.
  void Build(platform::ui::RectTransform& parent);
  void InitializePanel(const std::map<std::string, core::lobby::FactionData>& factions,
                       const std::map<std::string, battle::units::FactionSkillData>& skills,
                       const core::lobby::FactionData& faction, const battle::units::FactionSkillData& skill,
                       std::function<void(const std::string&)> factionUnitsButtonOnClick);
  void OpenPanel(bool startShuffle);
  void SetDurationText(int64_t timeLeft);
  void Skip();
  void CloseButton();

  // The main menu's page swipe (none: nothing to switch).
  std::function<void(bool)> enableMainMenuSwipe;

  bool shown() const;
  bool isAnimationPlaying = false;
  bool resultsShown() const;
  int32_t pinSwingsPlayed = 0;  // swings started by the pins in all
  int32_t reveals = 0;          // reel runs started
  const std::vector<std::string>& factionReelIcons() const { return factionReelIcons_; }
  const std::string& boosterDescription() const;
  bool unitsButtonShown() const;
  bool tabsShown() const;

 protected:
  void OnDestroy() override;

 private:
  void StartShuffleProcess();
  platform::tween::Sequence AnimateShuffleContainer(platform::ui::RectTransform& container, int targetIcon,
                                                    platform::ui::RectTransform& pin, float duration, int swings,
                                                    float initialDelay);
  void PinAnimationSequence(platform::ui::RectTransform& pin, float duration, int swings);
  void ResultPanelsOpeningAnimation();
  void SetTab(bool pvp);

  platform::engine::GameObject *canvas_ = nullptr, *outerPanel_ = nullptr, *innerPanel_ = nullptr,
                               *factionResultPanel_ = nullptr, *boosterResultPanel_ = nullptr,
                               *factionReel_ = nullptr, *boosterReel_ = nullptr, *lowerPanel_ = nullptr,
                               *pvpActive_ = nullptr, *coopActive_ = nullptr;
  platform::ui::RectTransform *factionContainer_ = nullptr, *boosterContainer_ = nullptr, *factionPin_ = nullptr,
                              *boosterPin_ = nullptr, *outerIcon_ = nullptr, *outerText_ = nullptr;
  std::vector<platform::ui::Image*> factionImages_, boosterImages_;
  std::vector<std::string> factionReelIcons_;
  platform::ui::Image *factionImage_ = nullptr, *boosterImage_ = nullptr;
  platform::ui::Text *factionNameText_ = nullptr, *boosterNameText_ = nullptr, *boosterDescriptionText_ = nullptr,
                     *durationText_ = nullptr;
  platform::ui::Button *factionUnitsButton_ = nullptr, *pvpButton_ = nullptr, *coopButton_ = nullptr,
                       *skipButton_ = nullptr, *closeButton_ = nullptr;
  std::string pvpSkilDataDesc_, coopDesc_;
  bool singleDescription_ = false;
  platform::tween::Sequence shuffleFactionAnim_, shuffleSkillAnim_, seq_;
  platform::tween::Tween introDelay_, startDelay_;
  std::vector<platform::tween::TweenRef> openTweens_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class FactionCardShowcasePanel final : public platform::engine::Behaviour {
 public:
  static constexpr float kMagicHeightDelta = -524.0f;
  static constexpr float kAuthoredHeight = 900.0f;

  // `tiles` tiles, enough for the largest faction.
  void Build(platform::ui::RectTransform& parent, int tiles);
  void OpenPanel(const std::string& factionIcon, const std::string& factionName,
                 const std::vector<const CardData*>& cards, bool isCurrentFaction);
  void ClosePanel();
  bool shown() const;
  float panelHeight() const;
  const std::string& countText() const;
  const std::vector<CardInfoDisplay*>& cards() const { return cards_; }

 private:
  platform::engine::GameObject *canvas_ = nullptr, *chosenParent_ = nullptr, *nonChosenParent_ = nullptr;
  platform::ui::Image* icon_ = nullptr;
  platform::ui::Text *nameChosen_ = nullptr, *countChosen_ = nullptr, *nameNonChosen_ = nullptr,
                     *countNonChosen_ = nullptr;
  platform::ui::RectTransform *contentRect_ = nullptr, *panelRect_ = nullptr;
  std::vector<CardInfoDisplay*> cards_;
  bool current_ = false;
};

}  // namespace menu::economy
