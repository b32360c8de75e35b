#pragma once

#include "components/PlayRequest.h"

#include <QString>
#include <QStringList>

// Opening a local media file from the remote panel's pad.
namespace mivona::openfile {

// The file-open dialog's filter, as pairs of description and patterns.
QString filterText();

// The filter in the dialog's own syntax, one entry a pair, patterns and
// descriptions as given: "Description (*.a *.b)"; "*.*" becomes "*". The
// dialog is to show only the descriptions (QtFileDialog hides the rest).
QStringList nameFilters(const QString &filter);

// The member's request to play the file at `path`, by the last three
// characters of the path in lower case, today's containers by their
// extension: a video file goes to the Windows Media player marked "동", a
// sound file to the RealAudio player marked "티". Nothing for a file of
// any other type.
std::optional<PlayRequest> requestFor(const QString &path);

// The media types of the files requestFor plays, as the desktop names them
// (the menu entry declares the same).
const QStringList &mimeTypes();

} // namespace mivona::openfile
