#include "jukebox/MusicLibrary.h"
#include "text/CodePage.h"
#include "text/FileName.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using namespace mivona::jukebox;

namespace {

const QByteArray Cp949 = "CP949";

// An ID3 version 1 tag: marker, the 30-byte title field as given, the
// other fields filled with a mark of their own.
QByteArray tag(const QByteArray &marker, const QByteArray &titleField)
{
    QByteArray t = marker + titleField.leftJustified(30, '\0', true);
    t += QByteArray(30, 'R') + QByteArray(30, 'L') + "1999" + QByteArray(30, 'C') + '\x0c';
    return t;
}

// A temporary folder to write small music files into.
class Folder {
public:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        f.write(bytes);
        return f.fileName();
    }
    QString root() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

} // namespace

// Only the last three characters count, in any case.
TEST(AcceptedType, LastThreeCharactersUpperCased)
{
    struct Case {
        const char *path;
        bool accepted;
    } cases[] = {
        {"/m/a.mp3", true},  {"/m/A.Mp3", true},  {"/m/b.asf", true}, {"/m/c.WMA", true},
        {"/m/d.mid", true},  {"/m/e.cda", true},  {"/m/f.wav", true}, {"/m/song.mp3.txt", false},
        {"/m/v.wmv", false}, {"/m/o.ogg", false}, {"/m/flac", false}, {"/m/xmp3", true},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isAcceptedType(QString::fromUtf8(c.path)), c.accepted) << c.path;
}

// The title comes from a tag at the very end of an MP3 file, the raw field
// with its padding; anything else gives the name without its extension.
TEST(TitleOf, TagTitleOrFileName)
{
    Folder dir;
    const QByteArray korean = mivona::text::encode(QStringLiteral("가을 편지"), Cp949);
    const QByteArray audio(400, '\x55');
    struct Case {
        const char *name;
        QByteArray bytes;
        QString title;
    } cases[] = {
        // Zero padding is part of the field.
        {"tagged.mp3", audio + tag("TAG", korean), QStringLiteral("가을 편지") + QString(30 - korean.size(), QChar(0))},
        {"blanks.mp3", audio + tag("TAG", QByteArray("Autumn").leftJustified(30, ' ')),
         QStringLiteral("Autumn                        ")},
        {"lower.mp3", audio + tag("tag", "Lower case marker"),
         QStringLiteral("Lower case marker") + QString(13, QChar(0))},
        {"Upper.MP3", audio + tag("TaG", QByteArray(30, 'x')), QString(30, u'x')},
        // Padding of 0xFF bytes, which are no character of the page, goes;
        // a 0xFF inside the text is the page's own replacement.
        {"ff.mp3", audio + tag("TAG", korean + QByteArray(30 - korean.size(), '\xFF')), QStringLiteral("가을 편지")},
        {"all-ff.mp3", audio + tag("TAG", QByteArray(30, '\xFF')), QString()},
        {"ff-inside.mp3",
         audio
             + tag("TAG",
                   QByteArray("a\xFF"
                              "b")
                       + QByteArray(27, '\xFF')),
         mivona::text::decode("a\xFF"
                              "b",
                              Cp949)},
        // A tag and nothing before it.
        {"only.mp3", tag("TAG", QByteArray(30, 'y')), QString(30, u'y')},
        {"untagged.mp3", audio + QByteArray(128, 'z'), QStringLiteral("untagged")},
        // A tag that is not at the end is none.
        {"early.mp3", tag("TAG", "early") + audio, QStringLiteral("early")},
        // One byte short of a tag.
        {"short.mp3", tag("TAG", "short").left(127), QStringLiteral("short")},
        {"empty.mp3", QByteArray(), QStringLiteral("empty")},
        // Tags are read from MP3 files only.
        {"music.wma", audio + tag("TAG", "not read"), QStringLiteral("music")},
        {"a.b.wav", audio, QStringLiteral("a.b")},
    };
    for (const Case &c : cases) {
        const QString path = dir.write(QString::fromUtf8(c.name), c.bytes);
        EXPECT_EQ(titleOf(path, Cp949), c.title) << c.name;
    }
    // Where 0xFF is a character (ÿ in Latin-1) it stays.
    const QString latin =
        dir.write(QStringLiteral("latin.mp3"), audio + tag("TAG", QByteArray("Caf\xFF") + QByteArray(26, '\xFF')));
    EXPECT_EQ(titleOf(latin, "ISO-8859-1"), QStringLiteral("Caf") + QString(27, QChar(0xFF)));
}

