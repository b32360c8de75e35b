#pragma once

#include "components/ControlBase.h"

#include <QColor>

#include <functional>

namespace mivona {

// The embedded web-browser view.
class WebBrowserControl : public ControlBase {
    Q_OBJECT
public:
    using ControlBase::ControlBase;

    // Flags "navOpenInNewWindow" (or a target frame "_BLANK") opens the page
    // in the desktop's browser and leaves this view as it is.
    virtual void Navigate(const QString &url, const QString &flags = {}, const QString &targetFrameName = {}) = 0;
    // The outerHTML of the top-level document's root element, delivered to
    // `done` later on the UI thread ("" when there is no document).
    virtual void documentText(std::function<void(const QString &)> done) = 0;
    virtual QString LocationURL() const = 0;
    // The page that started the navigation that completed last: "" when the
    // member did (a click or a key on the view moments before) or the
    // program did (Navigate); else the address of the page whose script,
    // form or redirect led there.
    virtual QString NavigationInitiator() const { return {}; }
    // The colour the view shows where its page has not painted yet (and
    // under a page that paints no background of its own).
    virtual void setBackColor(const QColor &) {}

signals:
    // Once for each top-level navigation, as soon as its document is there
    // (parsed and its scripts run), whether or not its pictures and frames
    // have all come.
    void NavigateComplete2(const QString &url);
};

} // namespace mivona
