#pragma once

#include "components/WebBrowserControl.h"

#include <QElapsedTimer>
#include <QTimer>

class QWebEngineView;

namespace mivona {

class ShellService;

// The web-browser view over Qt WebEngine. The program's own new windows (a
// "navOpenInNewWindow" navigation) open in the desktop's browser through the
// shell service; so does a new window a page asks for (a link with a target,
// window.open), but only one per click or key of the member on the view and
// only for http and https. A page's JavaScript dialogs and file pickers never
// show. A page whose process grows past a bound is stopped, and the view
// shows the program's own page there.
class WebEngineBrowser final : public WebBrowserControl {
    Q_OBJECT
public:
    WebEngineBrowser(QWidget *window, ShellService *shell);

    QWidget *widget() const override;
    void Navigate(const QString &url, const QString &flags = {}, const QString &targetFrameName = {}) override;
    void documentText(std::function<void(const QString &)> done) override;
    QString LocationURL() const override;
    QString NavigationInitiator() const override;
    void setBackColor(const QColor &color) override;

    QWebEngineView *view() const { return m_view; }

    // The resident memory a render process of the views may hold before it
    // is ended and its pages stopped (1 GiB unless set).
    static void setRendererMemoryBound(qint64 bytes);

private:
    void askWhetherReady(bool loadEnded);
    void documentReady(const QUrl &url);

    // How often a loading page is asked whether its document is there.
    static constexpr int ReadyPollMs = 25;
    static constexpr qint64 StaleAskMs = 2000;

    QWebEngineView *m_view;
    ShellService *m_shell;
    QTimer m_readyPoll;
    bool m_loading = false;
    bool m_asking = false; // one question at a time, however busy the page
    QElapsedTimer m_askedAt;
    quint64 m_load = 0;         // loads started so far
    quint64 m_reportedLoad = 0; // the load during which a document said it is there
};

} // namespace mivona
