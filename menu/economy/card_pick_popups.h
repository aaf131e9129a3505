// The two card picks of a reward: the player chooses the card, the caller
// claims it, and only then is the card revealed.
//
//   CardRewardClaimPopup  a card of one rarity among the player's unlocked
//                         ones (the season pass's pick rewards)
//   PickOneOfTwoPopup     one of two unit cards (the trophy road)
//
// A failed claim puts the choice back on screen so the player can try
// again; a pick with no candidate closes at once (with a log line) and runs
// OnPopupEnded. Neither talks to the backend.
//
// Object names: "CardRewardClaimPopup" with "Overlay", "Prompt", "Cards/
// Card<i>", "VFXCard", "TapToContinue"; "PickOneOfTwoPopup" with "Overlay",
// "FirstChoice", "SecondChoice", "InfoText", "VFXCard", "TapToContinue".
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/assets/art_records.h"
#include "core/enums.h"
#include "menu/economy/reward_claim_popup.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"

namespace menu::progression {
class SeasonPassPanel;
}  // namespace menu::progression

namespace platform::ui {
class Button;
class Image;
class RectTransform;
}  // namespace platform::ui

namespace menu::economy {

class CardRewardUI;
class VFXCardRewardUI;

// The claim of a pick: (reward index, the card's id text, token count, is
// premium); true when the claim went through.
using CardPickClaim = std::function<platform::task::Task<bool>(int32_t, std::string, int32_t, bool)>;

class CardRewardClaimPopup final : public platform::engine::Behaviour {
 public:
  static constexpr float fourCardLayoutScale = 1.3f, threeCardLayoutScale = 1.7f, twoCardLayoutScale = 2;
  static CardRewardClaimPopup* Create(platform::ui::RectTransform& parent);

  float cardScaleMultiplier = 2;
  RewardSound sound;
  // Runs once when the popup closes, then is cleared.
  std::function<void()> OnPopupEnded;
  // The player's highest arena (none: above the first).
  std::function<int32_t()> highestArena;

  void SetUnitCardRewards(int32_t rewardIndex, core::Rarity cardRarity, int32_t amount, CardPickClaim onClick,
                          int32_t tokenCount, bool isPremium);
  void SetHeroCardRewards(int32_t rewardIndex, core::Rarity cardRarity, int32_t amount, CardPickClaim onClick,
                          int32_t tokenCount, bool isPremium);
  // The player's unlocked cards of the rarity by index, no card twice; in the
  // first arena the two starter units join whatever the rarity. None: no list.
  std::optional<std::vector<core::UnitCardSO>> GetUnitCardSos(core::Rarity cardRarity) const;
  std::optional<std::vector<core::HeroCardSO>> GetHeroCardSos(core::Rarity cardRarity) const;
  void ChooseUnitCard(const core::UnitCardSO& cardSo);
  void ChooseHeroCard(const core::HeroCardSO& cardSo);
  void DeleteCardRewards();
  void ClosePanel();

  bool open() const;
  bool rewardsSet() const { return rewardsSet_; }
  bool revealed() const;
  float rowScale() const;
  // The names of the cards on offer, in order.
  std::vector<std::string> offered() const;
  // Taps the offered card i (as a player would).
  bool Pick(size_t i);
  platform::ui::Button& overlayButton() const { return *overlayButton_; }
  VFXCardRewardUI& vfxCard() const { return *chosenVFXCard_; }

 protected:
  void OnDestroy() override;

 private:
  template <class Card>
  void Offer(int32_t rewardIndex, int32_t amount, CardPickClaim onClick, int32_t tokenCount, bool isPremium,
             std::vector<Card> candidates);
  template <class Card>
  platform::task::Task<void> PickTask(int32_t rewardIndex, Card card, CardPickClaim onClick, int32_t tokenCount,
                                      bool isPremium, std::vector<Card> candidates);
  CardRewardUI& Take();
  void Reveal();
  void Sound(std::string_view clip, float volume) const;

  platform::engine::GameObject *root_ = nullptr, *overlayImage_ = nullptr, *promptText_ = nullptr,
                               *tapToContinue_ = nullptr;
  platform::ui::Button* overlayButton_ = nullptr;
  platform::ui::RectTransform* layoutTransform_ = nullptr;
  VFXCardRewardUI* chosenVFXCard_ = nullptr;
  std::vector<CardRewardUI*> cardRewardObjects_, cardRewardObjectPool_;
  int32_t cardAmount_ = 0, created_ = 0;
  bool rewardsSet_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class PickOneOfTwoPopup final : public platform::engine::Behaviour {
 public:
  static PickOneOfTwoPopup* Create(platform::ui::RectTransform& parent);

  RewardSound sound;
  // The claim of choice 0 or 1; true when it went through.
  using ChoiceClaim = std::function<platform::task::Task<bool>(int32_t)>;
  // Binds both cards' buttons (once; a later call replaces the claim).
  void SetButtonsOnClick(ChoiceClaim choiceOnClick) { choiceOnClick_ = std::move(choiceOnClick); }
  void Initialize(const core::UnitCardSO& firstCard, const core::UnitCardSO& secondCard, int32_t amount);
  void SetRewardUI(int32_t index);
  void ClosePanel();

  bool open() const;
  bool choicesShown() const;
  bool revealed() const;
  CardRewardUI& choice(int32_t i) const { return i == 0 ? *firstChoice_ : *secondChoice_; }
  platform::ui::Button& choiceButton(int32_t i) const { return i == 0 ? *firsChoiceButton_ : *secondChoiceButton_; }
  platform::ui::Button& overlayButton() const { return *overlayButton_; }
  VFXCardRewardUI& vfxCard() const { return *choiceVFXCard_; }

 protected:
  void OnDestroy() override;

 private:
  platform::task::Task<void> Choose(int32_t index);
  void Sound(std::string_view clip, float volume) const;

  platform::engine::GameObject *root_ = nullptr, *infoText_ = nullptr, *tapToContinue_ = nullptr;
  platform::ui::Image* overlayImage_ = nullptr;
  platform::ui::Button *overlayButton_ = nullptr, *firsChoiceButton_ = nullptr, *secondChoiceButton_ = nullptr;
  CardRewardUI *firstChoice_ = nullptr, *secondChoice_ = nullptr;
  VFXCardRewardUI* choiceVFXCard_ = nullptr;
  core::UnitCardSO first_, second_;
  int32_t cardAmount_ = 0;
  bool claiming_ = false;
  ChoiceClaim choiceOnClick_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Connects a pass screen's pick rewards to `popup`: a tapped waiting pick
// offers the player's cards of its rarity; the chosen card goes out through
// the screen's claim, and `claimed` (row, is premium) tells afterwards
// whether the reward was taken, so a refused claim offers the cards again.
// The popup's close reports the pick's end to the screen.
void ConnectPassCardPick(menu::progression::SeasonPassPanel& panel, CardRewardClaimPopup& popup,
                         std::function<bool(int32_t, bool)> claimed);

}  // namespace menu::economy
