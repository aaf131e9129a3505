// The mini tournament: a time-limited ranking of a group of players the
// backend put the player in. Its side mini icon shows the player's place and
// a countdown; the icon opens a panel of the participants with their scores
// and the chest each place earns, and a participant opens a profile card.
// `MiniTournamentManager` is the controller, one per main-menu scene; the
// menu's arrival calls `InitializeMiniTournament`.
//
// The shell's mini icon is reached only through `MiniIconHooks` (the builder's
// caller connects them to an icon of the shell's MiniIconManager).
//
// Object paths under the overlay root the builder is given:
//   MiniTournamentCanvas/Panel/{Countdown,Loading,InfoButton,Tooltip,CloseButton}
//   MiniTournamentCanvas/Panel/List/Viewport/Content/Participant<i>/{Rank,Name,Score,Chest,ChestButton}
//   MiniTournamentCanvas/Profile/ProfileCard/Card/...
// Participants beyond the scene's rows are dropped with a log line; a place
// without a reward reads as none. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menu/liveops/leaderboard_panel.h"
#include "meta/liveops/leaderboard_records.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"
#include "platform/tween/tween.h"

namespace menu::liveops {

using meta::liveops::LBRewardData;
using meta::liveops::LBUserInfo;

// The side mini icon of the tournament, as the shell lends it; each may be empty.
struct MiniIconHooks {
  std::function<void(bool)> setIconActive;
  std::function<void(std::function<void()>)> setOnClick;
  std::function<void(const std::string&)> setTimeText;
  std::function<void(const std::string&)> setRankingText;
  // Takes the icon out of its side bar.
  std::function<void()> releaseIcon;
};

// One participant.
struct ParticipantPlayerData {
  int32_t score = 0, avatarIndex = 0;
  std::string userName, userId;
  bool isPlayer = false;
  LBUserInfo userInfo;
  LBRewardData rewardInfo;
};

// Reads one participant; the local player's entry takes the player's own
// name, id and avatar. A non-object reads as all defaults.
struct OwnIdentity {
  std::string userId, userName;
  int32_t avatarIndex = 0;
};
ParticipantPlayerData ReadParticipant(const nlohmann::json& participant, const OwnIdentity& me);

class MiniTournamentManager final : public platform::engine::Behaviour {
 public:
  static constexpr const char* kCountdown = "SetTournamentCountdown";

  struct Hooks {
    LookUpById tournament;
    std::function<platform::task::Task<std::optional<nlohmann::json>>(std::string tournamentId, std::string playerId)>
        participantProfile;
    std::function<void(bool)> enableMainMenuSwipe;
    // The player's own profile screen, opened when the own row is tapped.
    std::function<void()> openOwnProfile;
    std::function<void(int32_t index, bool isUnit)> openCardInfo;
    // Fits a sliding panel to the safe area once, when the screen is built.
    std::function<void(platform::ui::RectTransform&)> fitSliderPanel;
    // The menu's chest information popup for a prize chest rolled in
    // `arena`, `count` of them. Empty: the tournament's own short note.
    std::function<void(const std::string& chestId, int32_t arena, int32_t count)> openChestInfo;
  };

  struct TournamentParticipantObject {
    platform::engine::GameObject* root = nullptr;
    platform::ui::Text *rank = nullptr, *name = nullptr, *score = nullptr;
    platform::ui::Image *avatar = nullptr, *chestIcon = nullptr, *background = nullptr, *scoreBackground = nullptr;
    platform::ui::Button *profileButton = nullptr, *chestButton = nullptr;
  };

  void Build(platform::ui::RectTransform& overlay, Hooks hooks, MiniIconHooks icon, int rows);

  void InitializeMiniTournament();
  platform::task::Task<void> MiniTournamentDataAction(bool isMenuLoad);
  void OpenTournamentPanel();
  void CloseTournamentPanel();
  void OpenTournamentToolTip();
  void SetTournamentCountdown();
  platform::task::Task<void> OpenPlayerProfile(std::string playerId);

  std::vector<ParticipantPlayerData> participantData;
  bool isParticipantProfileOpen = false;

  bool isOpen() const;
  bool iconShown() const { return iconShown_; }
  int rowCount() const { return static_cast<int>(rows_.size()); }
  const TournamentParticipantObject& row(int i) const { return rows_.at(static_cast<size_t>(i)); }
  LeaderBoardPlayerProfile& profileCard() const { return *profile_; }

 protected:
  void OnDestroy() override;

 private:
  void SetPlayerData(int32_t ranking, TournamentParticipantObject& row, const ParticipantPlayerData& p);
  void SetRewardData(TournamentParticipantObject& row, const LBRewardData& reward);
  void SetIcon(bool shown);

  Hooks hooks_;
  MiniIconHooks icon_;
  std::vector<TournamentParticipantObject> rows_;
  platform::engine::GameObject *canvas_ = nullptr, *loading_ = nullptr, *tooltip_ = nullptr, *chestInfo_ = nullptr;
  platform::ui::RectTransform *panel_ = nullptr, *content_ = nullptr;
  platform::ui::Image* dimmer_ = nullptr;
  platform::ui::Text *countdown_ = nullptr, *chestInfoText_ = nullptr;
  LeaderBoardPlayerProfile* profile_ = nullptr;
  std::vector<platform::tween::Tween> rowSlides_;
  platform::tween::Tween slide_, fade_;
  bool iconShown_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Builds the tournament's panel under `overlay` with the scene's rows, its
// look-ups through the flow controller's actions; of `menu` only the swipe
// switch, the own profile screen, the card information and the safe-area
// fit are taken.
MiniTournamentManager& BuildMiniTournament(platform::engine::Runtime& runtime,
                                           std::function<client::ConnectionManager*()> flow,
                                           platform::ui::RectTransform& overlay, MiniIconHooks icon,
                                           MiniTournamentManager::Hooks menu);

}  // namespace menu::liveops
