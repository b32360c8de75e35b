#pragma once

#include "components/mpv/MpvApi.h"
#include "platform/Diagnostics.h"

#include <QString>

namespace mivona {

// libmpv keeps its own messages off the terminal (terminal=no); with the
// diagnostics on, its errors and warnings (the reason a stream failed:
// "HTTP error 404") come as log events and go out as the
// program's lines (their addresses masked like any other); asked for
// twice, its whole account of what it does.
inline void requestMpvLog(const MpvApi &api, mpv_handle *handle)
{
    if (diagnostics::isEnabled())
        api.request_log_messages(handle, diagnostics::mpvAccount() ? "v" : "warn");
}

inline void noteMpvLog(const mpv_event &event)
{
    const auto *message = static_cast<const mpv_event_log_message *>(event.data);
    if (message && message->text)
        qCInfo(diagnostics::lc).noquote() << "mpv" << QStringLiteral("[%1]").arg(QString::fromUtf8(message->prefix))
                                          << QString::fromUtf8(message->text).trimmed();
}

} // namespace mivona
