#pragma once

#include <optional>

#include "jukebox/JukeboxHost.h"
#include "mainwindow/SkinnedWindow.h"

#include <QList>

class QCheckBox;
class QLabel;

namespace mivona {

class ImageControl;
class TreeNode;
class TreeView;

// The jukebox: one of three music lists (the music videos, the live music,
// the MP3 files), played in order or stirred, once or repeated. It stands
// left of the main window, above the other windows, with a row of eight
// toolbar buttons drawn on its skin.
class frmJuke final : public SkinnedWindow, public JukeboxHost {
    Q_OBJECT
public:
    explicit frmJuke(Forms &forms);
    void Form_Load() override;
    // However the window goes (its close button, the pad, the desktop's
    // close, the main window's minimise), the list shown is saved.
    void Form_Unload() override;

    FormWindow &form() override { return *this; }
    void WriteList() override;
    void OpenList(const QString &name) override;
    void addEntry(const QString &key, const QString &text) override;
    int listsOpened() const override { return m_listsOpened; }
    bool isFull() const override;
    void showLoadProgress(int current, int total) override;

    QList<ImageControl *> Toolbar1; // 0 to 7
    TreeView *TreeView1;
    QLabel *Label1;
    QCheckBox *Check1; // repeat
    QCheckBox *Check2; // random order

    void Toolbar1_Click(int Index);
    void TreeView1_NodeClick(TreeNode *Node);
    void TreeView1_DblClick();
    void TreeView1_Click();

    // The entries in tree order.
    QList<jukebox::Entry> entries() const;
    // The key of the entry clicked last.
    const QString &lastClickedKey() const { return m_lastKey; }
    // A category pressed on the panel meanwhile does not change which file
    // the shown list belongs to, and no list is ever written to a file
    // that it was not read from.
    std::optional<categories::Category> shownList() const override { return m_listCategory; }

private:
    // The list shown by its category's number as the list files take it,
    // 0 while none is shown.
    qint16 shownNumber() const { return m_listCategory ? categories::numberOf(*m_listCategory) : 0; }
    // The list shown is the member's own files (the MP3 list).
    bool showsMemberFiles() const { return m_listCategory && categories::holdsMemberFiles(*m_listCategory); }
    // The label and the adding buttons of the list shown.
    void showListName();
    // Whether the list shown may be written to its file: one is shown and
    // its file was read (or is not there yet).
    bool mayWriteListFile() const { return m_listCategory && !m_listUnreadable; }
    // The file chooser's and the folder import's buttons, for the MP3 list only.
    void enableAdding(bool on);
    void playList();
    Task<> importFolder();

    QString m_lastKey;
    // The category of the list shown, as the file it was read from names
    // it; nothing until one is open.
    std::optional<categories::Category> m_listCategory;
    // The list file is there but could not be read: it keeps what it holds.
    bool m_listUnreadable = false;
    int m_listsOpened = 0;
    // The label's text before a load's progress took it.
    std::optional<QString> m_labelBeforeProgress;
};

} // namespace mivona
