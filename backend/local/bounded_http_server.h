// The local backend's bounded server is the one every HTTP server of the
// programs uses (platform/net/bounded_http_server.h).
#pragma once

#include "backend/local/request_bounds.h"
#include "platform/net/bounded_http_server.h"

namespace backend::local {

using platform::net::BoundedServer;

}  // namespace backend::local
