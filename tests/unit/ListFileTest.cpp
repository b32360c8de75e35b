#include "jukebox/Categories.h"
#include "jukebox/ListFile.h"
#include "text/CodePage.h"

#include "../support/CapturedStandardError.h"
#include "../support/Printers.h"
#include "platform/Diagnostics.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <ostream>
#include <random>
#include <string_view>

namespace mivona::jukebox {

void PrintTo(const Entry &e, std::ostream *os)
{
    *os << "{key=\"" << e.key.toStdString() << "\", text=\"" << e.text.toStdString() << "\"}";
}

namespace {

using namespace Qt::Literals::StringLiterals;

const QByteArray cp949 = QByteArrayLiteral("CP949");

// The list file of a Ch_Num, "" for a category without one.
QString listFileName(int chNum) { return categories::listFile(categories::ofNumber(static_cast<qint16>(chNum))); }

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    return b;
}

// ---------------------------------------------------------------- code shift

struct ShiftCase {
    const char *page;
    QByteArray plain;
    QByteArray shifted;
};

// Catches a shift that is not "one code up" on the page's characters (a
// code at the end of a trail range goes to the byte after it: 0x5B, 0x7B,
// 0xFF, as lists made by hand hold it), that forgets the carry into the lead
// byte or the wrap at the page's ends, that splits or joins characters
// differently before and after the shift, and an unshift that is not its
// inverse.
TEST(CodeShift, MovesEachCharacterOneCodeOfThePage)
{
    const ShiftCase cases[] = {
        {"CP949", "<ASX version=\"3\">", "=BTY!wfstjpo>#4#?"},
        {"CP949", "\r\n\x0c\t", bytes({0x0E, 0x0B, 0x0D, 0x0A})},
        {"CP949", bytes({0x00, 0x7E, 0x7F, 0x80, 0xFF}), bytes({0x01, 0x7F, 0x80, 0xFF, 0x00})},
        // double-byte codes: one up, also at the ends of the trail ranges
        {"CP949", bytes({0xB0, 0xA1}), bytes({0xB0, 0xA2})}, // 가 -> 각
        {"CP949", bytes({0x81, 0x41}), bytes({0x81, 0x42})},
        {"CP949", bytes({0x81, 0x5A}), bytes({0x81, 0x5B})},
        {"CP949", bytes({0x81, 0x7A}), bytes({0x81, 0x7B})},
        {"CP949", bytes({0x81, 0xFE}), bytes({0x81, 0xFF})},
        {"CP949", bytes({0xC1, 0xFE}), bytes({0xC1, 0xFF})}, // 짓
        {"CP949", bytes({0xC6, 0x52}), bytes({0xC6, 0x53})}, // 힣 -> a code with no character
        {"CP949", bytes({0xFE, 0xFE}), bytes({0xFE, 0xFF})},
        // characters side by side keep their boundaries
        {"CP949", bytes({'A', 0xB0, 0xA1, 'z', 0xC8, 0xFE, '"'}), bytes({'B', 0xB0, 0xA2, '{', 0xC8, 0xFF, '#'})},
        {"CP949", bytes({0xB0, 0x41, 0x41}), bytes({0xB0, 0x42, 0x42})},
        // a lead byte takes the byte after it whatever it is; 0xFF carries
        {"CP949", bytes({0x81}), bytes({0x81})},
        {"CP949", bytes({'a', 0xB0}), bytes({'b', 0xB0})},
        {"CP949", bytes({0x81, 0x22, 'A'}), bytes({0x81, 0x23, 'B'})},
        {"CP949", bytes({0x81, 0xFF}), bytes({0x82, 0x00})},
        {"CP949", bytes({0xFE, 0xFF}), bytes({0x81, 0x00})},
        {"uhc", bytes({0x81, 0x5A}), bytes({0x81, 0x5B})},
        {"EUC-KR", bytes({0xB0, 0xFE}), bytes({0xB0, 0xFF})},
        // other double-byte pages, and a single-byte page
        {"CP932", bytes({0x82, 0xA0}), bytes({0x82, 0xA1})},
        {"CP932", bytes({0x82, 0x7E}), bytes({0x82, 0x7F})},
        {"CP932", bytes({0x9F, 0xFC}), bytes({0x9F, 0xFD})},
        {"Shift_JIS", bytes({0xA1, 0xDF}), bytes({0xA2, 0xFD})}, // single bytes skip the lead bytes
        {"GBK", bytes({0xB0, 0xFE}), bytes({0xB0, 0xFF})},
        {"ISO-8859-1", bytes({0x41, 0xB0, 0xA1, 0xFF}), bytes({0x42, 0xB1, 0xA2, 0x00})},
    };
    for (const ShiftCase &c : cases) {
        SCOPED_TRACE(c.page + (" " + c.plain.toHex(' ').toStdString()));
        EXPECT_EQ(shift(c.plain, c.page), c.shifted);
        EXPECT_EQ(unshift(c.shifted, c.page), c.plain);
    }
}

// Catches list files of earlier versions, which wrote a code at the end of
// a trail range as the next code the page has, no longer read as they were.
TEST(CodeShift, ReadsTheFormOfEarlierVersions)
{
    const ShiftCase cases[] = {
        {"CP949", bytes({0x81, 0x5A}), bytes({0x81, 0x61})},
        {"CP949", bytes({0x81, 0x7A}), bytes({0x81, 0x81})},
        {"CP949", bytes({0xC1, 0xFE}), bytes({0xC2, 0x41})}, // 짓
        {"CP949", bytes({0xFE, 0xFE}), bytes({0x81, 0x41})},
        {"CP949", bytes({'<', 0xB0, 0xFE, 0xC1, 0xFE, '>'}), bytes({'=', 0xB1, 0x41, 0xC2, 0x41, '?'})},
        {"CP932", bytes({0x82, 0x7E}), bytes({0x82, 0x80})},
        {"CP932", bytes({0x9F, 0xFC}), bytes({0xE0, 0x40})},
        {"GBK", bytes({0xB0, 0xFE}), bytes({0xB1, 0x40})},
    };
    for (const ShiftCase &c : cases) {
        SCOPED_TRACE(c.page + (" " + c.shifted.toHex(' ').toStdString()));
        EXPECT_EQ(unshift(c.shifted, c.page), c.plain);
    }
}

// The pairs whose shift is not undone: a lead byte before the byte right
// below a trail range (no character of the page), and, the other way, the
// old form of a code at a range's end (read, then written in today's).
TEST(CodeShift, WhatDoesNotComeBack)
{
    struct Case {
        const char *page;
        QByteArray bytes;
        bool shiftsBack, unshiftsBack;
    } cases[] = {
        {"CP949", QByteArray("\xC1\x40", 2), false, true}, {"CP949", QByteArray("\xC1\x60", 2), false, true},
        {"CP949", QByteArray("\xC1\x80", 2), false, true}, {"CP949", QByteArray("\xC1\x41", 2), true, false},
        {"CP949", QByteArray("\xC1\xFE", 2), true, true},  {"CP949", QByteArray("\x40\x40", 2), true, true},
        {"CP949", QByteArray("\xC1", 1), true, true},      {"GBK", QByteArray("\x81\x3F", 2), false, true},
        {"GBK", QByteArray("\x81\x80", 2), true, false},   {"ISO-8859-1", QByteArray("\xC1\x40", 2), true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page + (" " + c.bytes.toHex(' ').toStdString()));
        EXPECT_EQ(shiftsBack(c.bytes, c.page), c.shiftsBack);
        EXPECT_EQ(unshift(shift(c.bytes, c.page), c.page) == c.bytes, c.shiftsBack);
        EXPECT_EQ(unshiftsBack(c.bytes, c.page), c.unshiftsBack);
        EXPECT_EQ(shift(unshift(c.bytes, c.page), c.page) == c.bytes, c.unshiftsBack);
    }
}

// Catches any byte sequence whose shift cannot be undone: the list file of
// a damaged or hand-edited list must read back to the bytes it was made of.
TEST(CodeShift, ShiftAndUnshiftAreInverseOnAnyBytes)
{
    std::mt19937 rng(949);
    // Mostly the bytes where the structure has its edges.
    const int edges[] = {0x00, 0x0C, 0x0D, 0x40, 0x41, 0x5A, 0x5B, 0x60, 0x61, 0x7A, 0x7B,
                         0x7F, 0x80, 0x81, 0x9F, 0xA0, 0xA1, 0xE0, 0xFC, 0xFD, 0xFE, 0xFF};
    for (const char *page : {"CP949", "CP932", "GBK", "ISO-8859-1"}) {
        int checked = 0;
        for (int round = 0; round < 6000; ++round) {
            QByteArray b;
            const int size = static_cast<int>(rng() % 24);
            for (int i = 0; i < size; ++i) {
                const unsigned r = rng();
                b.append(static_cast<char>(r % 3 ? edges[(r >> 8) % std::size(edges)] : (r >> 8) & 0xFF));
            }
            SCOPED_TRACE(page + (" " + b.toHex(' ').toStdString()));
            const QByteArray s = shift(b, page);
            ASSERT_EQ(s.size(), b.size());
            if (!shiftsBack(b, page))
                continue;
            ++checked;
            ASSERT_EQ(unshift(s, page), b);
        }
        EXPECT_GT(checked, 1000) << page;
    }
}

// ---------------------------------------------------------------- list files

class ListFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings.dataDir = dir.path();
    }

    QByteArray read(const QString &name) const
    {
        QFile f(settings.dataFile(name));
        if (!f.open(QIODevice::ReadOnly))
            return "(missing)";
        return f.readAll();
    }

    void put(const QString &name, const QByteArray &content) const
    {
        QFile f(settings.dataFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }

    QTemporaryDir dir;
    Settings settings;
};