// What cannot be opened or read as a file is titled by its name, at once:
// a pipe named like an MP3 file must not hold the caller waiting for a
// writer. (The tests run as root, for whom permissions do not stop a read.)
TEST(TitleOf, UnreadableIsTitledByName)
{
    Folder dir;
    const QString gone = dir.path(QStringLiteral("gone.mp3"));
    ASSERT_EQ(::symlink("/nonexistent/target.mp3", QFile::encodeName(gone).constData()), 0);
    const QString folder = dir.path(QStringLiteral("folder.mp3"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString pipe = dir.path(QStringLiteral("pipe.mp3"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    QStringList paths{gone, folder, pipe};
    if (::geteuid() != 0) {
        const QString locked = dir.write(QStringLiteral("locked.mp3"), QByteArray(200, 'a') + tag("TAG", "t"));
        ::chmod(QFile::encodeName(locked).constData(), 0);
        paths.append(locked);
    }
    for (const QString &path : paths)
        EXPECT_EQ(titleOf(path, Cp949), QFileInfo(path).completeBaseName()) << path.toStdString();
}

// The key is the path and two characters of no meaning; the text ends at
// the first zero character of a title, blanks kept.
TEST(LibraryEntry, KeyIsPathAndTwoCharacters)
{
    Folder dir;
    const QString path = dir.write(QStringLiteral("노래.mp3"), QByteArray(300, 'a'));
    EXPECT_EQ(libraryEntry(path, Cp949), (Entry{path + QStringLiteral("p3"), QStringLiteral("노래")}));
    const QString zeros =
        dir.write(QStringLiteral("zeros.mp3"), QByteArray(300, 'a') + tag("TAG", QByteArray("Mid ") + '\0' + "cut"));
    EXPECT_EQ(libraryEntry(zeros, Cp949).text, QStringLiteral("Mid "));
    const QString blanks =
        dir.write(QStringLiteral("blanks.mp3"), QByteArray(300, 'a') + tag("TAG", QByteArray(30, ' ')));
    EXPECT_EQ(libraryEntry(blanks, Cp949).text, QString(30, u' '));
    EXPECT_EQ(joinPath(QStringLiteral("/"), QStringLiteral("a.mp3")), QStringLiteral("/a.mp3"));
    EXPECT_EQ(joinPath(QStringLiteral("/music"), QStringLiteral("a.mp3")), QStringLiteral("/music/a.mp3"));
}

// A folder gives its accepted files by name, case ignored: no dot files,
// no subfolders (also one named like a music file), no pipes, nothing of
// another type.
TEST(FolderEntries, AcceptedVisibleFilesByName)
{
    Folder dir;
    const QString root = dir.root();
    dir.write(QStringLiteral("b.mp3"), QByteArray(200, 'a') + tag("TAG", "Bee"));
    dir.write(QStringLiteral("A.wav"), QByteArray(10, 'a'));
    dir.write(QStringLiteral("c.WMA"), QByteArray(10, 'a'));
    dir.write(QStringLiteral(".hidden.mp3"), QByteArray(10, 'a'));
    dir.write(QStringLiteral("notes.txt"), QByteArray(10, 'a'));
    dir.write(QStringLiteral("clip.wmv"), QByteArray(10, 'a'));
    QDir(root).mkdir(QStringLiteral("sub.mp3"));
    QDir(root).mkdir(QStringLiteral("sub"));
    dir.write(QStringLiteral("sub/inner.mp3"), QByteArray(10, 'a'));
    ::mkfifo(QFile::encodeName(dir.path(QStringLiteral("pipe.mp3"))).constData(), 0644);
    ::symlink(QFile::encodeName(dir.path(QStringLiteral("A.wav"))).constData(),
              QFile::encodeName(dir.path(QStringLiteral("d link.wav"))).constData());

    EXPECT_EQ(folderFiles(root),
              (QStringList{QStringLiteral("A.wav"), QStringLiteral("b.mp3"), QStringLiteral("c.WMA"),
                           QStringLiteral("clip.wmv"), QStringLiteral("d link.wav"), QStringLiteral("notes.txt")}));
    const QString p3 = QStringLiteral("p3");
    EXPECT_EQ(folderEntries(root, Cp949),
              (QList<Entry>{{root + QStringLiteral("/A.wav") + p3, QStringLiteral("A")},
                            {root + QStringLiteral("/b.mp3") + p3, QStringLiteral("Bee")},
                            {root + QStringLiteral("/c.WMA") + p3, QStringLiteral("c")},
                            {root + QStringLiteral("/d link.wav") + p3, QStringLiteral("d link")}}));
}

// Names in the code page's bytes (as old Korean archives unpack), which
// Qt's own listing leaves out: listed by their text in the code page,
// sorted with the others, their tags read, and the path as text finds the
// file's bytes again, also under a folder whose name is such bytes. A name
// that is text in no way is left out.
TEST(FolderEntries, NamesInTheCodePage)
{
    Folder dir;
    const QString root = dir.root();
    auto paged = [](const QString &s) { return mivona::text::encode(s, Cp949); };
    const QByteArray folderBytes = QFile::encodeName(root) + '/' + paged(QStringLiteral("옛 노래"));
    ASSERT_EQ(::mkdir(folderBytes.constData(), 0755), 0);
    auto write = [](const QByteArray &path, const QByteArray &bytes) {
        FILE *out = ::fopen(path.constData(), "wb");
        ASSERT_NE(out, nullptr) << path.toHex().toStdString();
        ::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
        ::fclose(out);
    };
    const QByteArray song = folderBytes + '/' + paged(QStringLiteral("거짓말.mp3"));
    write(song, QByteArray(300, 'a') + tag("TAG", paged(QStringLiteral("거짓말 (원곡)"))));
    write(folderBytes + '/' + paged(QStringLiteral("층층.wav")), QByteArray(10, 'a'));
    write(folderBytes + "/b.mp3", QByteArray(10, 'a'));
    write(folderBytes + "/\xFF\xFF.mp3", QByteArray(10, 'a')); // neither UTF-8 nor CP949
    ASSERT_TRUE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty()) << "Qt lists it after all";

    const QString folder = root + QStringLiteral("/옛 노래");
    EXPECT_EQ(mivona::text::nativePath(folder + QStringLiteral("/거짓말.mp3"), Cp949), song);
    EXPECT_EQ(mivona::text::nativePath(folder + QStringLiteral("/b.mp3"), Cp949), folderBytes + "/b.mp3");
    EXPECT_EQ(folderFiles(folder, Cp949),
              (QStringList{QStringLiteral("b.mp3"), QStringLiteral("거짓말.mp3"), QStringLiteral("층층.wav")}));
    const QString p3 = QStringLiteral("p3");
    const QList<Entry> entries = folderEntries(folder, Cp949);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(1), (Entry{folder + QStringLiteral("/거짓말.mp3") + p3, QStringLiteral("거짓말 (원곡)")}));
    EXPECT_EQ(entries.at(2), (Entry{folder + QStringLiteral("/층층.wav") + p3, QStringLiteral("층층")}));
}

TEST(FolderEntries, NothingFromAnEmptyOrMissingFolder)
{
    Folder dir;
    dir.write(QStringLiteral("readme.txt"), "text");
    EXPECT_TRUE(folderEntries(dir.root(), Cp949).isEmpty());
    EXPECT_TRUE(folderEntries(dir.path(QStringLiteral("missing")), Cp949).isEmpty());
    EXPECT_TRUE(folderEntries(QString(), Cp949).isEmpty());
}

// The drives offered: the root and the member's own mounts, each once, by
// path; kernel and memory file systems and system places left out; escaped
// blanks in a mount point read back.
TEST(Drives, MemberMountsFromTheMountsFile)
{
    const QByteArray mounts = "proc /proc proc rw,relatime 0 0\n"
                              "sysfs /sys sysfs rw 0 0\n"
                              "/dev/sda2 / ext4 rw,relatime 0 0\n"
                              "/dev/sda1 /boot/efi vfat rw 0 0\n"
                              "/dev/sda3 /home ext4 rw 0 0\n"
                              "/dev/sda3 /home ext4 rw 0 0\n"
                              "tmpfs /run/user/1000 tmpfs rw 0 0\n"
                              "tmpfs /mnt/ram tmpfs rw 0 0\n"
                              "/dev/sdb1 /media/kim/USB\\040STICK vfat rw 0 0\n"
                              "/dev/sdc1 /run/media/kim/DISK exfat rw 0 0\n"
                              "server:/music /mnt/nas nfs4 rw 0 0\n"
                              "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
                              "/dev/loop0 /snap/core/1 squashfs ro 0 0\n"
                              "gvfsd-fuse /run/user/1000/gvfs fuse.gvfsd-fuse rw 0 0\n"
                              "garbage\n";
    const QStringList drives = drivesOf(mounts);
    EXPECT_EQ(drives,
              (QStringList{QStringLiteral("/"), QStringLiteral("/home"), QStringLiteral("/media/kim/USB STICK"),
                           QStringLiteral("/mnt/nas"), QStringLiteral("/run/media/kim/DISK")}));
    EXPECT_EQ(drivesOf(QByteArray()), QStringList{QStringLiteral("/")});

    struct Case {
        const char *folder, *drive;
    } cases[] = {
        {"/home/kim/Music", "/home"},
        {"/home", "/home"},
        {"/homework", "/"},
        {"/", "/"},
        {"/media/kim/USB STICK/a b", "/media/kim/USB STICK"},
        {"/media/kim", "/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(driveOf(QString::fromUtf8(c.folder), drives), QString::fromUtf8(c.drive)) << c.folder;
}
