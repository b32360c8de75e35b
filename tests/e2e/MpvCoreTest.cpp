// The libmpv core against generated media: what it does when mpv ends an
// instance by itself.
#include "FakeMpv.h"
#include "Wait.h"
#include "components/mpv/MpvCore.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace mivona;
using mivona::test::waitFor;
using mivona::test::WatchedMpv;

namespace {

// One core in a window of its own, with what it reported.
struct WatchedCore {
    WatchedCore()
    {
        WatchedMpv::forget();
        window.resize(320, 240);
        auto *video = new QWidget(&window);
        video->setAttribute(Qt::WA_NativeWindow);
        video->resize(320, 240);
        window.show();
        core = std::make_unique<MpvCore>(
            &WatchedMpv::api, video,
            MpvCoreOptions{.vo = QStringLiteral("x11"), .ao = QStringLiteral("null"), .extraOptions = {}});
        QObject::connect(core.get(), &MpvCore::ended, core.get(), [this](MpvCore::End end) { ends.append(end); });
        QObject::connect(core.get(), &MpvCore::playbackRestarted, core.get(), [this] { ++restarts; });
    }
    ~WatchedCore()
    {
        core.reset();
        EXPECT_TRUE(MpvCore::waitForTeardowns());
    }

    QWidget window;
    std::unique_ptr<MpvCore> core;
    QList<MpvCore::End> ends;
    int restarts = 0;
};

QString clip() { return QStringLiteral(MIVONA_MEDIA_DIR "/clip.mpg"); }

} // namespace

// mpv quits (as its "quit" command has it) under a clip, or with nothing
// loaded: what played ends as a failure, once, the instance is let go of,
// and the next load plays in a new one.
TEST(MpvCores, AnInstanceMpvEndsByItselfIsReplacedOnTheNextLoad)
{
    const struct {
        const char *name;
        bool stoppedFirst;
        QList<MpvCore::End> ends;
    } cases[] = {{"under a clip", false, {MpvCore::End::Error}}, {"stopped", true, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WatchedCore w;
        MpvCore &core = *w.core;
        ASSERT_TRUE(core.load(clip()));
        ASSERT_TRUE(waitFor([&] { return w.restarts > 0; }));
        if (c.stoppedFirst)
            core.stop();
        ASSERT_EQ(WatchedMpv::made().size(), 1);
        ASSERT_TRUE(WatchedMpv::command(WatchedMpv::made().first(), "quit"));
        ASSERT_TRUE(waitFor([&] { return !core.isCreated(); }));
        EXPECT_FALSE(core.isLoaded());
        EXPECT_EQ(w.ends, c.ends);

        w.ends.clear();
        w.restarts = 0;
        ASSERT_TRUE(core.load(clip()));
        EXPECT_TRUE(waitFor([&] { return w.restarts > 0; }));
        EXPECT_TRUE(core.isLoaded());
        EXPECT_EQ(WatchedMpv::made().size(), 2);
        EXPECT_TRUE(w.ends.isEmpty());
    }
}