// Catches a wrong file chosen per category, an empty list written as
// anything but the first and last line, a missing CR LF after "</asx>", a
// list file that is not shifted, and a read of an empty list that gives
// entries or leaves "\playplay" other than the text read.
TEST_F(ListFile, EmptyListInEachCategory)
{
    EXPECT_EQ(listFileName(5), u"\\mvlist"_s);
    EXPECT_EQ(listFileName(6), u"\\music"_s);
    EXPECT_EQ(listFileName(9), u"\\playlist"_s);
    for (int chNum : {5, 6, 9}) {
        const QString name = listFileName(chNum);
        writeList(settings, {}, chNum);
        EXPECT_EQ(read(u"\\playplay"_s), "<ASX version=\"3\">\r\n</asx>\r\n");
        EXPECT_EQ(read(name), "=BTY!wfstjpo>#4#?\x0e\x0b=0bty?\r\n");
        put(u"\\playplay"_s, "old");
        EXPECT_TRUE(openList(settings, name, chNum).isEmpty());
        EXPECT_EQ(read(u"\\playplay"_s), "<ASX version=\"3\">\r\n</asx>\r\n");
    }
    EXPECT_EQ(files(), (QStringList{u"music"_s, u"mvlist"_s, u"playlist"_s, u"playplay"_s}));
}

