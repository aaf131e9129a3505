// The leaderboard screen: one sliding panel that shows the trophy board
// (players by trophies, for the running season; opened with an empty event
// id) or one challenge event's board (players by event score), the rank
// bands' prizes popup, and the profile card a row opens.
// `LeaderBoardManager` is the screen's controller, one per main-menu scene.
//
// Object paths (pressed by name by the autoplay and the tests), under the
// overlay root the builder is given:
//   LeaderBoardCanvas/Panel/{Title,Countdown,PlayerName,CurrentFrame/Amount,HighestFrame/Amount,
//                            Processing,PrizesButton,CloseButton,TopButton,BottomButton}
//   LeaderBoardCanvas/Panel/List/Viewport/Content/Row<i>/{Rank,Name,Score,Chest,ChestButton}
//   LeaderBoardCanvas/PrizesPopUp/Popup/Reward<b>/{Ranking,Gold,Gem,Chest,Emoji,Avatar}
//   LeaderBoardCanvas/ProfileCard/Card/{Username,TrophyCount,Victories,WinRate,...,CloseButton}
// and the trophy board's button, "LeaderboardButton", on the page the
// builder is given (shown while the season has its leaderboard on).
//
// Rows and prize rows are the scene's: entries and bands beyond them are
// dropped with a log line. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "meta/liveops/leaderboard_records.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"
#include "platform/tween/tween.h"

namespace client {
class ConnectionManager;
}
namespace platform::ui {
class Button;
class Image;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace platform::ui

namespace menu::liveops {

using meta::liveops::LBPlayerData;
using meta::liveops::LBUserInfo;

using LookUp = std::function<platform::task::Task<std::optional<nlohmann::json>>()>;
using LookUpById = std::function<platform::task::Task<std::optional<nlohmann::json>>(std::string)>;

// The profile card of a leaderboard row or a tournament participant.
class LeaderBoardPlayerProfile final : public platform::engine::Behaviour {
 public:
  static constexpr int kDeckSlots = 6;  // the hero and five units

  // A stretched profile "Profile" under `root`, built.
  static LeaderBoardPlayerProfile* Create(platform::ui::RectTransform& root,
                                          std::function<void(int32_t index, bool isUnit)> openCardInfo);
  void Build(platform::ui::RectTransform& parent);
  platform::ui::RectTransform& card() const { return *card_; }
  // Writes the card from an entry's name and avatar and its loaded statistics.
  void SetProfile(const std::string& userName, int32_t avatarIndex, const LBUserInfo& info);
  void OpenLeaderBoardProfilePanel();
  void CloseLeaderBoardProfilePanel();
  bool isOpen() const;
  // What a deck card's info button opens (the card's index, unit or hero); none: nothing.
  std::function<void(int32_t index, bool isUnit)> openCardInfo;

 protected:
  void OnDestroy() override;

 private:
  platform::engine::GameObject* root_ = nullptr;
  platform::ui::RectTransform* card_ = nullptr;
  platform::ui::Text *username_ = nullptr, *trophyCount_ = nullptr, *victories_ = nullptr, *winRate_ = nullptr,
                     *maxTrophy_ = nullptr, *defeats_ = nullptr, *bestWave_ = nullptr, *unitsUnlocked_ = nullptr;
  platform::ui::Image* avatarImage_ = nullptr;
  struct Slot {
    platform::ui::Image* art = nullptr;
    platform::ui::Text* label = nullptr;
    platform::engine::GameObject* legendary = nullptr;
    platform::ui::Button* info = nullptr;
  };
  std::vector<Slot> deck_;
  platform::tween::Tween slide_;
};

// The prizes popup: one reward row per rank band of the open board.
class LeaderBoardPrizesPanel final : public platform::engine::Behaviour {
 public:
  void Build(platform::ui::RectTransform& parent, int rows);
  int rowCount() const { return static_cast<int>(rows_.size()); }
  // Fills reward row `prizeCounter`; a counter beyond the rows is dropped with a log line.
  void SetPrizes(int32_t goldAmount, int32_t gemAmount, int32_t emojiIndex, int32_t avatarIndex,
                 const std::string& chestId, const std::string& ranking, int32_t prizeCounter, bool isEventLeaderboard);
  void HideAllRows();
  void OpenPrizesPopUp();
  void ClosePrizesPopUp(bool playSound);
  // Row `prizeCounter`'s frame (null past the rows).
  platform::ui::Image* RowFrame(int32_t prizeCounter) const;
  // What a reward row's chest button opens (the chest, the arena it shows).
  std::function<void(const std::string& chestId, bool isEventLeaderboard)> showChestInfo;

 protected:
  void OnDestroy() override;

 private:
  struct Row {
    platform::engine::GameObject* root = nullptr;
    platform::ui::Text* ranking = nullptr;
    platform::engine::GameObject *chest = nullptr, *gold = nullptr, *gem = nullptr, *emoji = nullptr, *avatar = nullptr;
    platform::ui::Image *chestImage = nullptr, *goldIcon = nullptr, *gemIcon = nullptr, *avatarImage = nullptr,
                        *frame = nullptr;
    platform::ui::Text *goldText = nullptr, *gemText = nullptr, *emojiText = nullptr;
    platform::ui::Button* chestButton = nullptr;
    // The first place's frame shines for as long as the row shows it.
    platform::tween::Tween shine;
  };
  platform::engine::GameObject *root_ = nullptr, *popup_ = nullptr;
  platform::ui::Image* dimmer_ = nullptr;
  std::vector<Row> rows_;
  platform::tween::Tween fade_, scale_;
};

class LeaderBoardManager final : public platform::engine::Behaviour {
 public:
  static LeaderBoardManager* Instance();

