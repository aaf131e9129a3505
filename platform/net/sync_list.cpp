#include "platform/net/sync_list.h"

#include "platform/base/log.h"

namespace platform::net::detail {

void LogBadListIndex(std::string_view operation, size_t index, size_t size) {
  platform::log::Error("SyncList::{}: index {} is out of range for a list of {}; ignored", operation, index, size);
}

}  // namespace platform::net::detail