// Catches a missing list file, or one whose first line is empty, read as
// anything but an empty list with "\playplay" holding only CR LF, and a
// list file read past its first line.
TEST_F(ListFile, MissingFileOrEmptyFirstLine)
{
    put(u"\\playplay"_s, "old");
    EXPECT_TRUE(openList(settings, u"\\music"_s, 6).isEmpty());
    EXPECT_EQ(read(u"\\playplay"_s), "\r\n");
    EXPECT_FALSE(QFile::exists(settings.dataFile(u"\\music"_s)));

    put(u"\\music"_s, "\r\n" + listFileBytes({{u"http://h/a.wma"_s, u"A"_s}}, 6, cp949));
    EXPECT_TRUE(openList(settings, u"\\music"_s, 6).isEmpty());
    EXPECT_EQ(read(u"\\playplay"_s), "\r\n");
}

// Catches an MP3 key written with its two meaningless characters, read back
// without Q and the blank, or a list that changes over write-read cycles.
TEST_F(ListFile, Mp3KeyRoundTrip)
{
    const QString path = u"/home/m/음악/노래 1.mp3"_s;
    writeList(settings, {{path + u"p3"_s, u"노래 1"_s}}, 9);
    const QByteArray playplay = read(u"\\playplay"_s);
    const QByteArray listFile = read(u"\\playlist"_s);
    EXPECT_TRUE(playplay.contains(text::encode(u"<ref href = \""_s + path + u"\" />\r\n"_s, cp949)));

    const QList<Entry> back = openList(settings, u"\\playlist"_s, 9);
    EXPECT_EQ(back, (QList<Entry>{{path + u"\" "_s, u"노래 1"_s}}));
    EXPECT_EQ(read(u"\\playplay"_s), playplay);

    for (int cycle = 0; cycle < 3; ++cycle) {
        writeList(settings, openList(settings, u"\\playlist"_s, 9), 9);
        EXPECT_EQ(read(u"\\playlist"_s), listFile);
        EXPECT_EQ(read(u"\\playplay"_s), playplay);
    }
}

