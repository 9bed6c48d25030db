#pragma once
// A temporary folder that stands in for the executable's folder while a test runs.
#include "platform/files.h"
#include "support/temp_dir.h"

namespace testing_support {

class ExeDir : public TempDir {
  public:
    ExeDir() { platform::setExecutableDirForTesting(path()); }
    ~ExeDir() { platform::setExecutableDirForTesting(""); }
};

}  // namespace testing_support
