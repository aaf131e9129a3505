/*
 * Joins the behaviours of one game object into a single unit of network state. Writing and reading
 * walk behaviours_ in the same order, so position alone tells which behaviour the data belongs to.
 * Incoming data is staged in all behaviours first, then applied or discarded as a whole by the
 * caller. Server and client roles are held separately, and on a host one object has both at once.
 */
#include "platform/net/network_identity.h"

#include <utility>

#include "platform/base/log.h"
#include "platform/net/message.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/network_client.h"
#include "platform/net/network_server.h"
#include "platform/net/protocol.h"

namespace platform::net {

// A 32-bit FNV-1a hash of the name's bytes, so the same name gives the same id on both ends. Zero
// is replaced by 1 and is never returned.
uint32_t NetworkIdentity::AssetIdFromName(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return h == 0 ? 1 : h;
}

void NetworkIdentity::CollectBehaviours() {
  behaviours_ = gameObject().GetComponents<NetworkBehaviour>();
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    behaviours_[i]->identity_ = this;
    behaviours_[i]->componentIndex_ = static_cast<int>(i);
  }
}

void NetworkIdentity::WriteFull(NetworkWriter& w) const {
  w.WriteVarUInt(behaviours_.size());
  for (const NetworkBehaviour* b : behaviours_) b->WriteFull(w);
}

bool NetworkIdentity::WriteDirty(NetworkWriter& w) const {
  uint64_t mask = 0;
  // One bit per behaviour in 64 bits, which is why an object can have no more than 64 of them.
  for (size_t i = 0; i < behaviours_.size(); ++i)
    if (behaviours_[i]->dirtyMask_ != 0) mask |= uint64_t{1} << i;
  if (mask == 0) return false;
  const size_t count = behaviours_.size();
  // An object of one behaviour that changed changed in that one: no mask.
  // One of a few behaviours folds its mask into the low bits of the first
  // changed behaviour's first value; one of more sends it first.
  const bool folded = count > 1 && count <= protocol::FOLDED_BEHAVIOURS;
  if (count > protocol::FOLDED_BEHAVIOURS) w.WriteVarUInt(mask);
  bool first = true;
  for (size_t i = 0; i < count; ++i) {
    if (!(mask & (uint64_t{1} << i))) continue;
    if (folded && std::exchange(first, false)) behaviours_[i]->WriteDelta(w, static_cast<int>(count), mask);
    else behaviours_[i]->WriteDelta(w);
  }
  return true;
}

void NetworkIdentity::ClearDirty() {
  for (NetworkBehaviour* b : behaviours_) b->ClearDirty();
  dirtyQueued_ = false;
  // Also drops a pending hold: with the number at zero, a later ReleaseHeld does nothing.
  heldSeq_ = 0;
}

bool NetworkIdentity::StageFull(NetworkReader& r) {
  uint64_t count = r.ReadVarUInt();
  if (r.ok() && count != behaviours_.size()) r.Fail("behaviour count differs from the local object");
  for (size_t i = 0; i < behaviours_.size() && r.ok(); ++i) behaviours_[i]->StageFull(r);
  if (!r.ok()) {
    DiscardStaged();
    return false;
  }
  return true;
}

bool NetworkIdentity::StageDelta(NetworkReader& r) {
  const size_t count = behaviours_.size();
  const bool folded = count > 1 && count <= protocol::FOLDED_BEHAVIOURS;
  const size_t begin = r.position();
  uint64_t mask = count == 1 ? 1 : r.ReadVarUInt();
  // The folded mask's bits come off the first behaviour's first value.
  const uint64_t head = folded ? mask >> count : 0;
  if (folded) mask &= (uint64_t{1} << count) - 1;
  if (r.ok() && mask == 0) r.Fail("no behaviour changed");
  // A shift by 64 is undefined, and with 64 behaviours every bit is valid anyway.
  if (r.ok() && count < 64 && (mask >> count) != 0) r.Fail("unknown behaviour in mask");
  bool first = true;
  for (size_t i = 0; i < count && r.ok(); ++i) {
    if (!(mask & (uint64_t{1} << i))) continue;
    if (folded && std::exchange(first, false)) behaviours_[i]->StageDelta(r, head, begin);
    else behaviours_[i]->StageDelta(r);
  }
  if (!r.ok()) {
    DiscardStaged();
    return false;
  }
  return true;
}

void NetworkIdentity::ApplyStaged(bool initial) {
  for (NetworkBehaviour* b : behaviours_) b->ApplyStaged(initial);
}

void NetworkIdentity::DiscardStaged() {
  for (NetworkBehaviour* b : behaviours_) b->DiscardStaged();
}

void NetworkIdentity::MarkDirty() {
  // The flag keeps an object from being queued twice, however many changes it gets before
  // ClearDirty. Without a server role this does nothing.
  if (server_ && !dirtyQueued_) {
    dirtyQueued_ = true;
    server_->QueueDirty(*this);
  }
}

void NetworkIdentity::Hold(double seconds) {
  // Only the first hold counts; a later one does not change the delay until the number is cleared.
  if (server_ && heldSeq_ == 0) heldSeq_ = server_->QueueHeld(*this, seconds);
}

void NetworkIdentity::ReleaseHeld() {
  if (heldSeq_ == 0) return;
  heldSeq_ = 0;
  bool any = false;
  for (NetworkBehaviour* b : behaviours_) any |= b->ReleaseHeld();
  if (any) MarkDirty();
}

void NetworkIdentity::ResetServerSide() {
  server_ = nullptr;
  owner_ = nullptr;
  dirtyQueued_ = false;
  heldSeq_ = 0;
  for (NetworkBehaviour* b : behaviours_) b->ClearDirty();
  // On a host both roles share the net id and network, so whichever role ends last clears them.
  if (!client_) {
    netId_ = 0;
    network_ = nullptr;
  }
}

void NetworkIdentity::ResetClientSide() {
  client_ = nullptr;
  isOwned_ = false;
  isLocalPlayer_ = false;
  if (!server_) {
    netId_ = 0;
    network_ = nullptr;
  }
}

void NetworkIdentity::OnDestroy() {
  // Raised while id and roles are still set, so listeners can read them. The client is told before
  // the server; its reset keeps the net id while server_ is set, so the server still finds it.
  onDestroyed.Raise();
  if (client_) client_->IdentityDestroyed(*this);
  if (server_) server_->IdentityDestroyed(*this);
}

}  // namespace platform::net
