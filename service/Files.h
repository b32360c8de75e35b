#pragma once

#include "Pages.h"

#include <filesystem>
#include <string>

namespace mivona::service {

// The content folder's private part: files the service reads itself (the
// member list), which no request can fetch.
inline constexpr char privateFolder[] = "_private";

enum class Resolved {
    File,
    Folder,
    Missing,
    Refused
};

// Maps the decoded path of a request onto a file under `root` (canonical).
// A path with a ".." segment, a backslash or a NUL is refused, and so is
// anything whose canonical form (links followed) leaves `root`.
Resolved resolveInside(const std::filesystem::path &root, const std::string &urlPath, std::filesystem::path *file);

// A file of the content folder. Text pages are stored in UTF-8 and sent in
// the code page; a folder's page is its index.html. Whatever lies in the
// private part, or leads into it, is missing (404), however it is spelt.
void serveContent(const Context &context, const httplib::Request &req, httplib::Response &res);

// A file of the media folder below "/media/", sent as it is, with ranges.
void serveMedia(const Context &context, const httplib::Request &req, httplib::Response &res);

// The media file `name` (a name inside the media folder) as the reply to a
// path of another name, with ranges and `contentType`.
void serveMediaAs(const Context &context, const httplib::Request &req, const std::string &name,
                  const std::string &contentType, httplib::Response &res);

} // namespace mivona::service
