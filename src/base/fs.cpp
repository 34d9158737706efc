/*
 * Does file work through POSIX calls. Whole-file reads go through ReadFile, which owns one
 * descriptor and opens regular files only. An atomic write follows links to the real file, writes
 * and syncs a temporary one beside it, renames that over the target and syncs the folder, in this
 * order. A tree walk recurses over listFolder, with one FolderWalk shared by all levels to decide
 * which links may be followed.
 */
#include "base/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>

#include "base/log.h"
#include "base/text.h"

namespace halvren::fs {

namespace {

// Must run right after the failed call: a close in between could overwrite errno, so the callers
// save its result before they clean up.
Error lastError() { return errorFromErrno(errno); }

}  // namespace

Result<std::string> readFile(const std::string& path, std::size_t limit) {
    HV_TRY_ASSIGN(ReadFile file, ReadFile::open(path));
    // The limit itself is already too much: with a limit of 100, a file of 99 bytes is read and
    // one of 100 refused.
    if (limit != noLimit && file.size() >= limit) return Error::FileTooBig;
    // Applies with noLimit too and keeps the cast to size_t below from cutting the size.
    if (file.size() > static_cast<std::uint64_t>(SIZE_MAX / 2)) return Error::FileTooBig;
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(file.size()));
    std::size_t done = 0;
    while (done < bytes.size()) {
        HV_TRY_ASSIGN(std::size_t n, file.readAt(done, bytes.data() + done, bytes.size() - done));
        if (n == 0) break;  // the file shrank while we read it
        done += n;
    }
    // Drops the zero-filled tail that stays when the file ended early.
    bytes.resize(done);
    return bytes;
}

namespace {

// Truncates the file on opening, so a failure partway leaves it incomplete. writeFileAtomic
// therefore points this at the temporary name.
Status writeWhole(const std::string& path, std::string_view bytes, bool sync) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return lastError();
    std::size_t done = 0;
    while (done < bytes.size()) {
        // May take fewer bytes than offered; the loop goes on from `done`.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            Error e = lastError();
            ::close(fd);
            return e;
        }
        done += static_cast<std::size_t>(n);
    }
    if (sync && ::fsync(fd) != 0) {
        Error e = lastError();
        ::close(fd);
        return e;
    }
    // Closing can still report a failed write, so its result counts.
    if (::close(fd) != 0) return lastError();
    return {};
}

// Makes a rename in the folder durable.
Status syncFolderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    // "a.txt" gives ".", "/a.txt" gives "/" and "/d/a.txt" gives "/d".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return lastError();
    const bool synced = ::fsync(fd) == 0;
    // Unexpected is only a filler here: after a successful sync `e` is not returned.
    Error e = synced ? Error::Unexpected : lastError();
    ::close(fd);
    if (!synced) return e;
    return {};
}

}  // namespace

Error pathTooLong(std::string_view path) {
    logWarningf("path too long: ", text::cutLongWords(path));
    return Error::NoSpaceLeft;
}

Status writeFile(const std::string& path, std::string_view bytes) { return writeWhole(path, bytes, false); }

namespace {

// The file a chain of links ends at (which need not exist yet), or the path
// itself when it is no link.
Result<std::string> linkTarget(const std::string& path) {
    std::string at = path;
    for (int hop = 0;; ++hop) {
        struct stat st {};
        // A path that cannot be examined ends the chain as well, which lets a link to a file not
        // yet made give that file's name.
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        // Up to 32 links are followed; if the path reached after them is a link again, the chain
        // counts as endless.
        if (hop == 32) return Error::BadPathName;  // a loop of links
        char target[PATH_MAX];
        const ssize_t n = ::readlink(at.c_str(), target, sizeof target - 1);
        if (n < 0) return lastError();
        // readlink writes no terminating zero, so the length has to come from its result.
        const std::string_view next(target, static_cast<std::size_t>(n));
        if (next.empty() || next.front() == '/') {
            at = std::string(next);
        } else {
            // A relative target counts from the link's own folder: "/a/link" leading to "../b"
            // becomes "/a/../b". Keeping the slash makes this work for a link directly under "/"
            // too.
            const std::size_t slash = at.find_last_of('/');
            at = slash == std::string::npos ? std::string(next) : join(at.substr(0, slash + 1), next);
        }
    }
}

}  // namespace

