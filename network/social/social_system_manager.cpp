/*
 * Keeps the latest friend list and turns it into rows, counts and profile texts. UpdateFriendData
 * rewrites the shared entries, then closes an outdated request popup, reports the total and hands
 * the entries to FriendListPanel. The panel sorts them into four lists and builds one row per
 * entry with its button actions. A profile is fetched asynchronously, parsed with defaults by
 * ReadFriendProfile and formatted by FillFriendProfile. The flag isAnotherProfileOpen links the
 * two halves: a row sets it, and a fetch that yields no profile clears it.
 */
#include "network/social/social_system_manager.h"

#include <algorithm>
#include <cmath>

#include "network/social/social_popups_panel.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace network::social {

namespace pj = platform::json;

// ---- the entries ----

void SocialSystemManager::UpdateFriendData(const SocialMessage& message) {
  if (!socialClientExists) return;
  FriendCount = totalFriendCount = 0;
  // Entries are freed by flag, not erased. After a shorter update the leftovers past the last
  // written slot keep their old ids, and readers must test isOccupied to skip them.
  for (auto& e : dynamicFriendData) e.isOccupied = false;
  const FriendListUpdate& list = message.friendList;
  size_t wanted = list.friends.size() + list.requests.size();
  // Friends take their slots first, so the cut reaches requests before friends: 190 friends and 20
  // requests want 210 slots, and the last 10 requests are dropped.
  if (wanted > kMaxFriendEntries) {
    platform::log::Warn("friend list update holds {} entries; the first {} are kept", wanted, kMaxFriendEntries);
    wanted = kMaxFriendEntries;
  }
  if (dynamicFriendData.size() < wanted) dynamicFriendData.resize(wanted);
  auto write = [](DynamicFriendData& d, const FriendEntry& e) {
    d.isOccupied = true;
    d.isPending = e.isPending;
    d.userID = e.user.id;
    d.userName = e.user.name;
    d.trophyCount = e.user.trophy;
    d.avatarIndex = e.user.avatar_index;
  };
  size_t slot = 0;
  for (const auto& f : list.friends) {
    if (slot == wanted) break;
    DynamicFriendData& d = dynamicFriendData[slot++];
    write(d, f);
    d.isOnline = f.isOnline;
    d.isInMatch = f.isInMatch;
    d.isWaitingForMatch = f.isWaitingForMatch;
    ++FriendCount;
    ++totalFriendCount;
  }
  bool shownRequestStays = false;
  for (const auto& r : list.requests) {
    if (slot == wanted) break;
    DynamicFriendData& d = dynamicFriendData[slot++];
    write(d, r);
    d.isSender = r.isSender;
    d.expirationDate = r.expirationDate;
    ++totalFriendCount;
    if (menuShellExists && popups && d.userID == popups->currentPopUpUserID) shownRequestStays = true;
  }
  // With no page hook the main menu is assumed, which allows the popup to be closed below.
  const ClientPages p = page ? page() : ClientPages::MAIN_MENU;
  const bool menuPage = p == ClientPages::MAIN_MENU || p == ClientPages::FRIEND_LIST;
  // An invitation stores its inviter in the same currentPopUpUserID, and that user need not have a
  // request in the list. Testing the invitation's own flag keeps such a popup open.
  if (!shownRequestStays && menuShellExists && popups && !popups->isMatchRequestPopupActive && menuPage)
    popups->CloseRequest();
  if (!isUpdateFriendCountEventSent && friendCountEvent) friendCountEvent(totalFriendCount);
  if (menuShellExists && friendList &&
      (p == ClientPages::FRIEND_LIST || (p == ClientPages::MAIN_MENU && firstTutorialMatchFinished)))
    friendList->GenerateFriendsItems(dynamicFriendData, totalFriendCount);
}

bool SocialSystemManager::CheckIfOpponentIsFriend(const std::string& opponentId) const {
  if (!socialClientExists) return true;
  return std::any_of(dynamicFriendData.begin(), dynamicFriendData.end(), [&](const DynamicFriendData& d) {
    // Freed entries still hold ids, so occupancy is tested along with the id. An entry with an
    // empty id matches nobody, even when opponentId is empty too.
    return d.isOccupied && !d.userID.empty() && d.userID == opponentId;
  });
}

// ---- the profile ----

