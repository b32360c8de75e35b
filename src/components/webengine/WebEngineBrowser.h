#pragma once

#include "components/WebBrowserControl.h"

class QWebEngineView;

namespace mivona {

class ShellService;

// The web-browser view over Qt WebEngine. Pages that ask for a new window
// (a "navOpenInNewWindow" navigation, a link with a target, window.open)
// open in the desktop's browser through the shell service.
class WebEngineBrowser final : public WebBrowserControl {
    Q_OBJECT
public:
    WebEngineBrowser(QWidget *window, ShellService *shell);

    QWidget *widget() const override;
    void Navigate(const QString &url, const QString &flags = {},
                  const QString &targetFrameName = {}) override;
    void documentText(std::function<void(const QString &)> done) override;
    QString LocationURL() const override;

    QWebEngineView *view() const { return m_view; }

private:
    QWebEngineView *m_view;
    ShellService *m_shell;
};

} // namespace mivona
