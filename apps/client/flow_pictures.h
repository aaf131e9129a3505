// What the journey's pictures (--shots) share: whether a queued popup covers
// the screens, so that a picture taken under it is owed and taken again.
#pragma once

namespace mtd::client {

// A queued popup is over the screens: one the queue shows, or the themed
// event's started popup, which can stay up after the queue's flag has
// dropped (it waits for the themed visit's "Go!").
bool QueuedPopupCovers();

}  // namespace mtd::client
