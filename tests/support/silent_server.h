#pragma once
// A TCP port on 127.0.0.1 that accepts connections and never says anything:
// a server that hangs, for tests of the login timeout.
#include "support/loopback_listener.h"

namespace testing_support {

class SilentServer {
  public:
    int port() const { return listener_.port(); }

  private:
    LoopbackListener listener_{8};  // the system completes the connections
};

}  // namespace testing_support
