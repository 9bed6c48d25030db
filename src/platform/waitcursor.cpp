#include "platform/waitcursor.h"

namespace platform {
namespace {

class NoCursorHooks : public CursorHooks {
  public:
    void setWait() override {}
    void restoreDefault() override {}
};

CursorHooks* noHooks() {
    static NoCursorHooks none;
    return &none;
}

CursorHooks*& hooks() {
    static CursorHooks* installed = noHooks();
    return installed;
}

}  // namespace

void setCursorHooks(CursorHooks* h) {
    hooks() = h ? h : noHooks();
}

WaitCursor::WaitCursor() {
    hooks()->setWait();
}

WaitCursor::~WaitCursor() {
    try {
        release();
    } catch (...) {
        // A destructor must not throw; the cursor hooks of the UI do not.
    }
}

void WaitCursor::release() {
    if (!active_) return;
    active_ = false;
    hooks()->restoreDefault();
}

}  // namespace platform
