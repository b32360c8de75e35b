#include "Files.h"

#include "text/CodePage.h"

#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

namespace mivona::service {
namespace {

const std::string mediaPrefix = "/media/";

std::string lowerExtension(const std::filesystem::path &file)
{
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

struct FileKind {
    const char *contentType;
    bool text; // stored in UTF-8, sent in the code page
};

FileKind kindOf(const std::filesystem::path &file)
{
    static const std::map<std::string, FileKind> kinds = {
        {".html", {"text/html", true}},
        {".htm", {"text/html", true}},
        {".asp", {"text/html", true}},
        {".txt", {"text/plain", true}},
        // Real servers send playlists with the stream type; the client
        // tells them apart by their text.
        {".asx", {"video/x-ms-asf", true}},
        {".css", {"text/css", false}},
        {".gif", {"image/gif", false}},
        {".png", {"image/png", false}},
        {".jpg", {"image/jpeg", false}},
        {".jpeg", {"image/jpeg", false}},
        {".svg", {"image/svg+xml", false}},
        {".ico", {"image/x-icon", false}},
        {".mpg", {"video/mpeg", false}},
        {".mpeg", {"video/mpeg", false}},
        {".ts", {"video/mp2t", false}},
        {".asf", {"video/x-ms-asf", false}},
        {".wmv", {"video/x-ms-wmv", false}},
        {".wma", {"audio/x-ms-wma", false}},
        {".mp3", {"audio/mpeg", false}},
        {".rm", {"application/vnd.rn-realmedia", false}},
        {".ra", {"audio/x-pn-realaudio", false}},
    };
    const auto it = kinds.find(lowerExtension(file));
    return it != kinds.end() ? it->second : FileKind{"application/octet-stream", false};
}

bool readWhole(const std::filesystem::path &file, std::string *out)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Pages declare the code page in which they are sent; they are written for
// the usual one, so another code page gets its own name in the declaration.
QString declareCodePage(QString page, const QByteArray &codePage)
{
    const QByteArray upper = codePage.toUpper();
    if (upper == "CP949" || upper == "EUC-KR" || upper == "UHC")
        return page;
    static const QRegularExpression meta(QStringLiteral("(<meta\\s+charset=\")euc-kr(\")"),
                                         QRegularExpression::CaseInsensitiveOption);
    page.replace(meta, QStringLiteral("\\1%1\\2").arg(QString::fromLatin1(codePage)));
    return page;
}

struct ByteSpan {
    std::uintmax_t offset = 0;
    std::uintmax_t length = 0;
};

// Answers the Range header of a request for `size` bytes: the part to send,
// with the status and Content-Range set when it is a part, or nullopt after
// a 416. One range is served; several are answered with the whole file, as
// a server may. httplib 0.11 neither clamps a range to the length nor checks
// a provided body against it, so the ranges are answered here and taken out
// of the request (which httplib owns as a non-const object) before it would
// apply them a second time.
std::optional<ByteSpan> answerRange(const httplib::Request &req, httplib::Response &res, std::uintmax_t size)
{
    const httplib::Ranges ranges = req.ranges;
    const_cast<httplib::Request &>(req).ranges.clear();
    if (ranges.size() != 1)
        return ByteSpan{0, size};

    const auto [first, last] = ranges.front();
    ByteSpan span;
    if (first < 0) { // the last `last` bytes
        if (last <= 0 || size == 0) {
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + std::to_string(size));
            return std::nullopt;
        }
        span.length = std::min<std::uintmax_t>(static_cast<std::uintmax_t>(last), size);
        span.offset = size - span.length;
    } else {
        const auto from = static_cast<std::uintmax_t>(first);
        if (from >= size || (last >= 0 && last < first)) {
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + std::to_string(size));
            return std::nullopt;
        }
        const std::uintmax_t to =
            last < 0 ? size - 1 : std::min<std::uintmax_t>(static_cast<std::uintmax_t>(last), size - 1);
        span.offset = from;
        span.length = to - from + 1;
    }
    res.status = 206;
    res.set_header("Content-Range",
                   "bytes " + std::to_string(span.offset) + '-' + std::to_string(span.offset + span.length - 1) + '/'
                       + std::to_string(size));
    return span;
}

// Sends a file read from disk piece by piece.
void sendFile(const httplib::Request &req, const std::filesystem::path &file, const std::string &contentType,
              httplib::Response &res)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
    if (ec || !*in) {
        replyError(res, 404);
        return;
    }
    const auto span = answerRange(req, res, size);
    if (!span)
        return;
    res.set_header("Accept-Ranges", "bytes");
    const std::uintmax_t base = span->offset;
    res.set_content_provider(static_cast<std::size_t>(span->length), contentType,
                             [in, base](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                                 char buffer[64 * 1024];
                                 in->clear();
                                 in->seekg(static_cast<std::streamoff>(base + offset));
                                 while (length > 0) {
                                     in->read(buffer, static_cast<std::streamsize>(std::min(length, sizeof buffer)));
                                     const auto got = static_cast<std::size_t>(in->gcount());
                                     if (got == 0 || !sink.write(buffer, got))
                                         return false;
                                     length -= got;
                                 }
                                 return true;
                             });
}

