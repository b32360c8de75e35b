#pragma once

// Helpers of the window tests: the fakes behind the player windows, the
// deferred deletes a closed window leaves, pointer events as the platform
// gives them, and the fixtures that the files of several windows share.
#include "Fakes.h"
#include "mainwindow/Forms.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QEvent>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QLabel;
class QWidget;

namespace mivona {
class frmMain1;
class frmRemocon;
} // namespace mivona

namespace mivona::test {

class FakeMediaPlayer;
class FakeRealAudio;

// The player controls of frmWM and frmRP (touching the window makes it), as
// the fakes that FakeEnvironment gives them.
FakeMediaPlayer *wmPlayer(Forms &forms);
FakeRealAudio *raPlayer(Forms &forms);

// Plays a stand-in source ("src") of `kind` ("M" or "R") through the main
// window's play dispatcher, marked `mark` (UTF-8: "티" or "라").
void play(frmMain1 *main, const char *kind, const char *mark = "티");

// Deletes now what deleteLater() left for the event loop (a window unloaded
// by the registry, a component replaced).
void flushDeletes();

// A pointer event at a screen position, as the platform delivers it: moves
// carry no button of their own, a release leaves no button down.
void sendMouse(QWidget *target, QEvent::Type type, Qt::MouseButton button, QPointF global);

// Handlers that wait for the service while the rest of the program goes on:
// the windows with fake components whose replies the test holds back and
// hands over (or never hands over) as it likes.
class FetchWait : public ::testing::Test {
protected:
    QString url(const QString &pathAndQuery) const { return env.context.settings.service + pathAndQuery; }
    void reply(const QString &pathAndQuery, const QString &text)
    {
        transfer().replies.insert(url(pathAndQuery), FetchResult{true, text, {}, 200});
    }
    void hold(const QString &pathAndQuery) { transfer().held.append(url(pathAndQuery)); }
    bool release(const QString &pathAndQuery) { return transfer().release(url(pathAndQuery)); }
    FakeTransfer &transfer() { return env.components.transfer; }
    int requests(const QString &pathAndQuery)
    {
        return static_cast<int>(transfer().requested.count(url(pathAndQuery)));
    }
    bool cancelled(const QString &pathAndQuery) { return transfer().cancelled.contains(url(pathAndQuery)); }

    static void click(QWidget *w);
    static void key(QWidget *w, QEvent::Type type, int k, Qt::KeyboardModifiers mods);
    static void stroke(QWidget *w, int k, Qt::KeyboardModifiers mods);

    // The main window with its panel, as after a login.
    void startMain();

    FakeEnvironment env;
    Forms forms{env.context};
    frmMain1 *main = nullptr;
    frmRemocon *panel = nullptr;
};

// Text that comes from outside (the service, a stream, a tag, a folder's
// name) shows as it is written, whichever way it reaches a window: never
// read as markup, which would draw a local picture or read a file.
class PlainText : public ::testing::Test {
protected:
    PlainText();

    // The titles a hostile page, stream or tag could carry. "/dev/zero"
    // comes last: a label that reads markup would read it until the memory
    // is gone, so it is tried only once the others showed as written.
    QStringList titles() const;

    // Shown as written: the label holds the text, and it is laid out as one
    // line of exactly those characters (markup would be taller, or narrower
    // where tags and entities vanish).
    static void expectShownAsWritten(QLabel *label, const QString &title);
    void expectBothTitles(const QString &title);

    QTemporaryDir pictures;
    QString picture;
    FakeEnvironment env;
    Forms forms{env.context};
    frmMain1 *main = nullptr;
    frmRemocon *panel = nullptr;
};

} // namespace mivona::test
