#include "platform/TSettingsLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

// The settings file's real path; for one not written yet, its folder's real path and its name.
std::string RealSettingsPath(const std::string& settingsFile)
{
    std::error_code code;
    fs::path real = fs::canonical(settingsFile, code);
    if (!code)
        return real.string();
    fs::path path = fs::absolute(settingsFile, code);
    fs::path folder = fs::canonical(path.parent_path(), code);
    if (code)
        return path.lexically_normal().string();
    return (folder / path.filename()).string();
}

// True when `path` names the file open on `fd`.
bool NamesFile(const std::string& path, int fd)
{
    struct stat opened = {};
    struct stat named = {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

bool TSettingsLock::Acquire(const std::string& settingsFile)
{
    Release();
    FPath = RealSettingsPath(settingsFile) + ".lock";
    // A holder removes the file at its close, so the file this start opened may be gone by the
    // time it is locked; then the start tries again on the file the path names now. Each round
    // means another program just closed; on a file system whose files never compare equal the
    // last round keeps its lock, as a lock that is never removed would.
    constexpr int Rounds = 8;
    for (int round = 1;; ++round) {
        int fd = ::open(FPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0)
            fd = ::open(FPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return true;
        int result;
        do
            result = ::flock(fd, LOCK_EX | LOCK_NB);
        while (result != 0 && errno == EINTR);
        if (result != 0) {
            bool held = errno == EWOULDBLOCK;
            ::close(fd);
            return !held;
        }
        if (round == Rounds || NamesFile(FPath, fd)) {
            FFd = fd;
            return true;
        }
        ::close(fd);
    }
}

void TSettingsLock::Release()
{
    if (FFd < 0)
        return;
    // Removed while still locked, and only when the path still names the file locked: a start
    // that opened it before the removal finds it gone once it has the lock, and tries again.
    if (NamesFile(FPath, FFd))
        ::unlink(FPath.c_str());
    ::close(FFd);
    FFd = -1;
}
