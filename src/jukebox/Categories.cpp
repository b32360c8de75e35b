#include "jukebox/Categories.h"

#include "protocol/ServicePaths.h"

namespace mivona::categories {
namespace {

// How the keys of a list read.
enum class Keys {
    None,        // the category has no list
    Addresses,   // the addresses they play
    MemberFiles, // a local file's path and two characters
};

struct Row {
    Category category;
    const char *page;               // a web category's page, else nullptr
    std::optional<TreeImages> tree; // a tree category's programme images
    const char16_t *listFile;       // the jukebox's list file, else nullptr
    const char16_t *label;          // the jukebox's label of the list
    Keys keys;
    ContentMark mark;
};

namespace paths = service_paths;

const Row Table[] = {
    {Category::BroadcastTv, paths::BroadcastTv, {}, nullptr, nullptr, Keys::None, ContentMark::Radio},
    {Category::CableTv, paths::CableTv, {}, nullptr, nullptr, Keys::None, ContentMark::Radio},
    {Category::Movies, nullptr, TreeImages{3, 4}, nullptr, nullptr, Keys::None, ContentMark::Radio},
    {Category::Radio, nullptr, TreeImages{5, 6}, nullptr, nullptr, Keys::None, ContentMark::Radio},
    {Category::Links, nullptr, TreeImages{5, 7}, nullptr, nullptr, Keys::None, ContentMark::Radio},
    {Category::MusicVideos, paths::MusicVideos, {}, u"\\mvlist", u"(뮤직비디오)", Keys::Addresses, ContentMark::Tv},
    {Category::LiveMusic, paths::LiveMusic, {}, u"\\music", u"(Live 음악)", Keys::Addresses, ContentMark::Radio},
    {Category::Foreign, nullptr, TreeImages{5, 8}, nullptr, nullptr, Keys::None, ContentMark::Radio},
    {Category::Mp3, nullptr, {}, u"\\playlist", u"(MP3)", Keys::MemberFiles, ContentMark::Radio},
};

const Row *rowOf(Category category)
{
    for (const Row &row : Table) {
        if (row.category == category)
            return &row;
    }
    return nullptr;
}

QString textOf(const char16_t *text) { return text ? QString::fromUtf16(text) : QString(); }

} // namespace

QString browserPage(Category category)
{
    const Row *row = rowOf(category);
    return row && row->page ? QString::fromLatin1(row->page) : QString();
}

std::optional<TreeImages> treeImages(Category category)
{
    const Row *row = rowOf(category);
    return row ? row->tree : std::nullopt;
}

QString listFile(Category category)
{
    const Row *row = rowOf(category);
    return row ? textOf(row->listFile) : QString();
}

std::optional<Category> ofListFile(const QString &name)
{
    for (const Row &row : Table) {
        if (row.listFile && name == QStringView(row.listFile))
            return row.category;
    }
    return std::nullopt;
}

QString jukeboxLabel(Category category)
{
    const Row *row = rowOf(category);
    return row ? textOf(row->label) : QString();
}

QString jukeboxCaption(Category category) { return QStringLiteral("    쥬  크  박  스 ") + jukeboxLabel(category); }

bool keysAreAddresses(Category category)
{
    const Row *row = rowOf(category);
    return row && row->keys == Keys::Addresses;
}

bool holdsMemberFiles(Category category)
{
    const Row *row = rowOf(category);
    return row && row->keys == Keys::MemberFiles;
}

ContentMark contentMark(Category category)
{
    const Row *row = rowOf(category);
    return row ? row->mark : ContentMark::Radio;
}

} // namespace mivona::categories
