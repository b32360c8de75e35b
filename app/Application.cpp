#include "Application.h"

#include <QDir>

namespace mivona {

QString programTitle()
{
    return QStringLiteral("Mivona");
}

Application::Application(const Settings &settings)
    : m_platform(programTitle(), settings.dataFile(QStringLiteral("/.lock")))
{
    QDir().mkpath(settings.dataDir);
    m_context.settings = settings;
    m_context.platform = m_platform.platform();
    m_components = std::make_unique<RealComponents>(settings, m_context.platform);
    m_context.components = m_components.get();
    m_forms = std::make_unique<Forms>(m_context);
}

Application::~Application()
{
    // Windows first: they hold components that use the platform services.
    m_forms.reset();
}

} // namespace mivona
