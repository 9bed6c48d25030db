#pragma once
// A message-box service that records every box shown while it is installed
// (from construction to destruction) and answers each with `answer`.
#include <string>
#include <vector>

#include "platform/messagebox.h"

namespace testing_support {

class RecordingMessageBoxService : public platform::MessageBoxService {
  public:
    RecordingMessageBoxService() { previous_ = platform::setMessageBoxService(this); }
    ~RecordingMessageBoxService() override { platform::setMessageBoxService(previous_); }
    RecordingMessageBoxService(const RecordingMessageBoxService&) = delete;
    RecordingMessageBoxService& operator=(const RecordingMessageBoxService&) = delete;

    platform::MessageResult show(const platform::MessageBoxRequest& request) override {
        boxes.push_back(request);
        return answer;
    }
    // The texts of the boxes shown, in order.
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& b : boxes) t.push_back(b.text);
        return t;
    }

    std::vector<platform::MessageBoxRequest> boxes;
    platform::MessageResult answer = platform::MessageResult::Ok;

  private:
    platform::MessageBoxService* previous_ = nullptr;
};

}  // namespace testing_support
