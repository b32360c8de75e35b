#pragma once

#include "browse/BrowserWindow.h"

#include <QList>

namespace mivona {

class ImageControl;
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
    QList<ImageControl *> imgB; // play, stop, collapse

    // Centred under the main window, 3800 twips (at its scale) below its top.
    void placeUnderMain();

    void TreeView1_NodeClick(TreeNode *Node);
    void TreeView1_DblClick();
    void imgB_Click(int Index);

    // The key of the programme clicked last; empty after a click on a
    // category and at load.
    const QString &selectedKey() const { return Sel_Key; }

private:
    QString Sel_Key;
};

} // namespace mivona
