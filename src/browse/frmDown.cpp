#include "browse/frmDown.h"

#include "browse/LinkCommands.h"
#include "browse/TreeView.h"
#include "components/ComponentFactory.h"
#include "components/InternetTransfer.h"
#include "components/WebBrowserControl.h"
#include "components/curl/CurlTransfer.h" // originOf
#include "jukebox/Categories.h"
#include "jukebox/JukeboxHost.h"
#include "mainwindow/BusyPointer.h"
#include "mainwindow/Context.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/MainLayout.h"
#include "mainwindow/MainWindowHost.h"
#include "mainwindow/WindowOrder.h"
#include "platform/Platform.h"
#include "remote/RemotePanel.h"

#include <QLabel>
#include <QPointer>

namespace mivona {

using categories::Category;

namespace {

// The tag of a category's node in the tree.
const QString CategoryTag = QStringLiteral("1");

// Only a web address of the service's link list goes to the desktop's
// opener: a path or another scheme there could start a program.
bool isWebAddress(const QString &key)
{
    return key.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || key.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// What a command page does to the program, through the windows' seams. It
// lives in the task that carries the commands out, which the browser ends
// when it goes.
class BrowserLinkHost final : public links::LinkHost {
public:
    explicit BrowserLinkHost(frmDown &down) : m_down(down), m_forms(down.forms()) {}

    Task<QString> fetch(QString pathAndQuery) override
    {
        const BusyPointer busy(m_down.WebBrowser1->widget());
        const FetchResult reply = co_await m_down.Inet1().OpenURL(m_down.context().settings.service + pathAndQuery);
        co_return reply.ok ? reply.text : QString();
    }
    void playCH(const PlayRequest &request) override { m_forms.mainWindow()->PlayCH(request); }
    void openJukeboxList(qint16 chNum, const QString &listFile, const QString &caption) override
    {
        m_forms.remotePanel()->Ch_Num = chNum;
        JukeboxHost *juke = m_forms.jukebox();
        juke->OpenList(listFile);
        juke->form().setWindowTitle(caption);
        // The rest of the load fills this jukebox and no other: one made
        // anew after the member closed this one is not touched.
        m_jukebox = juke;
        m_jukeboxWindow = &juke->form();
        m_listsOpened = juke->listsOpened();
        m_down.listLoadStarted();
    }
    void showJukeboxIfHidden() override
    {
        if (m_jukeboxWindow && !m_jukeboxWindow->isVisible())
            m_jukeboxWindow->show();
    }
    void addJukeboxEntry(const QString &key, const QString &text) override
    {
        if (m_jukeboxWindow)
            m_jukebox->addEntry(key, text);
    }
    void writeJukeboxList() override
    {
        if (m_jukeboxWindow)
            m_jukebox->WriteList();
    }
    bool jukeboxFull() override { return m_jukeboxWindow && m_jukebox->isFull(); }
    bool listStillShown() override { return m_jukeboxWindow && m_jukebox->listsOpened() == m_listsOpened; }
    void showListProgress(int current, int total) override
    {
        if (m_jukeboxWindow)
            m_jukebox->showLoadProgress(current, total);
    }
    void endListProgress() override
    {
        if (m_jukeboxWindow)
            m_jukebox->showLoadProgress(0, 0);
        m_down.listLoadEnded();
    }
    void setTitles(const QString &title) override { BrowserWindow::showTitle(m_forms, title); }
    void navigate(const QString &path) override
    {
        m_down.WebBrowser1->Navigate(m_down.context().settings.service + path);
    }

private:
    frmDown &m_down;
    Forms &m_forms;
    JukeboxHost *m_jukebox = nullptr; // valid while m_jukeboxWindow is there
    QPointer<FormWindow> m_jukeboxWindow;
    int m_listsOpened = 0;
};

} // namespace

frmDown::frmDown(Forms &forms)
    // The title at 200, 3345 twips, over the dark strip.
    : BrowserWindow(forms, Form::frmDown, QStringLiteral(":/skins/frmDown.svg"), QStringLiteral("imgMain"),
                    QPoint(13, 223)),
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
    connect(WebBrowser1, &WebBrowserControl::NavigateComplete2, this, &frmDown::WebBrowser1_NavigateComplete2);
    // Closing the jukebox ends the list load that fills it: no further list
    // is asked for.
    connect(&forms, &Forms::unloaded, this, [this](Form form) {
        if (form == Form::frmJuke && m_loadingLists)
            tasks().cancel();
    });
}

frmDown::~frmDown() = default;

InternetTransfer &frmDown::Inet1()
{
    if (!m_inet)
        m_inet = context().components->createInternetTransfer();
    return *m_inet;
}

void frmDown::WebBrowser1_NavigateComplete2(const QString &URL)
{
    // The document's text comes later; the window may be gone by then.
    QPointer<frmDown> self(this);
    WebBrowser1->documentText([self, URL](const QString &document) {
        if (self)
            self->runCommands(URL, document);
    });
}

void frmDown::runCommands(const QString &url, const QString &document)
{
    // A page of any other site never plays, fetches or writes anything: the
    // page completed and the page shown when its text came are both the
    // service's.
    const QString service = originOf(context().settings.service);
    if (service.isEmpty() || originOf(url) != service || originOf(WebBrowser1->LocationURL()) != service)
        return;
    // Nor does a page of the service that another site sent the view to
    // (by its script, a form or a redirect): only the member, the program
    // or a page of the service may lead to one that carries commands.
    const QString initiator = WebBrowser1->NavigationInitiator();
    if (!initiator.isEmpty() && originOf(initiator) != service)
        return;
    // A page of commands replaces the commands still waiting for a reply
    // (the newest wins), but for the same page again (completed once more,
    // a frame of it): that one goes on. An ordinary page leaves them be.
    if (links::commandsOf(document).isEmpty())
        return;
    if (tasks().isBusy() && document == m_commandPage)
        return;
    m_commandPage = document;
    tasks().cancel();
    tasks().start(carryOut(document));
}

Task<> frmDown::carryOut(QString document)
{
    BrowserLinkHost host(*this);
    co_await links::dispatch(std::move(document), host,
                             QStringLiteral("mms://") + context().settings.musicHost + QStringLiteral("/music/"),
                             context().settings.codePage);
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
    const QPointF at = mainlayout::browserPlace(QRectF(main.Left(), main.Top(), main.Width(), main.Height()), Width(),
                                                host->Scale_pre);
    Move(at.x(), at.y());
}

void frmDown::showPage(const QString &url)
{
    TreeView1->hide();
    WebBrowser1->setVisible(true);
    WebBrowser1->Navigate(url);
}

void frmDown::startTree()
{
    WebBrowser1->setVisible(false);
    TreeView1->clearNodes();
    TreeView1->setLoading(true);
}

void frmDown::addTreeCategories(const QStringList &names)
{
    TreeView1->beginUpdate();
    for (const QString &name : names) {
        TreeView1->add(QString(), name, name, 1, 2);
        // A category's node: a click on it selects no programme.
        if (TreeNode *node = TreeView1->node(name))
            TreeView1->setTag(node, CategoryTag);
    }
    TreeView1->endUpdate();
}

void frmDown::addTreeProgrammes(const QList<categories::ProgrammeRecord> &records, int image, int selectedImage)
{
    TreeView1->beginUpdate();
    for (const categories::ProgrammeRecord &record : records) {
        // Only the node this record made takes its key: a record that adds
        // nothing (no such category, a title already there) may not re-key
        // the node of that title, a category or another programme.
        if (TreeNode *node = TreeView1->add(record.parent, record.title, record.title, image, selectedImage))
            TreeView1->setKey(node, record.key);
    }
    TreeView1->endUpdate();
}

void frmDown::showTree(bool listTooLarge)
{
    // A list over its cap is dropped whole: the member is told, rather
    // than left with categories that seem empty.
    if (listTooLarge)
        TreeView1->showNotice(TreeView::ListTooLargeText());
    TreeView1->show();
}

void frmDown::endTreeLoad() { TreeView1->setLoading(false); }

void frmDown::TreeView1_NodeClick(TreeNode *Node)
{
    if (TreeView1->tag(Node) == CategoryTag) {
        Sel_Key.clear();
        return;
    }
    showTitle(forms(), TreeView1->text(Node));
    Sel_Key = TreeView1->key(Node);
}

void frmDown::TreeView1_DblClick()
{
    if (categories::ofNumber(forms().remotePanel()->Ch_Num) == Category::Links) {
        if (Sel_Key.isEmpty() || !isWebAddress(Sel_Key))
            return;
        if (ShellService *shell = context().platform.shell)
            shell->open(Sel_Key);
        return;
    }
    // The source, then the player kind and the content mark: a key that
    // names no player plays nothing.
    if (const std::optional<PlayRequest> request = requestOfKey(Sel_Key, SourceOrigin::Service))
        forms().mainWindow()->PlayCH(*request);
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
