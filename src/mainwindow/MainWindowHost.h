#pragma once

#include "components/PlayRequest.h"

#include <QString>

namespace mivona {

class FormWindow;

// What the other windows use of the main window: where it stands (they are
// placed around it), its layout scale, the programme title the browser
// windows carry, what plays, the play dispatcher and its view modes. A
// window reaches it through Forms::mainWindow() and names nothing else of
// the main window.
class MainWindowHost {
public:
    // The main window itself: its place and size in twips, show and hide.
    virtual FormWindow &form() = 0;

    // Every play request ends here: the source, the player that plays it,
    // its content mark, and where the source came from (only the member's
    // own choices may name local files).
    virtual void PlayCH(const PlayRequest &request) = 0;
    // Lays the main window and the windows it carries out for the scale.
    virtual void FormReSize(float scaleF) = 0;
    // Full screen for the player that shows.
    virtual void imgFull_Click() = 0;

    // Always-on-top is on (its button reads "보통").
    virtual bool isAlwaysOnTop() const = 0;
    // Only the caption strip shows (its button reads "원래대로").
    virtual bool isCompactView() const = 0;

    // The layout scale, 1 at start.
    float Scale_pre = 1.0f;
    // The content mark of the last play request.
    ContentMark str라티 = ContentMark::None;
    // The source of the last play request.
    QString lastSource;
    // The programme title the browser and the compact bar show; it carries
    // the title across their closing and reopening.
    QString Ch_String;

protected:
    ~MainWindowHost() = default;
};

} // namespace mivona
