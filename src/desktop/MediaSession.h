#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace mivona {

class Forms;
class SoundDevice;

// What the desktop's media controls (panels, media keys) see of the program
// and what they may ask of it, over the windows: what plays and how, the
// sound device's volume, the pad's play and stop, zapping through the
// built-in channels, raising and ending the program. It never makes a
// window to answer a question.
class MediaSession final : public QObject {
    Q_OBJECT
public:
    enum class Status {
        Stopped,
        Paused,
        Playing
    };

    struct Snapshot {
        Status status = Status::Stopped;
        // The clip's own title, else the programme title the browser
        // windows show.
        QString title;
        // What the last play request asked for.
        QString source;
        // Microseconds, when the clip's length is known.
        std::optional<qint64> lengthUs;
        // 0 to 1: the sound device's left channel.
        double volume = 1;
        // The member is logged in: the main window is there.
        bool loggedIn = false;
        // A clip of known length plays in the Windows Media player.
        bool seekable = false;

        bool operator==(const Snapshot &) const = default;
    };

    // `quit` ends the program as the power button does.
    MediaSession(Forms &forms, std::function<void()> quit);

    Snapshot snapshot() const;
    std::optional<qint64> positionUs() const;

    // The main window (or, before the login, the login window) on top,
    // restored if it was minimised, with its windows.
    void raise();
    void quit();
    // The pad: both players. The program has no pause: pausing stops, as
    // the pad's stop button does.
    void play();
    void stop();
    void playPause();
    // The next or previous of the sixteen built-in channels in their
    // table's order, round the end; from anything else, the first or the
    // last one.
    void next();
    void previous();
    void setVolume(double volume);
    // Seeks the clip of the Windows Media player; false when nothing can
    // be sought.
    bool seekToUs(qint64 positionUs);
    // A local media file, as the pad's open button plays it; false (and
    // nothing done) for a file the program cannot play or that is not
    // there.
    bool openFile(const QString &path);
    // Files the desktop asked the program to open (its command line): the
    // first that plays opens, and each of the others when the one before
    // has played to its end. Anything else played meanwhile ends the row.
    void openFiles(const QStringList &paths);

signals:
    // Something in the snapshot may have changed. Several changes in one
    // turn of the event loop are told once.
    void changed();

private:
    void watch(int form);
    void tellChanged();
    void onPlayedToTheEnd();
    int currentChannel() const;
    void playNextFile();
    int channelOf(const QString &source) const; // its row in the channel table, or -1
    void zap(int channel);

    Forms &m_forms;
    std::function<void()> m_quit;
    bool m_toldPending = false;
    QStringList m_filesToCome; // of openFiles
    QString m_fileOpened;      // the one of them that plays
};

} // namespace mivona
