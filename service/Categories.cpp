#include "Categories.h"

#include "protocol/ServicePaths.h"
#include "text/CodePage.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace mivona::service {
namespace {

// The service's pages are written by a script that ends each entry with
// padding and a line break; the client reads the fields by position, so
// the filler is part of the format: two characters before and after each
// ";" of a menu, six after each separator of a list.
const QString menuFillBefore = QStringLiteral("  ");
const QString menuFillAfter = QStringLiteral("\r\n");
const QString listFill = QStringLiteral("<br>\r\n");

struct Programme {
    const char *title;
    // A path of this service (for the host the client used) or a whole address.
    const char *address;
};

struct Category {
    const char *name;
    std::vector<Programme> programmes;
};

struct TreeCategory {
    int index;
    const char *largeTitle; // the title's word in the large lists
    // Player kind and content mark after the address; none for the links,
    // which are handed to the desktop as they are.
    const char *kindAndMark;
    std::vector<Category> categories;
};

const std::vector<TreeCategory> &treeCategories()
{
    static const std::vector<TreeCategory> table = {
        {2,
         "영화",
         "M티",
         {{"한국 영화", {{"봄날의 약속", "/media/clip.mpg"}, {"서울의 밤", "/media/titled.wmv"}}},
          {"외국 영화", {{"바다 건너 온 편지", "/media/untitled.wmv"}, {"마지막 기차", "/media/clip.ts"}}},
          {"애니메이션", {{"별빛 모험대", "/media/clip2.ts"}, {"숲 속의 친구들", "/media/clip.mpg"}}}}},
        {3,
         "라디오",
         "R라",
         {{"음악 방송", {{"아침의 클래식", "/media/tone.mp3"}, {"가요 산책", "/media/tone.mp3"}}},
          {"이야기 방송", {{"밤의 라디오 극장", "/media/tone.mp3"}}}}},
        {4,
         "링크",
         "",
         {{"Mivona 안내", {{"Mivona 첫 화면", "/"}, {"이용 약관", service_paths::TermsOfUse}}},
          {"방송사 누리집", {{"KBS 누리집", "https://www.kbs.co.kr/"}}}}},
        {7,
         "외국방송",
         "M티",
         {{"아시아", {{"도쿄 24시", "/park"}, {"홍콩 위성 채널", "/catv"}}},
          {"미주", {{"뉴욕 생방송", "/tv"}}},
          {"유럽", {{"파리 영화 산책", "/media/titled.wmv"}}}}},
    };
    return table;
}

const TreeCategory *treeCategory(const QString &value)
{
    for (const TreeCategory &tree : treeCategories()) {
        if (value == QString::number(tree.index))
            return &tree;
    }
    return nullptr;
}

QString keyOf(const TreeCategory &tree, const Programme &programme, const QString &host)
{
    const QString address = QString::fromUtf8(programme.address);
    const QString whole = address.startsWith(u'/') ? QStringLiteral("http://") + host + address : address;
    return whole + QString::fromUtf8(tree.kindAndMark);
}

constexpr int largeCategoryCount = 100;

QString largeCategoryName(int n) { return QStringLiteral("분류 %1").arg(n + 1, 3, 10, QLatin1Char('0')); }

QString menuText(const TreeCategory &tree, const Options &options)
{
    QString text;
    auto add = [&text](const QString &name) { text += name + menuFillBefore + u';' + menuFillAfter; };
    if (options.listRecords >= 0) {
        for (int n = 0; n < largeCategoryCount; ++n)
            add(largeCategoryName(n));
    } else {
        for (const Category &category : tree.categories)
            add(QString::fromUtf8(category.name));
    }
    return text;
}

QString listText(const TreeCategory &tree, const QString &host)
{
    QString text;
    for (const Category &category : tree.categories) {
        for (const Programme &programme : category.programmes)
            text += QString::fromUtf8(category.name) + u'#' + listFill + QString::fromUtf8(programme.title) + u';'
                + listFill + keyOf(tree, programme, host) + u'$' + listFill;
    }
    return text;
}

void appendAscii(QString &out, const char *s, qsizetype n) { out.append(QLatin1String(s, n)); }
void appendAscii(QByteArray &out, const char *s, qsizetype n) { out.append(s, n); }

// The large list of one category, joined from pieces that `convert` has
// made once each; only the number in the title changes from record to
// record, and it is ASCII.
template <typename Out, typename Convert>
Out joinLargeList(const TreeCategory &tree, qint64 total, const QString &host, Convert convert)
{
    const Out fill = convert(listFill);
    const Out separators[] = {convert(QStringLiteral("#")), convert(QStringLiteral(";")), convert(QStringLiteral("$"))};
    const Out titleWord = convert(QString::fromUtf8(tree.largeTitle) + u' ');
    std::vector<Out> keys;
    qsizetype longestKey = 0;
    for (const Category &category : tree.categories) {
        for (const Programme &programme : category.programmes) {
            keys.push_back(convert(keyOf(tree, programme, host)));
            longestKey = std::max(longestKey, keys.back().size());
        }
    }
    std::vector<Out> parents;
    qsizetype longestParent = 0;
    for (int n = 0; n < largeCategoryCount; ++n) {
        parents.push_back(convert(largeCategoryName(n)));
        longestParent = std::max(longestParent, parents.back().size());
    }

    constexpr qsizetype longestNumber = 7;
    Out page;
    page.reserve(
        (longestParent + titleWord.size() + longestNumber + longestKey + 3 * (separators[0].size() + fill.size()))
        * total);
    char number[24];
    qint64 record = 0;
    for (int n = 0; n < largeCategoryCount; ++n) {
        // Category n holds the records up to (n + 1) * total / 100: no two
        // categories differ by more than one.
        const qint64 end = (n + 1) * total / largeCategoryCount;
        for (; record < end; ++record) {
            const int digits = std::snprintf(number, sizeof number, "%06lld", static_cast<long long>(record + 1));
            page += parents[static_cast<std::size_t>(n)];
            page += separators[0];
            page += fill;
            page += titleWord;
            appendAscii(page, number, digits);
            page += separators[1];
            page += fill;
            page += keys[static_cast<std::size_t>(record % static_cast<qint64>(keys.size()))];
            page += separators[2];
            page += fill;
        }
    }
    return page;
}

// The large list in the code page. Where ASCII stays single bytes in it (as
// in CP949 and every code page the service's pages are written for), the
// records are joined as bytes; any other code page gets the page converted
// whole.
QByteArray largeList(const TreeCategory &tree, const Options &options, const QString &host)
{
    const QByteArray &codePage = options.codePage;
    const QByteArray ascii = QByteArrayLiteral("#;$0123456789");
    if (text::encode(QString::fromLatin1(ascii), codePage) == ascii)
        return joinLargeList<QByteArray>(tree, options.listRecords, host,
                                         [&codePage](const QString &s) { return text::encode(s, codePage); });
    return text::encode(joinLargeList<QString>(tree, options.listRecords, host, [](const QString &s) { return s; }),
                        codePage);
}

// The large lists already made, by category and host; the host is in every
// key, so each host the client may use gets its own.
class LargeLists {
public:
    std::shared_ptr<const QByteArray> get(const TreeCategory &tree, const Options &options, const std::string &host)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const std::pair<int, std::string> key{tree.index, host};
        if (const auto found = pages_.find(key); found != pages_.end())
            return found->second;
        // A client that names many hosts must not make the service keep
        // one page per name.
        if (pages_.size() >= maxPages)
            pages_.clear();
        auto page = std::make_shared<const QByteArray>(largeList(tree, options, QString::fromStdString(host)));
        pages_.emplace(key, page);
        return page;
    }

private:
    static constexpr std::size_t maxPages = 16;
    std::mutex mutex_;
    std::map<std::pair<int, std::string>, std::shared_ptr<const QByteArray>> pages_;
};

