#include "jukebox/Categories.h"
#include "protocol/ServicePaths.h"

#include "../support/Printers.h"

#include <gtest/gtest.h>

namespace mivona::categories {
namespace {

using namespace Qt::Literals::StringLiterals;

// Catches a category that shows both a page and a tree, or neither (its
// button would do nothing), a page taken from the wrong category, and a
// number that names no category answering as one.
TEST(Categories, EachButtonShowsAPageOrATree)
{
    struct Case {
        Category category;
        const char *page; // nullptr: a tree
        int image, selectedImage;
    } cases[] = {
        {Category::BroadcastTv, service_paths::BroadcastTv, 0, 0},
        {Category::CableTv, service_paths::CableTv, 0, 0},
        {Category::Movies, nullptr, 3, 4},
        {Category::Radio, nullptr, 5, 6},
        {Category::Links, nullptr, 5, 7},
        {Category::MusicVideos, service_paths::MusicVideos, 0, 0},
        {Category::LiveMusic, service_paths::LiveMusic, 0, 0},
        {Category::Foreign, nullptr, 5, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(numberOf(c.category));
        const std::optional<TreeImages> tree = treeImages(c.category);
        if (c.page) {
            EXPECT_EQ(browserPage(c.category), QLatin1String(c.page));
            EXPECT_FALSE(tree);
        } else {
            EXPECT_TRUE(browserPage(c.category).isEmpty());
            ASSERT_TRUE(tree);
            EXPECT_EQ(tree->image, c.image);
            EXPECT_EQ(tree->selectedImage, c.selectedImage);
        }
    }
    for (const qint16 none : {qint16(8), qint16(9), qint16(-1)}) {
        EXPECT_TRUE(browserPage(ofNumber(none)).isEmpty()) << none;
        EXPECT_FALSE(treeImages(ofNumber(none))) << none;
    }
}

// Catches a list read from or written to another list's file, a file name
// matched loosely (case, the missing backslash, the working playlist), a
// category without a list given a file or a label, and labels or captions
// that differ between the pad, the jukebox and the service's list commands.
TEST(Categories, TheJukeboxListsTheirFilesAndLabels)
{
    struct Case {
        Category category;
        const char16_t *file, *label, *caption;
        bool addresses;
        ContentMark mark;
    } cases[] = {
        {Category::MusicVideos, u"\\mvlist", u"(뮤직비디오)", u"    쥬  크  박  스 (뮤직비디오)", true,
         ContentMark::Tv},
        {Category::LiveMusic, u"\\music", u"(Live 음악)", u"    쥬  크  박  스 (Live 음악)", true, ContentMark::Radio},
        {Category::Mp3, u"\\playlist", u"(MP3)", u"    쥬  크  박  스 (MP3)", false, ContentMark::Radio},
    };
    ASSERT_EQ(std::size(cases), JukeboxLists.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(numberOf(c.category));
        EXPECT_EQ(JukeboxLists[i], c.category); // the toolbar's order
        EXPECT_EQ(listFile(c.category), QStringView(c.file));
        EXPECT_EQ(ofListFile(QString::fromUtf16(c.file)), c.category);
        EXPECT_EQ(jukeboxLabel(c.category), QStringView(c.label));
        EXPECT_EQ(jukeboxCaption(c.category), QStringView(c.caption));
        EXPECT_EQ(keysAreAddresses(c.category), c.addresses);
        EXPECT_EQ(holdsMemberFiles(c.category), !c.addresses);
        EXPECT_EQ(contentMark(c.category), c.mark);
    }
    for (const QString &name : {u"\\Music"_s, u"music"_s, u"\\playplay"_s, u""_s, u"\\music "_s})
        EXPECT_FALSE(ofListFile(name)) << name.toStdString();
    for (const qint16 n : {qint16(0), qint16(1), qint16(2), qint16(3), qint16(4), qint16(7), qint16(8)}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(listFile(ofNumber(n)).isEmpty());
        EXPECT_TRUE(jukeboxLabel(ofNumber(n)).isEmpty());
        EXPECT_FALSE(keysAreAddresses(ofNumber(n)));
        EXPECT_FALSE(holdsMemberFiles(ofNumber(n)));
    }
}

} // namespace
} // namespace mivona::categories
