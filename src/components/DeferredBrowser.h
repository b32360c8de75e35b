#pragma once

#include "components/WebBrowserControl.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QTimer;

#include <functional>

namespace mivona {

class ShellService;

// A web view that is made on its first page shown in place: until then it
// is an empty widget that takes the view's place, size and visibility, and
// a page asked for in a new window goes to the desktop's browser without
// any view being made. A window that only hands addresses to the desktop
// (the logo, the terms) never starts a browser engine.
//
// Making the first view starts the engine, which holds the UI thread for a
// moment: a page asked for while windows are going up on the screen is
// asked for once they have painted (at most MaxPaintWaitMs later).
class DeferredBrowser final : public WebBrowserControl {
    Q_OBJECT
public:
    using Maker = std::function<WebBrowserControl *(QWidget *window)>;

    DeferredBrowser(QWidget *window, ShellService *shell, Maker make);

    QWidget *widget() const override;
    void Navigate(const QString &url, const QString &flags = {}, const QString &targetFrameName = {}) override;
    void documentText(std::function<void(const QString &)> done) override;
    QString LocationURL() const override;
    QString NavigationInitiator() const override;
    void setBackColor(const QColor &color) override;

    // Whether the real view has been made.
    bool isMade() const { return m_view != nullptr; }

    static constexpr int MaxPaintWaitMs = 300;

private:
    WebBrowserControl *view();
    void navigateWhenPainted(const QString &url);

    QWidget *m_window;
    ShellService *m_shell;
    Maker m_make;
    QPointer<QWidget> m_stand;
    QPointer<WebBrowserControl> m_view;
    QColor m_backColor;
    QString m_pendingUrl; // asked for while windows go up
    QPointer<QTimer> m_paintWait;
    QElapsedTimer m_paintWaited;
};

} // namespace mivona
