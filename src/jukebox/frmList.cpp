#include "jukebox/frmList.h"

#include "jukebox/Categories.h"
#include "jukebox/MusicLibrary.h"
#include "mainwindow/Context.h"
#include "mainwindow/Geometry.h"
#include "mainwindow/WindowOrder.h"
#include "remote/RemotePanel.h"
#include "text/FileName.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

#include <unistd.h>

namespace mivona {

using categories::Category;

namespace {

constexpr int BorderPixels = 1;
const char *const OnlyMp3 = "MP3에서만 됩니다.";

// A control's place in the client area, given in twips, as pixels of the
// window (inside its border).
QRect clientRect(double left, double top, double width, double height)
{
    using geometry::twipsToPixels;
    return QRect(BorderPixels + twipsToPixels(left), BorderPixels + twipsToPixels(top), twipsToPixels(width),
                 twipsToPixels(height));
}

// The file list shows what the MP3 list takes, so that every file the
// member sees can be added.
QStringList chooserPattern()
{
    QStringList pattern;
    for (const QString &type : jukebox::acceptedTypes())
        pattern.append(QStringLiteral("*.") + type.toLower());
    return pattern;
}

QStringList mountedDrives()
{
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    return jukebox::drivesOf(mounts.open(QIODevice::ReadOnly) ? mounts.readAll() : QByteArray());
}

// Light lists and dark-blue buttons on the dark-blue body of the jukebox's
// skin.
const char *const Style =
    "mivona--frmList { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2a3764, stop:1 #141b38);"
    " border: 1px solid #7083c8; }"
    "QListWidget, QComboBox { background: #eef2ff; color: #101833; border: 1px solid #3c4c85; font-size: 12px; }"
    "QListWidget::item:selected { background: #2a3764; color: white; }"
    "QListWidget::item:selected:!active { background: #c8d3f5; color: #101833; }"
    "QComboBox { padding: 0 4px; }"
    "QComboBox::drop-down { border: none; width: 14px; background: #44548c; }"
    "QComboBox::down-arrow { image: none; width: 0; height: 0; border-left: 4px solid #44548c;"
    " border-right: 4px solid #44548c; border-top: 5px solid #dfe6ff; }"
    "QComboBox QAbstractItemView { background: #eef2ff; color: #101833; selection-background-color: #2a3764;"
    " selection-color: white; }"
    "QPushButton { color: #dfe6ff; font-size: 12px; border: 1px solid #6276b8; border-radius: 4px;"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #44548c, stop:1 #1f2851); }"
    "QPushButton:hover { border-color: #39d0ff; }"
    "QPushButton:pressed { background: #141b38; }"
    "QPushButton:disabled { color: #7f8bb8; border-color: #3c4c85; }"
    "QScrollBar { background: #e6ebfa; border: none; margin: 0; }"
    "QScrollBar:vertical { width: 11px; } QScrollBar:horizontal { height: 11px; }"
    "QScrollBar::handle { background: #7083c8; border-radius: 3px; margin: 2px; }"
    "QScrollBar::handle:vertical { min-height: 18px; } QScrollBar::handle:horizontal { min-width: 18px; }"
    "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
    "QScrollBar::add-page, QScrollBar::sub-page { background: none; }";

} // namespace

FolderListBox::FolderListBox(QWidget *parent, QByteArray codePage)
    : QListWidget(parent), m_codePage(std::move(codePage))
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { setPath(item->data(Qt::UserRole).toString()); });
}

void FolderListBox::setPath(const QString &path)
{
    // A folder that is gone or cannot be read keeps the list where it was.
    if (path.isEmpty() || !text::isFolder(path, m_codePage)
        || ::access(text::nativePath(path, m_codePage).constData(), R_OK | X_OK) != 0)
        return;
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const bool changed = clean != m_path;
    m_path = clean;
    fill();
    if (changed)
        emit Change();
}

