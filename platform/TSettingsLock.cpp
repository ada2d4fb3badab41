#include "platform/TSettingsLock.h"

#include <fcntl.h>
#include <sys/file.h>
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

} // namespace

bool TSettingsLock::Acquire(const std::string& settingsFile)
{
    Release();
    FPath = RealSettingsPath(settingsFile) + ".lock";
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
    FFd = fd;
    return true;
}

void TSettingsLock::Release()
{
    // The lock file stays: removing it would let a third start lock a new file while the
    // second still waits on the old one.
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
}
