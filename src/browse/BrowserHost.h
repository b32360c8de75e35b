#pragma once

#include "browse/CategoryPages.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mivona {

class FormWindow;

// What the other windows use of the programme browser: its place under the
// main window and what it shows for a category, a page of the service or
// the tree built from the service's menu and list pages. A window reaches
// it through Forms::browser().
class BrowserHost {
public:
    // The browser itself: its place, show and hide.
    virtual FormWindow &form() = 0;
    // Centred under the main window, mainlayout::BrowserTop twips (at its
    // scale) below its top.
    virtual void placeUnderMain() = 0;

    // A page of the service (its whole address) in place of the tree.
    virtual void showPage(const QString &url) = 0;

    // The tree of a category, built in steps as its pages come: emptied in
    // place of the page, saying that it loads; the menu page's categories;
    // the list page's programmes under them, their nodes with these images;
    // shown, telling the member when the list was too large to take.
    // endTreeLoad ends the loading notice, however the build ends.
    virtual void startTree() = 0;
    virtual void addTreeCategories(const QStringList &names) = 0;
    virtual void addTreeProgrammes(const QList<categories::ProgrammeRecord> &records, int image, int selectedImage) = 0;
    virtual void showTree(bool listTooLarge) = 0;
    virtual void endTreeLoad() = 0;

protected:
    ~BrowserHost() = default;
};

} // namespace mivona
