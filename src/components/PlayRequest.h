#pragma once

#include "components/SourceOrigin.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace mivona {

// Which player plays a request. The service's pages, the tree's keys and
// the list files name it by a letter: "M" the Windows Media player (the
// video window), "R" the RealAudio player (the audio window).
enum class PlayerKind {
    Media,
    RealAudio,
};

// What a request plays, as the service marks it: "티" a broadcast (a
// channel, a music video), "라" sound (radio, a live-music track, an MP3),
// "동" a film file. The windows ask it of the last request (`str라티`).
enum class ContentMark {
    None, // no request yet, or a mark the program does not know
    Tv,
    Radio,
    Film,
};

// One play request, as it reaches the main window's dispatcher.
struct PlayRequest {
    QString source;
    PlayerKind kind = PlayerKind::Media;
    ContentMark mark = ContentMark::Tv;
    // Where the source came from: only the member's own choices may name
    // local files.
    SourceOrigin origin = SourceOrigin::Service;
};

// The player a letter names; nothing for any other text.
std::optional<PlayerKind> playerKindOf(QStringView letter);
QString letterOf(PlayerKind kind);

// The mark a text names; None for any other text.
ContentMark contentMarkOf(QStringView mark);
QString textOf(ContentMark mark);

// A programme's key in the tree: its source, then the player's letter and
// the content mark. Nothing when the two last characters name no player.
std::optional<PlayRequest> requestOfKey(const QString &key, SourceOrigin origin);

} // namespace mivona
