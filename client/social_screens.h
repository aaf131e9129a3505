// The social screens of the main menu, drawn with the platform widgets over
// the social client's models (client/social_host.h): the friend list page
// with its rows, the add-friend, delete-friend and friendly-match popups,
// the friend profile panel, and the popup that slides in with an incoming
// friend request or friendly-match invitation.
//
// The widgets follow the models every frame; their buttons call the models'
// row and popup actions and the social client. Stable object names
// ("SocialCanvas/FriendList/Row0/AcceptButton") let a driver press them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/social_host.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"

namespace platform::ui {
class Button;
class Image;
class InputField;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace client {

class ConnectionManager;

class SocialScreen final : public platform::engine::Behaviour {
 public:
  // `flow` gives the live flow controller (the profile fetch); may be empty.
  // The friend-list button goes on `buttonHome` (the menu's social page)
  // when given, else on the screen's own canvas.
  void Build(ClientSocialHost& host, std::function<ConnectionManager*()> flow,
             platform::ui::RectTransform* buttonHome = nullptr);

  // The friend list page (the menu's social button and its close button).
  void OpenFriendList();
  void CloseFriendList();
  void OpenAddFriendPopUp();
  void AddFriend();
  void CloseFriendPopUp();
  void OpenFriendDeletePopUp(const std::string& userId);
  void CloseFriendDeletePopUp();
  void OpenFriendlyMatchPopUp(const std::string& opponentUserId);
  void CloseFriendlyMatchPopUp();
  // Invites the friend with the player's selected deck and region latencies.
  platform::task::Task<void> CreateFriendlyMatch(bool isPvp, std::string opponentUserId);
  void CloseFriendProfilePanel();
  // Every popup and the profile closed (page switches).
  void CloseAllFriendPanels();
  // A message over the screen for 2 s (the social service's errors, the co-op refusal).
  void ShowFloatingText(const std::string& text);
  const platform::ui::Text* floatingText() const { return floatingText_; }

  // Entered in the add-friend popup.
  platform::ui::InputField* addFriendInput() const { return addFriendInput_; }
  // The player's invitation data (the friendly-match popup); region latencies added when sent.
  static network::social::FriendlyMatchPlayerData PlayerDataForInvitation();

  // The pictures the screen draws: an avatar's by its index, a card's by its
  // content index (-1: the kind's placeholder). Build sets them to the
  // lobby's avatars and the game's art.
  std::function<std::string(int32_t avatarIndex)> avatarPicture;
  std::function<std::string(int32_t contentIndex, bool hero)> cardPicture;

 protected:
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  struct Row {
    platform::engine::GameObject* object = nullptr;
    platform::ui::Text *name = nullptr, *trophies = nullptr;
    platform::ui::Image* avatar = nullptr;
    platform::ui::Button *accept = nullptr, *decline = nullptr, *cancel = nullptr, *remove = nullptr,
                         *match = nullptr, *profile = nullptr;
    platform::engine::GameObject* waiting = nullptr;
    std::string boundKey;  // the player and state its buttons act for
  };
  Row MakeRow(int index);
  void SyncList();
  void SyncPopups();
  void SyncProfile();
  // A deck's tiles: the hero's card, then the units'; each a picture with a
  // line under it.
  struct DeckTiles {
    std::vector<platform::ui::Image*> pictures;
    std::vector<platform::ui::Text*> lines;
  };
  DeckTiles MakeDeckTiles(platform::ui::RectTransform& parent, float y, float size);
  void ShowDeck(DeckTiles& tiles, int32_t hero, const std::vector<int32_t>& units, const std::vector<std::string>& lines);
  void ShowPicture(platform::ui::Image* image, const std::string& sprite);

  ClientSocialHost* host_ = nullptr;
  std::function<ConnectionManager*()> flow_;
  platform::engine::GameObject *root_ = nullptr, *list_ = nullptr, *noFriends_ = nullptr, *onlineHeader_ = nullptr,
                               *addFriendPopup_ = nullptr, *deletePopup_ = nullptr, *matchPopup_ = nullptr,
                               *profile_ = nullptr, *requestPopup_ = nullptr, *invitePopup_ = nullptr;
  platform::ui::RectTransform* rows_ = nullptr;
  platform::ui::Text *allFriends_ = nullptr, *playerId_ = nullptr, *requestName_ = nullptr, *inviteName_ = nullptr,
                     *floatingText_ = nullptr;
  std::vector<platform::ui::Text*> profileTexts_;
  platform::ui::Image *profileAvatar_ = nullptr, *requestAvatar_ = nullptr;
  DeckTiles profileDeck_, inviteDeck_;
  platform::ui::Button *deleteConfirm_ = nullptr, *matchPvp_ = nullptr, *matchCoop_ = nullptr;
  platform::ui::InputField* addFriendInput_ = nullptr;
  std::vector<Row> rowWidgets_;
  std::string deleteUserId_, matchUserId_;
  double floatingUntil_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace client
