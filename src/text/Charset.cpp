#include "text/Charset.h"

#include <array>

namespace mivona::text {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }

} // namespace

QByteArray charsetFromContentType(const QByteArray &contentType)
{
    const qsizetype n = contentType.size();
    qsizetype i = contentType.indexOf(';');
    if (i < 0)
        return {};
    while (i < n) {
        // At a ';' or the end of the previous parameter.
        while (i < n && (contentType[i] == ';' || isSpace(contentType[i])))
            ++i;
        const qsizetype nameStart = i;
        while (i < n && contentType[i] != '=' && contentType[i] != ';')
            ++i;
        const QByteArray name = contentType.mid(nameStart, i - nameStart).trimmed();
        if (i >= n || contentType[i] == ';')
            continue; // a parameter without a value
        ++i;          // '='
        while (i < n && isSpace(contentType[i]))
            ++i;
        QByteArray value;
        if (i < n && contentType[i] == '"') {
            ++i;
            while (i < n && contentType[i] != '"') {
                if (contentType[i] == '\\' && i + 1 < n)
                    ++i;
                value.append(contentType[i]);
                ++i;
            }
            // Whatever follows the closing quote up to the next ';' is junk.
            while (i < n && contentType[i] != ';')
                ++i;
        } else {
            const qsizetype valueStart = i;
            while (i < n && contentType[i] != ';')
                ++i;
            value = contentType.mid(valueStart, i - valueStart).trimmed();
        }
        if (name.compare("charset", Qt::CaseInsensitive) == 0)
            return value.trimmed();
    }
    return {};
}

QByteArray iconvNameForCharset(const QByteArray &label)
{
    static constexpr std::array korean = {
        "euc-kr",   "euckr",       "cseuckr",       "ks_c_5601-1987", "ks_c_5601-1989",
        "ksc_5601", "ksc5601",     "ks_x_1001",     "csksc56011987",  "iso-ir-149",
        "korean",   "windows-949", "x-windows-949", "cp949",          "uhc",
    };
    const QByteArray lower = label.trimmed().toLower();
    for (const char *name : korean) {
        if (lower == name)
            return QByteArrayLiteral("CP949");
    }
    return label;
}

} // namespace mivona::text
