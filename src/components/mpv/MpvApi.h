#pragma once

#include <mpv/client.h>

namespace mivona {

// The part of libmpv's client API the players use, loaded on first use.
// A table of plain functions, so that tests can give the player core a
// libmpv of their own.
// libmpv brings in a large part of the multimedia stack; loading it only
// when the first player is made keeps it off the program's start-up.
struct MpvApi {
    decltype(&mpv_create) create;
    decltype(&mpv_initialize) initialize;
    decltype(&mpv_terminate_destroy) terminate_destroy;
    decltype(&mpv_set_option_string) set_option_string;
    decltype(&mpv_observe_property) observe_property;
    decltype(&mpv_set_wakeup_callback) set_wakeup_callback;
    decltype(&mpv_wait_event) wait_event;
    decltype(&mpv_get_property) get_property;
    decltype(&mpv_get_property_async) get_property_async;
    decltype(&mpv_set_property_async) set_property_async;
    decltype(&mpv_command_async) command_async;
    decltype(&mpv_free) free;
    decltype(&mpv_request_log_messages) request_log_messages;

    // nullptr when libmpv cannot be loaded; the players then play nothing
    // and report every source as failed.
    static const MpvApi *get();
};

} // namespace mivona
