#include "FakeMpv.h"

#include <cstring>

namespace mivona::test {
namespace {

FakeMpv *current = nullptr;

// The one handle there is; its address is all the player sees of it.
struct FakeHandle {
} handle;

} // namespace

struct FakeMpv::Event {
    mpv_event event{};
    mpv_event_property property{};
    QByteArray text;
    char *textPointer = nullptr;
    mpv_event_start_file start{};
    mpv_event_end_file end{};
    mpv_event_command command{};
    mpv_node_list map{};
    char *keys[1] = {const_cast<char *>("playlist_entry_id")};
    mpv_node values[1]{};
};

// The client API, as plain functions over the current fake.
struct FakeMpvCalls {
    static mpv_handle *create()
    {
        ++current->created;
        return reinterpret_cast<mpv_handle *>(&handle);
    }
    static int initialize(mpv_handle *) { return 0; }
    static void terminate_destroy(mpv_handle *)
    {
        if (!current)
            return;
        if (std::this_thread::get_id() != current->uiThread)
            current->destroyedOffUiThread = true;
        ++current->destroyed;
    }
    static int set_option_string(mpv_handle *, const char *name, const char *value)
    {
        current->options.insert(QString::fromUtf8(name), QString::fromUtf8(value));
        if (std::strcmp(name, "mute") == 0)
            current->m_mute = std::strcmp(value, "yes") == 0;
        if (std::strcmp(name, "volume") == 0)
            current->m_volume = std::atof(value);
        return 0;
    }
    static int observe_property(mpv_handle *, uint64_t, const char *, mpv_format) { return 0; }
    static void set_wakeup_callback(mpv_handle *, void (*cb)(void *), void *d)
    {
        current->m_wakeup = cb;
        current->m_wakeupContext = d;
    }
    static mpv_event *wait_event(mpv_handle *, double)
    {
        FakeMpv *f = current;
        f->m_delivered.reset();
        if (f->m_events.empty()) {
            static mpv_event none{};
            none.event_id = MPV_EVENT_NONE;
            return &none;
        }
        f->m_delivered = std::move(f->m_events.front());
        f->m_events.pop_front();
        return &f->m_delivered->event;
    }
    static int get_property(mpv_handle *, const char *name, mpv_format format, void *data)
    {
        if (std::strcmp(name, "mute") == 0 && format == MPV_FORMAT_FLAG)
            *static_cast<int *>(data) = current->m_mute;
        else if (std::strcmp(name, "volume") == 0 && format == MPV_FORMAT_DOUBLE)
            *static_cast<double *>(data) = current->m_volume;
        else
            return MPV_ERROR_PROPERTY_UNAVAILABLE;
        return 0;
    }
    static int get_property_async(mpv_handle *, uint64_t userdata, const char *name, mpv_format format)
    {
        FakeMpv *f = current;
        auto reply = std::make_unique<FakeMpv::Event>();
        reply->event.event_id = MPV_EVENT_GET_PROPERTY_REPLY;
        reply->event.reply_userdata = userdata;
        reply->property.name = name;
        const auto title = f->titles.constFind(f->m_currentAddress);
        if (std::strcmp(name, "metadata/by-key/title") == 0 && format == MPV_FORMAT_STRING
            && title != f->titles.constEnd()) {
            reply->text = title->toUtf8();
            reply->textPointer = reply->text.data();
            reply->property.format = MPV_FORMAT_STRING;
            reply->property.data = &reply->textPointer;
        } else {
            reply->event.error = MPV_ERROR_PROPERTY_UNAVAILABLE;
        }
        reply->event.data = &reply->property;
        f->queue(std::move(reply));
        f->wake();
        return 0;
    }
    static int set_property_async(mpv_handle *, uint64_t, const char *name, mpv_format format, void *data)
    {
        if (std::strcmp(name, "mute") == 0 && format == MPV_FORMAT_FLAG)
            current->m_mute = *static_cast<int *>(data);
        else if (std::strcmp(name, "volume") == 0 && format == MPV_FORMAT_DOUBLE)
            current->m_volume = *static_cast<double *>(data);
        return 0;
    }
    static int command_async(mpv_handle *, uint64_t userdata, const char **args)
    {
        FakeMpv *f = current;
        if (std::strcmp(args[0], "stop") == 0) {
            f->endCurrent();
            f->wake();
            return 0;
        }
        if (std::strcmp(args[0], "loadfile") != 0)
            return 0;
        const QString address = QString::fromUtf8(args[1]);
        f->loads.append(address);
        f->endCurrent();
        f->m_currentAddress = address;
        const int64_t entry = ++f->m_nextEntry;
        f->m_current = entry;

        auto reply = std::make_unique<FakeMpv::Event>();
        reply->event.event_id = MPV_EVENT_COMMAND_REPLY;
        reply->event.reply_userdata = userdata;
        reply->values[0].format = MPV_FORMAT_INT64;
        reply->values[0].u.int64 = entry;
        reply->map.num = 1;
        reply->map.keys = reply->keys;
        reply->map.values = reply->values;
        reply->command.result.format = MPV_FORMAT_NODE_MAP;
        reply->command.result.u.list = &reply->map;
        reply->event.data = &reply->command;
        f->queue(std::move(reply));
        f->fileEvent(MPV_EVENT_START_FILE, entry);
        switch (f->script(address)) {
        case FakeMpv::Plays:
            f->fileEvent(MPV_EVENT_FILE_LOADED, entry);
            f->fileEvent(MPV_EVENT_PLAYBACK_RESTART, entry);
            break;
        case FakeMpv::Ends:
            f->fileEvent(MPV_EVENT_FILE_LOADED, entry);
            f->fileEvent(MPV_EVENT_PLAYBACK_RESTART, entry);
            f->endFile(entry, MPV_END_FILE_REASON_EOF);
            f->m_current = -1;
            break;
        case FakeMpv::Fails:
            f->endFile(entry, MPV_END_FILE_REASON_ERROR);
            f->m_current = -1;
            break;
        case FakeMpv::Hangs:
            break;
        }
        f->wake();
        return 0;
    }
    static void free(void *) {}
    static int request_log_messages(mpv_handle *, const char *) { return 0; }
};

FakeMpv::FakeMpv() : uiThread(std::this_thread::get_id()) { current = this; }

FakeMpv::~FakeMpv()
{
    if (current == this)
        current = nullptr;
}

const MpvApi *FakeMpv::api()
{
    static const MpvApi table = {
        &FakeMpvCalls::create,
        &FakeMpvCalls::initialize,
        &FakeMpvCalls::terminate_destroy,
        &FakeMpvCalls::set_option_string,
        &FakeMpvCalls::observe_property,
        &FakeMpvCalls::set_wakeup_callback,
        &FakeMpvCalls::wait_event,
        &FakeMpvCalls::get_property,
        &FakeMpvCalls::get_property_async,
        &FakeMpvCalls::set_property_async,
        &FakeMpvCalls::command_async,
        &FakeMpvCalls::free,
        &FakeMpvCalls::request_log_messages,
    };
    return current ? &table : nullptr;
}

void FakeMpv::queue(std::unique_ptr<Event> e) { m_events.push_back(std::move(e)); }

void FakeMpv::fileEvent(int id, int64_t entry)
{
    auto e = std::make_unique<FakeMpv::Event>();
    e->event.event_id = static_cast<mpv_event_id>(id);
    if (id == MPV_EVENT_START_FILE) {
        e->start.playlist_entry_id = entry;
        e->event.data = &e->start;
    }
    queue(std::move(e));
}

void FakeMpv::endFile(int64_t entry, int reason)
{
    auto e = std::make_unique<FakeMpv::Event>();
    e->event.event_id = MPV_EVENT_END_FILE;
    e->end.playlist_entry_id = entry;
    e->end.reason = static_cast<mpv_end_file_reason>(reason);
    e->event.data = &e->end;
    queue(std::move(e));
}

void FakeMpv::endCurrent()
{
    if (m_current < 0)
        return;
    endFile(m_current, MPV_END_FILE_REASON_STOP);
    m_current = -1;
}

void FakeMpv::wake()
{
    if (m_wakeup)
        m_wakeup(m_wakeupContext);
}

namespace {
QList<mpv_handle *> watched;
} // namespace

const MpvApi *WatchedMpv::api()
{
    static MpvApi table;
    const MpvApi *real = MpvApi::get();
    if (!real)
        return nullptr;
    table = *real;
    table.create = [] {
        mpv_handle *h = MpvApi::get()->create();
        if (h)
            watched.append(h);
        return h;
    };
    return &table;
}

QList<mpv_handle *> WatchedMpv::made() { return watched; }

void WatchedMpv::forget() { watched.clear(); }

bool WatchedMpv::command(mpv_handle *handle, const char *command)
{
    const char *argv[] = {command, nullptr};
    return MpvApi::get()->command_async(handle, 0, argv) >= 0;
}

} // namespace mivona::test
