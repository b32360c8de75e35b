#pragma once

#include "browse/BrowserWindow.h"

#include <QList>

namespace mivona {

class TreeNode;
class TreeView;
class WebBrowserControl;

// The programme browser under the main window: the category tree or a
// page of the service (one at a time, on the same rectangle), the current
// programme's title, play, stop and collapse into the compact bar.
class frmDown final : public BrowserWindow {
    Q_OBJECT
public:
    explicit frmDown(Forms &forms);
    void Form_Load() override;

    TreeView *TreeView1;
    WebBrowserControl *WebBrowser1;

    // Centred under the main window, 3800 twips (at its scale) below its top.
    void placeUnderMain();

    void TreeView1_NodeClick(TreeNode *Node);
    void TreeView1_DblClick();

    // The key of the programme clicked last; empty after a click on a
    // category and at load.
    const QString &selectedKey() const { return Sel_Key; }

protected:
    // Collapse into the compact bar, keeping the title.
    void thirdButton_Click() override;

private:
    QString Sel_Key;
};

} // namespace mivona
