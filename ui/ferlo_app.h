#pragma once
// The application object: runs the main window modally; the program ends when it closes.

namespace ferlo {

class Platform;

class CFerloApp {
  public:
    explicit CFerloApp(Platform& platform) : m_platform(platform) {}

    // Runs the main window; false: the program ends once the window has closed.
    bool InitInstance();

  private:
    Platform& m_platform;
};

}  // namespace ferlo
