#include "components/PlayRequest.h"

namespace mivona {

std::optional<PlayerKind> playerKindOf(QStringView letter)
{
    if (letter == u"M")
        return PlayerKind::Media;
    if (letter == u"R")
        return PlayerKind::RealAudio;
    return std::nullopt;
}

QString letterOf(PlayerKind kind) { return kind == PlayerKind::Media ? QStringLiteral("M") : QStringLiteral("R"); }

ContentMark contentMarkOf(QStringView mark)
{
    if (mark == u"티")
        return ContentMark::Tv;
    if (mark == u"라")
        return ContentMark::Radio;
    if (mark == u"동")
        return ContentMark::Film;
    return ContentMark::None;
}

QString textOf(ContentMark mark)
{
    switch (mark) {
    case ContentMark::Tv:
        return QStringLiteral("티");
    case ContentMark::Radio:
        return QStringLiteral("라");
    case ContentMark::Film:
        return QStringLiteral("동");
    case ContentMark::None:
        break;
    }
    return {};
}

std::optional<PlayRequest> requestOfKey(const QString &key, SourceOrigin origin)
{
    if (key.size() < 2)
        return std::nullopt;
    const std::optional<PlayerKind> kind = playerKindOf(QStringView(key).mid(key.size() - 2, 1));
    if (!kind)
        return std::nullopt;
    return PlayRequest{key.left(key.size() - 2), *kind, contentMarkOf(QStringView(key).right(1)), origin};
}

} // namespace mivona
