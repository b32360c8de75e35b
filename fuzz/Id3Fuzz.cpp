// Takes arbitrary bytes as the end of a music file: the tag reader must
// find a title exactly when the last 128 bytes start with the marker, take
// it from those bytes alone, and read the same from a file on disk as from
// the bytes. Any crash, sanitizer report or abort is a finding.

#include "Fuzz.h"

#include "jukebox/MusicLibrary.h"
#include "text/CodePage.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

using namespace mivona::jukebox;
using mivona::fuzz::check;

namespace {

const QByteArray codePages[] = {"CP949", "UTF-8"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray tail(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    static QTemporaryDir dir;
    static const QString mp3 = dir.filePath(QStringLiteral("song.mp3"));

    const std::optional<QString> title = tagTitle(tail, codePages[0]);
    const bool marked = tail.size() >= TagBytes && tail.right(TagBytes).left(3).toUpper() == "TAG";
    check(title.has_value() == marked, "tag found without its marker, or missed");
    if (title) {
        // The field, but for a run of 0xFF at its end: padding in CP949,
        // where that byte is no character.
        QByteArray field = tail.right(TagBytes).mid(3, 30);
        while (field.endsWith('\xFF'))
            field.chop(1);
        check(*title == mivona::text::decode(field, codePages[0]), "title is not the field");
        // Whatever comes before the tag does not count.
        check(tagTitle(QByteArray("\xff\xfe junk") + tail, codePages[0]) == title, "bytes before the tag counted");
    }
    for (const QByteArray &cp : codePages)
        tagTitle(tail, cp);

    QFile file(mp3);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the sample file");
    file.write(tail);
    file.close();
    check(titleOf(mp3, codePages[0]) == (title ? *title : QStringLiteral("song")), "file and bytes disagree");
    return 0;
}
