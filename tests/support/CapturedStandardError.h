#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace mivona::test {

// The process's standard error goes to a file for as long as the object
// lives; text() is what was written to it so far.
class CapturedStandardError {
public:
    CapturedStandardError()
    {
        std::fflush(stderr);
        m_saved = ::dup(2);
        m_file.setFileName(m_dir.filePath(QStringLiteral("stderr")));
        if (m_file.open(QIODevice::ReadWrite))
            ::dup2(m_file.handle(), 2);
    }
    ~CapturedStandardError()
    {
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
    }
    CapturedStandardError(const CapturedStandardError &) = delete;
    CapturedStandardError &operator=(const CapturedStandardError &) = delete;

    QString text()
    {
        std::fflush(stderr);
        QFile read(m_file.fileName());
        return read.open(QIODevice::ReadOnly) ? QString::fromUtf8(read.readAll()) : QString();
    }

private:
    QTemporaryDir m_dir;
    QFile m_file;
    int m_saved = -1;
};

} // namespace mivona::test
