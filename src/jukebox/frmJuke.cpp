#include "jukebox/frmJuke.h"

#include "browse/BrowserWindow.h"
#include "browse/TreeView.h"
#include "components/MediaPlayerControl.h"
#include "jukebox/Categories.h"
#include "jukebox/ListFile.h"
#include "jukebox/MusicLibrary.h"
#include "jukebox/Stir.h"
#include "mainwindow/Context.h"
#include "mainwindow/Geometry.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/MainWindowHost.h"
#include "mainwindow/WindowOrder.h"
#include "playback/PlayerWindow.h"
#include "remote/RemotePanel.h"

#include <QCheckBox>
#include <QCursor>
#include <QDateTime>
#include <QLabel>
#include <QPixmap>
#include <QRandomGenerator>

namespace mivona {

using categories::Category;

namespace {

struct ToolbarFace {
    int left, top, width, height; // the image, twips
    int hoverFrom, hoverTo;       // the hover area's x, twips; y is 570 to 765
    const char *toolTip;
};

const ToolbarFace Faces[8] = {
    {135, 510, 390, 300, 210, 465, "뮤직비디오"},
    {525, 525, 465, 300, 585, 885, "실시간음악"},
    {990, 510, 465, 300, 1020, 1380, "MP3"},
    {1530, 525, 450, 300, 1575, 1935, "MP3에서만 됩니다."},
    {1995, 525, 510, 300, 2055, 2415, "MP3에서만 됩니다."},
    {2475, 525, 480, 300, 2550, 2910, "리스트 전체 삭제"},
    {3090, 525, 480, 300, 3120, 3510, "재생"},
    {3555, 525, 465, 300, 3630, 3975, "종료"},
};

const QString OnlyMp3 = QStringLiteral("MP3에서만 됩니다.");

} // namespace

frmJuke::frmJuke(Forms &forms)
    : SkinnedWindow(forms, Form::frmJuke, QStringLiteral(":/skins/frmJuke.svg"), DragRule{true, false}),
      TreeView1(new TreeView(this)), Label1(new QLabel(this)), Check1(new QCheckBox(this)), Check2(new QCheckBox(this))
{
    setWindowTitle(QStringLiteral("Mivona 쥬크박스"));
    Move(0, 0, 4200, 5160);
    imgMain()->Move(0, 0, 281, 344);

    const QCursor hand(QPixmap(QStringLiteral(":/skins/pointer.svg")), 0, 0);
    QList<HighlightRect> rects;
    for (int i = 0; i < 8; ++i) {
        const ToolbarFace &f = Faces[i];
        ImageControl *c =
            addHighlight(QStringLiteral("Toolbar1(%1)").arg(i), QStringLiteral(":/skins/juke_Toolbar%1.svg").arg(i));
        using geometry::TwipsPerPixel;
        c->Move(f.left / TwipsPerPixel, f.top / TwipsPerPixel, f.width / TwipsPerPixel, f.height / TwipsPerPixel);
        c->setToolTipText(QString::fromUtf8(f.toolTip));
        c->setCursor(hand);
        connect(c, &ImageControl::Click, this, [this, i, c] {
            if (c->isEnabled())
                Toolbar1_Click(i);
        });
        Toolbar1.append(c);
        rects.append({QRectF(f.hoverFrom, 570, f.hoverTo - f.hoverFrom, 765 - 570), c});
    }
    setHighlightRects(rects);
    enableAdding(false);

    TreeView1->setGeometry(16, 96, 245, 227);
    TreeView1->setCheckboxes(true);
    TreeView1->setRootIsDecorated(false);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setGeometry(20, 68, 110, 15);
    Label1->setStyleSheet(QStringLiteral("color: #dfe6ff; background: transparent; font-size: 11px;"));
    const QString box = QStringLiteral("QCheckBox { background: transparent; }"
                                       "QCheckBox::indicator { width: 10px; height: 10px; border: 1px solid #7083c8; "
                                       "border-radius: 2px; background: #0b1128; }"
                                       "QCheckBox::indicator:hover { border-color: #c4f3ff; }"
                                       "QCheckBox::indicator:checked { background: qlineargradient(x1:0, y1:0, x2:1, "
                                       "y2:1, stop:0 #2ec3f5, stop:1 #7d56ea); }");
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setToolTip(QStringLiteral("반복"));
    Check1->setGeometry(156, 70, 14, 14);
    Check1->setStyleSheet(box);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check2->setToolTip(QStringLiteral("랜덤"));
    Check2->setGeometry(220, 70, 14, 14);
    Check2->setStyleSheet(box);

    // The program ends without closing its windows: the list shown is kept
    // all the same ("\playplay" goes with the program).
    connect(&forms, &Forms::ended, this, [this] {
        if (mayWriteListFile())
            jukebox::writeList(context().settings, entries(), shownNumber(), jukebox::Written::ListOnly);
    });

    connect(TreeView1, &TreeView::NodeClick, this, &frmJuke::TreeView1_NodeClick);
    connect(TreeView1, &TreeView::DblClick, this, &frmJuke::TreeView1_DblClick);
    connect(TreeView1, &TreeView::Click, this, &frmJuke::TreeView1_Click);
}

void frmJuke::Form_Load()
{
    const FormWindow &main = forms().mainWindow()->form();
    Move(main.Left() - Width() - 50, main.Top() + 700);
    SetWindowPos(this, InsertAfter::Topmost);
    SetRoundRegion(0, 0, 20, 20);
    // The list of the panel's category, if it has one.
    if (const QString name = categories::listFile(categories::ofNumber(forms().remotePanel()->Ch_Num)); !name.isEmpty())
        OpenList(name);
}

void frmJuke::Form_Unload() { WriteList(); }

void frmJuke::enableAdding(bool on)
{
    Toolbar1[3]->setEnabled(on);
    Toolbar1[4]->setEnabled(on);
    Toolbar1[3]->setToolTipText(on ? QStringLiteral("추가") : OnlyMp3);
    Toolbar1[4]->setToolTipText(on ? QStringLiteral("폴더추가") : OnlyMp3);
}

QList<jukebox::Entry> frmJuke::entries() const
{
    QList<jukebox::Entry> list;
    for (const TreeNode *node : TreeView1->roots())
        list.append({TreeView1->key(node), TreeView1->text(node)});
    return list;
}

void frmJuke::WriteList()
{
    // With no list shown there is no list file to write: the tree is no
    // list's, and would empty the one the panel names now.
    jukebox::writeList(context().settings, entries(), shownNumber(),
                       mayWriteListFile() ? jukebox::Written::ListAndPlaylist : jukebox::Written::PlaylistOnly);
}

void frmJuke::OpenList(const QString &name)
{
    // Switching keeps what the member did to the list shown, whoever
    // switches (a service command included).
    WriteList();
    TreeView1->clearNodes();
    forms().unload(Form::frmWM);
    forms().unload(Form::frmRP);
    m_listCategory = categories::ofListFile(name);
    ++m_listsOpened;
    // A load's progress ends with the list it was filling.
    m_labelBeforeProgress.reset();
    const QList<jukebox::Entry> list = jukebox::openList(context().settings, name, shownNumber(), &m_listUnreadable);
    for (const jukebox::Entry &e : list)
        addEntry(e.key, e.text);
    showListName();
}

void frmJuke::showListName()
{
    if (m_listCategory)
        Label1->setText(categories::jukeboxLabel(*m_listCategory));
    else
        Label1->clear();
    Label1->setToolTip(m_listUnreadable ? QStringLiteral("목록 파일을 읽을 수 없어 이 목록은 저장되지 않습니다.")
                                        : QString());
    // Local files go to the MP3 list only.
    enableAdding(showsMemberFiles());
}

void frmJuke::showLoadProgress(int current, int total)
{
    if (total <= 0) {
        if (m_labelBeforeProgress)
            Label1->setText(*std::exchange(m_labelBeforeProgress, std::nullopt));
        return;
    }
    if (!m_labelBeforeProgress)
        m_labelBeforeProgress = Label1->text();
    Label1->setText(QStringLiteral("불러오는 중 %1/%2").arg(current).arg(total));
}

void frmJuke::addEntry(const QString &key, const QString &text)
{
    if (!isFull())
        TreeView1->add(QString(), key, text, 0, 0);
}

bool frmJuke::isFull() const { return TreeView1->count() >= jukebox::MaxEntries; }

void frmJuke::Toolbar1_Click(int Index)
{
    WriteList();
    RemotePanel *panel = forms().remotePanel();
    switch (Index) {
    case 0:
    case 1:
    case 2: {
        // Opening the list names it on the label and sets the adding buttons.
        const Category list = categories::JukeboxLists[static_cast<size_t>(Index)];
        panel->Ch_Num = categories::numberOf(list);
        OpenList(categories::listFile(list));
        break;
    }
    case 3:
        reach(Form::frmList)->show();
        break;
    case 4:
        tasks().start(importFolder());
        break;
    case 5:
        TreeView1->clearNodes();
        WriteList();
        break;
    case 6:
        playList();
        break;
    case 7:
        WriteList();
        Unload();
        break;
    default:
        break;
    }
}

Task<> frmJuke::importFolder()
{
    QString start = context().settings.dataDir;
    // Owned by the jukebox, not by the main window: the jukebox stays above
    // the other windows, and a dialog of the main window would open half
    // under it. A dialog stands above the window it belongs to.
    const QString folder =
        co_await jukebox::BrowseFolder(context().platform.folderPicker, this, QStringLiteral("폴더선택"), &start);
    if (folder.isEmpty())
        co_return;
    for (const jukebox::Entry &e : jukebox::folderEntries(folder, context().settings.codePage)) {
        if (isFull())
            break;
        addEntry(e.key, e.text);
    }
}

void frmJuke::playList()
{
    const int playCount = Check1->isChecked() ? 100 : 1;
    players::MediaPlayer1(forms())->setPlayCount(playCount);
    QRandomGenerator random(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    if (Check2->isChecked()) {
        forms().unload(Form::frmWM);
        // The player window comes anew: the repeat goes with it.
        players::MediaPlayer1(forms())->setPlayCount(playCount);
        const QList<jukebox::Entry> order =
            jukebox::stirred(entries(), [&random] { return static_cast<float>(random.generateDouble()); });
        TreeView1->clearNodes();
        for (const jukebox::Entry &e : order)
            addEntry(e.key, e.text);
    }
    WriteList();
    // The MP3 list is the member's files; the others came from the service
    // and name network addresses only, although the list file is local.
    forms().mainWindow()->PlayCH({jukebox::playplayPath(context().settings), PlayerKind::Media,
                                  m_listCategory ? categories::contentMark(*m_listCategory) : ContentMark::Radio,
                                  showsMemberFiles() ? SourceOrigin::Member : SourceOrigin::ServiceList});
}

void frmJuke::TreeView1_NodeClick(TreeNode *Node)
{
    m_lastKey = TreeView1->key(Node);
    BrowserWindow::showTitle(forms(), TreeView1->text(Node));
}

void frmJuke::TreeView1_DblClick()
{
    if (m_lastKey.isEmpty())
        return;
    if (!m_listCategory)
        return;
    const Category list = *m_listCategory;
    // A key of the MP3 list is the file's path and two characters.
    const QString source = categories::keysAreAddresses(list) ? m_lastKey : m_lastKey.left(m_lastKey.size() - 2);
    forms().mainWindow()->PlayCH({source, PlayerKind::Media, categories::contentMark(list),
                                  showsMemberFiles() ? SourceOrigin::Member : SourceOrigin::Service});
}

void frmJuke::TreeView1_Click()
{
    for (TreeNode *node : TreeView1->roots()) {
        if (TreeView1->isChecked(node))
            delete node;
    }
}

} // namespace mivona
