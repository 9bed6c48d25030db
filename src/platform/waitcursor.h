#pragma once
// The application-wide wait cursor. The core only says when to show it; the
// user-interface layer installs hooks that do it (and tests install counters).

namespace platform {

class CursorHooks {
  public:
    virtual ~CursorHooks() = default;
    virtual void setWait() = 0;
    virtual void restoreDefault() = 0;
};

// Installs `hooks` (not owned); nullptr installs hooks that do nothing.
void setCursorHooks(CursorHooks* hooks);

// Shows the wait cursor for its lifetime; every path out restores the default.
class WaitCursor {
  public:
    WaitCursor();
    ~WaitCursor();
    // Restores the default cursor now (idempotent); the destructor then does nothing.
    void release();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    bool active_ = true;
};

}  // namespace platform
