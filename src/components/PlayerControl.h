#pragma once

#include "components/ControlBase.h"
#include "components/SourceOrigin.h"

#include <QString>

namespace mivona {

// What the two player controls have in common, so that a window can treat
// its players alike. Each control keeps its own members; these verbs are
// spelled out in terms of them, once per control.
class PlayerControl : public ControlBase {
    Q_OBJECT
public:
    using ControlBase::ControlBase;

    // Whether what plays has a picture (sound alone has none).
    virtual bool showsPicture() const = 0;
    // Where the next source comes from: what it and its playlists may name follows it.
    // The service, until told otherwise.
    virtual void setSourceOrigin(SourceOrigin origin) = 0;
    // Opens `source` (from `origin`) and starts it, each control its own way.
    virtual void playSource(const QString &source, SourceOrigin origin) = 0;
    // Whether the control's play state is its "playing".
    virtual bool isPlaying() const = 0;
    // Shows the video full screen until the member leaves it.
    virtual void enterFullScreen() = 0;
};

} // namespace mivona
