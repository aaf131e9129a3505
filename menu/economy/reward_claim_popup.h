// The loose-reward popup of a grant: everything that is not a chest (gold,
// gems, pass tokens, an avatar, emojis, cannon balls, the themed event's
// currencies and collection items, unit and hero cards), revealed one item
// per tap and then as a summary in up to three rows; or, in claim-all mode,
// all at once in a scrolling grid closed by its continue button. The grant
// is already credited: the popup only shows it and, when it closes, runs
// NextPopup. The setters run before Initialize (it counts what they queued).
//
// ResourceCard is the gold or gem tile of this popup, of the chest popup and
// of the roulette results.
//
// Object names under "RewardClaimPopup": "Overlay" (the tap target),
// "Showcase/<Kind>" (Gold, Gem, Token, Avatar, Emoji, Cannonball, SoftCurrency,
// HardCurrency, Collection0..2), "VFXCard", "Summary/FirstRow", "SecondRow",
// "ThirdRow", "CardRewardLayout" (tiles not in use), "ClaimAll/Viewport/
// Content/Row<i>", "ContinueButton". Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/assets/art_records.h"
#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace platform::engine {
class GameObject;
class Transform;
}  // namespace platform::engine
namespace platform::ui {
class Button;
class Image;
class LayoutElement;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace platform::ui

namespace menu::economy {

class CardRewardUI;
class VFXCardRewardUI;

// A menu sound at a volume (0: the category's own); the reward screens play
// through one so that a test can hear them.
using RewardSound = std::function<void(std::string_view clip, float volume)>;
RewardSound MenuRewardSound();

// The dimmed full-screen overlay a reward popup is tapped through, stretched
// under `root` ("Overlay"): `onTap` runs on a tap or press only while its
// image is hit-tested.
struct TapOverlay {
  platform::engine::GameObject* object = nullptr;
  platform::ui::Image* image = nullptr;
  platform::ui::Button* button = nullptr;
};
TapOverlay MakeTapOverlay(platform::ui::RectTransform& root, std::function<void()> onTap);

// The amount's font size by its number of digits: 6 gives 40, 5 gives 45,
// any other length 50.
int32_t ResourceAmountFontSize(int64_t amount);
// Only the buttons under `root` take taps; every other picture and text
// lets them through to the tap target behind.
void PassTapsThrough(platform::engine::GameObject& root);
// A hidden row "name" of reward tiles under `parent` at height `y`, laid out
// side by side from the middle.
platform::ui::RectTransform& RewardGridRow(const std::string& name, platform::ui::RectTransform& parent, float y);
// How a summary of `entries` entries fills its three rows.
std::array<int32_t, 3> SummaryRowSizes(int32_t entries);

class ResourceCard final : public platform::engine::Behaviour {
 public:
  static constexpr platform::Vector2 kSize{260, 300};
  // A tile "name" under `parent`, laid out.
  static ResourceCard* Create(platform::ui::RectTransform& parent, const std::string& name);

  platform::ui::Text *resourceAmount = nullptr, *resourceName = nullptr, *totalAmountText = nullptr;
  platform::engine::GameObject* resourcePanel = nullptr;
  platform::ui::Image* currencyIcon = nullptr;
  platform::tween::Tween sequence;

  platform::ui::LayoutElement* LayoutElement() const { return layoutElement_; }
  // The localized "Gold" or "Gem", the sized amount and the pile picture.
  void SetAmountText(int64_t amount, bool isGold);
  // Shows the total panel, which counts from `currentAmount` up by
  // `gainedAmount` in 0.3 s after a 0.2 s settle, then runs `onComplete`.
  void AnimatePanel(int64_t currentAmount, int64_t gainedAmount, std::function<void()> onComplete);

 protected:
  void OnDestroy() override;