FriendProfileData ReadFriendProfile(const nlohmann::json& j, const std::function<int32_t(const std::string&)>& hero,
                                    const std::function<int32_t(const std::string&)>& unit) {
  FriendProfileData d;
  // Has to live as long as root, which is a reference and binds to this object when the input is
  // not a JSON object; the fields then take their defaults.
  const nlohmann::json empty = nlohmann::json::object();
  const nlohmann::json& root = j.is_object() ? j : empty;
  d.currentTrophy = pj::Get<int32_t>(root, "trophy", 0);
  d.unlockedUnitCount = pj::Get<int32_t>(root, "unlocked_unit_count", 0);
  d.avatarIndex = pj::Get<int32_t>(root, "avatar_index", 0);
  d.userName = pj::Get<std::string>(root, "name", std::string("Unerror"));
  const nlohmann::json& profile = pj::Get<pj::Object>(root, "profile");
  d.defeats = pj::Get<int32_t>(profile, "defeats", 0);
  d.victories = pj::Get<int32_t>(profile, "victories", 0);
  d.bestWave = pj::Get<int32_t>(profile, "best_wave", 0);
  d.winRate = static_cast<float>(pj::Get<int32_t>(profile, "winrate", 0));
  d.maxTrophies = pj::Get<int32_t>(profile, "maximum_trophies", 0);
  const nlohmann::json& deck = pj::Get<pj::Object>(root, "deck");
  const std::string heroId = pj::Get<std::string>(deck, "hero", std::string());
  d.heroIndex = hero ? hero(heroId) : -1;
  auto units = deck.find("units");
  // A unit that is not a string still adds -1, so the units after it keep their tile positions. A
  // missing or non-array value leaves the list empty.
  if (units != deck.end() && units->is_array())
    for (const auto& u : *units) d.unitIndexes.push_back(u.is_string() && unit ? unit(u.get<std::string>()) : -1);
  return d;
}

FriendProfileTexts FillFriendProfile(const FriendProfileData& data, int32_t activeUnitKinds) {
  FriendProfileTexts t;
  t.username = data.userName;
  t.trophyCount = std::to_string(data.currentTrophy);
  t.victories = std::to_string(data.victories);
  const float rate = data.winRate;
  // A whole rate prints without decimals, so 57 gives "57%", while 57.5 would give "57.500000%"
  // because std::to_string writes six decimals for a float.
  t.winRate = (rate == std::floor(rate) ? std::to_string(static_cast<int64_t>(rate)) : std::to_string(rate)) + "%";
  t.maxTrophy = std::to_string(data.maxTrophies);
  t.defeats = std::to_string(data.defeats);
  t.bestWave = std::to_string(data.bestWave);
  t.unitsUnlocked = std::to_string(data.unlockedUnitCount) + " / " + std::to_string(activeUnitKinds);
  t.avatarIndex = data.avatarIndex;
  t.heroIndex = data.heroIndex;
  for (size_t k = 0; k < data.unitIndexes.size() && k < kMaxDeckTiles; ++k) t.unitTiles.push_back(data.unitIndexes[k]);
  return t;
}

// The arguments are taken by value so that they live in the coroutine's own frame across the
// await. The manager is used again after it resumes, so it must outlive the fetch.
platform::task::Task<void> SocialSystemManager::GetFriendProfileData(
    std::string playerId, std::function<platform::task::Task<std::optional<nlohmann::json>>(std::string)> fetch) {
  if (!socialClientExists || !fetch) {
    if (friendList) friendList->isAnotherProfileOpen = false;
    co_return;
  }
  std::optional<nlohmann::json> profile = co_await fetch(playerId);
  if (!profile || !profile->is_object()) {
    // Nothing to show: let another profile be opened.
    if (friendList) friendList->isAnotherProfileOpen = false;
    co_return;
  }
  // On success isAnotherProfileOpen is left as it is, so while it is set the rows' profile buttons
  // do nothing.
  shownProfile = FillFriendProfile(ReadFriendProfile(*profile, heroIndex, unitIndex), activeUnitKinds);
}

// ---- the list screen ----

void FriendListPanel::ResetFriendsRelatedLists() {
  OnlineFriends.clear();
  OfflineFriends.clear();
  PendingFriendsReceived.clear();
  PendingFriendsSent.clear();
  // Rows are blanked, not removed, so FriendItems keeps its size and those not refilled afterwards
  // stay hidden with no actions.
  for (auto& row : FriendItems) row = FriendObject{};
  isOnlineFriendAvailable = false;
}

