/*
 * Tries a port by binding IPv4 sockets to it and closing them at once, so nothing stays reserved
 * and another process may still take the port.
 */
#include "platform/net/free_ports.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <initializer_list>

namespace platform::net {

bool PortFree(int port) {
  if (port <= 0 || port > 65535) return false;
  for (int type : {SOCK_STREAM, SOCK_DGRAM}) {
    const int fd = socket(AF_INET, type, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    if (!bound) return false;
  }
  return true;
}

// The highest base that can pass is 65335, since 65335 + 200 is 65535.
bool MultiplexPortsFree(int base) { return PortFree(base) && PortFree(base + 100) && PortFree(base + 200); }

}  // namespace platform::net
