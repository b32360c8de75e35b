#include "playback/OpenFile.h"

#include "text/Str.h"

namespace mivona::openfile {

QString filterText()
{
    // The types of old first, as they were; today's containers after
    // them, in the first entry too, so that it shows every file that plays.
    return QStringLiteral("동영상파일|*.mpeg;*.mpg;*.asf;*asx;*.avi;*.dat;*.ra;*.ram;"
                          "*.mp4;*.m4v;*.mkv;*.webm;*.mov;*.ts;*.m4a;*.aac;*.flac;*.ogg;*.oga;*.opus|"
                          "mpeg동영상(*.mpeg,*.mpg,*.dat)|*.mpeg;*.mpg;*.dat|"
                          "Window Media 파일(*.asf,*.asx)|*.asf;*.asx|AVI 파일(*.avi)|*.avi|동영상CD 파일(*.dat)|*.dat|"
                          "리얼플레이어 파일(*.ra,*.rm,*.ram)|*.ra;*.rm;*.ram|"
                          "요즘 동영상 파일(*.mp4,*.m4v,*.mkv,*.webm,*.mov,*.ts)|*.mp4;*.m4v;*.mkv;*.webm;*.mov;*.ts|"
                          "음악 파일(*.m4a,*.aac,*.flac,*.ogg,*.oga,*.opus)|*.m4a;*.aac;*.flac;*.ogg;*.oga;*.opus|"
                          "모든파일(*.*)|*.*");
}

QStringList nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // "*.*" means every file, also those without a dot in their name.
        for (QString &pattern : patterns) {
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        // The dialog reads the patterns from the last parentheses.
        filters.append(parts.at(i) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return filters;
}

std::optional<PlayRequest> requestFor(const QString &path)
{
    const PlayRequest video{path, PlayerKind::Media, ContentMark::Film, SourceOrigin::Member};
    const PlayRequest sound{path, PlayerKind::RealAudio, ContentMark::Tv, SourceOrigin::Member};
    const QString end = text::Right(path, 3).toLower();
    for (const char *e : {"mpg", "asf", "asx", "avi", "peg", "dat", "wmv"}) {
        if (end == QLatin1String(e))
            return video;
    }
    for (const char *e : {"ram", ".ra", ".rm"}) {
        if (end == QLatin1String(e))
            return sound;
    }
    // Today's containers by their whole extension: video as the video
    // files of old, sound as RealAudio's.
    const QString name = path.section(QLatin1Char('/'), -1);
    if (!name.contains(QLatin1Char('.')))
        return std::nullopt;
    const QString suffix = name.section(QLatin1Char('.'), -1).toLower();
    for (const char *e : {"mp4", "m4v", "mkv", "webm", "mov", "ts"}) {
        if (suffix == QLatin1String(e))
            return video;
    }
    for (const char *e : {"m4a", "aac", "flac", "ogg", "oga", "opus"}) {
        if (suffix == QLatin1String(e))
            return sound;
    }
    return {};
}

const QStringList &mimeTypes()
{
    static const QStringList types = {
        // The types of old.
        QStringLiteral("video/mpeg"),
        QStringLiteral("video/x-ms-asf"),
        QStringLiteral("video/x-ms-wmv"),
        QStringLiteral("video/x-ms-asx"),
        QStringLiteral("video/x-msvideo"),
        QStringLiteral("application/vnd.rn-realmedia"),
        QStringLiteral("audio/x-pn-realaudio"),
        QStringLiteral("audio/vnd.rn-realaudio"),
        // Today's.
        QStringLiteral("video/mp4"),
        QStringLiteral("video/x-m4v"),
        QStringLiteral("video/x-matroska"),
        QStringLiteral("video/webm"),
        QStringLiteral("video/quicktime"),
        QStringLiteral("video/mp2t"),
        QStringLiteral("audio/mp4"),
        QStringLiteral("audio/x-m4a"),
        QStringLiteral("audio/aac"),
        QStringLiteral("audio/flac"),
        QStringLiteral("audio/ogg"),
        QStringLiteral("audio/x-vorbis+ogg"),
        QStringLiteral("audio/x-opus+ogg"),
    };
    return types;
}

} // namespace mivona::openfile
