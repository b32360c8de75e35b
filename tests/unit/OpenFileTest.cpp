#include "Printers.h"
#include "playback/OpenFile.h"

#include <gtest/gtest.h>

using namespace mivona;

// The dialog's entries in its own syntax, patterns as given (also "*asx"
// without its dot), except that "all files" matches names without a dot
// too. The first shows every file that plays, today's containers too.
TEST(OpenFile, FilterEntries)
{
    const QStringList filters = openfile::nameFilters(openfile::filterText());
    ASSERT_EQ(filters.size(), 9);
    EXPECT_EQ(filters.at(0),
              QStringLiteral("동영상파일 (*.mpeg *.mpg *.asf *asx *.avi *.dat *.ra *.ram "
                             "*.mp4 *.m4v *.mkv *.webm *.mov *.ts *.m4a *.aac *.flac *.ogg *.oga *.opus)"));
    EXPECT_EQ(filters.at(1), QStringLiteral("mpeg동영상(*.mpeg,*.mpg,*.dat) (*.mpeg *.mpg *.dat)"));
    EXPECT_EQ(filters.at(5), QStringLiteral("리얼플레이어 파일(*.ra,*.rm,*.ram) (*.ra *.rm *.ram)"));
    EXPECT_EQ(
        filters.at(6),
        QStringLiteral("요즘 동영상 파일(*.mp4,*.m4v,*.mkv,*.webm,*.mov,*.ts) (*.mp4 *.m4v *.mkv *.webm *.mov *.ts)"));
    EXPECT_EQ(
        filters.at(7),
        QStringLiteral("음악 파일(*.m4a,*.aac,*.flac,*.ogg,*.oga,*.opus) (*.m4a *.aac *.flac *.ogg *.oga *.opus)"));
    EXPECT_EQ(filters.at(8), QStringLiteral("모든파일(*.*) (*)"));
}

// The classes by the last three characters in lower case; today's
// containers by their extension.
TEST(OpenFile, ExtensionClasses)
{
    struct Case {
        const char *path;
        const char *kind;
        const char *mark;
    } cases[] = {
        {"/v/CLIP.MPEG", "M", "동"},
        {"/v/a.mpg", "M", "동"},
        {"/v/a.asx", "M", "동"},
        {"/v/a.AVI", "M", "동"},
        {"/v/a.dat", "M", "동"},
        {"/v/a.wmv", "M", "동"},
        {"/v/a.asf", "M", "동"},
        {"/v/a.rm", "R", "티"},
        {"/v/a.ra", "R", "티"},
        {"/v/a.RAM", "R", "티"},
        {"/v/a.wma", "", ""},
        {"/v/a.mp3", "", ""},
        {"ab", "", ""},
        // Today's containers, by their whole extension.
        {"/v/a.mp4", "M", "동"},
        {"/v/A.M4V", "M", "동"},
        {"/v/a.mkv", "M", "동"},
        {"/v/a.webm", "M", "동"},
        {"/v/a.mov", "M", "동"},
        {"/v/a.ts", "M", "동"},
        {"/v/a.m4a", "R", "티"},
        {"/v/a.aac", "R", "티"},
        {"/v/a.FLAC", "R", "티"},
        {"/v/a.ogg", "R", "티"},
        {"/v/a.oga", "R", "티"},
        {"/v/a.opus", "R", "티"},
        {"/v/ts", "", ""},
        {"/v.mp4/clip", "", ""},
        {"/v/a.xwebm", "", ""},
        {"/v/a.mp4.part", "", ""},
    };
    for (const Case &c : cases) {
        const std::optional<PlayRequest> r = openfile::requestFor(QString::fromUtf8(c.path));
        EXPECT_EQ(r ? letterOf(r->kind) : QString(), QString::fromUtf8(c.kind)) << c.path;
        EXPECT_EQ(r ? textOf(r->mark) : QString(), QString::fromUtf8(c.mark)) << c.path;
        if (r) {
            EXPECT_EQ(r->source, QString::fromUtf8(c.path));
            EXPECT_EQ(r->origin, SourceOrigin::Member) << c.path;
        }
    }
}
