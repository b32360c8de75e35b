#pragma once

#include <QtGlobal>

namespace mivona {

class FormWindow;

// What the other windows use of the remote-control panel: the current
// category, the category buttons, and the panel's mute pair (the hotkeys
// press them). A window reaches it through Forms::remotePanel().
class RemotePanel {
public:
    // The panel itself: its place, show and hide.
    virtual FormWindow &form() = 0;
    // Fills the programme browser with a category: a page of the service
    // or the tree built from its menu and list pages.
    virtual void imgCN_Click(qint16 Index) = 0;
    virtual void imgVolOn_Click() = 0;  // mute
    virtual void imgVolOff_Click() = 0; // sound on again

    // The category (or list mode) that is current; 4 is the links.
    qint16 Ch_Num = 0;

protected:
    ~RemotePanel() = default;
};

} // namespace mivona
