#pragma once
// Records what ShowErrMsg hands to the error-dialog library, and whether the
// wait cursor was showing at that moment.
#include <string>
#include <vector>

#include "errors/errorgatewaytesting.h"
#include "scriptedengine.h"

namespace testing_support {

class ShownMessages {
  public:
    explicit ShownMessages(const CountingCursor& cursor) {
        errors::setErrorEntryForTesting(
            [this, &cursor](const char*, const char* message, std::int32_t, std::int32_t) {
                texts.emplace_back(message);
                if (cursor.waiting) ++shownUnderWaitCursor;
            });
    }
    ~ShownMessages() { errors::setErrorEntryForTesting({}); }
    ShownMessages(const ShownMessages&) = delete;
    ShownMessages& operator=(const ShownMessages&) = delete;

    std::vector<std::string> texts;  // code page 936
    int shownUnderWaitCursor = 0;
};

}  // namespace testing_support
