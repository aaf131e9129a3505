/*
 * Keeps one message state per name and raises an event at each show; separately, it sorts the
 * hub's avatar records into a catalogue and the part of it the player may pick. The static message
 * calls find the manager through the current Runtime and end in Show. On the avatar side
 * SetAvatars must run first, since both unlock calls search what it filled in.
 */
#include "meta/economy/floating_text.h"

#include "backend/lobby/resource_manager.h"
#include "core/runtime_slots.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"

namespace meta::economy {

FloatingTextManager& FloatingTextManager::Of(platform::engine::Runtime& runtime) {
  return core::GetRuntimeState<FloatingTextManager>(runtime);
}

void FloatingTextManager::ShowFloatingText(FloatingTextName name) { ShowFloatingText(name, std::string()); }

void FloatingTextManager::ShowFloatingText(FloatingTextName name, const std::string& customText) {
  auto* runtime = platform::engine::Runtime::Current();
  // With no current Runtime the message is dropped without a log line.
  if (!runtime) return;
  Of(*runtime).Show(name, customText);
}

void FloatingTextManager::ShowCustomFloatingText(const std::string& customText) {
  ShowFloatingText(FloatingTextName::CUSTOM, customText);
}

void FloatingTextManager::Show(FloatingTextName name, const std::string& customText) {
  const auto at = static_cast<int32_t>(name);
  if (at < 0 || at >= kFloatingTextNames) {
    platform::log::Warn("floating text {} is not in the list; not shown", at);
    return;
  }
  auto& message = messages_[static_cast<size_t>(at)];
  // The text stays with the message after the show, so a later call with an empty text shows it
  // again.
  if (!customText.empty()) message.text = customText;
  // Off and on again: the show starts over even while it is still visible.
  message.active = false;
  message.active = true;
  message.shows += 1;
  Shown.Raise(name, message.text);
}

const FloatingTextMessage& FloatingTextManager::Message(FloatingTextName name) const {
  // The remainder keeps the index inside the list: 27 reads entry 2.
  return messages_[static_cast<size_t>(static_cast<int32_t>(name)) % messages_.size()];
}

void AvatarManager::SetAvatars() {
  // Emptied before the checks below, so a call without hub or player leaves nothing from an
  // earlier load.
  Avatars.clear();
  availableAvatars.clear();
  order_.clear();
  auto* hub = backend::lobby::ResourceManager::Of(runtime_);
  auto* user = PlayerOf(player_);
  if (!hub || !user) {
    platform::log::Warn("AvatarManager: no content hub or player; no avatars");
    return;
  }
  for (const auto& avatar : hub->AvatarData) {
    // A repeated ID keeps its first record in Avatars and takes one place in order_.
    if (Avatars.emplace(avatar.ID, avatar).second) order_.push_back(avatar.ID);
    bool owned = false;
    switch (avatar.AvatarType) {
      case core::AvatarType::Unit: owned = user->CheckIfUnitExists(avatar.avatarIndex); break;
      case core::AvatarType::Hero: owned = user->CheckIfHeroExists(avatar.avatarIndex); break;
      case core::AvatarType::Other: owned = user->CheckIfAvatarExists(avatar.ID); break;
    }
    if (owned) availableAvatars[avatar.ID] = avatar;
  }
}

bool AvatarManager::UnlockNewAvatar(int32_t id) {
  auto it = Avatars.find(id);
  if (it == Avatars.end()) {
    platform::log::Warn("avatar {} is not in the catalogue; not unlocked", id);
    return false;
  }
  availableAvatars.emplace(id, it->second);
  // Raised even when the avatar was available already, in which case emplace has changed nothing.
  OnAvatarUnlocked.Raise(id);
  return true;
}

bool AvatarManager::UnlockNewAvatarByIndex(int32_t unitIndex, core::AvatarType avatarType) {
  // Walks order_ and not the map, which would go by rising ID and could find a different avatar
  // first.
  for (int32_t id : order_) {
    const auto& avatar = Avatars.at(id);
    if (avatar.AvatarType == avatarType && avatar.avatarIndex == unitIndex) return UnlockNewAvatar(id);
  }
  platform::log::Info("There is no pair for that, exception: no avatar of type {} for index {}",
                      static_cast<int32_t>(avatarType), unitIndex);
  return false;
}

}  // namespace meta::economy
