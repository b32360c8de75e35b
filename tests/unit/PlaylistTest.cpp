#include "components/Playlist.h"
#include "text/CodePage.h"

#include "../support/Printers.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>

namespace mivona::playlist {

void PrintTo(Kind k, std::ostream *os)
{
    static const char *const names[] = {"Media", "Asx", "Reference", "Ram"};
    *os << names[static_cast<int>(k)];
}

void PrintTo(Status s, std::ostream *os)
{
    static const char *const names[] = {"Ok", "Truncated", "NotText"};
    *os << names[static_cast<int>(s)];
}

namespace {

using namespace Qt::Literals::StringLiterals;

const QByteArray cp949 = QByteArrayLiteral("CP949");

// Entries as "href | title" lines, so that a failure shows the whole list.
QStringList flat(const QList<Entry> &entries)
{
    QStringList out;
    for (const Entry &e : entries)
        out.append(e.href + u" | "_s + e.title);
    return out;
}

QStringList flat(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    QStringList out;
    for (const auto &[href, title] : entries)
        out.append(QString::fromUtf8(href) + u" | "_s + QString::fromUtf8(title));
    return out;
}

// The playlist text exactly as the jukebox writes it.
QString jukeboxText(const QList<std::pair<QString, QString>> &entries)
{
    QString text = u"<ASX version=\"3\">\r\n"_s;
    for (const auto &[href, title] : entries) {
        text += u"<entry> \r\n<ref href = \""_s + href + u"\" />\r\n<title>"_s + title + u"</title>\r\n</entry> \r\n"_s;
    }
    return text + u"</asx>\r\n"_s;
}

// Catches tags or attributes compared by case, entities left encoded or
// decoded twice, a bare "&" eaten, ignored elements turned into entries, a
// fall-back reference played instead of the first, and text inside a
// comment read as markup.
TEST(PlaylistAsx, StandardFormInAnyCaseWithEntities)
{
    const QByteArray bytes = R"(<?xml version="1.0" encoding="utf-8"?>
<!-- by hand: <entry><ref href="http://h/commented-out"/></entry> -->
<Asx Version = '3.0'>
  <Title>Playlist title</Title>
  <PARAM name="x" value="y" />
  <Banner HREF="http://h/banner.gif"><MoreInfo href="http://h/info" /></Banner>
  <Entry ClientSkip="no">
    <Title>Rock & Roll &amp; Blues &lt;live&gt; &quot;1&quot; &apos;2&apos; &#54620;&#xAE00; &amp;lt;</Title>
    <REF HREF = "mms://h/one?a=1&amp;b=2" />
    <ref href="http://h/one-fallback.asf"/>
  </Entry>
  <entry><ref href='http://h/two.wmv'/><title>
      Two
      lines </title></entry>
  <REPEAT count="2"><ENTRY><Ref Href=http://h/three.asf></ENTRY></REPEAT>
  <EntryRef href="more.asx" />
  <entry><title>no reference</title></entry>
</ASX>
)";
    const Result r = parse(bytes, u"http://h/lists/main.asx"_s, cp949);
    EXPECT_EQ(r.kind, Kind::Asx);
    EXPECT_EQ(r.status, Status::Ok);
    EXPECT_EQ(flat(r.entries),
              flat({{"mms://h/one?a=1&b=2", "Rock & Roll & Blues <live> \"1\" '2' 한글 &lt;"},
                    {"http://h/two.wmv", "Two lines"},
                    {"http://h/three.asf", ""},
                    {"http://h/lists/more.asx", ""}}));
}

// Catches the jukebox's own text read as markup: its titles may hold "&",
// "<" and "</title>", its hrefs a double quote, and "&amp;" written by it is
// four literal characters. Korean text comes in the code page.
TEST(PlaylistAsx, JukeboxTextComesBackExactly)
{
    const QList<std::pair<QString, QString>> written = {
        {u"http://h/mv/1.wmv"_s, u"Rock & Roll </title> <b>x"_s},
        {u"http://h/q\"uote.asf"_s, u"가요 톱10 <신곡>"_s},
        {u"/home/u/음악/노래 1.mp3"_s, u"노래 &amp; 1"_s},
        {u"http://h/live/2.wma"_s, u""_s},
    };
    const QByteArray bytes = text::encode(jukeboxText(written), cp949);
    const Result r = parse(bytes, u"/home/u/.local/share/mivona/playplay"_s, cp949);
    EXPECT_EQ(r.kind, Kind::Asx);
    EXPECT_EQ(r.status, Status::Ok);
    QStringList expected;
    for (const auto &[href, title] : written)
        expected.append(href + u" | "_s + title);
    EXPECT_EQ(flat(r.entries), expected);
}

// Catches a wrong section or key match, entries sorted by number instead
// of kept in file order, and keys of other sections taken.
TEST(PlaylistReference, RefLinesInFileOrder)
{
    const QByteArray bytes = "\r\n[reference]\r\nREF2 = mms://h/b\r\nRef1=http://h/a.asf?MSWMExt=.asf\r\n"
                             "BaseURL=http://h/base\r\nRef10=c.asf\r\nRefX=http://h/not-a-number\r\n\r\n"
                             "[Other]\r\nRef3=http://h/other-section\r\n";
    const Result r = parse(bytes, u"http://h/tv/live.asx"_s, cp949);
    EXPECT_EQ(r.kind, Kind::Reference);
    EXPECT_EQ(r.status, Status::Ok);
    EXPECT_EQ(flat(r.entries),
              flat({{"mms://h/b", ""}, {"http://h/a.asf?MSWMExt=.asf", ""}, {"http://h/tv/c.asf", ""}}));
}

// Catches comments or blank lines taken as addresses, blanks kept around an
// address, and lines after "--stop--" played.
TEST(PlaylistRam, AddressPerLineUntilStop)
{
    const QByteArray bytes = "# made by hand\r\n\r\nrtsp://h/a.rm\r\npnm://h/b.ra\n  http://h/c.rm  \n"
                             "#http://h/commented.rm\nsongs/d.rm\n--stop--\nrtsp://h/after-stop.rm\n";
    const Result r = parse(bytes, u"http://h/lists/x.ram"_s, cp949);
    EXPECT_EQ(r.kind, Kind::Ram);
    EXPECT_EQ(r.status, Status::Ok);
    EXPECT_EQ(
        flat(r.entries),
        flat({{"rtsp://h/a.rm", ""}, {"pnm://h/b.ra", ""}, {"http://h/c.rm", ""}, {"http://h/lists/songs/d.rm", ""}}));
}

struct HrefCase {
    const char *name;
    const char *base;
    const char *href;
    const char *expected;
};

class PlaylistHref : public ::testing::TestWithParam<HrefCase> {};

// Catches relative addresses left relative, taken against the playlist's
// own name instead of its folder, and absolute ones rewritten.
TEST_P(PlaylistHref, ResolvedAgainstThePlaylistAddress)
{
    const HrefCase &c = GetParam();
    const QByteArray bytes = "<asx><entry><ref href=\"" + QByteArray(c.href) + "\"/></entry></asx>";
    const Result r = parse(bytes, QString::fromUtf8(c.base), cp949);
    ASSERT_EQ(r.entries.size(), 1);
    EXPECT_EQ(r.entries.at(0).href, QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PlaylistHref,
    ::testing::Values(
        HrefCase{"UrlSameFolder", "http://h:8417/lists/a.asx", "b.wmv", "http://h:8417/lists/b.wmv"},
        HrefCase{"UrlParentWithQuery", "http://h/lists/a.asx?x=1", "../media/c.asf?y=2", "http://h/media/c.asf?y=2"},
        HrefCase{"UrlRootPath", "http://h/lists/a.asx", "/root.asf", "http://h/root.asf"},
        HrefCase{"UrlOtherSchemeAsIs", "http://h/a.asx", "MMS://Other:1755/Live", "MMS://Other:1755/Live"},
        HrefCase{"PathSameFolder", "/home/u/lists/a.asx", "sub/b.mp3", "/home/u/lists/sub/b.mp3"},
        HrefCase{"PathParent", "/home/u/lists/a.asx", "../c.mp3", "/home/u/c.mp3"},
        HrefCase{"PathAbsoluteAsIs", "/home/u/lists/a.asx", "/abs/../d.mp3", "/abs/../d.mp3"},
        HrefCase{"PathWindowsAsWritten", "/home/u/lists/a.asx", "C:\\Music\\e.mp3", "C:\\Music\\e.mp3"},
        HrefCase{"PathUrlAsIs", "/home/u/lists/a.asx", "rtsp://h/x.rm", "rtsp://h/x.rm"}),
    [](const auto &info) { return std::string(info.param.name); });

struct DetectCase {
    const char *name;
    QByteArray bytes;
    Kind kind;
    bool binary; // parse says NotText
};

class PlaylistDetect : public ::testing::TestWithParam<DetectCase> {};

QByteArray tsPackets()
{
    QByteArray b(376, '\xFF');
    b[0] = 0x47;
    b[1] = 0x40;
    b[2] = 0x00;
    b[188] = 0x47;
    return b;
}

// Catches playlists missed behind a BOM, blank lines, a declaration or in
// UTF-16, and media (whose tags may hold an address) or prose taken for a
// playlist.
TEST_P(PlaylistDetect, DecidesByTheHead)
{
    const DetectCase &c = GetParam();
    EXPECT_EQ(detect(c.bytes), c.kind);
    const Result r = parse(c.bytes, u"http://h/x"_s, cp949);
    EXPECT_EQ(r.kind, c.kind);
    if (c.kind == Kind::Media) {
        EXPECT_EQ(r.status == Status::NotText, c.binary);
        EXPECT_TRUE(r.entries.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Heads, PlaylistDetect,
    ::testing::Values(
        DetectCase{"AsxAfterBomAndBlankLines", "\xEF\xBB\xBF\r\n\r\n  <ASX version=\"3\">", Kind::Asx, false},
        DetectCase{"AsxAfterDeclarationAndComment", "<?xml version=\"1.0\"?>\n<!-- x -->\n<Asx>", Kind::Asx, false},
        DetectCase{"AsxInUtf16", QByteArray("\xFF\xFE<\0a\0s\0x\0>\0", 12), Kind::Asx, false},
        DetectCase{"AsxLikeTagIsNot", "<asxml>http://h/a</asxml>", Kind::Media, false},
        DetectCase{"Reference", "[Reference]\r\nRef1=http://h/a\r\n", Kind::Reference, false},
        DetectCase{"RamUrl", "rtsp://h/a.rm\r\n", Kind::Ram, false},
        DetectCase{"RamPathAfterComment", "# list\n/home/u/My Music/a.rm\n", Kind::Ram, false},
        DetectCase{"Asf", QByteArray("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16),
                   Kind::Media, true},
        DetectCase{"MpegTs", tsPackets(), Kind::Media, true},
        DetectCase{"MpegPs", QByteArray("\x00\x00\x01\xBA\x44\x00\x04\x00", 8), Kind::Media, true},
        DetectCase{"Id3WithUrlFrame",
                   QByteArray("ID3\x03\x00\x00\x00\x00\x00\x20"
                              "WXXX\x00\x00\x00\x10\x00\x00"
                              "\nhttp://h/a.rm\n",
                              35),
                   Kind::Media, true},
        DetectCase{"Mp3Frame",
                   QByteArray("\xFF\xFB\x90\x64"
                              "\nhttp://h/a.rm\n",
                              19),
                   Kind::Media, true},
        DetectCase{"RealMedia", QByteArray(".RMF\x00\x00\x00\x12", 8), Kind::Media, true},
        DetectCase{"NulInText", QByteArray("rtsp://h/a.rm\n\0", 15), Kind::Media, true},
        DetectCase{"PlainWords", "hello world\nsee http://h/a.rm for more\nhttp://h/b.rm\n", Kind::Media, false},
        DetectCase{"HtmlPage", "<html><body>\nhttp://h/a.rm\n</body></html>", Kind::Media, false},
        DetectCase{"Empty", QByteArray(), Kind::Media, false}),
    [](const auto &info) { return std::string(info.param.name); });

struct DecodeCase {
    const char *name;
    QByteArray bytes;
};

class PlaylistDecode : public ::testing::TestWithParam<DecodeCase> {};

// Catches code-page bytes read as UTF-8 (or the reverse), a BOM left in the
// text and UTF-16 not recognised.
TEST_P(PlaylistDecode, KoreanTitleInEveryEncoding)
{
    const Result r = parse(GetParam().bytes, u"http://h/x"_s, cp949);
    EXPECT_EQ(flat(r.entries), flat({{"http://h/1", "한글 제목"}}));
}

const QString koreanAsx = u"<asx><entry><ref href=\"http://h/1\"/><title>한글 제목</title></entry></asx>"_s;

QByteArray utf16(const QString &s, bool littleEndian)
{
    QByteArray b = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : s) {
        const char hi = static_cast<char>(c.unicode() >> 8);
        const char lo = static_cast<char>(c.unicode() & 0xFF);
        b.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
    }
    return b;
}

INSTANTIATE_TEST_SUITE_P(Encodings, PlaylistDecode,
                         ::testing::Values(DecodeCase{"Utf8", koreanAsx.toUtf8()},
                                           DecodeCase{"Utf8Bom", "\xEF\xBB\xBF" + koreanAsx.toUtf8()},
                                           DecodeCase{"Utf16Le", utf16(koreanAsx, true)},
                                           DecodeCase{"Utf16Be", utf16(koreanAsx, false)},
                                           DecodeCase{"CodePage", text::encode(koreanAsx, cp949)}),
                         [](const auto &info) { return std::string(info.param.name); });

struct BadCase {
    const char *name;
    QByteArray bytes;
    Status status;
    QStringList entries;
};

class PlaylistBadInput : public ::testing::TestWithParam<BadCase> {};

QByteArray repeated(const QByteArray &head, const QByteArray &unit, qsizetype size)
{
    QByteArray b = head;
    while (b.size() < size)
        b += unit;
    return b;
}

QByteArray binaryJunk()
{
    QByteArray b = "<ASX version=\"3\"><entry><ref href=\"http://h/1\"/></entry>";
    for (int i = 0; i < 4096; ++i)
        b.append(static_cast<char>((i * 37) & 0xFF));
    return b;
}

// Catches a crash, a hang or lost entries on broken input: what was
// readable before the fault is kept and the status says it was broken.
TEST_P(PlaylistBadInput, ReturnsWhatCanBeRead)
{
    const BadCase &c = GetParam();
    const Result r = parse(c.bytes, u"http://h/x.asx"_s, cp949);
    EXPECT_EQ(r.kind, Kind::Asx);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(flat(r.entries), c.entries);
}

INSTANTIATE_TEST_SUITE_P(
    Asx, PlaylistBadInput,
    ::testing::Values(
        BadCase{"NoEntries", "<ASX version=\"3\">\r\n</asx>\r\n", Status::Ok, {}},
        BadCase{"UnclosedEntry",
                "<asx><entry><ref href=\"http://h/1\"/><title>One</title><entry><ref href=\"http://h/2\"/></asx>",
                Status::Truncated, flat({{"http://h/1", "One"}, {"http://h/2", ""}})},
        BadCase{"UnclosedTitleWrongCase", "<ASX><ENTRY><REF HREF=\"http://h/1\"/><TITLE>One</ENTRY></ASX>",
                Status::Truncated, flat({{"http://h/1", "One"}})},
        BadCase{"UnclosedQuoteOnItsLine",
                "<asx>\r\n<entry><ref href=\"http://h/1.asf />\r\n<title>One</title></entry>\r\n"
                "<entry><ref href=\"http://h/2.asf\"/></entry>\r\n</asx>",
                Status::Truncated, flat({{"http://h/1.asf", "One"}, {"http://h/2.asf", ""}})},
        BadCase{"UnclosedQuoteOnOneLine",
                "<asx><entry><ref href=\"http://h/1.asf /></entry><entry><ref href=\"http://h/2.asf\"/></entry></asx>",
                Status::Truncated, flat({{"http://h/1.asf", ""}, {"http://h/2.asf", ""}})},
        BadCase{"EndsInsideTag", "<asx><entry><ref href=\"http://h/1\"/></entry><entry><ref href=\"http://h/2",
                Status::Truncated, flat({{"http://h/1", ""}})},
        BadCase{"BrokenReferencesKept",
                "<asx><entry><ref href=\"http://h/1\"/><title>AT&T; &#0; &#xD800; &#1114112; &nbsp; &#x41 &</title>"
                "</entry></asx>",
                Status::Ok, flat({{"http://h/1", "AT&T; &#0; &#xD800; &#1114112; &nbsp; &#x41 &"}})},
        BadCase{"BinaryJunkAfterAsx", binaryJunk(), Status::Truncated, flat({{"http://h/1", ""}})},
        BadCase{"EndlessOpenings", repeated("<asx>", "<", MaxPlaylistBytes), Status::Truncated, {}},
        BadCase{"EndlessTagStarts", repeated("<asx>", "<a", MaxPlaylistBytes), Status::Truncated, {}},
        BadCase{"EndlessDeclarations", repeated("<asx>", "<!", MaxPlaylistBytes), Status::Truncated, {}},
        BadCase{"EndlessEntryLinesWithoutCr", repeated("<asx>", "\n<entry> ", MaxPlaylistBytes), Status::Truncated, {}},
        BadCase{"HugeRunOfEntryTags", repeated("<ASX>", "<entry>", 3 << 20), Status::Truncated, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Catches the size limit ignored, a UTF-8 character cut by the limit
// sending the whole text to the code page, and a line cut by the limit
// played as a (wrong) address.
TEST(PlaylistLimit, LongInputIsCutAtTheLimit)
{
    const QByteArray asx =
        repeated("<asx><entry><ref href=\"http://h/1\"/><title>한글</title></entry><!--", "가", MaxPlaylistBytes + 10);
    ASSERT_NE((MaxPlaylistBytes - asx.indexOf("<!--") - 4) % 3, 0);
    const Result a = parse(asx, u"http://h/x.asx"_s, cp949);
    EXPECT_EQ(a.status, Status::Truncated);
    EXPECT_EQ(flat(a.entries), flat({{"http://h/1", "한글"}}));

    const QByteArray line = "rtsp://h/0123456789.rm\n";
    const QByteArray ram = repeated(QByteArray(), line, 3 << 20);
    const Result r = parse(ram, u"http://h/x.ram"_s, cp949);
    EXPECT_EQ(r.kind, Kind::Ram);
    EXPECT_EQ(r.status, Status::Truncated);
    EXPECT_EQ(r.entries.size(), MaxPlaylistBytes / line.size());
    EXPECT_EQ(r.entries.constLast().href, u"rtsp://h/0123456789.rm"_s);
}

// Only the schemes that carry media reach a player; a player's own
// protocols and filter graphs (which read and write files) never do, and a
// list from the network never names a local file.
TEST(PlaylistAddress, AllowListAndWhereLocalFilesMayComeFrom)
{
    struct Case {
        const char *address;
        AddressKind kind;
    } cases[] = {
        {"http://h/a.asf", AddressKind::Network},
        {"HTTPS://h/a", AddressKind::Network},
        {"mms://h/tv", AddressKind::Network},
        {"mmsh://h/tv", AddressKind::Network},
        {"mmst://h:1755/tv", AddressKind::Network},
        {"rtsp://h/a.rm", AddressKind::Network},
        {"/home/m/clip.mpg", AddressKind::Local},
        {"clip.mpg", AddressKind::Local},
        {"C:\\music\\a.mp3", AddressKind::Local},
        {"file:///tmp/a.mpg", AddressKind::Local},
        {"av://lavfi:sine=f=440:d=1,ametadata=mode=print:file=/tmp/x", AddressKind::Refused},
        {"lavfi://sine", AddressKind::Refused},
        {"fd://3", AddressKind::Refused},
        {"memory://abc", AddressKind::Refused},
        {"edl://a.mkv,0,1", AddressKind::Refused},
        {"pnm://h/a.rm", AddressKind::Refused},
        {"ytdl://x", AddressKind::Refused},
        {"dvd://1", AddressKind::Refused},
        {"http:h/a", AddressKind::Refused},
        {"file:/etc/passwd", AddressKind::Refused},
        {"", AddressKind::Refused},
    };
    for (const Case &c : cases) {
        const QString address = QString::fromUtf8(c.address);
        SCOPED_TRACE(c.address);
        EXPECT_EQ(static_cast<int>(classifyAddress(address)), static_cast<int>(c.kind));
        EXPECT_EQ(mayPlay(address, true), c.kind != AddressKind::Refused);
        EXPECT_EQ(mayPlay(address, false), c.kind == AddressKind::Network);
    }
    EXPECT_EQ(classifyAddress(u"/tmp/a\0b"_s), AddressKind::Refused);
}

} // namespace
} // namespace mivona::playlist
