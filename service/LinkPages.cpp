#include "LinkPages.h"

#include "Files.h"
#include "protocol/ServicePaths.h"

#include <algorithm>

namespace mivona::service {
namespace {

// ---- the catalogue -------------------------------------------------------

struct Track {
    const char *name; // played as "mms://<host>/music/<name>.wma"
    const char *title;
};

struct MusicList {
    const char *id;
    const char *title;
    std::vector<Track> tracks;
};

struct Video {
    const char *title;
    const char *media; // a file of the media folder
};

struct VideoList {
    const char *id;
    const char *title;
    std::vector<Video> videos;
};

struct LinkChannel {
    const char *id;   // in the index page's links
    const char *db;   // "tv" or "ca"
    const char *name; // the channel value: shown as the title, sent back to ask for the source
    const char *path; // one of the live channels
};

const std::vector<MusicList> &musicLists()
{
    static const std::vector<MusicList> table = {
        {"k1", "이번 주 인기 가요", {{"k1t1", "너에게 가는 길"}, {"k1t2", "햇살 가득한 날"}, {"k1t3", "오늘 밤은"}}},
        {"k2", "추억의 가요", {{"k2t1", "그 시절 우리는"}, {"k2t2", "골목길"}, {"k2t3", "비 내리는 오후"}}},
        {"k3", "발라드 모음", {{"k3t1", "눈물 한 방울"}, {"k3t2", "기억의 저편"}}},
        {"k4", "댄스 음악", {{"k4t1", "뛰어라"}, {"k4t2", "불빛 아래서"}, {"k4t3", "한 번 더"}}},
        {"k5", "잔잔한 연주곡", {{"k5t1", "새벽 피아노"}, {"k5t2", "바람의 노래"}}},
    };
    return table;
}

const std::vector<VideoList> &videoLists()
{
    static const std::vector<VideoList> table = {
        {"v1", "발라드 M/V", {{"봄날의 노래", "clip.mpg"}, {"별을 세는 밤", "titled.wmv"}, {"첫눈", "untitled.wmv"}}},
        {"v2", "댄스 M/V", {{"바람이 분다", "titled.wmv"}, {"다시 만나요", "clip.mpg"}}},
        {"v3", "라이브 M/V", {{"봄날의 노래 (라이브)", "untitled.wmv"}, {"첫눈 (라이브)", "clip.mpg"}}},
    };
    return table;
}

// Names without spaces or query characters: the client sends the value
// back in a query as it stands.
const std::vector<LinkChannel> &linkChannels()
{
    static const std::vector<LinkChannel> table = {
        {"kbs1", "tv", "KBS1TV", "/live/h1tv"}, {"kbs2", "tv", "KBS2TV", "/live/h2tv"},
        {"mbc", "tv", "MBC", "/imbclivetv"},    {"sbs", "tv", "SBS", "/tv"},
        {"ebs", "tv", "EBS", "/ebssat1_300k"},  {"ytn", "ca", "YTN뉴스", "/YTNLIVE1"},
        {"mbn", "ca", "MBN", "/mbnlive"},       {"sports", "ca", "스포츠채널", "/sbs_sports"},
        {"golf", "ca", "골프채널", "/golf"},    {"music", "ca", "음악채널", "/kmtv"},
    };
    return table;
}

template <typename List>
const List *findList(const std::vector<List> &lists, const QString &id)
{
    const auto found =
        std::find_if(lists.begin(), lists.end(), [&id](const List &list) { return id == QLatin1String(list.id); });
    return found != lists.end() ? &*found : nullptr;
}

// The selection character is a track's number in its list, from 1.
int selectedIndex(const QString &sel)
{
    if (sel.size() != 1 || sel[0] < u'1' || sel[0] > u'9')
        return -1;
    return sel[0].unicode() - u'1';
}

// ---- the command pages ---------------------------------------------------

// Text as the serializer writes it back: ASCII as it is, the characters
// that markup would read escaped, everything else as a numeric reference.
QString markup(const QString &text)
{
    QString out;
    for (const char32_t c : text.toUcs4()) {
        switch (c) {
        case U'&':
            out += QStringLiteral("&amp;");
            break;
        case U'<':
            out += QStringLiteral("&lt;");
            break;
        case U'>':
            out += QStringLiteral("&gt;");
            break;
        case U'"':
            out += QStringLiteral("&quot;");
            break;
        default:
            if (c < 0x80)
                out += QChar(static_cast<char16_t>(c));
            else
                out += QStringLiteral("&#%1;").arg(static_cast<uint>(c));
        }
    }
    return out;
}

const QString pageStyle = QStringLiteral(
    // The command's fields are the body's own text; only the box shows.
    "body{margin:0;font-size:0;background:#f3f5fa;color:#222;"
    "font-family:\"Noto Sans CJK KR\",\"Noto Sans KR\",sans-serif}"
    "header{background:linear-gradient(160deg,#1b2a4a,#0d1424);color:#fff;padding:6px 10px;"
    "font-size:14px;letter-spacing:1px}"
    "main{font-size:12px;padding:8px 10px}"
    "p{margin:4px 0}"
    "a{display:inline-block;margin-top:8px;padding:4px 8px;border-radius:4px;background:#fff;"
    "color:#1b2a4a;text-decoration:none;box-shadow:0 1px 2px rgba(0,0,0,.08)}");

// A music command page. Serialized it starts
//   <html><head><title>TTTTT</title></head><body>
// (45 characters with a five-character title), so the marker is
// characters 46 and 47 and the fields follow from 48 up to the first "<".
QString musicCommandPage(const QString &title5, const QString &marker, const QString &fields, const QString &heading,
                         const QStringList &lines, const QString &backPage)
{
    QString body;
    for (const QString &line : lines)
        body += QStringLiteral("<p>") + markup(line) + QStringLiteral("</p>");
    return QStringLiteral("<!DOCTYPE html><html><head><title>") + markup(title5)
        + QStringLiteral("</title></head><body>") + markup(marker + fields) + QStringLiteral("<style>") + pageStyle
        + QStringLiteral("</style><header>") + markup(heading) + QStringLiteral("</header><main>") + body
        + QStringLiteral("<a href=\"") + backPage + QStringLiteral("\">") + markup(QStringLiteral("◀ 목록으로"))
        + QStringLiteral("</a></main></body></html>");
}

// A channel command page. Serialized it is
//   <html><head></head><body style="font-size:0px">!!VALUE<br><br></body></html>
// 47 characters before the marker at 48 and 49, the value from 50, and
// the 22 characters after it. The page is blank: the client tunes and
// shows the channel index again.
QString channelCommandPage(const QString &marker, const QString &value)
{
    return QStringLiteral("<!DOCTYPE html><html><head></head><body style=\"font-size:0px\">") + markup(marker + value)
        + QStringLiteral("<br><br></body></html>");
}

// Where a command page's link leads back to.
constexpr const char *musicIndex = service_paths::LiveMusic;
constexpr const char *videoIndex = service_paths::MusicVideos;

// The list ids of a list load, each ended by "-" ("k1-k3-"); none when one
// of them is unknown or there are more than three.
template <typename List>
std::vector<const List *> listsOf(const std::vector<List> &lists, const QString &value)
{
    if (!value.endsWith(u'-'))
        return {};
    std::vector<const List *> found;
    const QStringList ids = value.left(value.size() - 1).split(u'-');
    if (ids.size() > 3)
        return {};
    for (const QString &id : ids) {
        const List *list = findList(lists, id);
        if (!list)
            return {};
        found.push_back(list);
    }
    return found;
}

void notFound(httplib::Response &res) { replyError(res, 404); }

void playTrackPage(const Context &context, const httplib::Request &req, httplib::Response &res)
{
    const QString id = queryValue(context, req, "list");
    const QString sel = queryValue(context, req, "sel");
    const MusicList *list = findList(musicLists(), id);
    const int index = selectedIndex(sel);
    if (!list || index < 0 || index >= static_cast<int>(list->tracks.size())) {
        notFound(res);
        return;
    }
    const QString fields = sel + QString::number(id.size()) + id;
    replyText(context, res,
              musicCommandPage(QStringLiteral("음악 재생"), QStringLiteral("정인"), fields,
                               QStringLiteral("♪ 라이브 음악"),
                               {QStringLiteral("%1 — 재생합니다.")
                                    .arg(QString::fromUtf8(list->tracks[static_cast<std::size_t>(index)].title)),
                                QString::fromUtf8(list->title)},
                               QString::fromLatin1(musicIndex)),
              "text/html");
}

void playVideoPage(const Context &context, const httplib::Request &req, httplib::Response &res)
{
    const QString id = queryValue(context, req, "list");
    const QString sel = queryValue(context, req, "sel");
    const VideoList *list = findList(videoLists(), id);
    const int index = selectedIndex(sel);
    if (!list || index < 0 || index >= static_cast<int>(list->videos.size())) {
        notFound(res);
        return;
    }
    const QString fields = sel + QString::number(id.size()) + id;
    replyText(context, res,
              musicCommandPage(QStringLiteral("영상 재생"), QStringLiteral("마시"), fields,
                               QStringLiteral("▶ 뮤직비디오"),
                               {QStringLiteral("%1 — 재생합니다.")
                                    .arg(QString::fromUtf8(list->videos[static_cast<std::size_t>(index)].title)),
                                QString::fromUtf8(list->title)},
                               QString::fromLatin1(videoIndex)),
              "text/html");
}

template <typename List>
Page loadListsPage(const std::vector<List> &(*lists)(), const char *title5, const char *marker, const char *heading,
                   const char *backPage)
{
    return [=](const Context &context, const httplib::Request &req, httplib::Response &res) {
        const QString value = queryValue(context, req, "lists");
        const QString sel = queryValue(context, req, "sel");
        const std::vector<const List *> found = listsOf(lists(), value);
        if (found.empty() || selectedIndex(sel) < 0) {
            notFound(res);
            return;
        }
        QStringList lines;
        for (const List *list : found)
            lines.append(QString::fromUtf8(list->title));
        lines.append(QStringLiteral("주크박스에 담았습니다."));
        replyText(context, res,
                  musicCommandPage(QString::fromUtf8(title5), QString::fromUtf8(marker), sel + value,
                                   QString::fromUtf8(heading), lines, QString::fromLatin1(backPage)),
                  "text/html");
    };
}

void channelPage(const Context &context, const httplib::Request &req, httplib::Response &res)
{
    const QString id = queryValue(context, req, "ch");
    const auto &table = linkChannels();
    const auto found =
        std::find_if(table.begin(), table.end(), [&id](const LinkChannel &c) { return id == QLatin1String(c.id); });
    if (found == table.end()) {
        notFound(res);
        return;
    }
    const bool tv = QLatin1String(found->db) == QLatin1String("tv");
    replyText(context, res,
              channelCommandPage(tv ? QStringLiteral("!!") : QStringLiteral("@@"), QString::fromUtf8(found->name)),
              "text/html");
}

// ---- the replies ---------------------------------------------------------

// Each record of a list ends with two characters that the client skips.
const QString recordEnd = QStringLiteral("\r\n");

QString httpAddress(const httplib::Request &req, const char *path)
{
    return QStringLiteral("http://") + QString::fromStdString(requestHost(req)) + QString::fromUtf8(path);
}

void trackName(const Context &context, const httplib::Request &req, httplib::Response &res)
{
    const MusicList *list = findList(musicLists(), queryValue(context, req, "list"));
    const int index = selectedIndex(queryValue(context, req, "sel"));
    QString reply;
    if (list && index >= 0 && index < static_cast<int>(list->tracks.size()))
        reply = QString::fromUtf8(list->tracks[static_cast<std::size_t>(index)].name);
    replyText(context, res, reply, "text/html");
}

void videoAddress(const Context &context, const httplib::Request &req, httplib::Response &res)
{
    const VideoList *list = findList(videoLists(), queryValue(context, req, "list"));
    const int index = selectedIndex(queryValue(context, req, "sel"));
    QString reply;
    if (list && index >= 0 && index < static_cast<int>(list->videos.size()))
        reply =
            httpAddress(req, (std::string("/media/") + list->videos[static_cast<std::size_t>(index)].media).c_str());
    replyText(context, res, reply, "text/html");
}

// A list from the selected track on: "title;address$" and two characters
// per record.
void trackList(const Context &context, const httplib::Request &req, httplib::Response &res)
{
    const MusicList *list = findList(musicLists(), queryValue(context, req, "list"));
    const int from = selectedIndex(queryValue(context, req, "sel"));
    QString reply;
    if (list && from >= 0) {
        for (std::size_t i = static_cast<std::size_t>(from); i < list->tracks.size(); ++i)
            reply += QString::fromUtf8(list->tracks[i].title) + u';' + QString::fromUtf8(list->tracks[i].name) + u'$'
                + recordEnd;
    }
    replyText(context, res, reply, "text/html");
}

void videoList(const Context &context, const httplib::Request &req, httplib::Response &res)
{
    const VideoList *list = findList(videoLists(), queryValue(context, req, "list"));
    const int from = selectedIndex(queryValue(context, req, "sel"));
    QString reply;
    if (list && from >= 0) {
        for (std::size_t i = static_cast<std::size_t>(from); i < list->videos.size(); ++i)
            reply += QString::fromUtf8(list->videos[i].title) + u';'
                + httpAddress(req, (std::string("/media/") + list->videos[i].media).c_str()) + u'$' + recordEnd;
    }
    replyText(context, res, reply, "text/html");
}

// The source of a channel, then three characters, the player kind, three
// characters, the content mark and three characters.
void channelSource(const Context &context, const httplib::Request &req, httplib::Response &res)
{
    const QString db = queryValue(context, req, "db");
    const QString value = queryValue(context, req, "List");
    QString reply;
    for (const LinkChannel &channel : linkChannels()) {
        if (db == QLatin1String(channel.db) && value == QString::fromUtf8(channel.name)) {
            reply = QStringLiteral("mms://") + QString::fromStdString(requestHost(req))
                + QString::fromUtf8(channel.path) + QStringLiteral("$\r\nM$\r\n티$\r\n");
            break;
        }
    }
    replyText(context, res, reply, "text/html");
}

// A live-music track: the demo tone, whatever its name.
void musicTrack(const Context &context, const httplib::Request &req, httplib::Response &res)
{
    serveMediaAs(context, req, "tone.mp3", "audio/mpeg", res);
}

} // namespace

std::vector<Route> linkRoutes()
{
    std::vector<Route> table = {
        {service_paths::PlayTrackPage, playTrackPage},
        {service_paths::PlayVideoPage, playVideoPage},
        {service_paths::TrackJukeboxPage,
         loadListsPage<MusicList>(musicLists, "음악 담기", "숫자", "♪ 라이브 음악 주크박스", musicIndex)},
        {service_paths::VideoJukeboxPage,
         loadListsPage<VideoList>(videoLists, "영상 담기", "넘버", "▶ 뮤직비디오 주크박스", videoIndex)},
        {service_paths::ChannelPage, channelPage},
        {service_paths::OneTrack, trackName},
        {service_paths::OneVideo, videoAddress},
        {service_paths::TrackList, trackList},
        {service_paths::VideoList, videoList},
        {service_paths::ChannelSource, channelSource},
    };
    for (const MusicList &list : musicLists())
        for (const Track &track : list.tracks)
            table.push_back({std::string("/music/") + track.name + ".wma", musicTrack});
    return table;
}

bool isMusicPath(const std::string &path)
{
    for (const MusicList &list : musicLists())
        for (const Track &track : list.tracks)
            if (path == std::string("/music/") + track.name + ".wma")
                return true;
    return false;
}

} // namespace mivona::service
