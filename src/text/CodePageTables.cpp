#include "text/CodePage.h"

#include <QStringList>

#include <cstdint>
#include <vector>

namespace mivona::text {
namespace {

using namespace Qt::Literals::StringLiterals;

// CP949 by tables taken once from encode and decode: the same bytes and
// the same text for every input, without iconv's cost per character.
class Cp949Tables {
public:
    static const Cp949Tables *get()
    {
        static const Cp949Tables tables;
        return tables.m_ok ? &tables : nullptr;
    }

    // False when the text has to go through text::encode.
    bool encode(const QString &text, QByteArray &out) const
    {
        out.resize(text.size() * 2);
        auto *dst = reinterpret_cast<std::uint8_t *>(out.data());
        qsizetype k = 0;
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                dst[k++] = static_cast<std::uint8_t>(c.unicode());
                continue;
            }
            const std::uint16_t code = m_encode[c.unicode()];
            if (code == Unknown)
                return false;
            if (code > 0xFF)
                dst[k++] = static_cast<std::uint8_t>(code >> 8);
            dst[k++] = static_cast<std::uint8_t>(code & 0xFF);
        }
        out.truncate(k);
        return true;
    }

    // False when the bytes hold anything but characters of the page: such
    // bytes go through text::decode, whose replacements they then get.
    bool decode(const QByteArray &bytes, QString &out) const
    {
        out.resize(bytes.size());
        QChar *dst = out.data();
        const auto *src = reinterpret_cast<const std::uint8_t *>(bytes.constData());
        const qsizetype n = bytes.size();
        qsizetype i = 0, k = 0;
        while (i < n) {
            const std::uint8_t b = src[i++];
            if (b < 0x80) {
                dst[k++] = QChar(char16_t(b));
                continue;
            }
            char16_t c = m_decode[b];
            if (isLead(b))
                c = i < n ? m_decode[b << 8 | src[i++]] : char16_t(0xFFFD);
            if (c == 0xFFFD)
                return false;
            dst[k++] = QChar(c);
        }
        out.truncate(k);
        return true;
    }

private:
    static bool isLead(std::uint8_t b) { return b >= 0x81 && b <= 0xFE; }

    Cp949Tables() : m_encode(0x10000, Unknown), m_decode(0x10000, 0xFFFD)
    {
        const QByteArray page = QByteArrayLiteral("CP949");
        // Single bytes, then every lead byte with every byte after it, each
        // pair followed by an LF: a pair of the page gives one character.
        for (int b = 0; b < 0x100; ++b) {
            if (isLead(static_cast<std::uint8_t>(b)))
                continue;
            const QString one = text::decode(QByteArray(1, static_cast<char>(b)), page);
            if (one.size() == 1 && !one.at(0).isSurrogate())
                m_decode[b] = one.at(0).unicode();
        }
        for (int lead = 0x81; lead <= 0xFE; ++lead)
            decodeRow(lead, page);

        // The bytes of every character that some code decodes to, each
        // followed by an LF, which no character's bytes hold in this page.
        // Any other character sends its text through encode, so that
        // characters the page lacks are lost exactly as there.
        std::vector<char16_t> chars;
        std::vector<bool> seen(0x10000);
        for (const char16_t c : m_decode) {
            if (c != 0xFFFD && c != u'\n' && !seen[c]) {
                seen[c] = true;
                chars.push_back(c);
            }
        }
        QString all;
        all.reserve(static_cast<qsizetype>(chars.size()) * 2);
        for (const char16_t c : chars) {
            all.append(QChar(c));
            all.append(u'\n');
        }
        const QByteArray encoded = text::encode(all, page);
        qsizetype pos = 0;
        for (const char16_t c : chars) {
            const qsizetype end = encoded.indexOf('\n', pos);
            if (end < 0 || end - pos < 1 || end - pos > 2)
                return;
            const auto *p = reinterpret_cast<const std::uint8_t *>(encoded.constData() + pos);
            m_encode[c] = static_cast<std::uint16_t>(end - pos == 1 ? p[0] : p[0] << 8 | p[1]);
            pos = end + 1;
        }
        if (text::encode(u"\n"_s, page) != "\n")
            return;
        m_encode[u'\n'] = '\n';
        // ASCII is taken as it is in both directions.
        for (char16_t c = 0; c < 0x80; ++c) {
            if (m_encode[c] != c || m_decode[c] != c)
                return;
        }
        m_ok = true;
    }

    static constexpr std::uint16_t Unknown = 0xFFFF;

    // The pairs of one lead byte, each followed by an LF: a pair of the page
    // gives one character. When the row does not split into its 256 pieces,
    // each pair is decoded on its own.
    void decodeRow(int lead, const QByteArray &page)
    {
        auto pair = [lead](int trail) {
            QByteArray b(2, static_cast<char>(lead));
            b[1] = static_cast<char>(trail);
            return b;
        };
        auto take = [&](int trail, const QString &piece) {
            if (piece.size() == 1 && piece.at(0) != QChar(0xFFFD) && !piece.at(0).isSurrogate())
                m_decode[lead << 8 | trail] = piece.at(0).unicode();
        };
        QByteArray row;
        row.reserve(0x100 * 3);
        for (int trail = 0; trail < 0x100; ++trail)
            row.append(pair(trail == '\n' ? 0 : trail)).append('\n');
        const QStringList pieces = text::decode(row, page).split(u'\n');
        if (pieces.size() == 0x100 + 1) {
            for (int trail = 0; trail < 0x100; ++trail) {
                if (trail != '\n')
                    take(trail, pieces.at(trail));
            }
            return;
        }
        for (int trail = 0; trail < 0x100; ++trail)
            take(trail, text::decode(pair(trail), page));
    }

    std::vector<std::uint16_t> m_encode; // character -> byte, or lead << 8 | trail
    std::vector<char16_t> m_decode;      // byte, or lead << 8 | trail -> character
    bool m_ok = false;
};

} // namespace

QByteArray encodeFast(const QString &text, const QByteArray &codePage)
{
    if (codePage == "CP949") {
        QByteArray out;
        if (const Cp949Tables *tables = Cp949Tables::get(); tables && tables->encode(text, out))
            return out;
    }
    return encode(text, codePage);
}

QString decodeFast(const QByteArray &bytes, const QByteArray &codePage)
{
    if (codePage == "CP949") {
        QString out;
        if (const Cp949Tables *tables = Cp949Tables::get(); tables && tables->decode(bytes, out))
            return out;
    }
    return decode(bytes, codePage);
}

} // namespace mivona::text
