#include "Printers.h"

#include "components/InternetTransfer.h"

#include <ostream>

QT_BEGIN_NAMESPACE
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << '"' << b.toPercentEncoding(" !\"#$&'()*+,/:;<=>?@[]^`{|}~").toStdString() << '"';
}

void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[';
    for (qsizetype i = 0; i < l.size(); ++i) {
        if (i)
            *os << ", ";
        PrintTo(l[i], os);
    }
    *os << ']';
}

void PrintTo(const QPoint &p, std::ostream *os) { *os << p.x() << ',' << p.y(); }

void PrintTo(const QSize &s, std::ostream *os) { *os << s.width() << 'x' << s.height(); }

void PrintTo(const QRect &r, std::ostream *os)
{
    PrintTo(r.topLeft(), os);
    *os << ' ';
    PrintTo(r.size(), os);
}
QT_END_NAMESPACE

namespace mivona {
void PrintTo(const FetchResult &r, std::ostream *os)
{
    *os << "{ok=" << r.ok << ", status=" << r.httpStatus << ", error=\"" << r.error.toStdString() << "\", text=\""
        << r.text.left(80).toStdString() << "\"}";
}
} // namespace mivona
