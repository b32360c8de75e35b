#include "FormHelpers.h"

#include "Fakes.h"
#include "browse/frmDown.h"
#include "browse/frmDown2.h"
#include "mainwindow/Forms.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmRP.h"
#include "playback/frmWM.h"
#include "remote/frmRemocon.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace mivona::test {

FakeMediaPlayer *wmPlayer(Forms &forms) { return static_cast<FakeMediaPlayer *>(forms.frmWM()->MediaPlayer1); }

FakeRealAudio *raPlayer(Forms &forms) { return static_cast<FakeRealAudio *>(forms.frmRP()->RealAudio1); }

void play(frmMain1 *main, const char *kind, const char *mark)
{
    const std::optional<PlayerKind> k = playerKindOf(QString::fromLatin1(kind));
    if (!k) {
        ADD_FAILURE() << "no player is named " << kind;
        return;
    }
    main->PlayCH({QStringLiteral("src"), *k, contentMarkOf(QString::fromUtf8(mark))});
}

void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void sendMouse(QWidget *target, QEvent::Type type, Qt::MouseButton button, QPointF global)
{
    const QPointF local = global - QPointF(target->mapToGlobal(QPoint(0, 0)));
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void FetchWait::click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

void FetchWait::key(QWidget *w, QEvent::Type type, int k, Qt::KeyboardModifiers mods)
{
    QKeyEvent event(type, k, mods);
    QCoreApplication::sendEvent(w->windowHandle(), &event);
}

void FetchWait::stroke(QWidget *w, int k, Qt::KeyboardModifiers mods)
{
    key(w, QEvent::KeyPress, k, mods);
    key(w, QEvent::KeyRelease, k, mods);
}

void FetchWait::startMain()
{
    main = forms.frmMain1();
    main->show();
    panel = forms.frmRemocon();
    panel->show();
}

PlainText::PlainText()
{
    // A picture that a label reading markup would draw, 300 px tall.
    picture = pictures.filePath(QStringLiteral("big.png"));
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(picture);
    main = forms.frmMain1();
    main->show();
    panel = forms.frmRemocon();
}

QStringList PlainText::titles() const
{
    return {QStringLiteral("<img src=\"%1\">").arg(picture),
            QStringLiteral("<b>굵게</b>"),
            QStringLiteral("첫 줄<br>둘째 줄"),
            QStringLiteral("A &amp; B"),
            QStringLiteral("<font size=7>큰 글씨</font>"),
            QString(400, u'가'),
            QStringLiteral("<img src=\"/dev/zero\">")};
}

void PlainText::expectShownAsWritten(QLabel *label, const QString &title)
{
    label->ensurePolished(); // the skin's font
    EXPECT_EQ(label->text(), title);
    const QFontMetrics fm = label->fontMetrics();
    EXPECT_LT(label->sizeHint().height(), 2 * fm.height()) << label->objectName().toStdString();
    EXPECT_GE(label->sizeHint().width(), fm.horizontalAdvance(title) - 2) << label->objectName().toStdString();
}

void PlainText::expectBothTitles(const QString &title)
{
    expectShownAsWritten(forms.frmDown()->Text1, title);
    expectShownAsWritten(forms.frmDown2()->Text1, title);
}

} // namespace mivona::test
