#include "mainwindow/Forms.h"

#include "browse/frmDown.h"
#include "browse/frmDown2.h"
#include "jukebox/frmJuke.h"
#include "jukebox/frmList.h"
#include "mainwindow/FormWindow.h"
#include "mainwindow/frmMain1.h"
#include "playback/KeyHook.h"
#include "playback/frmRP.h"
#include "playback/frmWM.h"
#include "playback/frmWeb.h"
#include "remote/frmRemocon.h"
#include "startup/frmLoding.h"
#include "startup/frmLogin.h"
#include "startup/frmspl.h"

#include <QApplication>

namespace mivona {

QString formName(Form form)
{
    static const char *const names[FormCount] = {
        "frmspl", "frmLoding",  "frmLogin", "frmMain1", "frmWM",   "frmRP",
        "frmWeb", "frmRemocon", "frmDown",  "frmDown2", "frmJuke", "frmList",
    };
    return QString::fromLatin1(names[static_cast<int>(form)]);
}

namespace {
template <typename T>
Forms::Factory factoryOf()
{
    return [](Forms &forms) -> FormWindow * { return new T(forms); };
}
} // namespace

Forms::Forms(Context &context) : m_context(context), m_keyHook(std::make_unique<KeyHook>(*this))
{
    setFactory(Form::frmspl, factoryOf<class frmspl>());
    setFactory(Form::frmLoding, factoryOf<class frmLoding>());
    setFactory(Form::frmLogin, factoryOf<class frmLogin>());
    setFactory(Form::frmMain1, factoryOf<class frmMain1>());
    setFactory(Form::frmWM, factoryOf<class frmWM>());
    setFactory(Form::frmRP, factoryOf<class frmRP>());
    setFactory(Form::frmWeb, factoryOf<class frmWeb>());
    setFactory(Form::frmRemocon, factoryOf<class frmRemocon>());
    setFactory(Form::frmDown, factoryOf<class frmDown>());
    setFactory(Form::frmDown2, factoryOf<class frmDown2>());
    setFactory(Form::frmJuke, factoryOf<class frmJuke>());
    setFactory(Form::frmList, factoryOf<class frmList>());
}

Forms::~Forms()
{
    m_keyHook->remove();
    destroyAll();
}

void Forms::cancelAllTasks()
{
    for (auto &w : m_windows) {
        if (w)
            w->endTasks();
    }
}

class frmspl *Forms::frmspl() { return get<class frmspl>(Form::frmspl); }
class frmLoding *Forms::frmLoding() { return get<class frmLoding>(Form::frmLoding); }
class frmLogin *Forms::frmLogin() { return get<class frmLogin>(Form::frmLogin); }
class frmMain1 *Forms::frmMain1() { return get<class frmMain1>(Form::frmMain1); }
class frmWM *Forms::frmWM() { return get<class frmWM>(Form::frmWM); }
class frmRP *Forms::frmRP() { return get<class frmRP>(Form::frmRP); }
class frmWeb *Forms::frmWeb() { return get<class frmWeb>(Form::frmWeb); }
class frmRemocon *Forms::frmRemocon() { return get<class frmRemocon>(Form::frmRemocon); }
class frmDown *Forms::frmDown() { return get<class frmDown>(Form::frmDown); }
class frmDown2 *Forms::frmDown2() { return get<class frmDown2>(Form::frmDown2); }
class frmJuke *Forms::frmJuke() { return get<class frmJuke>(Form::frmJuke); }

MainWindowHost *Forms::mainWindow() { return frmMain1(); }

RemotePanel *Forms::remotePanel() { return frmRemocon(); }

JukeboxHost *Forms::jukebox() { return frmJuke(); }

BrowserHost *Forms::browser() { return frmDown(); }

void Forms::installKeyHook() { m_keyHook->install(); }

void Forms::removeKeyHook() { m_keyHook->remove(); }

void Forms::End()
{
    if (m_ended)
        return;
    m_ended = true;
    // Every fetch and dialog ends now, while every window is still there
    // for what their tasks do as they end.
    cancelAllTasks();
    for (auto &w : m_windows) {
        if (w)
            w->hide();
    }
    emit ended();
    QCoreApplication::exit(0);
}

void Forms::setFactory(Form form, Factory factory) { m_factories[static_cast<size_t>(form)] = std::move(factory); }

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

bool Forms::isLoaded(Form form) const { return !m_windows[static_cast<size_t>(form)].isNull(); }

FormWindow *Forms::ifLoaded(Form form) const { return m_windows[static_cast<size_t>(form)].data(); }

bool Forms::isShown(Form form) const
{
    const FormWindow *w = ifLoaded(form);
    return w && w->isVisible();
}

void Forms::unload(Form form)
{
    const auto i = static_cast<size_t>(form);
    QPointer<FormWindow> w = m_windows[i];
    if (!w)
        return;
    m_windows[i] = nullptr;
    // What the window awaits goes with it: no reply reaches a gone window.
    w->endTasks();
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
    cancelAllTasks();
    for (auto &w : m_windows) {
        if (w)
            delete w.data();
        w = nullptr;
    }
}

} // namespace mivona