Status writeFileAtomic(const std::string& linkedPath, std::string_view bytes) {
    HV_TRY_ASSIGN(const std::string path, linkTarget(linkedPath));
    std::string temporary = path + ".tmp";
    // Measured after links are resolved and with ".tmp" included, so a path of 596 bytes passes
    // and one of 597 fails.
    if (temporary.size() > 600) return pathTooLong(path);
    // The data reaches the disk before the name points at it, and the name
    // before success is told: a power cut leaves the old file or the new one.
    if (Status s = writeWhole(temporary, bytes, true); !s) {
        ::unlink(temporary.c_str());
        return s;
    }
    // Both names lie in the same folder, as a rename cannot cross file systems.
    if (Status s = moveOver(temporary, path); !s) {
        ::unlink(temporary.c_str());
        return s;
    }
    // An error from here comes after the rename: the new content is already in place, though not
    // certain to survive a power cut.
    return syncFolderOf(path);
}

Status moveOver(const std::string& from, const std::string& to) {
    // Replaces an existing file at `to` in one step.
    if (::rename(from.c_str(), to.c_str()) != 0) return lastError();
    return {};
}

Status deleteFile(const std::string& path) {
    // Removes a symbolic link itself, not the file it leads to.
    if (::unlink(path.c_str()) != 0) return lastError();
    return {};
}

// Climbs to the nearest existing folder and creates on the way back: for "a/b/c" with only "a"
// present, "a/b" is made first, then "a/b/c".
Status createFolders(const std::string& path) {
    if (path.empty()) return {};
    if (isFolder(path)) return {};
    std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        HV_TRY(createFolders(path.substr(0, slash)));
    }
    // EEXIST is let through because another process may have made the folder since the check
    // above; the next check catches a file of that name.
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return lastError();
    if (!isFolder(path)) return Error::NotDir;
    return {};
}

