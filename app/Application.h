#pragma once

#include "components/RealComponents.h"
#include "mainwindow/Context.h"
#include "mainwindow/Forms.h"
#include "platform/QtPlatform.h"

#include <memory>

namespace mivona {

// Builds and wires the real program: the platform services, the real
// components, the context and the window registry.
class Application {
public:
    explicit Application(const Settings &settings);
    ~Application();

    Forms &forms() { return *m_forms; }
    // Ends the program as the main window's exit button does (the keyboard
    // hook removed, the working playlist deleted); before the main window
    // exists, as the login window's quit button does.
    void end();
    Context &context() { return m_context; }

private:
    QtPlatform m_platform;
    Context m_context;
    std::unique_ptr<RealComponents> m_components;
    std::unique_ptr<Forms> m_forms;
    // The desktop's media controls; owned by the window registry.
    class MediaSession *m_session = nullptr;
};

// The program's title, used by its message boxes.
QString programTitle();

} // namespace mivona