void replyBytes(httplib::Response &res, std::shared_ptr<const QByteArray> bytes)
{
    const auto size = static_cast<std::size_t>(bytes->size());
    res.set_content_provider(size, "text/html",
                             [bytes](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                                 return sink.write(bytes->constData() + offset, length);
                             });
}

} // namespace

std::vector<Route> categoryRoutes()
{
    const auto large = std::make_shared<LargeLists>();
    const Page menu = [](const Context &context, const httplib::Request &req, httplib::Response &res) {
        const TreeCategory *tree = treeCategory(queryValue(context, req, "sub"));
        replyText(context, res, tree ? menuText(*tree, context.options) : QString(), "text/html");
    };
    const Page list = [large](const Context &context, const httplib::Request &req, httplib::Response &res) {
        const TreeCategory *tree = treeCategory(queryValue(context, req, "list"));
        if (!tree) {
            replyText(context, res, QString(), "text/html");
            return;
        }
        const std::string host = requestHost(req);
        if (context.options.listRecords >= 0)
            replyBytes(res, large->get(*tree, context.options, host));
        else
            replyText(context, res, listText(*tree, QString::fromStdString(host)), "text/html");
    };
    return {{service_paths::CategoryMenu, menu}, {service_paths::CategoryList, list}};
}

} // namespace mivona::service
