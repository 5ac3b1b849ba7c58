#pragma once
// The platform layer of the Qt windows: the window logic's platform (ui/core/platform.h) and,
// for the Qt dialogs, their modal run. The program uses QtPlatform; the tests put a scripted
// platform in its place.

#include <QBasicTimer>
#include <QString>
#include <string>
#include <string_view>

#include "ui/core/platform.h"

class QDialog;
class QObject;

namespace ferlo {

// Results of a modal run, as the platform's dialogs give them.
enum ModalResult : int { kModalCancel = 0, kModalOk = 1 };

class Platform : public core::Platform {
  public:
    // Runs a prepared dialog modally; kModalOk or kModalCancel.
    virtual int RunModal(QDialog& dialog) = 0;
};

// The window logic's UTF-8 texts and Qt's.
inline QString ToQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string ToUtf8(const QString& text) {
    return text.toStdString();
}

// The caption of the windows' message boxes: the executable's file name without extension.
QString ApplicationCaption();

// A window timer: ticks arrive as timer events on the window's thread.
class WindowTimer {
  public:
    void Set(QObject* window, int periodMs) { m_timer.start(periodMs, window); }
    void Kill() { m_timer.stop(); }
    bool IsActive() const { return m_timer.isActive(); }
    bool Owns(int timerId) const { return m_timer.timerId() == timerId; }

  private:
    QBasicTimer m_timer;
};

}  // namespace ferlo
