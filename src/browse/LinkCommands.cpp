#include "browse/LinkCommands.h"

#include "jukebox/Categories.h"
#include "protocol/ServicePaths.h"
#include "text/CodePage.h"

#include <QScopeGuard>

namespace mivona::links {

using categories::Category;

namespace {

// The text at 1-based `position`, up to `count` characters: what is there
// when the field runs past the end.
QStringView field(QStringView text, qsizetype position, qsizetype count)
{
    const qsizetype start = position - 1;
    if (start < 0 || start >= text.size() || count <= 0)
        return {};
    return text.sliced(start, qMin(count, text.size() - start));
}

bool marks(QStringView text, qsizetype position, const char16_t *marker)
{
    const QStringView wanted(marker);
    return field(text, position, wanted.size()) == wanted;
}

constexpr qsizetype commandAt = 46; // the music markers
constexpr qsizetype channelAt = 48; // the channel markers
constexpr qsizetype selectionAt = 48;
constexpr qsizetype digitAt = 49;
constexpr qsizetype idsAt = 49;
constexpr qsizetype listIdAt = 50;
constexpr qsizetype valueAt = 50;
constexpr qsizetype valueTail = 22; // characters after the channel value
constexpr qsizetype replyTail = 11; // the channel reply's tail

QString q(const QString &value, const QByteArray &codePage) { return text::queryValue(value, codePage); }

QString path(const char *page) { return QLatin1String(page); }

Task<> loadLists(QString document, Command command, LinkHost &host, QString musicPrefix, QByteArray codePage)
{
    // The live-music list's replies name tracks of the music host (its
    // prefix + address + ".wma"); the music videos' name their addresses.
    const bool music = command == Command::LoadMusicLists;
    const Category list = music ? Category::LiveMusic : Category::MusicVideos;
    host.openJukeboxList(categories::numberOf(list), categories::listFile(list), categories::jukeboxCaption(list));
    const ListLoad load = listLoad(document);
    // However the load ends, whole, cut short or cancelled: the progress
    // goes, and the list is written once with what was loaded.
    const auto end = qScopeGuard([&host] {
        host.endListProgress();
        if (host.listStillShown())
            host.writeJukeboxList();
    });
    const int total = static_cast<int>(load.listIds.size());
    int fetched = 0;
    for (const QString &id : load.listIds) {
        if (!host.listStillShown() || host.jukeboxFull())
            co_return;
        host.showListProgress(fetched + 1, total);
        const QString reply = co_await host.fetch(listPath(command, id, load.selection, codePage));
        ++fetched;
        if (reply.isEmpty() || !host.listStillShown())
            continue; // the check at the top ends the load
        host.showJukeboxIfHidden();
        for (const ListRecord &record : listRecords(reply)) {
            if (host.jukeboxFull())
                break;
            const QString key = music ? musicPrefix + record.address + QStringLiteral(".wma") : record.address;
            host.addJukeboxEntry(key, record.title);
        }
    }
}

Task<> playOne(QString document, Command command, LinkHost &host, QString musicPrefix, QByteArray codePage)
{
    const std::optional<SinglePlay> play = singlePlay(document);
    if (!play)
        co_return;
    const QString reply = co_await host.fetch(singlePlayPath(command, *play, codePage));
    if (reply.isEmpty())
        co_return; // nothing to play: a failed fetch starts no playback
    if (command == Command::PlayTrack)
        host.playCH({musicPrefix + reply + QStringLiteral(".wma"), PlayerKind::Media, ContentMark::Radio});
    else
        host.playCH({reply, PlayerKind::Media, ContentMark::Tv});
}

Task<> tune(QString document, Command command, LinkHost &host, QByteArray codePage)
{
    const QString value = channelValue(document);
    host.setTitles(value);
    const std::optional<ChannelReply> reply = channelReply(co_await host.fetch(channelPath(command, value, codePage)));
    if (reply && !reply->source.isEmpty() && reply->kind)
        host.playCH({reply->source, *reply->kind, reply->mark});
    // Back to the page of the category the channel is of.
    host.navigate(categories::browserPage(command == Command::TuneTv ? Category::BroadcastTv : Category::CableTv));
}

} // namespace

QList<Command> commandsOf(QStringView document)
{
    QList<Command> commands;
    if (marks(document, commandAt, u"정인"))
        commands.append(Command::PlayTrack);
    if (marks(document, commandAt, u"마시"))
        commands.append(Command::PlayVideo);
    if (marks(document, commandAt, u"숫자"))
        commands.append(Command::LoadMusicLists);
    if (marks(document, commandAt, u"넘버"))
        commands.append(Command::LoadVideoLists);
    if (marks(document, channelAt, u"!!"))
        commands.append(Command::TuneTv);
    if (marks(document, channelAt, u"@@"))
        commands.append(Command::TuneCable);
    return commands;
}

std::optional<SinglePlay> singlePlay(QStringView document)
{
    const QStringView digit = field(document, digitAt, 1);
    if (digit.isEmpty() || digit[0] < u'0' || digit[0] > u'9')
        return std::nullopt;
    const qsizetype n = digit[0].unicode() - u'0';
    return SinglePlay{field(document, selectionAt, 1).toString(), field(document, listIdAt, n).toString()};
}

ListLoad listLoad(QStringView document)
{
    ListLoad load;
    load.selection = field(document, selectionAt, 1).toString();
    QString current;
    for (QChar c : field(document, idsAt, document.size())) {
        if (c == u'<')
            break;
        if (c == u'-') {
            load.listIds.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    return load;
}

QList<ListRecord> listRecords(QStringView reply)
{
    QList<ListRecord> records;
    QString title;
    QString text;
    for (qsizetype i = 0; i < reply.size(); ++i) {
        const QChar c = reply[i];
        if (c == u';') {
            title = text;
            text.clear();
        } else if (c == u'$') {
            records.append({title, text});
            text.clear();
            i += 2;
        } else {
            text.append(c);
        }
    }
    return records;
}

QString channelValue(QStringView document)
{
    return field(document, valueAt, document.size() - valueTail - valueAt + 1).toString();
}

std::optional<ChannelReply> channelReply(QStringView reply)
{
    const qsizetype n = reply.size();
    if (n < replyTail)
        return std::nullopt;
    return ChannelReply{reply.first(n - replyTail).toString(), playerKindOf(field(reply, n - 7, 1)),
                        contentMarkOf(field(reply, n - 3, 1))};
}

QString singlePlayPath(Command command, const SinglePlay &play, const QByteArray &codePage)
{
    const QString page = path(command == Command::PlayTrack ? service_paths::OneTrack : service_paths::OneVideo);
    return page + QStringLiteral("?list=") + q(play.listId, codePage) + QStringLiteral("&sel=")
        + q(play.selection, codePage);
}

QString listPath(Command command, const QString &listId, const QString &selection, const QByteArray &codePage)
{
    const QString page = path(command == Command::LoadMusicLists ? service_paths::TrackList : service_paths::VideoList);
    return page + QStringLiteral("?list=") + q(listId, codePage) + QStringLiteral("&sel=") + q(selection, codePage);
}

QString channelPath(Command command, const QString &value, const QByteArray &codePage)
{
    const QString db = command == Command::TuneTv ? QStringLiteral("tv") : QStringLiteral("ca");
    return path(service_paths::ChannelSource) + QStringLiteral("?db=") + db + QStringLiteral("&List=")
        + q(value, codePage);
}

Task<> dispatch(QString document, LinkHost &host, QString musicPrefix, QByteArray codePage)
{
    for (const Command command : commandsOf(document)) {
        switch (command) {
        case Command::PlayTrack:
        case Command::PlayVideo:
            co_await playOne(document, command, host, musicPrefix, codePage);
            break;
        case Command::LoadMusicLists:
        case Command::LoadVideoLists:
            co_await loadLists(document, command, host, musicPrefix, codePage);
            break;
        case Command::TuneTv:
        case Command::TuneCable:
            co_await tune(document, command, host, codePage); // the two markers share positions: one at most
            break;
        }
    }
}

} // namespace mivona::links
