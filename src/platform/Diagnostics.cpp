#include "platform/Diagnostics.h"

#include <QRegularExpression>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace mivona::diagnostics {

namespace {

constexpr char CategoryName[] = "mivona.diag";

// Written to by the switch as well as by the rules' filter.
QLoggingCategory &category()
{
    static QLoggingCategory diag(CategoryName, QtWarningMsg);
    return diag;
}

std::atomic<bool> enabled{false};
std::atomic<bool> mpvAccountOn{false};
QLoggingCategory::CategoryFilter previousFilter = nullptr;
QtMessageHandler previousHandler = nullptr;

void applyTo(QLoggingCategory *category)
{
    const bool on = enabled.load();
    category->setEnabled(QtDebugMsg, false);
    category->setEnabled(QtInfoMsg, on);
    category->setEnabled(QtWarningMsg, on);
    category->setEnabled(QtCriticalMsg, on);
}

bool isOurs(const char *categoryName) { return categoryName && std::strcmp(categoryName, CategoryName) == 0; }

// Qt's logging rules (QT_LOGGING_RULES, qtlogging.ini) do not reach this
// category: only the program's setting turns it on.
void filter(QLoggingCategory *category)
{
    if (isOurs(category->categoryName()))
        applyTo(category);
    else if (previousFilter)
        previousFilter(category);
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!isOurs(context.category)) {
        if (previousHandler)
            previousHandler(type, context, message);
        return;
    }
    // One write per line, under a lock: lines from the transfers' threads
    // never run into each other.
    static std::mutex mutex;
    const QByteArray bytes = line(message);
    const std::lock_guard lock(mutex);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

const QLoggingCategory &lc() { return category(); }

void setEnabled(bool on)
{
    enabled = on;
    static std::once_flag filtered;
    std::call_once(filtered, [] { previousFilter = QLoggingCategory::installFilter(filter); });
    // Off, Qt's own handling of messages stays exactly as it was.
    static std::once_flag handled;
    if (on)
        std::call_once(handled, [] { previousHandler = qInstallMessageHandler(handler); });
    applyTo(&category());
}

bool isEnabled() { return enabled.load(); }

void setMpvAccount(bool on) { mpvAccountOn = on; }

bool mpvAccount() { return mpvAccountOn.load(); }

QString maskedUrl(const QString &url)
{
    const qsizetype schemeEnd = url.indexOf(QLatin1String("://"));
    if (schemeEnd <= 0)
        return url;
    const qsizetype start = schemeEnd + 3;
    qsizetype authorityEnd = start;
    while (authorityEnd < url.size() && url.at(authorityEnd) != u'/' && url.at(authorityEnd) != u'?'
           && url.at(authorityEnd) != u'#')
        ++authorityEnd;
    QString out = url.left(start);
    const QStringView authority = QStringView(url).sliced(start, authorityEnd - start);
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0)
        out += QLatin1String("***");
    out += authority.sliced(at < 0 ? 0 : at);

    const qsizetype fragment = url.indexOf(u'#', authorityEnd);
    const QStringView rest =
        QStringView(url).sliced(authorityEnd, (fragment < 0 ? url.size() : fragment) - authorityEnd);
    const qsizetype question = rest.indexOf(u'?');
    out += rest.first(question < 0 ? rest.size() : question + 1);
    if (question < 0)
        return out;
    bool first = true;
    for (const QStringView item : rest.sliced(question + 1).tokenize(u'&')) {
        if (!first)
            out += u'&';
        first = false;
        const qsizetype eq = item.indexOf(u'=');
        if (eq > 0) {
            out += item.first(eq + 1);
            if (item.size() > eq + 1)
                out += QLatin1String("***");
        } else if (!item.isEmpty())
            out += QLatin1String("***");
    }
    return out;
}

QString masked(const QString &text)
{
    // A scheme, "://" and everything up to a space or a quote.
    static const QRegularExpression address(QStringLiteral(R"([A-Za-z][A-Za-z0-9+.\-]*://[^\s"'<>]*)"));
    if (!text.contains(QLatin1String("://")))
        return text;
    QString out;
    qsizetype done = 0;
    for (const QRegularExpressionMatch &m : address.globalMatch(text)) {
        out += QStringView(text).sliced(done, m.capturedStart() - done);
        out += maskedUrl(m.captured());
        done = m.capturedEnd();
    }
    out += QStringView(text).sliced(done);
    return out;
}

QByteArray line(const QString &message)
{
    QString text = masked(message);
    // Control characters (line breaks, a terminal's escapes) from a reply
    // or an address would break the line or act on the terminal.
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    }
    return "mivona: " + text.trimmed().toUtf8() + '\n';
}

} // namespace mivona::diagnostics