// Catches escaping, cuts taken from the wrong end, or a search for the
// closing tag or Q instead of cutting by position: keys and titles holding
// the form's own pieces come back exactly, in order, duplicates included
// (the window's tree refuses those, not the reader).
TEST_F(ListFile, KeysAndTitlesComeBackExactly)
{
    const QList<Entry> entries = {
        {u"mms://h/v?a=1&b=\"2\""_s, u"a </title> b"_s},
        {u"http://h/live.wma"_s, u"<title>\" />"_s},
        {u"\""_s, u""_s},
        {u""_s, u"제목 </title>"_s},
        {u"http://h/live.wma"_s, u"again"_s},
        {u"<ref href = \"x\" />"_s, u"</asx>"_s},
        {u"tab\there"_s, u"lf\nstays"_s},
    };
    for (int chNum : {5, 6}) {
        writeList(settings, entries, chNum);
        EXPECT_EQ(openList(settings, listFileName(chNum), chNum), entries);
    }
}

// Catches a character shifted by its UTF-16 value or by its bytes one by
// one instead of by its code in the page, and range-end codes (trail bytes
// 0x5A, 0x7A, 0xFE; codes whose shift has no character) that are lost or
// changed on the way through the file.
TEST_F(ListFile, KoreanTextAndCodesAtTheEndsOfTheRanges)
{
    struct Char {
        const char16_t *text;
        QByteArray inFile; // its shifted code in the list file
    };
    const Char chars[] = {
        {u"가", bytes({0xB0, 0xA2})},     {u"갂", bytes({0x81, 0x42})}, {u"갴", bytes({0x81, 0x5B})},
        {u"걕", bytes({0x81, 0x7B})},     {u"괓", bytes({0x81, 0xFF})}, {u"괆", bytes({0xB0, 0xFF})},
        {u"힣", bytes({0xC6, 0x53})},     {u"힝", bytes({0xC8, 0xFF})}, {u"詰", bytes({0xFD, 0xFF})},
        {u"\u3000", bytes({0xA1, 0xA2})},
    };
    QString title;
    for (const Char &c : chars) {
        const QString s = QString::fromUtf16(c.text);
        SCOPED_TRACE(s.toStdString());
        writeList(settings, {{u"http://h/a.wma"_s, s}}, 6);
        const QByteArray file = read(u"\\music"_s);
        EXPECT_TRUE(file.contains("=ujumf?" + c.inFile + "=0ujumf?")) << file.toHex(' ').toStdString();
        EXPECT_EQ(openList(settings, u"\\music"_s, 6), (QList<Entry>{{u"http://h/a.wma"_s, s}}));
        title += s;
    }
    const QList<Entry> korean = {{u"http://h/뮤비.asf"_s, u"뮤직비디오 "_s + title + u" 끝"_s},
                                 {u"http://h/b.asf"_s, u"가나다라마바사아자차카타파하"_s}};
    writeList(settings, korean, 5);
    EXPECT_EQ(openList(settings, u"\\mvlist"_s, 5), korean);
    // The list file is one line: no CR or LF before the CR LF of the write.
    const QByteArray file = read(u"\\mvlist"_s);
    EXPECT_TRUE(file.endsWith("\r\n"));
    EXPECT_FALSE(file.chopped(2).contains('\r'));
    EXPECT_FALSE(file.chopped(2).contains('\n'));
}

