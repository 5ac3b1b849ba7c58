/*
 * Runs the update check on a thread of its own and turns the notice box's callback into a plain
 * return value for it.
 */
#include "ui/core/update_prompt.h"

#include <future>
#include <memory>

#include "ui/core/platform.h"
#include "ui/core/texts.h"

namespace ferlo::core {

bool PlatformUpdatePrompt::ShowNewVersionFound() {
    // Shared, because a promise cannot be copied and must live until the callback has run,
    // whichever thread runs it.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> confirmed = answer->get_future();
    m_platform.NoticeBox(std::string(text::kNewVersionFound), std::string(text::kAttention),
                         [answer](bool ok) { answer->set_value(ok); });
    // Blocks until the callback has answered.
    return confirmed.get();
}

void PlatformUpdatePrompt::OpenPage(const std::string& url) {
    m_platform.ShellOpen(url);
}

void StartUpdateCheckThread(Platform& platform, const std::string& url) {
    // The address is copied for the thread, but the platform is held by reference and must outlive
    // it.
    platform.StartThread([&platform, url] {
        PlatformUpdatePrompt prompt(platform);
        UpdateCheckThread(url, prompt);
    });
}

}  // namespace ferlo::core
