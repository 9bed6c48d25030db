#pragma once
// A fresh folder under the system's temporary folder that stands in for the
// folder of the executable for one test; removed afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace testing_support {

class TempExeFolder {
  public:
    TempExeFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "exportdxf-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
        platform::setExecutableDirForTesting(path_.string() + "/");
    }
    ~TempExeFolder() {
        platform::setExecutableDirForTesting("");
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempExeFolder(const TempExeFolder&) = delete;
    TempExeFolder& operator=(const TempExeFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes `bytes` to `name` in the folder, exactly as given.
    void write(const std::string& name, std::string_view bytes) const {
        std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

  private:
    std::filesystem::path path_;
};

}  // namespace testing_support