// A list file as made by hand with the arithmetic rule: every single byte
// and every lead-and-trail code one up (lead * 256 + trail + 1).
QByteArray shiftedByHand(const QByteArray &plain)
{
    QByteArray out;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(plain[i]);
        if (b >= 0x81 && b <= 0xFE && i + 1 < plain.size()) {
            const int code = (b << 8 | static_cast<std::uint8_t>(plain[i + 1])) + 1;
            out.append(static_cast<char>(code >> 8)).append(static_cast<char>(code & 0xFF));
            ++i;
        } else {
            out.append(static_cast<char>(b + 1));
        }
    }
    return out;
}

// The same list as earlier versions wrote it: a code at the end of a trail
// range moved on to the next code the page has.
QByteArray earlierForm(const QByteArray &byHand)
{
    QByteArray out = byHand;
    for (qsizetype i = 0; i + 1 < out.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(out[i]);
        if (b < 0x81 || b > 0xFE)
            continue;
        switch (static_cast<std::uint8_t>(out[i + 1])) {
        case 0x5B:
            out[i + 1] = char(0x61);
            break;
        case 0x7B:
            out[i + 1] = char(0x81);
            break;
        case 0xFF:
            out[i] = static_cast<char>(b == 0xFE ? 0x81 : b + 1);
            out[i + 1] = char(0x41);
            break;
        default:
            break;
        }
        ++i;
    }
    return out;
}

// Catches a character whose trail byte ends a range (짓 C1 FE, 층, 뫼, 샤,
// 웨, 젊 … and every other of the page's codes ending in 0x5A, 0x7A, 0xFE)
// read from a hand-made list as anything but itself, written back in any
// form but the hand-made one, and an earlier version's file of the same
// list no longer read as it was.
TEST_F(ListFile, HandMadeListWithEveryCodeAtTheEndOfATrailRange)
{
    QString all;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail : {0x5A, 0x7A, 0xFE}) {
            const QString c = text::decode(bytes({lead, trail}), cp949);
            if (c.size() == 1 && c != u"\uFFFD"_s)
                all += c;
        }
    }
    ASSERT_GE(all.size(), 250);
    ASSERT_TRUE(all.contains(u"짓"_s) && all.contains(u"층"_s) && all.contains(u"젊"_s));
    QList<Entry> entries;
    for (qsizetype i = 0; i < all.size(); i += 12)
        entries.append({u"http://h/"_s + all.mid(i, 12) + u".asf"_s, u"거짓말 "_s + all.mid(i, 12)});

    QByteArray plain = "<ASX version=\"3\">\r\n";
    for (const Entry &e : entries)
        plain += "<entry> \r\n<ref href = \"" + text::encode(e.key, cp949) + "\" />\r\n<title>"
            + text::encode(e.text, cp949) + "</title>\r\n</entry> \r\n";
    plain += "</asx>";
    const QByteArray byHand = shiftedByHand(plain) + "\r\n";
    ASSERT_TRUE(byHand.contains(bytes({0xC1, 0xFF}))); // 짓 as the rule makes it

    for (const QByteArray &file : {byHand, earlierForm(byHand.chopped(2)) + "\r\n"}) {
        put(u"\\mvlist"_s, file);
        EXPECT_EQ(openList(settings, u"\\mvlist"_s, 5), entries);
        EXPECT_EQ(read(u"\\playplay"_s), plain + "\r\n");
        writeList(settings, openList(settings, u"\\mvlist"_s, 5), 5);
        EXPECT_EQ(read(u"\\mvlist"_s), byHand);
    }
}

