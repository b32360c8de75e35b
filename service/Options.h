#pragma once

#include <QByteArray>
#include <QStringList>

#include <filesystem>
#include <optional>

namespace mivona::service {

struct Options {
    int port = 8417;                  // 0: any free port, reported when listening
    std::filesystem::path contentDir; // pages, served by path
    std::filesystem::path mediaDir;   // generated media, served under /media/
    std::filesystem::path logFile;    // empty: no request log
    QByteArray codePage = "CP949";    // code page of text replies
    bool plainHttp = false;           // answer as an ordinary web server (--plain-http)
    qint64 listRecords = -1;          // records of each large category list; -1: the usual lists
};

// Reads the command line; prints help or an error and returns nullopt when
// the service should not start (`exitCode` says how to end).
std::optional<Options> parseOptions(const QStringList &arguments, int *exitCode);

} // namespace mivona::service
