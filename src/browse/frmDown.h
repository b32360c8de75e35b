#pragma once

#include "browse/BrowserHost.h"
#include "browse/BrowserWindow.h"

#include <QList>

#include <memory>

namespace mivona {

class InternetTransfer;
class TreeNode;
class TreeView;
class WebBrowserControl;

// The programme browser under the main window: the category tree or a
// page of the service (one at a time, on the same rectangle), the current
// programme's title, play, stop and collapse into the compact bar.
class frmDown final : public BrowserWindow, public BrowserHost {
    Q_OBJECT
public:
    explicit frmDown(Forms &forms);
    ~frmDown() override;
    void Form_Load() override;

    TreeView *TreeView1;
    WebBrowserControl *WebBrowser1;

    FormWindow &form() override { return *this; }
    void placeUnderMain() override;
    void showPage(const QString &url) override;
    void startTree() override;
    void addTreeCategories(const QStringList &names) override;
    void addTreeProgrammes(const QList<categories::ProgrammeRecord> &records, int image, int selectedImage) override;
    void showTree(bool listTooLarge) override;
    void endTreeLoad() override;

    void TreeView1_NodeClick(TreeNode *Node);
    void TreeView1_DblClick();
    // A page of the service shown: the command it carries is carried out.
    void WebBrowser1_NavigateComplete2(const QString &URL);
    // The commands of a document's text (the page at `url`): only a page of
    // the service's own origin gives any.
    void runCommands(const QString &url, const QString &document);

    // The window's own internet transfer, for the command pages (made on
    // first use).
    InternetTransfer &Inet1();

    // The key of the programme clicked last; empty after a click on a
    // category and at load.
    const QString &selectedKey() const { return Sel_Key; }

    // A list load of a command page runs (closing the jukebox ends it).
    void listLoadStarted() { m_loadingLists = true; }
    void listLoadEnded() { m_loadingLists = false; }

protected:
    // Collapse into the compact bar, keeping the title.
    void thirdButton_Click() override;

private:
    // The commands of one page, with the replies they wait for.
    Task<> carryOut(QString document);

    QString Sel_Key;
    bool m_loadingLists = false;
    QString m_commandPage; // the document whose commands run last

    std::unique_ptr<InternetTransfer> m_inet;
};

} // namespace mivona
