#pragma once

#include "components/PlayRequest.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

namespace mivona {

// What the program knows of each category, in one table.
namespace categories {

// The remote panel's categories by the number Ch_Num holds: the category
// buttons 0 to 7, and the MP3 list, which has no button of its own. The
// numbers are the ones the service's pages and the list files speak.
enum class Category : qint16 {
    BroadcastTv = 0,
    CableTv = 1,
    Movies = 2,
    Radio = 3,
    Links = 4,
    MusicVideos = 5,
    LiveMusic = 6,
    Foreign = 7,
    Mp3 = 9,
};

// A Ch_Num as a category; a number that names none stays what it is and
// finds nothing in the table below.
constexpr Category ofNumber(qint16 chNum) { return static_cast<Category>(chNum); }
constexpr qint16 numberOf(Category category) { return static_cast<qint16>(category); }

// The jukebox's three lists, in the order of its toolbar buttons.
inline constexpr std::array<Category, 3> JukeboxLists = {Category::MusicVideos, Category::LiveMusic, Category::Mp3};

// The page of the service (below its address) that the programme browser
// shows for a web category; "" for the others.
QString browserPage(Category category);

// The images of the programme nodes of a category that the browser shows
// as a tree built from the service's menu and list pages; nothing for the
// others.
struct TreeImages {
    int image;
    int selectedImage;
};
std::optional<TreeImages> treeImages(Category category);

// The jukebox's list file of a category in the program's folder ("\mvlist",
// "\music", "\playlist"); "" for a category without a list.
QString listFile(Category category);
// The category whose list file `name` is; nothing for any other name.
std::optional<Category> ofListFile(const QString &name);

// The jukebox's label for the list of a category; "" for one without a list.
QString jukeboxLabel(Category category);
// The jukebox's caption when a list command of the service opens the list.
QString jukeboxCaption(Category category);

// Whether a list's keys are the addresses they play. Otherwise (the MP3
// list, and a category without a list) a key is a local file's path
// followed by two characters of no meaning.
bool keysAreAddresses(Category category);
// Whether a list holds the member's own files rather than the service's
// addresses: only the MP3 list may name local files.
bool holdsMemberFiles(Category category);
// The content mark of what a list plays.
ContentMark contentMark(Category category);

} // namespace categories
} // namespace mivona
