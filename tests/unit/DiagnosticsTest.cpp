#include "platform/Diagnostics.h"
#include "CapturedStandardError.h"
#include "Printers.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <thread>
#include <vector>

using namespace mivona;

using test::CapturedStandardError;

// Nothing that a query or the part before the host carries reaches a line:
// the login's ID and password, a user and password in the address. The
// rest stays readable (host, path, the query's names).
TEST(Diagnostics, AddressesAreMasked)
{
    const char *cases[][2] = {
        {"http://127.0.0.1:8417/mivona/whoiwon/login.asp?id=demo&password=mivona123",
         "http://127.0.0.1:8417/mivona/whoiwon/login.asp?id=***&password=***"},
        {"http://h/mivona/log/log.asp?id=demo%20%20%20", "http://h/mivona/log/log.asp?id=***"},
        {"HTTPS://h/a?pw=%EC%95%94%ED%98%B8", "HTTPS://h/a?pw=***"},
        {"http://member:secret@h:81/x", "http://***@h:81/x"},
        {"mms://a:b@c@h/x?k=v", "mms://***@h/x?k=***"},
        {"http://h?id=demo", "http://h?id=***"},
        {"http://h/x?secret", "http://h/x?***"},
        {"http://h/x?id=&pw=p&&flag", "http://h/x?id=&pw=***&&***"},
        {"http://h/x?id=a=b", "http://h/x?id=***"},
        {"http://h/x#password=p", "http://h/x"},
        {"http://h/x?id=a#frag", "http://h/x?id=***"},
        {"http://h/x/y.asx", "http://h/x/y.asx"},
        {"/home/member/music/a?b.mp3", "/home/member/music/a?b.mp3"},
        {"", ""},
        {"://?id=a", "://?id=a"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(diagnostics::maskedUrl(QString::fromUtf8(c[0])), QString::fromUtf8(c[1])) << c[0];
}

// Addresses inside a longer text (libmpv's messages, curl's) are masked
// too; the line is one line, without control characters, with the prefix.
TEST(Diagnostics, LinesAreOneMaskedLine)
{
    EXPECT_EQ(
        diagnostics::masked(QStringLiteral("Failed to open http://h/a.asp?id=demo&password=x. Or 'rtsp://u:p@h/s'")),
        QStringLiteral("Failed to open http://h/a.asp?id=***&password=*** Or 'rtsp://***@h/s'"));
    EXPECT_EQ(diagnostics::line(QStringLiteral("fetch http://h/?id=a failed:\r\nline two\x1b[2J\n")),
              QByteArray("mivona: fetch http://h/?id=*** failed:  line two [2J\n"));
    EXPECT_EQ(diagnostics::line(QString::fromUtf8("file /데이터/login not written")),
              QString::fromUtf8("mivona: file /데이터/login not written\n").toUtf8());
}

// Off, the category writes nothing, whatever Qt's logging rules say; on,
// its lines come whole from any number of threads at once, and the
// program's other messages go on as before.
TEST(Diagnostics, TheSwitchDecides)
{
    CapturedStandardError captured;
    diagnostics::setEnabled(false);
    QLoggingCategory::setFilterRules(QStringLiteral("mivona.diag=true\nmivona.diag.info=true"));
    qCInfo(diagnostics::lc).noquote() << "fetch"
                                      << "http://h/x?id=a"
                                      << "failed: off";
    qCWarning(diagnostics::lc) << "off as well";
    EXPECT_EQ(captured.text(), QString());
    EXPECT_FALSE(diagnostics::isEnabled());

    diagnostics::setEnabled(true);
    EXPECT_TRUE(diagnostics::isEnabled());
    qCInfo(diagnostics::lc).noquote() << "fetch"
                                      << "http://h/x?id=a&password=b"
                                      << "failed: HTTP status 500";
    EXPECT_EQ(captured.text(),
              QStringLiteral("mivona: fetch http://h/x?id=***&password=*** failed: HTTP status 500\n"));

    constexpr int Threads = 8;
    constexpr int Lines = 200;
    const QString padding(300, u'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([t, &padding] {
            for (int n = 0; n < Lines; ++n)
                qCInfo(diagnostics::lc).noquote() << "fetch" << t << n << padding << "end";
        });
    }
    for (std::thread &t : threads)
        t.join();
    qWarning("an ordinary warning");
    const QStringList lines = captured.text().split(u'\n');
    const QRegularExpression whole(QStringLiteral("^mivona: fetch \\d \\d+ x{300} end$"));
    int intact = 0;
    for (const QString &l : lines)
        intact += whole.match(l).hasMatch() ? 1 : 0;
    EXPECT_EQ(intact, Threads * Lines);
    EXPECT_TRUE(captured.text().contains(QStringLiteral("an ordinary warning")));
    EXPECT_FALSE(captured.text().contains(QStringLiteral("mivona: an ordinary warning")));

    diagnostics::setEnabled(false);
    const qsizetype before = captured.text().size();
    qCInfo(diagnostics::lc) << "off again";
    EXPECT_EQ(captured.text().size(), before);
    QLoggingCategory::setFilterRules(QString());
}
