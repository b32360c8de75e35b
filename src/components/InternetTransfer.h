#pragma once

#include <QString>

namespace mivona {

// Outcome of a synchronous page fetch. `ok` is false for every failure the
// caller must not mistake for text: a refused or reset connection, an HTTP
// error status, a time-out, a body over the size cap, a redirect out of the
// origin asked for, a bad address.
struct FetchResult {
    bool ok = false;
    QString text;       // the body as text, only when ok
    QString error;      // a short English description, only when !ok
    int httpStatus = 0; // the reply's status code, 0 when none arrived
};

// The internet-transfer component: `OpenURL` is an HTTP GET that returns
// only when the whole body is there (or the fetch failed).
//
// The program's transfers wait without freezing the windows (see
// WaitingTransfer): while a call on the UI thread waits, the windows paint
// and timers and component events run, but the member's input is held until
// it returns. A call made meanwhile on the same object fails at once.
class InternetTransfer {
public:
    virtual ~InternetTransfer() = default;
    virtual FetchResult OpenURL(const QString &url) = 0;
};

} // namespace mivona