 private:
  platform::ui::LayoutElement* layoutElement_ = nullptr;
  platform::tween::Tween settle_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// What the two reward popups (this one and the chest popup) share: the
// stretched root they are built on, the tap overlay, the card reveal, the
// tiles of unit and hero cards and the sound they play through.
class RewardPopupBase : public platform::engine::Behaviour {
 public:
  float cardScaleMultiplier = 2;
  RewardSound sound;

 protected:
  // A popup of kind P on a stretched object `name` under `parent`, with the
  // menu's sounds, built and hidden.
  template <class P>
  static P* CreatePopup(platform::ui::RectTransform& parent, const std::string& name) {
    platform::engine::GameObject& object = PopupObject(parent, name);
    P* popup = object.AddComponent<P>();
    popup->Mount(object);
    return popup;
  }
  virtual void Build() = 0;
  void OnDestroy() override;

  // The tap overlay under the root, kept in the overlay fields.
  TapOverlay BuildTapOverlay(std::function<void()> onTap);
  // The card reveal under the root at `at`; its end makes the overlay tappable.
  void BuildCardReveal(platform::Vector2 at);
  // The hidden holder of the tiles not in use.
  platform::engine::GameObject& BuildCardRewardLayout();
  // The i-th card tile; more cards than tiles grow the list from the same template.
  CardRewardUI& CardTile(size_t i);
  // The unit cards, then the hero cards, each on its tile without names,
  // joined to the laid-out entries.
  void AddCardTiles();
  void SetOverlayTappable(bool on);
  void Sound(std::string_view clip, float volume) const;

  platform::engine::GameObject* root_ = nullptr;
  platform::ui::Image* overlayTriggerImage_ = nullptr;
  platform::ui::Button* overlayButton_ = nullptr;
  platform::ui::RectTransform* cardRewardLayout_ = nullptr;
  std::vector<CardRewardUI*> cardRewards_;
  VFXCardRewardUI* vfxCardRewardUI_ = nullptr;
  std::vector<core::UnitCardSO> unitCardSOs_;
  std::vector<core::HeroCardSO> heroCardSOs_;
  std::vector<int32_t> unitCounts_, heroCounts_;
  std::vector<platform::engine::GameObject*> layoutElements_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 private:
  static platform::engine::GameObject& PopupObject(platform::ui::RectTransform& parent, const std::string& name);
  void Mount(platform::engine::GameObject& object);
};

class RewardClaimPopup final : public RewardPopupBase {
 public:
  static constexpr float kRevealSeconds = 0.2f, kStaggerSeconds = 0.1f;
  static constexpr int32_t kClaimAllRow = 4;
  // The popup under `parent`, hidden.
  static RewardClaimPopup* Create(platform::ui::RectTransform& parent);

  // Runs when the popup closes; the reward manager owns it.
  std::function<void()> NextPopup;

  // ---- setters, in the order of the reveal, before Initialize ----
  void SetGoldAmount(int32_t amount);
  void SetGemAmount(int32_t amount);
  void SetTokenAmount(int32_t amount);
  // For an id above 0; `icon` is the avatar's picture.
  void SetAvatarReward(int32_t id, const std::string& icon);
  // Once per granted emoji; each queues the emoji again with the last sprite.
  void SetEmojiSheet(const std::string& sprite);
  void SetCanonballAmount(int32_t amount);
  void SetTLOSoftCurrencyAmount(int32_t amount, const std::string& name);
  void SetTLOHardCurrencyAmount(int32_t amount, const std::string& name);
  void SetCollectionItems(const std::array<int32_t, 3>& items) { collectionItems_ = items; }
  void SetTLOCollectionAmount(int32_t amount, int32_t index);

  // Opens the popup into the reveal, or into the claim-all grid.
  void Initialize(std::vector<core::UnitCardSO> unitRewards, std::vector<core::HeroCardSO> heroRewards,
                  std::vector<int32_t> unitRewardCounts, std::vector<int32_t> heroRewardCounts, bool isShopItem,
                  bool claimAllMode, bool isSeasonPassItem);
  // One reveal step (the overlay's tap).
  void ShowNextUnit();
  void ShowAllCards();
  void ShowClaimAll();
  void ClosePanel();

