#include "Fakes.h"
#include "FormHelpers.h"
#include "mainwindow/FormWindow.h"
#include "mainwindow/Forms.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmWeb.h"

#include <gtest/gtest.h>

#include <QCloseEvent>

using namespace mivona;
using mivona::test::flushDeletes;

namespace {

// A window that counts its load and unload steps; its load step may touch
// the registry the way real load steps do.
class CountingWindow final : public FormWindow {
public:
    CountingWindow(Forms &forms, Form id, int &loads, int &unloads, std::function<void(Forms &)> onLoad = {})
        : FormWindow(forms, id), m_loads(loads), m_unloads(unloads), m_onLoad(std::move(onLoad))
    {
    }
    void Form_Load() override
    {
        ++m_loads;
        visibleDuringLoad = isVisible();
        if (m_onLoad)
            m_onLoad(forms());
    }
    void Form_Unload() override { ++m_unloads; }
    bool visibleDuringLoad = true;

private:
    int &m_loads;
    int &m_unloads;
    std::function<void(Forms &)> m_onLoad;
};

class Registry : public ::testing::Test {
protected:
    test::FakeEnvironment env;
    Forms forms{env.context};
    int loads = 0;
    int unloads = 0;

    void useCounting(Form id, std::function<void(Forms &)> onLoad = {})
    {
        forms.setFactory(id,
                         [this, id, onLoad](Forms &f) { return new CountingWindow(f, id, loads, unloads, onLoad); });
    }
};

} // namespace

// A touch creates the window hidden, runs its load step once and gives it
// its name and window role; further touches find the same window.
TEST_F(Registry, CreatesOnFirstTouchHiddenAndLoadedOnce)
{
    useCounting(Form::frmWM);
    EXPECT_FALSE(forms.isLoaded(Form::frmWM));
    FormWindow *w = forms.window(Form::frmWM);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(forms.isLoaded(Form::frmWM));
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(static_cast<CountingWindow *>(w)->visibleDuringLoad);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(w->objectName(), QStringLiteral("frmWM"));
    EXPECT_EQ(w->windowRole(), QStringLiteral("frmWM"));
    EXPECT_EQ(forms.window(Form::frmWM), w);
    EXPECT_EQ(loads, 1);
}

// isLoaded answers without creating; a window with no factory is nullptr.
TEST_F(Registry, IsLoadedDoesNotCreate)
{
    useCounting(Form::frmRP);
    EXPECT_FALSE(forms.isLoaded(Form::frmRP));
    EXPECT_FALSE(forms.isLoaded(Form::frmRP));
    EXPECT_EQ(loads, 0);
    // A window without a way to make it is not made.
    forms.setFactory(Form::frmJuke, {});
    EXPECT_EQ(forms.window(Form::frmJuke), nullptr);
}

// Unload runs the unload step and destroys the window; the next touch makes
// a new one whose load step runs again.
TEST_F(Registry, UnloadThenTouchCreatesAnew)
{
    useCounting(Form::frmWeb);
    QPointer<FormWindow> first = forms.window(Form::frmWeb);
    first->show();
    forms.unload(Form::frmWeb);
    EXPECT_EQ(unloads, 1);
    EXPECT_FALSE(forms.isLoaded(Form::frmWeb));
    EXPECT_FALSE(first && first->isVisible());
    flushDeletes();
    EXPECT_TRUE(first.isNull());

    FormWindow *second = forms.window(Form::frmWeb);
    EXPECT_EQ(loads, 2);
    EXPECT_FALSE(second->isVisible());

    forms.unload(Form::frmDown); // not loaded: nothing happens
    EXPECT_EQ(unloads, 1);
}

// A load step that touches its own window gets the window being loaded,
// not a second one; one that touches another window loads that one too.
TEST_F(Registry, LoadStepTouchingTheRegistry)
{
    FormWindow *seenFromLoad = nullptr;
    useCounting(Form::frmMain1, [&](Forms &f) {
        seenFromLoad = f.window(Form::frmMain1);
        f.window(Form::frmDown2);
    });
    useCounting(Form::frmDown2);
    FormWindow *main = forms.window(Form::frmMain1);
    EXPECT_EQ(seenFromLoad, main);
    EXPECT_TRUE(forms.isLoaded(Form::frmDown2));
    EXPECT_EQ(loads, 2);
}

// A window closed by the desktop is unloaded like any other.
TEST_F(Registry, DesktopCloseUnloads)
{
    useCounting(Form::frmRemocon);
    FormWindow *w = forms.window(Form::frmRemocon);
    w->show();
    w->close();
    EXPECT_EQ(unloads, 1);
    EXPECT_FALSE(forms.isLoaded(Form::frmRemocon));
}

// Twips are kept exactly and the window gets them rounded to pixels.
TEST_F(Registry, TwipsGeometry)
{
    useCounting(Form::frmMain1);
    FormWindow *w = forms.window(Form::frmMain1);
    w->Move(5000, 2000, 4815 * 1.3, 3855 * 1.3);
    EXPECT_DOUBLE_EQ(w->Left(), 5000);
    EXPECT_DOUBLE_EQ(w->Width(), 4815 * 1.3);
    EXPECT_EQ(w->geometry(), QRect(333, 133, 417, 334));
    w->setLeft(5100);
    EXPECT_EQ(w->geometry().x(), 340);
    EXPECT_DOUBLE_EQ(w->Top(), 2000);
}

// Asking about a window never makes it.
TEST_F(Registry, IfLoadedAndIsShownMakeNothing)
{
    ASSERT_FALSE(forms.isLoaded(Form::frmWeb));
    EXPECT_EQ(forms.ifLoaded(Form::frmWeb), nullptr);
    EXPECT_EQ(forms.ifLoaded<frmWeb>(Form::frmWeb), nullptr);
    EXPECT_FALSE(forms.isShown(Form::frmWeb));
    EXPECT_FALSE(forms.isLoaded(Form::frmWeb));

    frmWeb *web = forms.frmWeb();
    EXPECT_EQ(forms.ifLoaded<frmWeb>(Form::frmWeb), web);
    EXPECT_EQ(forms.ifLoaded<frmMain1>(Form::frmWeb), nullptr); // of another kind
    EXPECT_FALSE(forms.isShown(Form::frmWeb));
    web->show();
    EXPECT_TRUE(forms.isShown(Form::frmWeb));
}
