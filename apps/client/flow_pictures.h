// What the journey's pictures (--shots) share: whether a queued popup covers
// the screens, so that a picture taken under it is owed and taken again, and
// whether the menu is still settling from what the journey has just done.
#pragma once

namespace apps::client {

// A queued popup is over the screens: one the queue shows, or the themed
// event's started popup, which can stay up after the queue's flag has
// dropped (it waits for the themed visit's "Go!").
bool QueuedPopupCovers();

// The menu still moves on its own: the advert-not-loaded notice stands, or
// a gain's currency icons are in the air toward the top bar. A picture of
// the battle page waits for both to be over.
bool MenuSettling();

}  // namespace apps::client
