#include "browse/frmDown.h"

#include "browse/TreeView.h"
#include "components/ComponentFactory.h"
#include "components/WebBrowserControl.h"
#include "mainwindow/Context.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/MainWindowHost.h"
#include "mainwindow/WindowOrder.h"
#include "platform/Platform.h"
#include "remote/RemotePanel.h"

#include <QLabel>

namespace mivona {

namespace {

// Only a web address of the service's link list goes to the desktop's
// opener: a path or another scheme there could start a program.
bool isWebAddress(const QString &key)
{
    return key.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || key.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

} // namespace

frmDown::frmDown(Forms &forms)
    // The title at 200, 3345 twips, over the dark strip.
    : BrowserWindow(forms, Form::frmDown, QStringLiteral(":/skins/frmDown.svg"), QStringLiteral("imgMain"), QPoint(13, 223)),
      TreeView1(new TreeView(this)), WebBrowser1(context().components->createWebBrowser(this))
{
    Move(0, 0, 4365, 3720);
    imgMain()->Move(0, 0, 290, 247);
    // The window is a pixel wider and taller than its skin.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0x14, 0x1b, 0x38));
    setPalette(palette);
    setAutoFillBackground(true);

    // The tree and the web view share the white content area.
    TreeView1->setGeometry(4, 4, 283, 213);
    TreeView1->setImageList(treeIcons());
    WebBrowser1->move(4, 4);
    WebBrowser1->setWidth(283);
    WebBrowser1->setHeight(213);
    WebBrowser1->setVisible(false);

    addButtonFaces({{QStringLiteral(":/skins/down_imgB0.svg"), QStringLiteral("재생"), QRect(2835, 3465, 450, 120)},
                           {QStringLiteral(":/skins/down_imgB1.svg"), QStringLiteral("정지"), QRect(3405, 3465, 390, 120)},
                           {QStringLiteral(":/skins/down_imgB2.svg"), QStringLiteral("창닫기"), QRect(3930, 3465, 240, 120)}});
    connect(TreeView1, &TreeView::NodeClick, this, &frmDown::TreeView1_NodeClick);
    connect(TreeView1, &TreeView::DblClick, this, &frmDown::TreeView1_DblClick);
}

void frmDown::Form_Load()
{
    BrowserWindow::Form_Load();
    placeUnderMain();
    Sel_Key.clear();
}

void frmDown::placeUnderMain()
{
    MainWindowHost *host = forms().mainWindow();
    const FormWindow &main = host->form();
    Move(main.Width() / 2 + main.Left() - Width() / 2, main.Top() + 3800 * host->Scale_pre);
}

void frmDown::TreeView1_NodeClick(TreeNode *Node)
{
    if (TreeView1->tag(Node) == QLatin1String("1")) {
        Sel_Key.clear();
        return;
    }
    showTitle(forms(), TreeView1->text(Node));
    Sel_Key = TreeView1->key(Node);
}

void frmDown::TreeView1_DblClick()
{
    if (forms().remotePanel()->Ch_Num == 4) {
        if (Sel_Key.isEmpty() || !isWebAddress(Sel_Key))
            return;
        if (ShellService *shell = context().platform.shell)
            shell->open(Sel_Key);
        return;
    }
    // The source, then the player kind and the content mark: a key too
    // short to split plays nothing.
    if (Sel_Key.size() < 2)
        return;
    QString source = Sel_Key.left(Sel_Key.size() - 2);
    QString kind = Sel_Key.mid(Sel_Key.size() - 2, 1);
    QString mark = Sel_Key.right(1);
    forms().mainWindow()->PlayCH(source, kind, mark);
}

void frmDown::thirdButton_Click()
{
    MainWindowHost *host = forms().mainWindow();
    host->Ch_String = Text1->text();
    Unload();
    const FormWindow &main = host->form();
    FormWindow *bar = reach(Form::frmDown2);
    bar->Move(main.Width() / 2 + main.Left() - bar->Width() / 2, main.Top() + 3840 * host->Scale_pre);
    bar->show();
    if (host->isAlwaysOnTop())
        SetWindowPos(bar, InsertAfter::Topmost);
}

} // namespace mivona
