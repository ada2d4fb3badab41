/*
 * Reads files whole and replaces them atomically through POSIX calls. TAtomicWrite carries one
 * replacement: Prepare writes and syncs a temporary in the target's own folder, and Commit renames
 * it over the target. FTemp holds a name just while a temporary is owned, and Commit, Abandon and
 * the destructor go by it. Commit does not sync the folder; WriteFileAtomically does that
 * afterwards, and code that uses the class directly has to call SyncFolderOf itself.
 */
#include "platform/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <utility>

namespace
{

// A file the user keeps behind a symbolic link is written where the link points.
std::string RealTarget(const std::string& linkOrPath)
{
    // realpath fails for a file that does not exist yet; the path is then used as given, which is
    // what a first save needs.
    std::string path = linkOrPath;
    if (char* real = ::realpath(linkOrPath.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    return path;
}

// Opens a new temporary beside `target` that did not exist before; never follows a link that
// lies in the way.
int OpenTemporary(const std::string& target, std::string& temp)
{
    static constexpr char Letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    // Both ends are included and sizeof counts the closing NUL: 62 letters and digits make 63, so
    // the last index is 61.
    std::uniform_int_distribution<size_t> pick(0, sizeof Letters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target;
        temp += TempInfix;
        for (int i = 0; i < 6; ++i)
            temp += Letters[pick(random)];
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try; for other errors errno is left for
        // Prepare to read.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool WriteAll(int fd, std::string_view bytes)
{
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    // "a/b" gives "a", "/b" gives "/" and "b" gives ".", so the result can always be opened as a
    // folder name.
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

} // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    // A folder opens as a stream that reads as an empty file.
    if (IsDirectory(path))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    // An empty file sets the fail bit of `buffer`, not of `in`, so it still counts as read and
    // gives "".
    buffer << in.rdbuf();
    if (in.bad())
        return false;
    bytes = buffer.str();
    return true;
}

bool IsDirectory(const std::string& path)
{
    struct stat info {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool GetFileId(const std::string& path, FileId& id)
{
    struct stat info {
    };
    if (::stat(path.c_str(), &info) != 0)
        return false;
    id.Device = info.st_dev;
    id.Inode = info.st_ino;
    return true;
}

bool TouchFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// FTemp is exchanged for "" because a moved-from string may keep its text; the source's destructor
// would then unlink the temporary that now belongs here.
TAtomicWrite::TAtomicWrite(TAtomicWrite&& other) noexcept
    : FTarget(std::move(other.FTarget)), FTemp(std::exchange(other.FTemp, {})), FError(other.FError)
{
}

TAtomicWrite& TAtomicWrite::operator=(TAtomicWrite&& other) noexcept
{
    if (this != &other) {
        // Our own temporary goes first; once FTemp is overwritten nothing would remove it.
        Abandon();
        FTarget = std::move(other.FTarget);
        FTemp = std::exchange(other.FTemp, {});
        FError = other.FError;
    }
    return *this;
}

TAtomicWrite::~TAtomicWrite()
{
    Abandon();
}

bool TAtomicWrite::Prepare(const std::string& path, std::string_view bytes)
{
    Abandon();
    FError = 0;
    FTarget = RealTarget(path);
    // The rename would replace a file the user made read-only; opening it for writing would
    // not, and that is the answer the callers expect.
    if (::access(FTarget.c_str(), F_OK) == 0 && ::access(FTarget.c_str(), W_OK) != 0) {
        // errno comes from the W_OK check, the last call made.
        FError = errno;
        return false;
    }
    // Nor can a file replace a folder; said now, before a save of several files renames any.
    if (IsDirectory(FTarget)) {
        FError = EISDIR;
        return false;
    }
    // The name stays local until the open succeeds. OpenTemporary fills it on failure too, and
    // with FTemp set Abandon would unlink a file that is not ours.
    std::string temp;
    int fd = OpenTemporary(FTarget, temp);
    if (fd < 0) {
        FError = errno;
        return false;
    }
    FTemp = std::move(temp);
    // A new file keeps the mode of the file it replaces.
    struct stat old {
    };
    // The umask has narrowed the 0666 of the open, so the mode is set explicitly; 07777 drops the
    // file type bits, 0100640 giving 0640. For a new file stat fails and the umask's mode stands.
    if (::stat(FTarget.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    // Synced before the rename; otherwise a power cut could leave the target's name on contents
    // that never reached the disk.
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    if (!ok)
        FError = errno;
    // close can report a late write error, but it must not cover an earlier one.
    if (::close(fd) != 0 && ok) {
        FError = errno;
        ok = false;
    }
    if (!ok)
        Abandon();
    return ok;
}

bool TAtomicWrite::Commit()
{
    if (FTemp.empty())
        return false;
    // The rename is atomic because both names lie in one folder. After a failure the temporary is
    // gone, so another try has to start with Prepare.
    if (::rename(FTemp.c_str(), FTarget.c_str()) != 0) {
        FError = errno;
        Abandon();
        return false;
    }
    // The name is given up, so the destructor has nothing to unlink.
    FTemp.clear();
    return true;
}

void TAtomicWrite::Abandon()
{
    if (FTemp.empty())
        return;
    // unlink may change errno, which a caller may still want from the step that failed.
    int saved = errno;
    ::unlink(FTemp.c_str());
    errno = saved;
    FTemp.clear();
}

bool SyncFolderOf(const std::string& path)
{
    int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, int* error)
{
    TAtomicWrite write;
    bool ok = write.Prepare(path, bytes) && write.Commit();
    // The folder of the resolved target, where the rename took place, which for a link may differ
    // from the folder of `path`.
    if (ok)
        SyncFolderOf(write.Target());
    if (error)
        *error = write.Error();
    return ok;
}

// Temporaries named in a commit record match as well, so FinishCommit has to run first: it skips a
// temporary that no longer exists, and the save would be lost. The same goes for a save still
// between Prepare and Commit.
void RemoveStaleTemporaries(const std::string& nativePath)
{
    namespace fs = std::filesystem;
    const fs::path path(nativePath);
    const std::string name = path.filename().string();
    std::error_code code;
    fs::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";
    // For "a.dat", "a.dat.tsrtmp-Ab3xY9" and "a.dat.tmp-123" match; "a.dat.tsrtmp-Ab3" does not,
    // as six characters must follow.
    auto ours = [&](const std::string& entry) {
        if (entry.size() <= name.size() || entry.compare(0, name.size(), name) != 0)
            return false;
        std::string_view rest = std::string_view(entry).substr(name.size());
        if (rest.substr(0, TempInfix.size()) == TempInfix)
            return rest.size() == TempInfix.size() + 6 &&
                   std::all_of(rest.begin() + TempInfix.size(), rest.end(),
                               [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
        constexpr std::string_view OldInfix = ".tmp-";
        return rest.size() > OldInfix.size() && rest.substr(0, OldInfix.size()) == OldInfix &&
               std::all_of(rest.begin() + OldInfix.size(), rest.end(),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, code)) {
        // is_regular_file follows links, so a link to a regular file has to be ruled out
        // separately.
        if (ours(entry.path().filename().string()) && entry.is_regular_file(code) &&
            !entry.is_symlink(code))
            fs::remove(entry.path(), code);
    }
}
