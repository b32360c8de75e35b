#include "components/mpv/MpvApi.h"

#include <dlfcn.h>

#include <initializer_list>

namespace mivona {
namespace {

template <typename F>
bool resolve(void *library, const char *name, F &target)
{
    target = reinterpret_cast<F>(dlsym(library, name));
    return target != nullptr;
}

const MpvApi *load()
{
    void *library = nullptr;
    for (const char *name : {"libmpv.so.2", "libmpv.so.1", "libmpv.so"}) {
        library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (library)
            break;
    }
    if (!library)
        return nullptr;
    static MpvApi api;
    const bool ok = resolve(library, "mpv_create", api.create) && resolve(library, "mpv_initialize", api.initialize)
        && resolve(library, "mpv_terminate_destroy", api.terminate_destroy)
        && resolve(library, "mpv_set_option_string", api.set_option_string)
        && resolve(library, "mpv_observe_property", api.observe_property)
        && resolve(library, "mpv_set_wakeup_callback", api.set_wakeup_callback)
        && resolve(library, "mpv_wait_event", api.wait_event) && resolve(library, "mpv_get_property", api.get_property)
        && resolve(library, "mpv_get_property_async", api.get_property_async)
        && resolve(library, "mpv_set_property_async", api.set_property_async)
        && resolve(library, "mpv_command_async", api.command_async) && resolve(library, "mpv_free", api.free)
        && resolve(library, "mpv_request_log_messages", api.request_log_messages);
    return ok ? &api : nullptr;
}

} // namespace

const MpvApi *MpvApi::get()
{
    // The library stays loaded until the program ends.
    static const MpvApi *api = load();
    return api;
}

} // namespace mivona
