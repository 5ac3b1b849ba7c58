#pragma once
// The update check's questions to the user, answered through the platform.

#include <string>

#include "settings/update_check.h"

namespace ferlo::core {

class Platform;

class PlatformUpdatePrompt final : public UpdatePrompt {
  public:
    explicit PlatformUpdatePrompt(Platform& platform) : m_platform(platform) {}
    // Waits on the check's thread until the ownerless box is closed.
    bool ShowNewVersionFound() override;
    void OpenPage(const std::string& url) override;

  private:
    Platform& m_platform;
};

// Starts one update check of `url` on a thread of its own, through the platform.
void StartUpdateCheckThread(Platform& platform, const std::string& url);

}  // namespace ferlo::core
