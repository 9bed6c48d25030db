#pragma once
// Seams of the error dialog gateway for tests only.
#include <cstdint>
#include <functional>
#include <string>

namespace errors {

// From now on the gateway looks for `library` (a bare name or a path) in place
// of "libErrorInfo.so", as if nothing had been loaded yet; "" restores the
// name. Resets the load count.
void setErrorLibraryForTesting(std::string library);

// How many times the gateway has had to load the library because it was not
// loaded yet, since the process started or the last setErrorLibraryForTesting.
int errorLibraryLoadsForTesting();

// The gateway calls `entry` in place of the library's entry and loads nothing;
// an empty function restores the library.
using ErrorEntry = std::function<void(const char* title, const char* message, std::int32_t level,
                                      std::int32_t flag)>;
void setErrorEntryForTesting(ErrorEntry entry);

}  // namespace errors