void FolderListBox::fill()
{
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QString indent = QStringLiteral("   ");
    auto addLine = [&](const QString &label, const QString &full, int depth, const QIcon &icon) {
        auto *item = new QListWidgetItem(icon, indent.repeated(depth) + label, this);
        item->setData(Qt::UserRole, full);
        // A tool tip that looks like markup is read as markup: a folder's
        // name is shown as it is written.
        item->setToolTip(QStringLiteral("<p style='white-space:pre'>%1</p>").arg(full.toHtmlEscaped()));
        return item;
    };

    QListWidgetItem *current = addLine(QStringLiteral("/"), QStringLiteral("/"), 0, open);
    int depth = 0;
    QString walked;
    for (const QString &part : m_path.split(u'/', Qt::SkipEmptyParts)) {
        walked += u'/' + part;
        current = addLine(part, walked, ++depth, open);
    }
    // By the names' bytes: Qt's own listing leaves out names that are not UTF-8.
    QStringList folders;
    for (const text::FolderItem &item : text::folderItems(m_path, m_codePage)) {
        if (item.isFolder)
            folders.append(item.name);
    }
    jukebox::sortByName(folders);
    for (const QString &name : std::as_const(folders))
        addLine(name, jukebox::joinPath(m_path, name), depth + 1, closed);
    setCurrentItem(current);
    scrollToItem(current, QAbstractItemView::PositionAtTop);
}

FileListBox::FileListBox(QWidget *parent, QStringList pattern, QByteArray codePage)
    : QListWidget(parent), m_pattern(std::move(pattern)), m_codePage(std::move(codePage))
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

void FileListBox::setPath(const QString &path)
{
    m_path = path;
    clear();
    // The patterns ignore case; no dot files, pipes or broken links. Read
    // by the names' bytes, so that names in the code page are there too.
    QStringList names;
    for (const text::FolderItem &item : text::folderItems(path, m_codePage)) {
        if (item.isFile && QDir::match(m_pattern, item.name))
            names.append(item.name);
    }
    jukebox::sortByName(names);
    addItems(names);
}

QStringList FileListBox::names() const
{
    QStringList list;
    for (int i = 0; i < count(); ++i)
        list.append(item(i)->text());
    return list;
}

