#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "components/PlayRequest.h"
#include "task/Task.h"

#include <optional>

// Command pages of the service: a page whose text carries a marker at a fixed
// character position makes the program play a track, load lists into the
// jukebox or tune a channel. Positions are counted from 1 over the UTF-16
// units of the document text. Pure logic over a host interface; the dispatch
// waits for each reply of the service as a task.
namespace mivona::links {

// What the dispatch does to the program; the browser window implements it.
class LinkHost {
public:
    virtual ~LinkHost() = default;
    // GET of a path with its query on the service's web server; "" when the fetch failed.
    virtual Task<QString> fetch(QString pathAndQuery) = 0;
    virtual void playCH(const PlayRequest &request) = 0;
    // Ch_Num set, the jukebox's OpenList of `listFile`, its caption set.
    virtual void openJukeboxList(qint16 chNum, const QString &listFile, const QString &caption) = 0;
    virtual void showJukeboxIfHidden() = 0;
    virtual void addJukeboxEntry(const QString &key,
                                 const QString &text) = 0; // a repeated key adds nothing (the host's tree refuses it)
    virtual void writeJukeboxList() = 0;
    // The jukebox's list holds as many entries as a list may.
    virtual bool jukeboxFull() = 0;
    // The jukebox that the list load opened is still there and still shows
    // that list (the member has not closed it or chosen another list).
    virtual bool listStillShown() = 0;
    // A list load's progress: the list id `current` of `total` (from 1) is
    // being fetched; cleared by endListProgress.
    virtual void showListProgress(int current, int total) = 0;
    virtual void endListProgress() = 0;
    virtual void setTitles(const QString &title) = 0; // both browser windows' title labels, "" first then the title
    virtual void navigate(const QString &path) = 0;   // the web view to a page of the service
};

// Carries out every command the document text carries, in order, each test
// on its own. musicPrefix: "mms://" + host + "/music/". codePage: for the
// query values, which are always percent-encoded from their code-page bytes.
// `host` must outlive the task.
//
// A list load ends early when the jukebox it fills goes, shows another list
// or is full, and when the task is cancelled; what was loaded until then is
// written, once, as at the end of a whole load (unless the jukebox shows
// another list by then).
Task<> dispatch(QString document, LinkHost &host, QString musicPrefix, QByteArray codePage);

// The pure pieces.
enum class Command {
    PlayTrack,
    PlayVideo,
    LoadMusicLists,
    LoadVideoLists,
    TuneTv,
    TuneCable
};
// The commands the document carries, in the order they are carried out.
QList<Command> commandsOf(QStringView document);

// A single play: the selection character at 48, a decimal digit n at 49 and
// the list id from 50 (up to n characters, what the text holds). nullopt when
// position 49 holds no decimal digit.
struct SinglePlay {
    QString selection;
    QString listId;
};
std::optional<SinglePlay> singlePlay(QStringView document);

// A list load: the selection character at 48 ("" when the text is shorter)
// and the ids from 49, each ended by "-", the scan ended by "<" or the end of
// the text. An id not ended by "-" is dropped.
struct ListLoad {
    QString selection;
    QStringList listIds;
};
ListLoad listLoad(QStringView document);

// A list reply: title ";" address "$" and two characters skipped, repeated.
// A record without ";" keeps the previous title; text after the last "$"
// makes no record.
struct ListRecord {
    QString title, address;
};
QList<ListRecord> listRecords(QStringView reply);

// The channel value: positions 50 to m − 22 of a text of m characters
// (m − 71 characters), "" when m < 72.
QString channelValue(QStringView document);

// A channel reply: the source, then an 11-character tail of which the 4th is
// the player kind and the 8th the content mark. nullopt when shorter than 11.
struct ChannelReply {
    QString source;
    std::optional<PlayerKind> kind; // nothing when its letter names no player
    ContentMark mark = ContentMark::None;
};
std::optional<ChannelReply> channelReply(QStringView reply);

// The paths fetched, with the values percent-encoded from `codePage`.
QString singlePlayPath(Command command, const SinglePlay &play, const QByteArray &codePage);
QString listPath(Command command, const QString &listId, const QString &selection, const QByteArray &codePage);
QString channelPath(Command command, const QString &value, const QByteArray &codePage);

} // namespace mivona::links
