#pragma once

namespace mivona {

// Where a source to play entered the program, which decides whether it may
// name a local file. Only the member's own choices may; what came from the
// service names network addresses only, also after it was kept in a list
// file of the program's.
enum class SourceOrigin {
    Member,      // chosen by the member (a file dialog, the MP3 list, the desktop)
    Service,     // sent by the service (a reply, a page, a tree's key, a list of its)
    ServiceList, // the program's own playlist file of a list the service sent:
                 // the file itself is local, its entries network addresses only
};

} // namespace mivona