// Catches the key cut by the category the file was written for instead of
// the one that reads it.
TEST_F(ListFile, ReadUnderAnotherCategoryCutsByTheReader)
{
    struct Case {
        int written, read;
        QString key, keyRead;
    };
    const Case cases[] = {
        {6, 9, u"http://h/a.wma"_s, u"http://h/a.wma\" "_s},
        {5, 0, u"http://h/v.asf"_s, u"http://h/v.asf\" "_s},
        {9, 5, u"/m/a.mp3p3"_s, u"/m/a.mp3"_s},
        {9, 6, u"/m/a.mp3\" "_s, u"/m/a.mp3"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        put(u"\\mvlist"_s, listFileBytes({{c.key, u"T"_s}}, c.written, cp949));
        EXPECT_EQ(openList(settings, u"\\mvlist"_s, c.read), (QList<Entry>{{c.keyRead, u"T"_s}}));
    }
}

// Catches a reader that fails on a damaged file, that drops the entries read
// before the damage, that adds an entry from a line too short for its cut,
// or that needs the CR LF at the end; and what follows the first line read
// as part of the list.
TEST_F(ListFile, TruncatedOrDamagedFiles)
{
    const QList<Entry> three = {
        {u"http://h/1.wma"_s, u"첫째"_s}, {u"http://h/2.wma"_s, u"둘째"_s}, {u"http://h/3.wma"_s, u"셋째 곡"_s}};
    const QByteArray full = listFileBytes(three, 6, cp949);
    const QByteArray plain = text::encode(asxText(three, 6), cp949);
    auto cutAfter = [&](const QString &s) {
        const qsizetype at = plain.indexOf(text::encode(s, cp949));
        EXPECT_GE(at, 0);
        return full.left(at + text::encode(s, cp949).size());
    };
    struct Case {
        const char *what;
        QByteArray file;
        qsizetype entries;
    };
    const Case cases[] = {
        {"without its CR LF", full.chopped(2), 3},
        {"followed by more lines", full + shift("<title>xxxxxxxxxxx</title>", cp949) + "\r\n", 3},
        {"cut after </asx", full.left(full.size() - 3), 3},
        {"cut in the second title, short of the cut", cutAfter(u"<title>둘"_s), 1},
        {"cut in a ref line, short of the cut", cutAfter(u"<ref href = \"ht"_s), 0},
        {"cut after the third ref line", cutAfter(u"3.wma\" />"_s), 2},
        {"cut in a double-byte character", cutAfter(u"<title>셋째"_s).chopped(1), 2},
        {"a CR inside: only the first line counts", cutAfter(u"둘째</title>"_s) + "\r" + full, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        put(u"\\music"_s, c.file);
        const QList<Entry> read = openList(settings, u"\\music"_s, 6);
        EXPECT_EQ(read, three.first(c.entries));
        // "\playplay" holds the first line unshifted, whatever it was.
        const qsizetype cr = c.file.indexOf('\r');
        EXPECT_EQ(this->read(u"\\playplay"_s), unshift(c.file.left(cr < 0 ? c.file.size() : cr), cp949) + "\r\n");
    }
    // A title line long enough for the cut is cut by position, even when cut short.
    put(u"\\music"_s, cutAfter(u"<title>셋째 곡</titl"_s));
    EXPECT_EQ(openList(settings, u"\\music"_s, 6).last(), (Entry{u"http://h/3.wma"_s, u"셋째"_s}));
}

// Catches a line break written into a key or title, which would cut the
// list apart on reading (a form feed shifts to a CR and would end the list
// file's line), and characters the page lacks kept as anything but '?'.
TEST_F(ListFile, LineBreaksAndCharactersThePageLacks)
{
    writeList(settings,
              {{u"http://h/a\rb.wma"_s, u"one\r\ntwo\rthree\ffour\nfive"_s}, {u"http://h/c.wma"_s, u"😀 ñ 한"_s}}, 6);
    const QByteArray file = read(u"\\music"_s);
    EXPECT_FALSE(file.chopped(2).contains('\r'));
    EXPECT_EQ(
        openList(settings, u"\\music"_s, 6),
        (QList<Entry>{{u"http://h/a b.wma"_s, u"one two three four\nfive"_s}, {u"http://h/c.wma"_s, u"? ? 한"_s}}));
}

// Catches a write under a category without a list file that overwrites one
// of the lists, and an MP3 key shorter than its two characters.
TEST_F(ListFile, CategoryWithoutAListFileWritesOnlyThePlaylist)
{
    EXPECT_EQ(listFileName(0), QString());
    EXPECT_EQ(listFileName(7), QString());
    put(u"\\mvlist"_s, "kept");
    writeList(settings, {{u"/m/a.mp3p3"_s, u"A"_s}, {u"x"_s, u"B"_s}}, 3);
    EXPECT_EQ(read(u"\\mvlist"_s), "kept");
    EXPECT_EQ(files(), (QStringList{u"mvlist"_s, u"playplay"_s}));
    EXPECT_EQ(read(u"\\playplay"_s),
              "<ASX version=\"3\">\r\n"
              "<entry> \r\n<ref href = \"/m/a.mp3\" />\r\n<title>A</title>\r\n</entry> \r\n"
              "<entry> \r\n<ref href = \"\" />\r\n<title>B</title>\r\n</entry> \r\n"
              "</asx>\r\n");
}

// Catches one failing file that stops the other: each file is written or
// read on its own, and the list read is kept when "\playplay" cannot be
// written. A list file that cannot be read leaves "\playplay" alone.
TEST_F(ListFile, OneFileFailingLeavesTheOther)
{
    const QList<Entry> list = {{u"http://h/a.wma"_s, u"A"_s}};
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"playplay"_s));
    writeList(settings, list, 6);
    EXPECT_EQ(read(u"\\music"_s), listFileBytes(list, 6, cp949));
    EXPECT_EQ(openList(settings, u"\\music"_s, 6), list);
    ASSERT_TRUE(QDir(dir.path()).rmdir(u"playplay"_s));

    put(u"\\playplay"_s, "before");
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"mvlist"_s));
    EXPECT_TRUE(openList(settings, u"\\mvlist"_s, 5).isEmpty());
    EXPECT_EQ(read(u"\\playplay"_s), "before");
}

