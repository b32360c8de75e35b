#include "mainwindow/Forms.h"

#include "mainwindow/FormWindow.h"

namespace mivona {

QString formName(Form form)
{
    static const char *const names[FormCount] = {
        "frmspl", "frmLoding", "frmLogin", "frmMain1", "frmWM",   "frmRP",
        "frmWeb", "frmRemocon", "frmDown", "frmDown2", "frmJuke", "frmList",
    };
    return QString::fromLatin1(names[static_cast<int>(form)]);
}

Forms::Forms(Context &context) : m_context(context) {}

Forms::~Forms()
{
    destroyAll();
}

void Forms::setFactory(Form form, Factory factory)
{
    m_factories[static_cast<size_t>(form)] = std::move(factory);
}

FormWindow *Forms::window(Form form)
{
    const auto i = static_cast<size_t>(form);
    if (m_windows[i])
        return m_windows[i].data();
    if (!m_factories[i])
        return nullptr;
    FormWindow *w = m_factories[i](*this);
    if (!w)
        return nullptr;
    // Registered before its load step runs, so the load step (and whatever
    // it touches) finds this same window.
    m_windows[i] = w;
    w->setObjectName(formName(form));
    w->setWindowRole(formName(form));
    w->Form_Load();
    emit loaded(form);
    return m_windows[i].data();
}

bool Forms::isLoaded(Form form) const
{
    return !m_windows[static_cast<size_t>(form)].isNull();
}

void Forms::unload(Form form)
{
    const auto i = static_cast<size_t>(form);
    QPointer<FormWindow> w = m_windows[i];
    if (!w)
        return;
    m_windows[i] = nullptr;
    w->Form_Unload();
    if (w) {
        w->hide();
        // Deferred: the window may be unloading itself from one of its own
        // handlers. A touch from now on creates a new one.
        w->deleteLater();
    }
    emit unloaded(form);
}

void Forms::destroyAll()
{
    for (auto &w : m_windows) {
        if (w)
            delete w.data();
        w = nullptr;
    }
}

} // namespace mivona
