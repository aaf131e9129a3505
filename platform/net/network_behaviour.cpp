/*
 * Keeps a behaviour's synchronised members and remote calls in slot tables and turns both into
 * wire bytes. SetSyncDirty records a changed member as a bit, WriteDelta packs the dirty bits and
 * their values, and ClearDirtyMembers resets them. The receiver stages values with StageFull or
 * StageDelta, then ends with ApplyStaged or DiscardStaged. BeginRemoteCall writes the head of a
 * call, and one of the Send methods passes the finished bytes on. Members and calls travel as
 * indexes, so both ends must add them in the same order.
 */
#include "platform/net/network_behaviour.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "platform/base/log.h"
#include "platform/net/network.h"
#include "platform/net/protocol.h"
#include "platform/net/state_tally.h"

namespace platform::net {

namespace {
std::string_view KindName(detail::RemoteCallKind kind) {
  switch (kind) {
    case detail::RemoteCallKind::Command: return "command";
    case detail::RemoteCallKind::Rpc: return "remote call";
    case detail::RemoteCallKind::TargetRpc: return "target remote call";
  }
  return "call";
}
}  // namespace

bool NetworkBehaviour::ServerOnly(std::string_view operation) const {
  Network* net = Network::Of(runtime());
  // A Runtime without a Network is treated like one whose server is not active.
  if (net && net->server().active()) return true;
  platform::log::Warn("{}: server-only operation called without an active server; ignored", operation);
  return false;
}

bool NetworkBehaviour::clientActive() const {
  Network* net = Network::Of(runtime());
  return net && net->client().active();
}

bool NetworkBehaviour::ClientOnly(std::string_view operation) const {
  if (clientActive()) return true;
  platform::log::Warn("{}: client-only operation called without an active client; ignored", operation);
  return false;
}

// Builds a permutation and its inverse: wireOf_ gives a member's place on the wire, memberAt_ the
// member at a place. Members in `first` take the lowest places in the order given, and the rest
// follow in their own order. With five members and {3, 1}, places 0 to 4 hold members 3, 1, 0, 2
// and 4.
SyncMaskOrder::SyncMaskOrder(std::initializer_list<int> first, size_t members) {
  if (members > 64) throw std::invalid_argument("SyncMaskOrder: more than 64 members");
  uint64_t named = 0;
  uint8_t next = 0;
  for (int m : first) {
    // The range is tested first, which keeps the shift by m below 64.
    if (m < 0 || static_cast<size_t>(m) >= members || (named >> m & 1) != 0)
      throw std::invalid_argument("SyncMaskOrder: a member past the behaviour's or named twice");
    named |= uint64_t{1} << m;
    wireOf_[static_cast<size_t>(m)] = next;
    memberAt_[next++] = static_cast<uint8_t>(m);
  }
  // Runs to 64 and not to `members`, so both arrays are filled completely and any bit of a mask
  // can be mapped.
  for (size_t m = 0; m < 64; ++m) {
    if (named >> m & 1) continue;
    // Past the members, a place stands for itself (the readers refuse it).
    const uint8_t at = m < members ? next++ : static_cast<uint8_t>(m);
    wireOf_[m] = at;
    memberAt_[at] = static_cast<uint8_t>(m);
  }
}

int NetworkBehaviour::AddSyncMember(SyncMember* member, const SyncMemberOps& ops, SyncHookInvoke invoke,
                                    const void* closure) {
  if (syncMemberCount() >= 64) throw std::length_error("a NetworkBehaviour holds at most 64 synchronised members");
  detail::SyncSlot slot;
  slot.ops = &ops;
  // Kept as a distance from this object and not as a pointer, so the slot has the same value in
  // every object of a class.
  slot.offset = static_cast<ptrdiff_t>(reinterpret_cast<uintptr_t>(member) - reinterpret_cast<uintptr_t>(this));
  HoldHook(slot, invoke, closure);
  sync_ = detail::SlotTable<detail::SyncSlot>::Extend(sync_, slot);
  // The index doubles as the member's bit in the dirty, held and deferred masks, hence the limit
  // of 64.
  return static_cast<int>(sync_->size() - 1);
}

void NetworkBehaviour::HoldHook(detail::SyncSlot& slot, SyncHookInvoke invoke, const void* closure) {
  slot.hook = invoke;
  if (invoke && closure) {
    // A slot that already has a place in closures_ writes over it, so changing a hook again and
    // again does not use up the 127 places. The index is an int8_t, with -1 for none.
    if (slot.closure < 0) {
      if (closures_.size() >= INT8_MAX) throw std::length_error("a NetworkBehaviour holds at most 127 own handlers");
      slot.closure = static_cast<int8_t>(closures_.size());
      closures_.emplace_back();
    }
    // Exactly one pointer's worth of bytes is kept, so `closure` must point to at least that many.
    std::memcpy(closures_[static_cast<size_t>(slot.closure)].bytes, closure, sizeof(void*));
  } else {
    slot.closure = -1;
  }
}

void NetworkBehaviour::SetSyncHook(int index, SyncHookInvoke invoke, const void* closure) {
  // A hook set after the member was made takes tables of its own: hooks
  // given where members are made keep a class to one line of tables.
  const size_t at = static_cast<size_t>(index);
  // Edits a copy, because the table may serve other objects too.
  detail::SyncSlot slot = (*sync_)[at];
  HoldHook(slot, invoke, closure);
  // If only the closure's bytes changed, the slot compares equal and the table stays; the new
  // bytes are already in this object's closures_.
  if (!(slot == (*sync_)[at])) sync_ = sync_->Replace(at, slot);
}

void NetworkBehaviour::RunSyncHook(int index, const void* was, const void* now) {
  const detail::SyncSlot& slot = (*sync_)[static_cast<size_t>(index)];
  if (!slot.hook) return;
  if (slot.closure < 0) return slot.hook(nullptr, *this, was, now);
  // A copy: the hook may destroy this object.
  const detail::RemoteCallClosure closure = closures_[static_cast<size_t>(slot.closure)];
  slot.hook(closure.bytes, *this, was, now);
}

void NetworkBehaviour::SetSyncDirty(int index) {
  const uint64_t bit = uint64_t{1} << index;
  // A deferred member's change is held and does not mark the object dirty. If its bit is already
  // dirty, the member is going out anyway and takes the normal path.
  if ((deferredMask_ & bit) && !(dirtyMask_ & bit)) [[unlikely]] {
    // Only the first held member starts the wait; later ones join it.
    if (heldMask_ == 0 && identity_) identity_->Hold(deferSeconds_);
    heldMask_ |= bit;
    return;
  }
  dirtyMask_ |= bit;
  if (identity_) identity_->MarkDirty();
}

void NetworkBehaviour::DeferSync(SyncMember& member, double seconds) {
  // The index must also lead back to this very member, since one from another behaviour can carry
  // an index that is in range here.
  if (member.syncIndex() < 0 || static_cast<size_t>(member.syncIndex()) >= syncMemberCount() ||
      &syncMember(static_cast<size_t>(member.syncIndex())) != &member)
    throw std::invalid_argument("DeferSync: not a synchronised member of this behaviour");
  deferredMask_ |= uint64_t{1} << member.syncIndex();
  // One delay serves all deferred members of the behaviour, so the latest call sets it for the
  // earlier ones too.
  deferSeconds_ = seconds;
  syncOps(static_cast<size_t>(member.syncIndex())).deferred(member);
}

namespace detail {
namespace {
// Every name registered in the process, by text; the entries stay put.
struct SharedNames {
  std::mutex mutex;
  // A deque does not move its elements when it grows at the end. The map's keys view the text in
  // these entries and threads keep pointers to them, so a vector would not do.
  std::deque<RemoteCallName> entries;
  std::unordered_map<std::string_view, const RemoteCallName*> byText;
};
}  // namespace

const RemoteCallName& SharedRemoteCallName(std::string_view name) {
  // Each thread remembers the entries it used by where their name's text
  // lies (a class's names are literals): a hit costs a comparison of the
  // text, no lock. The shared table answers the rest.
  thread_local std::unordered_map<const char*, const RemoteCallName*> seen;
  const RemoteCallName*& kept = seen[name.data()];
  // The address is only a hint: the same memory may hold another name later, so the text decides.
  if (kept && kept->text == name) return *kept;
  // Never destroyed: behaviours alive at exit may still read their names.
  static SharedNames* const shared = new SharedNames;
  std::lock_guard lock(shared->mutex);
  auto it = shared->byText.find(name);
  if (it == shared->byText.end()) {
    RemoteCallName& made = shared->entries.emplace_back(RemoteCallName{std::string(name), MessageIdOf(name)});
    // The key views the stored copy, because the caller's text may be gone after this call.
    it = shared->byText.emplace(made.text, &made).first;
  }
  kept = it->second;
  return *kept;
}
}  // namespace detail

namespace detail {
// Ids are 16-bit hashes, so two different names can clash here just as a name added twice does.
void CheckNewSlot(const RemoteCallSlot* slots, size_t count, const RemoteCallSlot& slot) {
  for (size_t i = 0; i < count; ++i) {
    // A behaviour's calls keep ids of their own; a clash is a programming error.
    if (slots[i].id == slot.id)
      throw std::logic_error("remote call '" + slot.shared->text + "' clashes with '" + std::string(slots[i].name()) +
                             "'");
  }
}
}  // namespace detail

int NetworkBehaviour::AddRemoteCall(std::string_view name, detail::RemoteCallKind kind, Channel channel,
                                    bool requiresAuthority, detail::RemoteCallInvoke invoke, intptr_t tag,
                                    const detail::RemoteCallClosure* own) {
  detail::RemoteCallSlot slot;
  slot.shared = &detail::SharedRemoteCallName(name);
  slot.invoke = invoke;
  slot.tag = tag;
  slot.id = slot.shared->id;
  slot.kind = kind;
  slot.channel = channel;
  slot.requiresAuthority = requiresAuthority;
  if (own) {
    if (closures_.size() >= INT8_MAX) throw std::length_error("a NetworkBehaviour holds at most 127 typed calls");
    // This is the place the closure takes when it is pushed below. The push waits until Extend has
    // returned, so a throw there leaves closures_ as it was.
    slot.closure = static_cast<int8_t>(closures_.size());
  }
  calls_ = detail::RemoteCallTable::Extend(calls_, slot);
  if (own) closures_.push_back(*own);
  return static_cast<int>(calls_->size() - 1);
}

int NetworkBehaviour::RemoteCallSlotOf(std::string_view name) const {
  const size_t count = calls_ ? calls_->size() : 0;
  for (size_t i = 0; i < count; ++i)
    if ((*calls_)[i].name() == name) return static_cast<int>(i);
  return -1;
}

// Writes the message id, the net id and one number that packs the call and component indexes; the
// arguments have to follow in the same writer. All checks come before the first write, so on false
// the writer is untouched.
bool NetworkBehaviour::BeginRemoteCall(int index, NetworkWriter& w) const {
  const detail::RemoteCallSlot& slot = (*calls_)[static_cast<size_t>(index)];
  if (slot.kind == detail::RemoteCallKind::Command) {
    if (!ClientOnly(slot.name())) return false;
    // Not null, since ClientOnly has just found an active client through the same lookup.
    Network* net = Network::Of(runtime());
    if (!net->client().isConnected() || !isClient()) {
      platform::log::Warn("{}: command on an object this client does not show (net id {}); ignored", slot.name(), netId());
      return false;
    }
    WriteMessageId(w, MessageIdOf(protocol::COMMAND));
  } else {
    if (!ServerOnly(slot.name())) return false;
    if (!isServer()) {
      platform::log::Warn("{}: {} on an object that is not spawned; ignored", slot.name(), KindName(slot.kind));
      return false;
    }
    WriteMessageId(w, MessageIdOf(protocol::RPC));
  }
  w.WriteVarUInt(netId());
  w.WriteVarUInt(protocol::PackRemoteCall(static_cast<size_t>(index), static_cast<size_t>(componentIndex_),
                                          identity_->behaviours().size()));
  return true;
}

bool NetworkBehaviour::SendCommand(int index, const NetworkWriter& w) const {
  const detail::RemoteCallSlot& slot = (*calls_)[static_cast<size_t>(index)];
  // The Network is not checked for null here: call this only after BeginRemoteCall returned true.
  NetworkConnection* c = Network::Of(runtime())->client().connection();
  return c && c->SendBytes(w.span(), slot.channel);
}

bool NetworkBehaviour::SendRpc(int index, const NetworkWriter& w) const {
  const detail::RemoteCallSlot& slot = (*calls_)[static_cast<size_t>(index)];
  Network::Of(runtime())->server().SendToReadyClients(w.span(), slot.channel);
  // True says the call was handed to the server, not that a client was ready to get it.
  return true;
}

bool NetworkBehaviour::SendTargetRpc(int index, NetworkConnection& target, const NetworkWriter& w) const {
  const detail::RemoteCallSlot& slot = (*calls_)[static_cast<size_t>(index)];
  if (!target.isReady()) {
    platform::log::Warn("{}: target connection {} is not ready; not sent", slot.name(), target.connectionId());
    return false;
  }
  return target.SendBytes(w.span(), slot.channel);
}

NetworkIdentity* NetworkBehaviour::FindIdentity(uint32_t id) const {
  if (id == 0) return nullptr;
  // The identity's own network comes first; the Runtime lookup serves a behaviour that has no
  // identity or whose identity has no network.
  Network* net = identity_ && identity_->network() ? identity_->network() : Network::Of(runtime());
  return net ? net->FindSpawned(id) : nullptr;
}

// Writes no mask or count, so StageFull has to walk the same members in the same order.
void NetworkBehaviour::WriteFull(NetworkWriter& w) const {
  for (size_t i = 0, n = syncMemberCount(); i < n; ++i) syncOps(i).writeFull(syncMember(i), w);
}

namespace {
// Bytes of a variable-length integer with seven bits in each: 127 has width 7 and gives 13 / 7 =
// 1, 128 has width 8 and gives 14 / 7 = 2. Zero has width 0 and would come out as no bytes, hence
// its own case.
size_t VarSize(uint64_t v) { return v == 0 ? 1 : (static_cast<size_t>(std::bit_width(v)) + 6) / 7; }
}  // namespace

// The changed members travel in the shortest of four forms, told apart by
// the low two bits of the first value (positions and masks in the order of
// syncMaskOrder, where the behaviour has one):
//   00  the mask, shifted up by two;
//   01  their count, shifted up by two, then each position's distance past
//       the one before (one late member of many);
//   10  one member: its position, shifted up by two;
//   11  a member and the one after it: the first's position, shifted up by two.
// The first value may carry `foldBits` more low bits for the object (its
// behaviour mask, see NetworkIdentity::WriteDirty).
namespace {
enum : uint64_t { kMaskForm = 0, kListForm = 1, kOneForm = 2, kPairForm = 3 };

// Measures what the list branch of WriteDelta would write, so the two must change together.
size_t ListSize(uint64_t mask, uint64_t count, int foldBits) {
  size_t size = VarSize((count << 2 | kListForm) << foldBits);
  // Starting at -1 makes the first distance the position itself: positions 2 and 5 give 2 and 5 -
  // 2 - 1 = 2.
  int last = -1;
  for (uint64_t bits = mask; bits != 0; bits &= bits - 1) {
    const int at = std::countr_zero(bits);
    size += VarSize(static_cast<uint64_t>(at - last - 1));
    last = at;
  }
  return size;
}
}  // namespace

void NetworkBehaviour::WriteDelta(NetworkWriter& w, int foldBits, uint64_t fold) const {
  const SyncMaskOrder* order = syncMaskOrder();
  const uint64_t mask = order ? order->ToWire(dirtyMask_) : dirtyMask_;
  const uint64_t count = static_cast<uint64_t>(std::popcount(mask));
  const uint64_t first = static_cast<uint64_t>(std::countr_zero(mask));
  // `fold` must fit in `foldBits` bits, or it would spill into the form bits above it.
  const auto head = [&](uint64_t v) { w.WriteVarUInt(v << foldBits | fold); };
  if (count == 1) {
    // Position 5 without fold bits gives 5 << 2 | 2 = 22, one byte; as a mask it would be 32 << 2
    // = 128, two bytes.
    head(first << 2 | kOneForm);
  } else if (count == 2 && (mask >> first) == 0b11) {
    // Positions 5 and 6 leave 0b11 after the shift by 5 and give 5 << 2 | 3 = 23.
    head(first << 2 | kPairForm);
  } else if (mask >> (62 - foldBits) == 0 && VarSize(mask << 2 << foldBits) <= ListSize(mask, count, foldBits)) {
    // The first test makes sure the shifts push no member's bit out of the 64. Positions 0 and 2
    // are mask 5 and give 20, one byte, where a list would take three. On a tie the mask is used.
    head(mask << 2 | kMaskForm);
  } else {
    // Pays off when the positions lie far apart: 0 and 40 take three bytes here, while their mask
    // needs 43 bits with the form, so seven bytes.
    head(count << 2 | kListForm);
    int last = -1;
    for (uint64_t bits = mask; bits != 0; bits &= bits - 1) {
      const int at = std::countr_zero(bits);
      w.WriteVarUInt(static_cast<uint64_t>(at - last - 1));
      last = at;
    }
  }
  // Only the set bits: a behaviour has many members and few change at once.
  for (uint64_t bits = dirtyMask_; bits != 0; bits &= bits - 1) {
    // The values go in member order, not in wire order; StageDelta maps its mask back to members
    // before it reads them.
    const auto i = static_cast<size_t>(std::countr_zero(bits));
    syncOps(i).writeDelta(syncMember(i), w);
  }
}

// Clears held members along with dirty ones. A held change that still has to travel must be moved
// to dirtyMask_ and written before this call.
void NetworkBehaviour::ClearDirtyMembers() {
  // A member holds changes only after a write that travels, which set its bit.
  for (uint64_t bits = dirtyMask_ | heldMask_; bits != 0; bits &= bits - 1) {
    const auto i = static_cast<size_t>(std::countr_zero(bits));
    syncOps(i).clearChanges(syncMember(i));
  }
  dirtyMask_ = 0;
  heldMask_ = 0;
}

// Stops at the first member that fails, with the earlier ones already staged; DiscardStaged goes
// over all of them.
bool NetworkBehaviour::StageFull(NetworkReader& r) {
  for (size_t i = 0, n = syncMemberCount(); i < n; ++i)
    if (!syncOps(i).stageFull(syncMember(i), r)) return false;
  return r.ok();
}

namespace {
// One tally for the whole process; while it is null, StageDelta reads without measuring.
StateTally stateTally = nullptr;
}  // namespace

void SetStateTally(StateTally tally) { stateTally = tally; }

bool NetworkBehaviour::StageDelta(NetworkReader& r) {
  const size_t begin = r.position();
  const uint64_t head = r.ReadVarUInt();
  if (!r.ok()) return false;
  return StageDelta(r, head, begin);
}

// `head` is the first value with any folded bits already shifted off, so its low two bits are the
// form. `begin` is where that value started and is used only for the tally.
bool NetworkBehaviour::StageDelta(NetworkReader& r, uint64_t head, size_t begin) {
  const uint64_t members = syncMemberCount();
  uint64_t mask = 0;
  switch (head & 3) {
    case kMaskForm:
      mask = head >> 2;
      // After the shift by two at most 62 bits are left, so with 62 or more members none can be
      // out of range. Skipping the test there also avoids a shift by 64, which is undefined.
      if (members < 62 && (mask >> members) != 0) {
        r.Fail("unknown member in mask");
        return false;
      }
      break;
    case kListForm: {
      // Checked before the loop, so a huge count cannot drive it.
      if ((head >> 2) > members) {
        r.Fail("more members than the behaviour has");
        return false;
      }
      uint64_t at = 0;
      for (uint64_t i = 0; i < (head >> 2); ++i) {
        const uint64_t gap = r.ReadVarUInt();
        // `at` is the lowest place not yet passed, so members - at places remain. Once it equals
        // members, nothing remains and even a gap of 0 is refused. Gaps 2 and 2 set bits 2 and 5.
        if (!r.ok() || gap >= members - at) {
          r.Fail("unknown member in mask");
          return false;
        }
        at += gap;
        mask |= uint64_t{1} << at;
        ++at;
      }
      break;
    }
    default: {
      const uint64_t at = head >> 2;
      const uint64_t span = (head & 3) == kPairForm ? 2 : 1;
      // The order of the tests keeps members - at from wrapping. A pair that starts at the last
      // member is refused: with four members and position 3, only one place is left.
      if (at >= members || members - at < span) {
        r.Fail("unknown member in mask");
        return false;
      }
      mask = (span == 2 ? uint64_t{3} : uint64_t{1}) << at;
      break;
    }
  }
  // The range checks come before this, on wire places. The order maps places below the member
  // count to members, so the mask stays in range.
  if (const SyncMaskOrder* order = syncMaskOrder()) mask = order->ToMembers(mask);
  if (stateTally) [[unlikely]] {
    // Index -1 stands for the bytes of the head and its distances; the members then report their
    // own.
    stateTally(*this, -1, r.position() - begin);
    for (size_t i = 0; i < members; ++i) {
      if (!(mask & (uint64_t{1} << i))) continue;
      const size_t at = r.position();
      if (!syncOps(i).stageDelta(syncMember(i), r)) return false;
      stateTally(*this, static_cast<int>(i), r.position() - at);
    }
    return r.ok();
  }
  for (size_t i = 0; i < members; ++i)
    if ((mask & (uint64_t{1} << i)) && !syncOps(i).stageDelta(syncMember(i), r)) return false;
  return r.ok();
}

// Visits every member, because the mask of the staged delta is not kept. `initial` is passed on to
// each unchanged.
void NetworkBehaviour::ApplyStaged(bool initial) {
  for (size_t i = 0, n = syncMemberCount(); i < n; ++i) syncOps(i).applyStaged(syncMember(i), initial);
}

// Ends a stage that is not to be applied, such as one cut short by a failed read.
void NetworkBehaviour::DiscardStaged() {
  for (size_t i = 0, n = syncMemberCount(); i < n; ++i) syncOps(i).discardStaged(syncMember(i));
}

}  // namespace platform::net
