/*
 * Runs an update check on its own thread, which blocks on a future while the user answers a notice
 * box.
 */
#include "ui/update_prompt.h"

#include <QString>
#include <future>
#include <memory>

#include "ui/platform.h"

namespace ferlo {

bool GuiUpdatePrompt::ShowNewVersionFound() {
    // Shared with the callback, so the promise outlives this function if get() returns before
    // set_value has finished.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> confirmed = answer->get_future();
    m_platform.NoticeBox(QStringLiteral("New Version Found."), QStringLiteral("Attention"),
                         [answer](bool ok) { answer->set_value(ok); });
    return confirmed.get();
}

void GuiUpdatePrompt::OpenPage(const std::string& url) {
    m_platform.ShellOpen(QString::fromStdString(url));
}

void StartUpdateCheckThread(Platform& platform, const std::string& url) {
    // The url is copied for the thread, but platform is held by reference and must outlive it.
    platform.StartThread([&platform, url] {
        GuiUpdatePrompt prompt(platform);
        UpdateCheckThread(url, prompt);
    });
}

}  // namespace ferlo
