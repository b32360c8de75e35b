#pragma once

#include "jukebox/Categories.h"

#include <QString>

#include <optional>

namespace mivona {

class FormWindow;

namespace jukebox {

// One entry of a jukebox list: its key (a media address, or a local file's
// path followed by two characters of no meaning) and the title shown.
struct Entry {
    QString key;
    QString text;
    friend bool operator==(const Entry &, const Entry &) = default;
};

// The most entries a list holds, however they come (a list command of the
// service, a list file read back, a folder imported). A member's list is a
// few hundred; ten times a large one keeps the file under a megabyte and
// the tree quick, while a service that sends millions cannot fill the
// memory or the disk.
inline constexpr int MaxEntries = 5000;

} // namespace jukebox

// What the other windows use of the jukebox window: its list files and
// adding entries to the list it shows. A window reaches it through
// Forms::jukebox().
class JukeboxHost {
public:
    virtual FormWindow &form() = 0;
    // Saves the list shown to its own list file and to "\playplay"; only to
    // "\playplay" while no list is shown, or when its list file could not
    // be read (that file keeps what it holds).
    virtual void WriteList() = 0;
    // Saves the list shown, then replaces it with the list file `name`
    // ("\mvlist", "\music" or "\playlist") and names it on the label.
    virtual void OpenList(const QString &name) = 0;
    // Appends an entry at the end of the list shown; nothing when an entry
    // with that key is there already, or when the list holds MaxEntries.
    virtual void addEntry(const QString &key, const QString &text) = 0;
    virtual bool isFull() const = 0;
    // The category of the list shown (one of categories::JukeboxLists),
    // nothing while none is.
    virtual std::optional<categories::Category> shownList() const = 0;
    // How many times a list was opened in this window: when it changes,
    // the list shown is another one (or was read anew).
    virtual int listsOpened() const = 0;
    // The progress of a list loaded from the service, list id `current` of
    // `total`, on the window's label; total 0: the label as it was.
    virtual void showLoadProgress(int current, int total) = 0;

protected:
    ~JukeboxHost() = default;
};

} // namespace mivona
