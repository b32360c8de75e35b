#include "Application.h"

#include "desktop/MediaSession.h"
#include "desktop/Mpris.h"
#include "desktop/ScreenKeeper.h"
#include "mainwindow/frmMain1.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QTimer>

#include <utility>

namespace mivona {

QString programTitle() { return QStringLiteral("Mivona"); }

Application::Application(const Settings &settings)
    : m_platform(programTitle(), settings.dataFile(QStringLiteral("/.lock")))
{
    platform::makePrivateFolder(settings.dataDir);
    m_context.settings = settings;
    m_context.platform = m_platform.platform();
    m_components = std::make_unique<RealComponents>(settings, m_context.platform);
    m_context.components = m_components.get();
    m_forms = std::make_unique<Forms>(m_context);
    m_session = new MediaSession(*m_forms, [this] { end(); });
    new Mpris(*m_session, QDBusConnection::sessionBus());
    new ScreenKeeper(*m_forms, *m_session, QDBusConnection::sessionBus());
    // Files named on the command line open once the main window is up
    // (after the login, if one is asked for), as the pad's dialog would.
    if (!settings.files.isEmpty()) {
        QObject::connect(m_forms.get(), &Forms::loaded, m_session,
                         [session = m_session, files = settings.files](Form form) mutable {
                             if (form != Form::frmMain1 || files.isEmpty())
                                 return;
                             const QStringList now = std::exchange(files, {});
                             // After the main window's own start has run.
                             QTimer::singleShot(0, session, [session, now] { session->openFiles(now); });
                         });
    }
}

void Application::end()
{
    if (m_forms->isLoaded(Form::frmMain1))
        m_forms->frmMain1()->imgEnd_Click();
    else
        m_forms->End();
}

Application::~Application()
{
    // Windows first: they hold components that use the platform services.
    m_forms.reset();
}

} // namespace mivona