// Sends a page that is already in memory.
void sendBytes(const httplib::Request &req, const QByteArray &bytes, const std::string &contentType,
               httplib::Response &res)
{
    const auto span = answerRange(req, res, static_cast<std::uintmax_t>(bytes.size()));
    if (!span)
        return;
    res.set_header("Accept-Ranges", "bytes");
    res.set_content(bytes.constData() + span->offset, static_cast<std::size_t>(span->length), contentType);
}

// True when the canonical `file` is the private folder of `root` or lies in it.
bool isPrivate(const std::filesystem::path &root, const std::filesystem::path &file)
{
    const std::filesystem::path hidden = root / privateFolder;
    return std::mismatch(hidden.begin(), hidden.end(), file.begin(), file.end()).first == hidden.end();
}

} // namespace

Resolved resolveInside(const std::filesystem::path &root, const std::string &urlPath, std::filesystem::path *file)
{
    if (urlPath.empty() || urlPath.front() != '/')
        return Resolved::Refused;
    if (urlPath.find('\0') != std::string::npos || urlPath.find('\\') != std::string::npos)
        return Resolved::Refused;
    std::size_t begin = 1;
    while (begin <= urlPath.size()) {
        const std::size_t end = std::min(urlPath.find('/', begin), urlPath.size());
        if (urlPath.compare(begin, end - begin, "..") == 0)
            return Resolved::Refused;
        begin = end + 1;
    }

    std::error_code ec;
    const std::filesystem::path found = std::filesystem::canonical(root / urlPath.substr(1), ec);
    if (ec)
        return Resolved::Missing;
    // Component by component, so that "/srv/content2" is not taken as
    // inside "/srv/content".
    const auto [rootEnd, foundAt] = std::mismatch(root.begin(), root.end(), found.begin(), found.end());
    if (rootEnd != root.end())
        return Resolved::Refused;
    *file = found;
    if (std::filesystem::is_directory(found, ec))
        return Resolved::Folder;
    if (!std::filesystem::is_regular_file(found, ec))
        return Resolved::Missing;
    return Resolved::File;
}

void serveContent(const Context &context, const httplib::Request &req, httplib::Response &res)
{
    std::string path = req.path;
    if (!path.empty() && path.back() == '/')
        path += "index.html";
    std::filesystem::path file;
    const Resolved resolved = resolveInside(context.options.contentDir, path, &file);
    switch (resolved) {
    case Resolved::Refused:
        replyError(res, 403);
        return;
    case Resolved::Missing:
        replyError(res, 404);
        return;
    case Resolved::Folder:
    case Resolved::File:
        break;
    }
    if (isPrivate(context.options.contentDir, file)) {
        replyError(res, 404);
        return;
    }
    if (resolved == Resolved::Folder) {
        // As web servers do: the folder's address with a slash, so that its
        // page's relative links work.
        const std::string::size_type query = req.target.find('?');
        res.set_redirect(req.path + '/' + (query == std::string::npos ? "" : req.target.substr(query)), 301);
        return;
    }

    const FileKind kind = kindOf(file);
    if (!kind.text) {
        sendFile(req, file, kind.contentType, res);
        return;
    }
    std::string stored;
    if (!readWhole(file, &stored)) {
        replyError(res, 404);
        return;
    }
    QString page = QString::fromUtf8(stored.data(), static_cast<qsizetype>(stored.size()));
    page = declareCodePage(std::move(page), context.options.codePage);
    sendBytes(req, text::encode(page, context.options.codePage), kind.contentType, res);
}

void serveMedia(const Context &context, const httplib::Request &req, httplib::Response &res)
{
    std::filesystem::path file;
    const std::string inside = req.path.substr(mediaPrefix.size() - 1);
    switch (resolveInside(context.options.mediaDir, inside, &file)) {
    case Resolved::Refused:
        replyError(res, 403);
        return;
    case Resolved::Missing:
    case Resolved::Folder:
        replyError(res, 404);
        return;
    case Resolved::File:
        break;
    }
    sendFile(req, file, kindOf(file).contentType, res);
}

void serveMediaAs(const Context &context, const httplib::Request &req, const std::string &name,
                  const std::string &contentType, httplib::Response &res)
{
    std::filesystem::path file;
    if (resolveInside(context.options.mediaDir, '/' + name, &file) != Resolved::File) {
        replyError(res, 404);
        return;
    }
    sendFile(req, file, contentType, res);
}

} // namespace mivona::service