  // ---- what the popup shows, for tests and the autoplay ----
  bool open() const;
  // The showcase object on screen, empty when none.
  std::string shownShowcase() const;
  bool largeCardShown() const;
  bool summaryShown() const;
  bool overlayTappable() const;
  // The entries of each summary row (or of each claim-all row), by object name.
  std::vector<std::vector<std::string>> rows() const;
  ResourceCard& goldCard() const { return *goldResourceCard_; }
  ResourceCard& goldTile() const { return *goldLayoutResourceCard_; }
  VFXCardRewardUI& vfxCard() const { return *vfxCardRewardUI_; }
  platform::ui::Button& continueButton() const { return *continueButton_; }
  platform::ui::Button& overlayButton() const { return *overlayButton_; }
  int32_t totalCount() const { return totalCount_; }

 private:
  struct Showcase {
    platform::engine::GameObject* object = nullptr;
    platform::ui::Text *amount = nullptr, *name = nullptr;
    platform::ui::Image* image = nullptr;
  };
  struct Entry {
    platform::engine::GameObject* object = nullptr;
    platform::ui::Text* amount = nullptr;
    platform::ui::Image* image = nullptr;
  };
  void Build() override;
  void Queue(platform::engine::GameObject* object) { showcaseQueue_.push_back(object); }
  platform::ui::RectTransform& ClaimAllRow(size_t i);
  void PopIn(platform::engine::GameObject& object, bool largeCard);
  void SetCardLayout(int32_t cardAmount);
  void PlaceInRow(platform::engine::GameObject& entry, platform::ui::RectTransform& row, float scale);
  Showcase goldShow_, gemShow_, tokenShow_, avatarShow_, emojiShow_, canonballShow_, softShow_, hardShow_;
  std::array<Showcase, 3> collectionShow_;
  ResourceCard *goldResourceCard_ = nullptr, *gemResourceCard_ = nullptr, *goldLayoutResourceCard_ = nullptr,
               *gemLayoutResourceCard_ = nullptr;
  // The emoji's summary entry, which also carries the token and the avatar.
  Entry extras_;
  platform::engine::GameObject *emojiLayout_ = nullptr, *tokenLayout_ = nullptr, *avatarLayout_ = nullptr;
  platform::ui::Image* avatarLayoutImage_ = nullptr;
  Entry canonballLayout_, softLayout_, hardLayout_;
  std::array<Entry, 3> collectionLayout_;
  platform::ui::RectTransform* summary_ = nullptr;
  std::array<platform::ui::RectTransform*, 3> summaryRows_{};
  std::vector<platform::ui::RectTransform*> rowPool_;
  platform::engine::GameObject *claimAllScrollView_ = nullptr, *bottomGradient_ = nullptr;
  platform::ui::ScrollRect* claimAllScrollRect_ = nullptr;
  platform::ui::RectTransform* claimAllContent_ = nullptr;
  platform::ui::Button* continueButton_ = nullptr;

  int32_t gold_ = 0, gem_ = 0, token_ = 0, avatar_ = 0, canonball_ = 0, tloSoft_ = 0, tloHard_ = 0;
  std::string emojiIcon_;
  std::array<int32_t, 3> collectionItems_{};
  int32_t tloCollectionDisplayCounter_ = 0;
  bool isShopPurchase_ = false, allCardsShown_ = false;
  std::deque<platform::engine::GameObject*> showcaseQueue_;
  std::deque<std::pair<const core::UnitCardSO*, int32_t>> unitQueue_;
  std::deque<std::pair<const core::HeroCardSO*, int32_t>> heroQueue_;
  platform::engine::GameObject* lastShownCard_ = nullptr;
  int32_t totalCount_ = 0;
  std::vector<platform::tween::Tween> tweens_;
};

}  // namespace menu::economy