frmList::frmList(Forms &forms)
    : FormWindow(forms, Form::frmList), Drive1(new QComboBox(this)),
      Dir1(new FolderListBox(this, context().settings.codePage)),
      File1(new FileListBox(this, chooserPattern(), context().settings.codePage)),
      Command1(new QPushButton(QStringLiteral("선      택"), this)),
      Command2(new QPushButton(QStringLiteral("취      소"), this))
{
    setWindowTitle(QStringLiteral("Mivona 파일 선택"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QString::fromUtf8(Style));

    // The client area and a one-pixel border around it.
    const double border = 2 * BorderPixels * geometry::TwipsPerPixel;
    Move(0, 0, 6030 + border, 2475 + border);
    if (const ScreenInfo *screen = context().platform.screen) {
        const QSize s = screen->sizeTwips();
        Move((s.width() - Width()) / 2, (s.height() - Height()) / 2);
    }

    Drive1->setObjectName(QStringLiteral("Drive1"));
    Drive1->setGeometry(clientRect(60, 30, 2505, 300));
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setGeometry(clientRect(60, 390, 2475, 1980));
    File1->setObjectName(QStringLiteral("File1"));
    File1->setGeometry(clientRect(2640, 420, 3315, 1890));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(clientRect(2970, 30, 1095, 345));
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(clientRect(4500, 30, 1095, 345));

    connect(Drive1, &QComboBox::currentIndexChanged, this, &frmList::Drive1_Change);
    connect(Dir1, &FolderListBox::Change, this, &frmList::Dir1_Change);
    connect(File1, &QListWidget::itemActivated, this, &frmList::File1_DblClick);
    connect(Command1, &QPushButton::clicked, this, &frmList::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmList::Command2_Click);

    goTo(mountedDrives(), QDir::homePath());
}

void frmList::Form_Load() { SetWindowPos(this, InsertAfter::Topmost); }

void frmList::goTo(const QStringList &drives, const QString &folder)
{
    {
        const QSignalBlocker quiet(Drive1);
        Drive1->clear();
        Drive1->addItems(drives);
    }
    showDriveOf(folder);
    Dir1->setPath(folder);
    if (File1->path() != Dir1->path())
        Dir1_Change();
}

void frmList::Drive1_Change()
{
    Dir1->setPath(Drive1->currentText());
    // A drive that is no longer there: the list goes back to the drive of
    // the folder shown.
    if (Dir1->path() != Drive1->currentText())
        showDriveOf(Dir1->path());
}

void frmList::showDriveOf(const QString &folder)
{
    QStringList drives;
    for (int i = 0; i < Drive1->count(); ++i)
        drives.append(Drive1->itemText(i));
    const QSignalBlocker quiet(Drive1);
    Drive1->setCurrentIndex(Drive1->findText(jukebox::driveOf(folder, drives)));
}

void frmList::Dir1_Change()
{
    File1->setPath(Dir1->path());
    // Climbing out of a drive shows the drive the folder is on.
    showDriveOf(Dir1->path());
}

void frmList::File1_DblClick() { addChosen(); }

void frmList::Command1_Click() { addChosen(); }

void frmList::Command2_Click() { Unload(); }

QList<jukebox::Entry> frmList::chosenEntries() const
{
    QList<jukebox::Entry> entries;
    for (int i = 0; i < File1->count(); ++i) {
        if (!File1->item(i)->isSelected())
            continue;
        const QString path = jukebox::joinPath(Dir1->path(), File1->item(i)->text());
        if (jukebox::isAcceptedType(path))
            entries.append(jukebox::libraryEntry(path, context().settings.codePage));
    }
    return entries;
}

void frmList::addChosen()
{
    const QList<jukebox::Entry> entries = chosenEntries();
    if (entries.isEmpty() || !addsToMp3List())
        return;
    JukeboxHost *jukebox = forms().jukebox();
    if (!jukebox)
        return;
    for (const jukebox::Entry &e : entries)
        jukebox->addEntry(e.key, e.text);
}

bool frmList::addsToMp3List()
{
    // The list the jukebox shows, not the panel's category: one pressed
    // since does not change where the files would go. A jukebox closed
    // meanwhile opens on the panel's list.
    if (!forms().isLoaded(Form::frmJuke))
        return categories::ofNumber(forms().remotePanel()->Ch_Num) == Category::Mp3;
    return forms().jukebox()->shownList() == Category::Mp3;
}

void frmList::updateAdding()
{
    // Local files belong to the MP3 list only; the jukebox may have gone
    // to another list since this window was opened. The button says so,
    // in the jukebox's own words. Asked only of a panel that is there: a
    // stacking change while the windows are taken down makes none.
    if (forms().hasEnded() || !forms().isLoaded(Form::frmRemocon))
        return;
    const bool on = addsToMp3List();
    Command1->setEnabled(on);
    Command1->setToolTip(on ? QString() : QString::fromUtf8(OnlyMp3));
}

void frmList::showEvent(QShowEvent *event)
{
    FormWindow::showEvent(event);
    updateAdding();
}

void frmList::changeEvent(QEvent *event)
{
    FormWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        updateAdding();
}

void frmList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragFrom = event->globalPosition().toPoint();
    }
    FormWindow::mousePressEvent(event);
}

void frmList::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        const QPoint now = event->globalPosition().toPoint();
        const QPoint step = now - m_dragFrom;
        m_dragFrom = now;
        Move(Left() + step.x() * geometry::TwipsPerPixel, Top() + step.y() * geometry::TwipsPerPixel);
    }
    FormWindow::mouseMoveEvent(event);
}

void frmList::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    FormWindow::mouseReleaseEvent(event);
}

} // namespace mivona
