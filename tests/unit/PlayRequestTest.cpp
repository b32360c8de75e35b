#include "components/PlayRequest.h"

#include <gtest/gtest.h>

using namespace mivona;

namespace {
QString u8(const char *s) { return QString::fromUtf8(s); }
} // namespace

TEST(PlayRequest, LettersAndMarksAsTheServiceWritesThem)
{
    EXPECT_EQ(playerKindOf(u"M"), PlayerKind::Media);
    EXPECT_EQ(playerKindOf(u"R"), PlayerKind::RealAudio);
    for (const char *other : {"m", "r", "", "MR", "티"})
        EXPECT_FALSE(playerKindOf(u8(other))) << other;
    for (PlayerKind kind : {PlayerKind::Media, PlayerKind::RealAudio})
        EXPECT_EQ(playerKindOf(letterOf(kind)), kind);

    EXPECT_EQ(contentMarkOf(u8("티")), ContentMark::Tv);
    EXPECT_EQ(contentMarkOf(u8("라")), ContentMark::Radio);
    EXPECT_EQ(contentMarkOf(u8("동")), ContentMark::Film);
    for (const char *other : {"", "M", "티라", "x"})
        EXPECT_EQ(contentMarkOf(u8(other)), ContentMark::None) << other;
    for (ContentMark mark : {ContentMark::Tv, ContentMark::Radio, ContentMark::Film})
        EXPECT_EQ(contentMarkOf(textOf(mark)), mark);
    EXPECT_EQ(textOf(ContentMark::None), QString());
}

// A programme's key in the tree ends in the player's letter and the mark.
TEST(PlayRequest, OfATreeKey)
{
    const struct {
        const char *key;
        bool plays;
        const char *source;
        PlayerKind kind;
        ContentMark mark;
    } cases[] = {
        {"mms://h/aM티", true, "mms://h/a", PlayerKind::Media, ContentMark::Tv},
        {"http://h/b.ramR라", true, "http://h/b.ram", PlayerKind::RealAudio, ContentMark::Radio},
        {"M동", true, "", PlayerKind::Media, ContentMark::Film},
        {"mms://h/aMx", true, "mms://h/a", PlayerKind::Media, ContentMark::None}, // a mark it does not know
        {"mms://h/am티", false, "", PlayerKind::Media, ContentMark::None},        // no player is "m"
        {"M", false, "", PlayerKind::Media, ContentMark::None},                   // too short to split
        {"", false, "", PlayerKind::Media, ContentMark::None},
    };
    for (const auto &c : cases) {
        const std::optional<PlayRequest> r = requestOfKey(u8(c.key), SourceOrigin::Service);
        ASSERT_EQ(r.has_value(), c.plays) << c.key;
        if (!r)
            continue;
        EXPECT_EQ(r->source, u8(c.source)) << c.key;
        EXPECT_EQ(r->kind, c.kind) << c.key;
        EXPECT_EQ(r->mark, c.mark) << c.key;
        EXPECT_EQ(r->origin, SourceOrigin::Service) << c.key;
    }
}
