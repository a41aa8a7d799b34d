#pragma once
// Raw loopback connections for tests that speak to a server byte by byte.

namespace liveopstest {

// A plain TCP connection to 127.0.0.1:`port` (a socket the caller closes), or -1.
int ConnectLoopback(int port);

}  // namespace liveopstest