// Catches a write failure that passes unseen: with the diagnostics on,
// each file that cannot be written is named with the reason, once.
TEST_F(ListFile, AFileNotWrittenIsToldWhenAskedFor)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"music"_s));
    test::CapturedStandardError captured;
    diagnostics::setEnabled(true);
    writeList(settings, {{u"http://h/a.wma"_s, u"A"_s}}, 6);
    diagnostics::setEnabled(false);
    const QStringList lines = captured.text().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << captured.text().toStdString();
    EXPECT_TRUE(lines.first().startsWith(u"mivona: file "_s + settings.dataFile(u"\\music"_s) + u" not written: "_s))
        << lines.first().toStdString();
    EXPECT_GT(lines.first().size(), (u"mivona: file  not written: "_s + settings.dataFile(u"\\music"_s)).size());
}

// Catches a list file converted other than by the program's code page
// conversion: characters the page lacks, bytes that are no character of it
// (lone lead bytes, 0x80, 0xFF, pairs without a character such as
// 0xA2 0xE8) and surrogates give exactly what text::encode and
// text::decode give.
TEST(ListFileText, ConvertedAsTheCodePageConversion)
{
    std::mt19937 rng(1252);
    const char16_t specials[] = {u'a',
                                 u'<',
                                 u'"',
                                 u'\t',
                                 u'가',
                                 u'힣',
                                 u'詰',
                                 u'€',
                                 u'®',
                                 u'ñ',
                                 u'\u00A0',
                                 u'\uFFFD',
                                 char16_t(0xD83D),
                                 char16_t(0xDE00),
                                 u'\u0000',
                                 u'\u007F',
                                 u'\u0080'};
    const std::uint8_t edgeBytes[] = {0x00, 0x41, 0x5A, 0x7F, 0x80, 0x81, 0xA2, 0xE8, 0xC6,
                                      0x53, 0xC9, 0xA1, 0xFE, 0xFF, 0x0D, 0x0A, 0x3C};
    for (int round = 0; round < 2000; ++round) {
        QString title;
        QByteArray damaged;
        for (int i = 0, n = static_cast<int>(rng() % 16); i < n; ++i) {
            title +=
                rng() % 2 ? QChar(specials[rng() % std::size(specials)]) : QChar(static_cast<char16_t>(rng() % 0xD800));
            damaged += static_cast<char>(edgeBytes[rng() % std::size(edgeBytes)]);
        }
        SCOPED_TRACE(damaged.toHex(' ').toStdString());
        for (int chNum : {5, 9}) {
            const QList<Entry> entries = {{u"k\u00F1k"_s + title, title}};
            const QByteArray plain = text::encode(asxText(entries, chNum), cp949);
            ASSERT_EQ(listFileBytes(entries, chNum, cp949), shift(plain, cp949) + "\r\n");
            const QByteArray lines = "<ASX>\r\n<ref href = \"" + damaged + "\" />\r\n<title>" + damaged + "</title>";
            // A lead byte before the byte right below a trail range is the
            // one thing the shift does not bring back (CodeShift above).
            if (!shiftsBack(plain + damaged, "CP949") || !shiftsBack(lines, "CP949"))
                continue;
            const QByteArray file = shift(plain + damaged, cp949) + "\r\n";
            ASSERT_EQ(readListFile(file, cp949, chNum),
                      readAsx(text::decode(plain + damaged, cp949) + u"\r\n"_s, chNum));
            ASSERT_EQ(readListFile(shift(lines, cp949), cp949, chNum),
                      readAsx(text::decode(lines, cp949) + u"\r\n"_s, chNum));
        }
    }
}