Result<std::vector<FolderEntry>> listFolder(const std::string& path) {
    DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
    if (!dir) return lastError();
    std::vector<FolderEntry> entries;
    for (;;) {
        // No entry with errno set is a failed read, not the end of the folder.
        errno = 0;
        dirent* d = ::readdir(dir);
        if (!d) {
            if (errno == 0) break;
            const Error error = lastError();
            ::closedir(dir);
            return error;
        }
        std::string_view name = d->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry entry;
        entry.name = std::string(name);
        unsigned char type = d->d_type;
        // Some file systems give no type, and a link has to be followed to learn its target's. If
        // stat fails, as for a dangling link, the entry ends up as `other`.
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat st {};
            if (::stat(join(path, name).c_str(), &st) == 0) {
                type = S_ISDIR(st.st_mode) ? DT_DIR : (S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN);
            }
        }
        entry.kind = type == DT_DIR ? EntryKind::folder : (type == DT_REG ? EntryKind::file : EntryKind::other);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    // Both the visiting order of walkFolder and the choice among case variants in
    // resolvePathNoCase rest on this order.
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

namespace {

Status walkFrom(const std::string& root, const std::string& relative, int depth, FolderWalk& guard,
                const std::function<WalkStep(const WalkEntry&)>& visit, ListFailure onListFailure) {
    // The listing is complete and the folder closed before the first visit, so deep recursion
    // holds no folders open.
    auto entries = listFolder(join(root, relative));
    if (!entries) {
        if (onListFailure == ListFailure::skip) return {};
        return entries.error();
    }
    for (const FolderEntry& entry : *entries) {
        const std::string path = relative.empty() ? entry.name : relative + "/" + entry.name;
        const bool folder = entry.kind == EntryKind::folder;
        // A linked file is confined to the root as a linked folder is.
        if (entry.kind == EntryKind::file && !guard.admitsFile(join(root, path))) continue;
        // Entries held by a folder at depth 32 are still visited, but a folder among them would be
        // at depth 33 and is marked too deep.
        const bool tooDeep = folder && depth + 1 > walkDepthLimit;
        const WalkStep step = visit(WalkEntry{path, entry.name, entry.kind, depth, tooDeep});
        // guard.enter must stay last because it records the folder: one that the visitor skipped
        // is not recorded, so a link to it can still be walked later.
        if (folder && !tooDeep && step == WalkStep::enter && guard.enter(join(root, path))) {
            HV_TRY(walkFrom(root, path, depth + 1, guard, visit, onListFailure));
        }
    }
    return {};
}

}  // namespace

Status walkFolder(const std::string& root, const std::function<WalkStep(const WalkEntry&)>& visit,
                  ListFailure onListFailure) {
    FolderWalk guard(root);
    return walkFrom(root, "", 0, guard, visit, onListFailure);
}

bool exists(const std::string& path) {
    // stat follows links, here and in the queries below: a dangling link does not exist, and a
    // link to a folder is a folder.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Result<std::uint64_t> fileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return lastError();
    return static_cast<std::uint64_t>(st.st_size);
}

Result<std::int64_t> modificationTime(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return lastError();
    // 2 seconds and 5 nanoseconds give 2'000'000'005.
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

std::string join(std::string_view folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    std::string out(folder);
    // A trailing backslash counts as a separator too, so no "/" is added after it.
    if (out.back() != '/' && out.back() != '\\') out.push_back('/');
    out.append(name);
    return out;
}

Result<std::string> resolvePathNoCase(const std::string& folder, std::string_view relative) {
    std::string resolved;
    std::size_t pos = 0;
    while (pos < relative.size()) {
        std::size_t end = relative.find_first_of("/\\", pos);
        if (end == std::string_view::npos) end = relative.size();
        std::string_view component = relative.substr(pos, end - pos);
        // Steps over the separator; after the last component this lies past the end and stops the
        // loop.
        pos = end + 1;
        if (component.empty()) continue;
        // Lists by the names found so far, in their real spelling, not by those asked for.
        std::string here = resolved.empty() ? folder : join(folder, resolved);
        auto entries = listFolder(here.empty() ? "." : here);
        // Every listing failure becomes FileNotFound, a denied folder or a file in the middle of
        // the path included.
        if (!entries) return Error::FileNotFound;
        const FolderEntry* match = nullptr;
        for (const FolderEntry& entry : *entries) {
            // listFolder leaves out "." and "..", so such a component finds no match and
            // `relative` cannot climb out of `folder` by "..".
            if (entry.name == component) {
                match = &entry;
                break;
            }
        }
        if (!match) {
            // Runs only after the exact pass has seen every entry: beside "README", "readme" still
            // finds itself, while "Readme" takes "README", which sorts first.
            for (const FolderEntry& entry : *entries) {
                if (text::equalsNoCase(entry.name, component)) {
                    match = &entry;
                    break;
                }
            }
        }
        if (!match) return Error::FileNotFound;
        // Counts the joining "/": "ab" and "cde" make 6. A result of exactly 512 bytes passes.
        std::size_t grown = resolved.size() + (resolved.empty() ? 0 : 1) + match->name.size();
        if (grown > 512) return Error::NameTooLong;
        if (!resolved.empty()) resolved.push_back('/');
        resolved.append(match->name);
    }
    return resolved;
}

FolderWalk::FolderWalk(const std::string& root) {
    char resolved[PATH_MAX];
    // If this fails, root_ stays empty and linkStaysInside refuses every link.
    if (::realpath(root.empty() ? "." : root.c_str(), resolved)) root_ = resolved;
    struct stat st {};
    // Recording the root itself stops a link that leads back to it.
    if (::stat(root.empty() ? "." : root.c_str(), &st) == 0) seen_.insert({st.st_dev, st.st_ino});
}

bool FolderWalk::linkStaysInside(const std::string& path) const {
    char resolved[PATH_MAX];
    if (root_.empty() || !::realpath(path.c_str(), resolved)) return false;
    const std::string_view target = resolved;
    // The byte after the root must be "/": the root "/data" holds "/data/x" but not "/database".
    // The root "/" needs its own case, since it already ends in the separator.
    return root_ == "/" ||
           (target.size() > root_.size() && target.substr(0, root_.size()) == root_ && target[root_.size()] == '/');
}

bool FolderWalk::admitsFile(const std::string& path) const {
    struct stat link {};
    // lstat looks at the link itself, where stat would show its target and hide that there is a
    // link.
    if (::lstat(path.c_str(), &link) != 0) return false;
    return !S_ISLNK(link.st_mode) || linkStaysInside(path);
}

bool FolderWalk::enter(const std::string& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) return false;
    if (S_ISLNK(link.st_mode) && !linkStaysInside(path)) return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    const bool fresh = seen_.insert({st.st_dev, st.st_ino}).second;
    // A repeat stops links only. With a link "a" to the folder "z", both are walked, "a" first;
    // with a folder "b" and a link "c" to it, "c" is refused.
    return fresh || !S_ISLNK(link.st_mode);
}

ReadFile::~ReadFile() { close(); }

ReadFile::ReadFile(ReadFile&& other) noexcept : fd_(other.fd_), size_(other.size_) {
    // The source gives up the descriptor, or its destructor would close the one now owned here.
    other.fd_ = -1;
    other.size_ = 0;
}

ReadFile& ReadFile::operator=(ReadFile&& other) noexcept {
    // Without this check, assigning a file to itself would close its own descriptor.
    if (this != &other) {
        close();
        fd_ = other.fd_;
        size_ = other.size_;
        other.fd_ = -1;
        other.size_ = 0;
    }
    return *this;
}

Result<ReadFile> ReadFile::open(const std::string& path) {
    // Non-blocking so that a FIFO or a device cannot hang the open; the flag is
    // cleared once we know the file is a regular one.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return lastError();
    struct stat st {};
    // Asks about the open descriptor, not the path, so the file checked is the one that will be
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        Error e = lastError();
        ::close(fd);
        return e;
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return Error::IsDir;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Error::NotFile;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        Error e = lastError();
        ::close(fd);
        return e;
    }
    ReadFile file;
    file.fd_ = fd;
    // The size is fixed at opening; later growth or shrinking does not show in size().
    file.size_ = static_cast<std::uint64_t>(st.st_size);
    return file;
}

Result<std::size_t> ReadFile::readAt(std::uint64_t offset, void* buffer, std::size_t length) const {
    // True of a default-made, closed or moved-from file.
    if (fd_ < 0) return Error::Unexpected;
    for (;;) {
        // pread takes its offset with the call and moves no file position, so reads do not depend
        // on their order.
        ssize_t n = ::pread(fd_, buffer, length, static_cast<off_t>(offset));
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return lastError();
    }
}

Status ReadFile::readExactAt(std::uint64_t offset, void* buffer, std::size_t length) const {
    std::size_t done = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (done < length) {
        HV_TRY_ASSIGN(std::size_t n, readAt(offset + done, bytes + done, length - done));
        // The file ended early; the bytes read until then are already in the buffer.
        if (n == 0) return Error::Truncated;
        done += n;
    }
    return {};
}

// Resetting the fields makes a second call harmless, as when the destructor runs after an explicit
// close.
void ReadFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

}  // namespace halvren::fs
