// DeckSelectionUIManager: the co-op match scene's deck-selection screen,
// drawn with the platform widgets. The flow controller's StartDeckSelection
// opens it with the partner's name, avatar, five decks and heroes; the co-op
// match manager drives its countdown, the shown decks and the ready marks
// (core::DeckSelectionScreen). The deck buttons post the choice, Ready posts
// the confirmation, both on the attached match session (rows of
// battle/flow/match_commands.h, to the match manager); the countdown's end and the
// player's Ready take the buttons away, and the co-op start closes it.
//
// Widgets carry stable names under "DeckSelectionCanvas/DeckSelectionPanel"
// ("DeckButton0" to "DeckButton4", "ReadyButton", "Timer", "PartnerName",
// "PartnerAvatar", "PartnerDeck", "PartnerReady", "OwnDeck"; with the game's
// art also "PartnerDeckPictures/Card0".."Card5" and "OwnDeckPictures/..."
// each with its "Picture" and, for a Legendary unit, "LegendaryMark", and
// the avatars "PartnerAvatarIcon" and "OwnAvatarIcon").
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/assets/art_records.h"
#include "core/lobby/lobby_configuration.h"
#include "core/services/deck_selection.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace battle::screen {
class MatchRequests;
}

namespace platform::ui {
class Button;
class CanvasGroup;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace client {

class DeckSelectionUIManager final : public platform::engine::Behaviour, public core::DeckSelectionScreen {
 public:
  static constexpr float kFadeSeconds = 0.08f;

  // Builds the hidden panel and registers it as the Runtime's selection screen.
  void Build();

  // The match session the buttons post on (the scene's match); none, or
  // null: the buttons send nothing.
  std::function<battle::screen::MatchRequests*()> session;

  // The names shown for unit and hero kind indexes and for the partner's
  // avatar index; by default the index.
  std::function<std::string(int32_t)> unitName, heroName, avatarName;
  // The name shown for a card id (the player's own decks are kept by id);
  // by default the id.
  std::function<std::string(const std::string&)> cardName;
  // A card's picture: the content id and rarity of a unit kind index, of a
  // hero kind index and of a card id; without them the decks show as text only.
  struct CardArt {
    std::string id;
    int rarity = -1;  // -1: a hero, no rarity frame
  };
  std::function<CardArt(int32_t)> unitArt, heroArt;
  std::function<CardArt(const std::string&)> cardArt;
  // An avatar id's picture name; by default the content hub's (GetAvatarIconByID).
  std::function<std::string(int32_t)> avatarIcon;
  // The cards' display names from the lobby's unit and hero records, and an
  // avatar's as the card it shows.
  void UseContentNames(const core::lobby::LobbyConfiguration& lobby, const std::vector<core::AvatarSO>& avatars);

  // ---- core::DeckSelectionScreen ----
  void SubscribeToDeckSelectionEvent() override;
  void StartTimer(float seconds) override;
  float GetCounterValue() const override;
  void DeckUpdateClient(int32_t userIndex, int32_t deckIndex) override;
  void ClientSetReady(int32_t playerIndex) override;
  void DisableDeckSelectionPanel() override;

  // The buttons' actions.
  void SelectDeck(int32_t deckIndex);
  void Ready();

  bool panelShown() const;
  int32_t ownDeckIndex() const { return ownDeck_; }
  int32_t partnerDeckIndex() const { return partnerDeck_; }
  bool buttonsEnabled() const { return buttonsEnabled_; }
  bool partnerReady() const { return partnerReady_; }
  // What Ready confirms: the deck of the match manager's synchronised choice,
  // else of the profile's selected deck, with the battle levels of its hero
  // and units; the developer deck override replaces the cards only where the
  // test utility applies (STAGING, DEVELOPMENT).
  struct ConfirmedDeck {
    int32_t deckIndex = 0, hero = 0, heroLevel = 1;
    std::vector<int32_t> units, levels;
  };
  ConfirmedDeck DeckToConfirm() const;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void Open(const core::DeckSelectionOffer& offer);
  void ShowCounter();
  void SetButtons(bool enabled);
  std::string DeckText(const std::vector<std::string>& units, const std::string& hero) const;
  // A row of six card pictures (five units, then the hero) at `y`.
  std::array<platform::ui::Image*, 6> PictureRow(const std::string& name, platform::ui::RectTransform& parent, float y);
  void ShowRow(std::array<platform::ui::Image*, 6>& row, const std::vector<CardArt>& cards);
  void ShowAvatar(platform::ui::Image* icon, int32_t avatarId);

  platform::engine::GameObject* canvas_ = nullptr;
  platform::engine::GameObject* panel_ = nullptr;
  platform::ui::CanvasGroup* group_ = nullptr;
  platform::ui::Text *timer_ = nullptr, *partnerName_ = nullptr, *partnerAvatar_ = nullptr, *partnerDeckText_ = nullptr,
                     *partnerReadyText_ = nullptr, *ownDeckText_ = nullptr;
  std::array<platform::ui::Button*, 5> deckButtons_{};
  std::array<platform::ui::Image*, 6> partnerPictures_{}, ownPictures_{};
  platform::ui::Image *partnerAvatarIcon_ = nullptr, *ownAvatarIcon_ = nullptr;
  platform::ui::Button* ready_ = nullptr;
  core::DeckSelectionOffer offer_;
  int subscription_ = 0;
  core::DeckSelectionFlow* subscribedTo_ = nullptr;
  int32_t ownDeck_ = -1, partnerDeck_ = -1;
  bool buttonsEnabled_ = false, partnerReady_ = false, counting_ = false;
  float left_ = 0;
  platform::tween::Tween fade_, partnerReadyDelay_;
};

}  // namespace client
