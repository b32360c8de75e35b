#pragma once

#include "Pages.h"

#include <string>
#include <vector>

namespace mivona::service {

// The command pages that the channel and music index pages link to, the
// replies that the client fetches when it carries a command out, and the
// live-music tracks behind those replies ("/music/<name>.wma").
//
// The client finds a command by character position in the document text as
// the browser serializes it (the outerHTML of the root element), so every
// command page is written out exactly as that serialization gives it back:
// pure ASCII, with every other character as a numeric reference (the
// document then reads the same in any code page and needs no charset
// declaration, whose length would move the fields), a head of fixed length
// and the command's fields as the first text of the body.
std::vector<Route> linkRoutes();

// True for the path of a live-music track.
bool isMusicPath(const std::string &path);

} // namespace mivona::service
