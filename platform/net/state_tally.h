// A count of the state bytes a client reads, by behaviour and member, for
// measuring where synchronised state goes (the match bench). Unset, the
// readers pay one test per member. Process-wide: set it before the first
// state arrives and from the thread that reads state.
#pragma once

#include <cstddef>

namespace platform::net {

class NetworkBehaviour;

// `member` is the member's position in its behaviour's order, -1 for the
// behaviour's own change mask.
using StateTally = void (*)(const NetworkBehaviour& behaviour, int member, size_t bytes);
void SetStateTally(StateTally tally);

}  // namespace platform::net