// Catches anything in the written form that does not read back to itself:
// any list of keys and titles the page can hold, without line breaks,
// written, read and written again gives the same bytes in both files, and
// for 5 and 6 the same entries.
TEST_F(ListFile, WriteReadWriteKeepsTheBytes)
{
    // Characters from the pieces of the form, ASCII, control characters,
    // Hangul, Hanja and symbols; only those the page holds.
    QList<char32_t> pool;
    for (char32_t c : std::u32string_view(U"<>\"/ =!?&#;tile\t\v\x01\x0e\x1f\x7f"))
        pool.append(c);
    std::mt19937 rng(61);
    auto add = [&](char32_t first, char32_t last, int count) {
        for (int i = 0; i < count; ++i) {
            const char32_t c = first + rng() % (last - first + 1);
            const QString s = QString::fromUcs4(&c, 1);
            if (text::decode(text::encode(s, cp949), cp949) == s)
                pool.append(c);
        }
    };
    add(0x20, 0x7E, 200);
    add(0xAC00, 0xD7A3, 400);
    add(0x4E00, 0x9FFF, 300);
    add(0x3000, 0x33FF, 100);
    add(0xFF01, 0xFF5E, 50);
    for (char32_t c : std::u32string_view(U"갂갴갵걕걖괓괔괆힣힝詰"))
        pool.append(c);
    auto randomText = [&](int maxLength) {
        QString s;
        const int n = static_cast<int>(rng() % (maxLength + 1));
        for (int i = 0; i < n; ++i) {
            const char32_t c = pool.at(rng() % pool.size());
            s += QString::fromUcs4(&c, 1);
        }
        if (rng() % 8 == 0)
            s += u"</title>"_s;
        return s;
    };

    for (int round = 0; round < 300; ++round) {
        const int chNum = std::array{5, 6, 9}[rng() % 3];
        QList<Entry> entries;
        const int n = static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i)
            entries.append({randomText(40) + (chNum == 9 ? u"p3"_s : QString()), randomText(30)});
        SCOPED_TRACE(testing::Message() << "round " << round << ", Ch_Num " << chNum);

        const QString name = listFileName(chNum);
        writeList(settings, entries, chNum);
        const QByteArray listFile = read(name), playplay = read(u"\\playplay"_s);
        ASSERT_FALSE(listFile.chopped(2).contains('\r'));
        const QList<Entry> back = openList(settings, name, chNum);
        ASSERT_EQ(read(u"\\playplay"_s), playplay);
        ASSERT_EQ(back.size(), entries.size());
        if (chNum != 9) {
            ASSERT_EQ(back, entries);
        }
        writeList(settings, back, chNum);
        ASSERT_EQ(read(name), listFile);
        ASSERT_EQ(read(u"\\playplay"_s), playplay);
    }
}

} // namespace
} // namespace mivona::jukebox
