#pragma once

// The file system: bounded reads, atomic writes through <file>.tmp, folder listings.

#include <cstddef>
#include <cstdint>
#include <set>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

// The file-system layer. Paths are UTF-8 byte strings; a folder "handle" is
// simply the folder's path.
namespace halvren::fs {

enum class EntryKind : std::uint8_t { file, folder, other };

struct FolderEntry {
    std::string name;
    EntryKind kind = EntryKind::other;
};

// Reads a whole file. A file whose size reaches `limit` bytes is not read
// (FileTooBig); pass noLimit for none.
constexpr std::size_t noLimit = static_cast<std::size_t>(-1);
Result<std::string> readFile(const std::string& path, std::size_t limit = noLimit);

// Writes a whole file in place (creating or truncating it).
// A length check's failure: NoSpaceLeft, as the formats name it, with a
// warning naming the path so that it is not read as a full disk.
Error pathTooLong(std::string_view path);

Status writeFile(const std::string& path, std::string_view bytes);

// Writes "<path>.tmp" and moves it over the path, so that readers never see a
// half-written file. The temporary name must fit 600 bytes (NoSpaceLeft).
// Where the path is a symbolic link, the file it leads to is the one written
// (beside it, then moved over it), and the link stays.
Status writeFileAtomic(const std::string& path, std::string_view bytes);

Status moveOver(const std::string& from, const std::string& to);
Status deleteFile(const std::string& path);
// Creates the folder and its missing parents; an existing folder is fine.
Status createFolders(const std::string& path);

// The entries of a folder without "." and "..", sorted byte-wise by name
// (Linux lists folders in no stable order).
Result<std::vector<FolderEntry>> listFolder(const std::string& path);

// --- walking a folder tree ------------------------------------------------

// The root is at depth 0 and a folder one deeper than the folder that holds
// it; folders up to this depth are listed, deeper ones are not entered (a
// tree without end, through folder links, stops here).
constexpr int walkDepthLimit = 32;

struct WalkEntry {
    const std::string& path;  // relative to the root, "/"-separated
    std::string_view name;
    EntryKind kind = EntryKind::other;
    int depth = 0;         // of the folder that holds the entry
    bool tooDeep = false;  // a folder beyond the depth limit: not entered
};

enum class WalkStep : std::uint8_t { enter, skip };  // for a folder entry
enum class ListFailure : std::uint8_t { fail, skip };

// Visits the entries under `root` depth first, each folder's in listFolder
// order, a folder's own entries right after it unless the visitor answers
// skip (the answer for other entries does not count). A folder that cannot
// be listed, the root included, ends the walk with its error, or is passed
// over with ListFailure::skip.
Status walkFolder(const std::string& root, const std::function<WalkStep(const WalkEntry&)>& visit,
                  ListFailure onListFailure = ListFailure::fail);

bool exists(const std::string& path);
bool isFolder(const std::string& path);
bool isFile(const std::string& path);
Result<std::uint64_t> fileSize(const std::string& path);
// The file's last modification time in nanoseconds since 1970 (UTC).
Result<std::int64_t> modificationTime(const std::string& path);

// "a" + "/" + "b", without doubling a separator; an empty folder gives "b".
std::string join(std::string_view folder, std::string_view name);

// Resolves `relative` under `folder` component by component: an exact name
// wins, else the first entry equal to it ASCII case-insensitively. Separators
// are "/" and "\"; empty components are skipped. The result uses "/" and is
// at most 512 bytes (NameTooLong); a missing component gives FileNotFound.
Result<std::string> resolvePathNoCase(const std::string& folder, std::string_view relative);

// The folders a recursive walk has entered. A folder reached through a
// symbolic link is walked only when the link stays inside the walked root
// and leads to no folder walked already (same device and inode), so that a
// link to "/" or back to a parent cannot make the walk endless.
class FolderWalk {
public:
    explicit FolderWalk(const std::string& root);
    // Whether to walk into `path`, a folder found during the walk; a folder
    // that is entered is remembered.
    bool enter(const std::string& path);
    // Whether to visit `path`, a file found during the walk: a link only
    // where it resolves inside the root.
    bool admitsFile(const std::string& path) const;

private:
    bool linkStaysInside(const std::string& path) const;

    std::string root_;  // resolved, without a trailing "/"
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen_;
};

// A file open for positional reads.
class ReadFile {
public:
    ReadFile() = default;
    ~ReadFile();
    ReadFile(ReadFile&& other) noexcept;
    ReadFile& operator=(ReadFile&& other) noexcept;
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;

    static Result<ReadFile> open(const std::string& path);
    bool isOpen() const { return fd_ >= 0; }
    std::uint64_t size() const { return size_; }
    // Reads up to `length` bytes at `offset`; returns the count read (0 at the end).
    Result<std::size_t> readAt(std::uint64_t offset, void* buffer, std::size_t length) const;
    // Reads exactly `length` bytes at `offset`, else Truncated.
    Status readExactAt(std::uint64_t offset, void* buffer, std::size_t length) const;
    void close();

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace halvren::fs
