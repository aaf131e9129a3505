// The local backend's request bounds are those of every HTTP server of the
// programs (platform/net/request_bounds.h).
#pragma once

#include "platform/net/request_bounds.h"

namespace backend::local {

using platform::net::RequestBounds;

}  // namespace backend::local