void FriendListPanel::GenerateFriendsItems(const std::vector<DynamicFriendData>& entries, int32_t totalFriendCount) {
  ResetFriendsRelatedLists();
  if (totalFriendCount < 1) {
    noFriendsSectionShown = true;
    onlineHeaderShown = allFriendsHeaderShown = false;
    return;
  }
  noFriendsSectionShown = false;
  allFriendsLabel = hooks.allFriendsText + " " + std::to_string(totalFriendCount) + "/30";
  for (const auto& e : entries) {
    if (!e.isOccupied) continue;
    // Each occupied entry lands in exactly one list: isSender decides only for pending entries and
    // isOnline only for the others.
    if (e.isPending) (e.isSender ? PendingFriendsSent : PendingFriendsReceived).push_back(e);
    else (e.isOnline ? OnlineFriends : OfflineFriends).push_back(e);
  }
  const size_t rows = OnlineFriends.size() + OfflineFriends.size() + PendingFriendsSent.size() +
                      PendingFriendsReceived.size();
  // Must precede the filling, which indexes by a running counter and holds a reference to the row.
  // One fill call follows per listed entry, so the counter stays below this size.
  if (FriendItems.size() < rows) FriendItems.resize(rows);
  size_t next = 0;
  auto fill = [&](const DynamicFriendData& e, FriendObject::State state, bool profile) {
    FriendObject& row = FriendItems[next++];
    row.userID = e.userID;
    row.userName = e.userName;
    row.avatarIndex = e.avatarIndex;
    row.trophyCount = std::to_string(e.trophyCount);
    // The actions keep their own copy of the id because the next update rewrites the entries. They
    // also capture the panel's address, so the panel must not move or be destroyed while rows can
    // still be pressed.
    const std::string id = e.userID;
    if (profile)
      row.profile = [this, id] {
        // The flag is set before the hook runs, so a second press on this or another row is
        // ignored until the flag is cleared.
        if (isAnotherProfileOpen) return;
        isAnotherProfileOpen = true;
        if (hooks.openProfile) hooks.openProfile(id);
      };
    row.state = state;
    row.stripSpacing = 0;
    // The reset has emptied the row's actions, so it ends up with only those its state assigns
    // here, plus profile for friends.
    switch (state) {
      case FriendObject::State::OnlineAndAvailable:
        row.remove = [this, id] { if (hooks.openDeletePopUp) hooks.openDeletePopUp(id); };
        row.match = [this, id] { if (hooks.openFriendlyMatchPopUp) hooks.openFriendlyMatchPopUp(id); };
        break;
      case FriendObject::State::OfflineAndOnlineUnavailable:
        row.remove = [this, id] { if (hooks.openDeletePopUp) hooks.openDeletePopUp(id); };
        row.stripSpacing = -100;
        break;
      case FriendObject::State::SenderPending:
        row.cancel = [this, id] { if (hooks.cancelFriendRequest) hooks.cancelFriendRequest(id); };
        break;
      case FriendObject::State::ReceiverPending:
        row.accept = [this, id] { if (hooks.respondFriendRequest) hooks.respondFriendRequest(id, true); };
        row.decline = [this, id] { if (hooks.respondFriendRequest) hooks.respondFriendRequest(id, false); };
        break;
      case FriendObject::State::None: break;
    }
    row.shown = true;
  };
  using S = FriendObject::State;
  for (const auto& e : OnlineFriends) {
    // An online friend who is in a match or waiting for one gets the same state as an offline
    // friend: removable, with no match button, but still listed among the online rows.
    fill(e, e.isInMatch || e.isWaitingForMatch ? S::OfflineAndOnlineUnavailable : S::OnlineAndAvailable, true);
    isOnlineFriendAvailable = true;
  }
  for (const auto& e : OfflineFriends) fill(e, S::OfflineAndOnlineUnavailable, true);
  for (const auto& e : PendingFriendsSent) fill(e, S::SenderPending, false);
  for (const auto& e : PendingFriendsReceived) fill(e, S::ReceiverPending, false);
  onlineHeaderShown = isOnlineFriendAvailable;
  allFriendsHeaderShown = true;
  // One past the online rows: three online friends give 4.
  allFriendsHeaderSibling = static_cast<int32_t>(OnlineFriends.size()) + 1;
  // Only received requests count here; with two sent and one received the hook gets true and 1.
  if (hooks.setSocialPinActive)
    hooks.setSocialPinActive(!PendingFriendsReceived.empty(), static_cast<int32_t>(PendingFriendsReceived.size()));
}

}  // namespace network::social
