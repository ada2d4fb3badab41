/*
 * Brings SIGTERM and SIGINT from the handler to the event loop through a pipe. The constructor
 * publishes the write end before it installs the handlers, and the destructor restores the
 * handlers before it closes the pipe. Watchers nest, each putting back what it found, so the
 * newest has to go first.
 */
#include "ui/main/TQuitSignals.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{

// The write end of the newest watcher's pipe, for the handler.
std::atomic<int> WriteEnd{-1};

extern "C" void OnQuitSignal(int signalNumber)
{
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const int fd = WriteEnd.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        // A full pipe already holds a signal the UI thread has yet to read.
        [[maybe_unused]] ssize_t written = write(fd, &byte, 1);
    }
    errno = saved;
}

constexpr int Watched[] = {SIGTERM, SIGINT};

} // namespace

struct TQuitSignals::Saved {
    struct sigaction Before[std::size(Watched)];
};

TQuitSignals::TQuitSignals(QObject* parent) : QObject(parent)
{
    // Non-blocking at both ends: a full pipe cannot hang the handler, and the loop in ReadPipe
    // ends when the pipe is empty.
    if (pipe2(FPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        FPipe[0] = FPipe[1] = -1;
        return;
    }
    FNotifier = new QSocketNotifier(FPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TQuitSignals::ReadPipe);
    FPreviousWriteEnd = WriteEnd.exchange(FPipe[1]);
    FSaved = std::make_unique<Saved>();
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(Watched); ++i)
        sigaction(Watched[i], &action, &FSaved->Before[i]);
}

TQuitSignals::~TQuitSignals()
{
    // Null when the pipe could not be made; no handler was installed then.
    if (FSaved != nullptr)
        for (size_t i = 0; i < std::size(Watched); ++i)
            sigaction(Watched[i], &FSaved->Before[i], nullptr);
    if (FPipe[1] >= 0) {
        WriteEnd.store(FPreviousWriteEnd);
        close(FPipe[0]);
        close(FPipe[1]);
    }
}

void TQuitSignals::ReadPipe()
{
    unsigned char byte = 0;
    while (read(FPipe[0], &byte, 1) == 1)
        emit Caught(byte);
}