  // The backend look-ups and the menu's swipe switch; each may be empty.
  struct Hooks {
    LookUp trophyBoard;
    LookUpById eventBoard, profile;
    std::function<void(bool)> enableMainMenuSwipe;
    std::function<void(int32_t index, bool isUnit)> openCardInfo;
    // Fits a sliding panel to the safe area once, when the screen is built.
    std::function<void(platform::ui::RectTransform&)> fitSliderPanel;
    // The menu's chest information popup for a prize chest rolled in
    // `arena`, `count` of them. Empty: the board's own short note.
    std::function<void(const std::string& chestId, int32_t arena, int32_t count)> openChestInfo;
  };

  // One row of the list.
  struct LeaderBoardDataObject {
    platform::engine::GameObject* root = nullptr;
    platform::ui::Text *rank = nullptr, *name = nullptr, *score = nullptr;
    platform::ui::Image *avatar = nullptr, *chestIcon = nullptr, *medal = nullptr, *scoreIcon = nullptr,
                        *background = nullptr;
    platform::ui::Button *profileButton = nullptr, *chestButton = nullptr;
    // The first place's medal shines while the row holds place 1.
    platform::tween::Tween shine;
  };

  void Build(platform::ui::RectTransform& overlay, std::function<client::ConnectionManager*()> flow, Hooks hooks,
             int rows, int prizeRows);

  // Opens the trophy board for an empty id, else that challenge event's board.
  void OpenLeaderboardPanel(const std::string& event_id);
  void CloseLeaderBoardPanel();
  // Loads and opens a listed player's profile; a second call while one
  // loads does nothing.
  platform::task::Task<void> OpenPlayerProfile(std::string playerId);
  void SetSeasonEndTimerText(int64_t expirationDate);
  void SetTopBottomScrollPopUp();

  std::vector<LBPlayerData> LeaderBoardData;
  bool isOpenedThroughEventPage = false;
  bool isLeaderBoardProfileOpen = false;

  bool isOpen() const;
  int rowCount() const { return static_cast<int>(LBDataObjects.size()); }
  const LeaderBoardDataObject& row(int i) const { return LBDataObjects.at(static_cast<size_t>(i)); }
  LeaderBoardPlayerProfile& profileCard() const { return *profile_; }
  LeaderBoardPrizesPanel& prizes() const { return *prizes_; }
  // The scene's trophy-board button (null until placed).
  platform::ui::Button* trophyButton = nullptr;
  // Places the trophy board's button on `page`, shown while the season has
  // its leaderboard on.
  void PlaceTrophyButton(platform::ui::RectTransform& page);
  // The button follows the season's switch (at each menu arrival).
  void RefreshTrophyButton();

 protected:
  void OnDestroy() override;

 private:
  platform::task::Task<void> LeaderBoardDataAction();
  void SetPlayerData(int32_t ranking, LeaderBoardDataObject& row, const LBPlayerData& playerData);
  void SetLBPlayerData(LeaderBoardDataObject& row, int32_t ranking, const std::string& userName, int32_t score,
                       int32_t iconIndex, const std::string& userId);
  void SetLBPlayerRewardChest(LeaderBoardDataObject& row, const std::string& chestId);
  void ClientUserTrophyManipulator(const std::string& event_id);
  void ShowChestInfo(const std::string& chestId, bool isEventLeaderboard);
  void Jump(bool top);
  client::ConnectionManager* Flow() const { return flow_ ? flow_() : nullptr; }

  std::function<client::ConnectionManager*()> flow_;
  Hooks hooks_;
  std::string eventId_;
  std::vector<LeaderBoardDataObject> LBDataObjects;
  platform::engine::GameObject *canvas_ = nullptr, *processing_ = nullptr, *topButton_ = nullptr,
                               *bottomButton_ = nullptr, *chestInfo_ = nullptr;
  platform::ui::RectTransform *panel_ = nullptr, *content_ = nullptr;
  platform::ui::ScrollRect* scroll_ = nullptr;
  platform::ui::Image *dimmer_ = nullptr, *headerIcon_ = nullptr, *playerAvatar_ = nullptr;
  std::vector<platform::ui::Image*> frameIcons_;  // the score icons of the current and highest frames
  platform::ui::Text *title_ = nullptr, *countdown_ = nullptr, *playerName_ = nullptr, *currentState_ = nullptr,
                     *currentAmount_ = nullptr, *highestState_ = nullptr, *highestAmount_ = nullptr,
                     *chestInfoText_ = nullptr;
  LeaderBoardPrizesPanel* prizes_ = nullptr;
  LeaderBoardPlayerProfile* profile_ = nullptr;
  platform::tween::Tween slide_, fade_, jump_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Builds the screen under `overlay` with the scene's row counts, its
// look-ups through the flow controller's actions, and places the trophy
// board's button on `trophyButtonPage` (none: no button). Of `menu` only
// the swipe switch, the card information and the safe-area fit are taken.
LeaderBoardManager& BuildLeaderBoard(platform::engine::Runtime& runtime,
                                     std::function<client::ConnectionManager*()> flow,
                                     platform::ui::RectTransform& overlay,
                                     platform::ui::RectTransform* trophyButtonPage, LeaderBoardManager::Hooks menu);

// Keeps the centred parts of a fixed-height panel at their distance from
// its top (those above the centre) or its bottom (the others), so that the
// panel may be resized, as the safe-area fit does.
void PinToEdges(platform::ui::RectTransform& panel);

// The picture of an avatar id (the card it shows); empty for an unknown id.
std::string AvatarSprite(int32_t avatarIndex);

// The look-ups of the flow controller's backend actions.
LeaderBoardManager::Hooks FlowLookUps(std::function<client::ConnectionManager*()> flow);

}  // namespace menu::liveops
