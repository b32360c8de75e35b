#pragma once

#include <QByteArray>

// The charset a server names for its reply.
namespace mivona::text {

// The charset parameter of a Content-Type header value, unquoted, as the
// server wrote it (`text/html; charset="EUC-KR"` gives "EUC-KR"); empty when
// there is none. The parameter name is matched without regard to case.
QByteArray charsetFromContentType(const QByteArray &contentType);

// The iconv name to decode a charset label with. Korean servers label their
// pages "euc-kr" or "ks_c_5601-1987" but write the code page's extended
// syllables too, so every label of that family decodes as CP949, as web
// browsers do. Other labels are returned unchanged.
QByteArray iconvNameForCharset(const QByteArray &label);

} // namespace mivona::text
