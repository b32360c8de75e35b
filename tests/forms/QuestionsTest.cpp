// Asking about a window never makes it; a drag of the main window makes no
// web overlay, and moves the one that shows.
#include "Fakes.h"
#include "FormHelpers.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmWeb.h"

#include <gtest/gtest.h>

using namespace mivona;
using mivona::test::sendMouse;

namespace {

class Questions : public ::testing::Test {
protected:
    Questions()
    {
        main = forms.frmMain1();
        main->show();
    }

    // Press on the skin, move by `dx` pixels in two steps, release.
    void dragMain(int dx)
    {
        QWidget *skin = main->imgMain();
        const QPointF start = QPointF(skin->mapToGlobal(QPoint(150, 120)));
        sendMouse(skin, QEvent::MouseButtonPress, Qt::LeftButton, start);
        sendMouse(skin, QEvent::MouseMove, Qt::LeftButton, start + QPointF(dx / 2.0, 0));
        sendMouse(skin, QEvent::MouseMove, Qt::LeftButton, start + QPointF(dx, 0));
        sendMouse(skin, QEvent::MouseButtonRelease, Qt::LeftButton, start + QPointF(dx, 0));
    }

    test::FakeEnvironment env;
    Forms forms{env.context};
    frmMain1 *main = nullptr;
};

} // namespace

TEST_F(Questions, IfLoadedAndIsShownMakeNothing)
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

TEST_F(Questions, DragOfTheMainWindowMovesOnlyAWebOverlayThatIsThere)
{
    dragMain(40);
    EXPECT_FALSE(forms.isLoaded(Form::frmWeb)) << "a web overlay was made for a drag";

    frmWeb::showOverVideo(forms);
    ASSERT_TRUE(forms.isShown(Form::frmWeb));
    const double left = forms.frmWeb()->Left();
    dragMain(20);
    EXPECT_DOUBLE_EQ(forms.frmWeb()->Left(), left + 20 * 15);
    EXPECT_DOUBLE_EQ(forms.frmWeb()->Left(), main->Left() + 200);
}
