#include "Printers.h"
#include "playback/OpenFile.h"
#include "playback/Volume.h"

#include <gtest/gtest.h>

using namespace mivona;

// The slider's ends: 1820 per channel at the left limit, 63700
// (0xF8D4F8D4) at the right; beyond the track the ends hold.
TEST(Volume, LevelsAtAndBeyondTheEnds)
{
    struct Case {
        double left;
        int level;
        quint32 device;
    } cases[] = {
        {105, 910, 0x071C071Cu}, {139, 31850, 0xF8D4F8D4u}, {122, 16380, 0x7FF87FF8u},
        {90, 910, 0x071C071Cu},  {200, 31850, 0xF8D4F8D4u}, {105.5, 1365, 0x0AAA0AAAu},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(volume::levelForKnob(c.left), c.level) << c.left;
        EXPECT_EQ(volume::deviceVolumeForKnob(c.left), c.device) << c.left;
    }
}

// Where the knob rests when let go: on the track as it was, at the end it
// was carried past.
TEST(Volume, KnobRestsOnTheTrack)
{
    struct Case {
        double left, rests;
    } cases[] = {
        {105, 105}, {139, 139}, {122.5, 122.5}, {142, 139}, {139.25, 139}, {102, 105}, {104.9, 105}, {-3, 105},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(volume::knobOnTrack(c.left), c.rests) << c.left;
}

// A device volume set elsewhere puts the knob where its drag would have set
// it; volumes beyond the knob's range hold it at the track's ends.
TEST(Volume, KnobForADeviceVolume)
{
    for (double left : {105.0, 122.0, 139.0, 117.5})
        EXPECT_DOUBLE_EQ(volume::knobForDeviceVolume(volume::deviceVolumeForKnob(left)), left) << left;
    EXPECT_EQ(volume::knobForDeviceVolume(0), volume::KnobLeftLimit);
    EXPECT_EQ(volume::knobForDeviceVolume(0xFFFFFFFFu), volume::KnobRightLimit);
    // The left channel counts.
    EXPECT_DOUBLE_EQ(volume::knobForDeviceVolume(0xFFFF7FF8u), 122.0);
}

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
        const openfile::PlayRequest r = openfile::requestFor(QString::fromUtf8(c.path));
        EXPECT_EQ(r.kind, QString::fromUtf8(c.kind)) << c.path;
        EXPECT_EQ(r.mark, QString::fromUtf8(c.mark)) << c.path;
    }
}
