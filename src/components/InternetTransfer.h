#pragma once

#include "task/Async.h"

#include <QString>

namespace mivona {

// Outcome of a page fetch. `ok` is false for every failure the caller must
// not mistake for text: a refused or reset connection, an HTTP error
// status, a time-out, a body over the size cap, a redirect out of the
// origin asked for, a bad address.
struct FetchResult {
    bool ok = false;
    QString text;          // the body as text, only when ok
    QString error;         // a short English description, only when !ok
    int httpStatus = 0;    // the reply's status code, 0 when none arrived
    bool tooLarge = false; // the failure is a body over the size cap
};

// The internet-transfer component: `OpenURL` is an HTTP GET whose result is
// the whole body (or the failure). The handler that fetches awaits it
// (co_await) and goes on with the reply, on the UI thread; the rest of the
// program runs meanwhile. When the Async goes first (its task cancelled,
// its window gone), the transfer is stopped.
class InternetTransfer {
public:
    virtual ~InternetTransfer() = default;
    virtual Async<FetchResult> OpenURL(const QString &url) = 0;
};

} // namespace mivona
