#include "components/Playlist.h"

#include "components/AsxReader.h"
#include "components/PlaylistDetect.h"
#include "components/PlaylistLines.h"
#include "components/PlaylistText.h"
#include "text/Unicode.h"

#include <QStringView>

#include <algorithm>
#include <utility>

// Detection, text decoding and each form's reader live in files of their
// own; this joins them and holds what may be played.
namespace mivona::playlist {

using namespace detail;

Result parse(const QByteArray &bytes, const QString &base, const QByteArray &codePage)
{
    Result result;
    bool binary = false;
    result.kind = classify(bytes, &binary);
    if (result.kind == Kind::Media) {
        result.status = binary ? Status::NotText : Status::Ok;
        return result;
    }
    const bool cut = bytes.size() > MaxPlaylistBytes;
    const QString text =
        text::decodeUndeclared(QByteArrayView(bytes).first(std::min(bytes.size(), MaxPlaylistBytes)), codePage, cut);
    bool malformed = false;
    switch (result.kind) {
    case Kind::Asx: {
        AsxRead read = readAsx(text, base);
        result.entries = std::move(read.entries);
        malformed = read.malformed;
        break;
    }
    case Kind::Reference:
        result.entries = readReference(text, base, cut);
        break;
    case Kind::Ram:
        result.entries = readRam(text, base, cut);
        break;
    case Kind::Media:
        break;
    }
    result.status = (cut || malformed) ? Status::Truncated : Status::Ok;
    return result;
}

AddressKind classifyAddress(const QString &address)
{
    const QStringView v(address);
    if (v.isEmpty() || v.contains(QChar(0)))
        return AddressKind::Refused;
    if (!hasScheme(v))
        return AddressKind::Local; // a path, a drive path included
    const qsizetype colon = v.indexOf(u':');
    const QStringView scheme = v.first(colon);
    static const QStringView network[] = {u"http", u"https", u"mms", u"mmsh", u"mmst", u"rtsp"};
    for (const QStringView s : network) {
        if (equalsNoCase(scheme, s))
            return v.sliced(colon).startsWith(u"://") ? AddressKind::Network : AddressKind::Refused;
    }
    if (equalsNoCase(scheme, u"file"))
        return v.sliced(colon).startsWith(u"://") ? AddressKind::Local : AddressKind::Refused;
    return AddressKind::Refused;
}

bool mayPlay(const QString &address, bool fromLocalList)
{
    switch (classifyAddress(address)) {
    case AddressKind::Network:
        return true;
    case AddressKind::Local:
        return fromLocalList;
    case AddressKind::Refused:
        return false;
    }
    return false;
}

} // namespace mivona::playlist
