#pragma once

#include "jukebox/JukeboxHost.h"
#include "mainwindow/FormWindow.h"

#include <QList>
#include <QListWidget>
#include <QPoint>
#include <QStringList>

class QComboBox;
class QPushButton;

namespace mivona {

// A folder list: the folders from "/" down to the current one, each on its
// own line and indented by its depth, then the current folder's subfolders.
// Opening a line (double click, Enter) makes it the current folder.
class FolderListBox final : public QListWidget {
    Q_OBJECT
public:
    // Names in `codePage` rather than UTF-8 are shown as their text in it.
    explicit FolderListBox(QWidget *parent, QByteArray codePage = QByteArrayLiteral("CP949"));
    const QString &path() const { return m_path; }
    // Lists `path` (an absolute folder); emits Change when it is another one.
    void setPath(const QString &path);

signals:
    void Change();

private:
    void fill();
    QString m_path;
    QByteArray m_codePage;
};

// A file list: the files of a folder that match a pattern, by name, dot
// files left out.
class FileListBox final : public QListWidget {
    Q_OBJECT
public:
    FileListBox(QWidget *parent, QStringList pattern, QByteArray codePage = QByteArrayLiteral("CP949"));
    const QString &path() const { return m_path; }
    void setPath(const QString &path);
    const QStringList &pattern() const { return m_pattern; }
    // The names of the files shown, in list order.
    QStringList names() const;

private:
    QString m_path;
    QStringList m_pattern;
    QByteArray m_codePage;
};

// The file chooser of the MP3 list: a drive, a folder and a file picked
// from three lists; the file chosen is added to the jukebox's list, and the
// window stays open for more.
class frmList final : public FormWindow {
    Q_OBJECT
public:
    explicit frmList(Forms &forms);
    void Form_Load() override;

    QComboBox *Drive1;
    FolderListBox *Dir1;
    FileListBox *File1;
    QPushButton *Command1;
    QPushButton *Command2;

    void Drive1_Change();
    void Dir1_Change();
    void File1_DblClick();
    void Command1_Click();
    void Command2_Click();

    // The entries that Command1 adds now: the selected files of File1 in
    // list order, those of an accepted type only.
    QList<jukebox::Entry> chosenEntries() const;

    // Fills Drive1 with `drives` and goes to `folder` on the drive that
    // holds it.
    void goTo(const QStringList &drives, const QString &folder);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    // The window has no title bar: it is moved by dragging its background.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void addChosen();
    bool addsToMp3List();
    // Command1 is enabled while the jukebox shows the MP3 list.
    void updateAdding();
    void showDriveOf(const QString &folder);

    bool m_dragging = false;
    QPoint m_dragFrom;
};

} // namespace mivona
