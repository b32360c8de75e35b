#include "Options.h"

#include "Members.h"
#include "text/CodePage.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

namespace mivona::service {
namespace {

// Some 160 MB for the list page of each category.
constexpr qint64 maxListRecords = 2'000'000;

std::filesystem::path toPath(const QString &s) { return std::filesystem::path(s.toStdString()); }

int fail(const QString &message)
{
    std::fprintf(stderr, "mivona-service: %s\n", qPrintable(message));
    return 2;
}

// Prints the member-list line for ID and a password given after it or, so
// that it stays out of the shell's history, as one line on standard input.
int printMemberLine(const QStringList &arguments)
{
    if (arguments.isEmpty() || arguments.size() > 2)
        return fail(QStringLiteral("--hash-password takes ID [PASSWORD]"));
    QString password;
    if (arguments.size() == 2) {
        password = arguments[1];
    } else {
        std::string line;
        std::getline(std::cin, line);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        password = QString::fromStdString(line);
    }
    const QString entry = memberLine(arguments[0], password);
    if (entry.isEmpty())
        return fail(QStringLiteral("an ID must not be empty, start with \"#\" or hold a line break"));
    std::fputs((entry.toUtf8() + '\n').constData(), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace

std::optional<Options> parseOptions(const QStringList &arguments, int *exitCode)
{
    *exitCode = 0;
    const QString besideProgram = QCoreApplication::applicationDirPath();
    const QString defaultContent = QString::fromUtf8(MIVONA_SERVICE_DEFAULT_CONTENT);
    const QString defaultMedia = besideProgram + QStringLiteral("/media");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local stand-in of the Mivona service's web server. Binds 127.0.0.1 only and "
                       "prints \"listening on 127.0.0.1:PORT\" once it accepts connections."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("TCP port; 0 picks a free one (default 8417)."), QStringLiteral("N"),
                                  QStringLiteral("8417"));
    const QCommandLineOption content(
        QStringLiteral("content"),
        QStringLiteral("Content folder with the service's pages, stored in UTF-8 (default %1).").arg(defaultContent),
        QStringLiteral("DIR"), defaultContent);
    const QCommandLineOption media(QStringLiteral("media"),
                                   QStringLiteral("Folder of the generated media, served under /media/ and looped as "
                                                  "the live channels (default: media beside the program, %1).")
                                       .arg(defaultMedia),
                                   QStringLiteral("DIR"), defaultMedia);
    const QCommandLineOption log(
        QStringLiteral("log"),
        QStringLiteral("Append one line per request received (method, path and query as received, "
                       "a password parameter's value hidden)."),
        QStringLiteral("FILE"));
    const QCommandLineOption codePage(QStringLiteral("codepage"),
                                      QStringLiteral("Code page of text replies (default CP949)."),
                                      QStringLiteral("NAME"), QStringLiteral("CP949"));
    const QCommandLineOption hashPassword(
        QStringLiteral("hash-password"),
        QStringLiteral("Print the line of the member list (content/_private/users.txt) for the ID and "
                       "password that follow (--hash-password ID [PASSWORD]; without PASSWORD it is "
                       "read as one line from standard input) and exit."));
    const QCommandLineOption plainHttp(
        QStringLiteral("plain-http"),
        QStringLiteral("Answer like an ordinary web server that knows nothing of the Windows Media "
                       "protocols: the live channels stream whatever the request's headers (MMS over "
                       "HTTP is not refused), and a connection that sends no whole HTTP request head "
                       "(MMS over TCP) gets no answer and is held open for a minute."));
    const QCommandLineOption listRecords(
        QStringLiteral("list-records"),
        QStringLiteral("Serve large lists for measuring the client: the menu page of every tree category "
                       "(films, radio, links, foreign broadcasts) names 100 categories, and its list page "
                       "holds N records spread evenly over them (200000 records are some 16 MB). Each list "
                       "is made on its first request and kept. At most %1.")
            .arg(maxListRecords),
        QStringLiteral("N"));
    parser.addOptions({port, content, media, log, codePage, plainHttp, listRecords, hashPassword});

    if (!parser.parse(arguments)) {
        *exitCode = fail(parser.errorText());
        return std::nullopt;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        std::fflush(stdout);
        return std::nullopt;
    }
    if (parser.isSet(hashPassword)) {
        *exitCode = printMemberLine(parser.positionalArguments());
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *exitCode = fail(QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));
        return std::nullopt;
    }

    Options options;
    bool ok = false;
    options.port = parser.value(port).toInt(&ok);
    if (!ok || options.port < 0 || options.port > 65535) {
        *exitCode = fail(QStringLiteral("bad port %1").arg(parser.value(port)));
        return std::nullopt;
    }
    std::error_code ec;
    options.contentDir = std::filesystem::canonical(toPath(parser.value(content)), ec);
    if (ec || !std::filesystem::is_directory(options.contentDir)) {
        *exitCode = fail(QStringLiteral("no content folder %1").arg(parser.value(content)));
        return std::nullopt;
    }
    // Media may be generated later; a missing folder only leaves the media
    // and the channels unavailable.
    options.mediaDir = std::filesystem::weakly_canonical(toPath(parser.value(media)), ec);
    if (ec)
        options.mediaDir = toPath(parser.value(media));
    if (parser.isSet(log))
        options.logFile = toPath(parser.value(log));
    options.plainHttp = parser.isSet(plainHttp);
    if (parser.isSet(listRecords)) {
        options.listRecords = parser.value(listRecords).toLongLong(&ok);
        if (!ok || options.listRecords < 0 || options.listRecords > maxListRecords) {
            *exitCode = fail(QStringLiteral("bad number of list records %1").arg(parser.value(listRecords)));
            return std::nullopt;
        }
    }
    options.codePage = parser.value(codePage).toLatin1();
    if (!text::isKnownCodePage(options.codePage)) {
        *exitCode = fail(QStringLiteral("unknown code page %1").arg(parser.value(codePage)));
        return std::nullopt;
    }
    return options;
}

} // namespace mivona::service
