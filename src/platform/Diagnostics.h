#pragma once

#include <QLoggingCategory>
#include <QString>

namespace mivona::diagnostics {

// The program's own account of what did not work: one line per failed or
// ignored step (a fetch, a login reply, a player's attempt, a refused
// entry, a file not written), written to standard error as
// "mivona: <area> <what happened>", only when the member asked for it
// (--verbose). The windows stay silent about the same failures.
//
//   qCInfo(diagnostics::lc).noquote() << "fetch" << url << "failed:" << why;
//
// Every address in a line is shown masked (see masked()), so a call site may
// name the address it used as it is. The lines may come from any thread;
// each is written whole.
Q_DECLARE_LOGGING_CATEGORY(lc)

// Once at start, from the settings. On, the category's lines go to standard
// error whatever Qt's logging rules say; off, it writes nothing.
void setEnabled(bool on);
bool isEnabled();
// Asked for twice (-vv): libmpv's own account of what it does goes out as
// well, not only its warnings and errors.
void setMpvAccount(bool on);
bool mpvAccount();

// An address without what it may carry: the user and password before the
// host become "***", each value of the query becomes "***" (the names
// stay), a query item without a name becomes "***", the fragment goes.
// Anything that is not "scheme://..." comes back as it was.
QString maskedUrl(const QString &url);
// `text` with every address in it masked as above.
QString masked(const QString &text);

// The line written for one message: the prefix, the masked text with its
// control characters (line breaks included) turned to spaces, and a final
// line break.
QByteArray line(const QString &message);

} // namespace mivona::diagnostics
