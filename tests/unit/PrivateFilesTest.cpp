#include "jukebox/ListFile.h"
#include "platform/PrivateFiles.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace mivona {
namespace {

mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}

// The folders the program makes are the member's alone, each level it
// makes; a folder that was there keeps its mode; a file in the way is no
// folder.
TEST(PrivateFiles, FoldersTheProgramMakesAreTheMembersAlone)
{
    QTemporaryDir root;
    ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    const QString deep = root.filePath(QStringLiteral("share/mivona"));
    EXPECT_TRUE(platform::makePrivateFolder(deep));
    EXPECT_EQ(modeOf(root.filePath(QStringLiteral("share"))), 0700u);
    EXPECT_EQ(modeOf(deep), 0700u);
    EXPECT_EQ(modeOf(root.path()), 0755u);

    ASSERT_EQ(::chmod(QFile::encodeName(deep).constData(), 0750), 0);
    EXPECT_TRUE(platform::makePrivateFolder(deep + u'/'));
    EXPECT_EQ(modeOf(deep), 0750u); // the member's own choice stays

    QFile plain(root.filePath(QStringLiteral("file")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_FALSE(platform::makePrivateFolder(root.filePath(QStringLiteral("file/sub"))));
}

// The lists and the working playlist are written 0600, also over a file
// that others could read.
TEST(PrivateFiles, ListFilesAreTheMembersAlone)
{
    QTemporaryDir dir;
    Settings settings;
    settings.dataDir = dir.path();
    const QString list = settings.dataFile(QStringLiteral("\\music"));
    QFile open(list);
    ASSERT_TRUE(open.open(QIODevice::WriteOnly));
    open.close();
    ASSERT_EQ(::chmod(QFile::encodeName(list).constData(), 0644), 0);
    jukebox::writeList(settings, {{QStringLiteral("mms://h/a.wma"), QStringLiteral("곡")}}, 6);
    EXPECT_EQ(modeOf(list), 0600u);
    EXPECT_EQ(modeOf(settings.dataFile(QStringLiteral("\\playplay"))), 0600u);
}

} // namespace
} // namespace mivona
