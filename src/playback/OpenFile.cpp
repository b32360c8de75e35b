#include "playback/OpenFile.h"

#include "text/Str.h"

namespace mivona::openfile {

QString filterText()
{
    return QStringLiteral(
        "동영상파일|*.mpeg;*.mpg;*.asf;*asx;*.avi;*.dat;*.ra;*.ram|mpeg동영상(*.mpeg,*.mpg,*.dat)|*.mpeg;*.mpg;*.dat|"
        "Window Media 파일(*.asf,*.asx)|*.asf;*.asx|AVI 파일(*.avi)|*.avi|동영상CD 파일(*.dat)|*.dat|"
        "리얼플레이어 파일(*.ra,*.rm,*.ram)|*.ra;*.rm;*.ram|모든파일(*.*)|*.*");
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

PlayRequest requestFor(const QString &path)
{
    const QString end = text::Right(path, 3).toLower();
    for (const char *e : {"mpg", "asf", "asx", "avi", "peg", "dat", "wmv"}) {
        if (end == QLatin1String(e))
            return {QStringLiteral("M"), QStringLiteral("동")};
    }
    for (const char *e : {"ram", ".ra", ".rm"}) {
        if (end == QLatin1String(e))
            return {QStringLiteral("R"), QStringLiteral("티")};
    }
    return {};
}

} // namespace mivona::openfile
