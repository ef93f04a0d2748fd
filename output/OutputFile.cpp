#include "output/OutputFile.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// The temporaries being written right now, for the signal handler to remove. A slot's
// path is only read by the handler while the slot is marked busy and fully written.
struct PendingTemporary
{
    std::atomic<int> state { 0 }; // 0 free, 1 being filled in, 2 holds a path
    char path[4096] {};
};
std::array<PendingTemporary, 64> pendingTemporaries;

int remember(const std::string& path)
{
    if (path.size() >= sizeof(PendingTemporary::path))
        return -1;
    for (int i = 0; i < (int) pendingTemporaries.size(); ++i)
    {
        int expected = 0;
        auto& slot = pendingTemporaries[(size_t) i];
        if (slot.state.compare_exchange_strong(expected, 1))
        {
            std::memcpy(slot.path, path.c_str(), path.size() + 1);
            slot.state = 2;
            return i;
        }
    }
    return -1; // more writers than slots: that temporary is just not cleaned up on a signal
}

void forget(int slot)
{
    if (slot >= 0)
        pendingTemporaries[(size_t) slot].state = 0;
}

extern "C" void removeTemporariesAndExit(int signalNumber)
{
    for (auto& slot : pendingTemporaries)
        if (slot.state.load() == 2)
            ::unlink(slot.path);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

juce::String reasonFor(int error)
{
    return juce::String(std::strerror(error));
}

bool writeAll(int fd, const char* data, size_t numBytes)
{
    while (numBytes > 0)
    {
        const ssize_t written = ::write(fd, data, numBytes);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0)
        {
            errno = ENOSPC;
            return false;
        }
        data += written;
        numBytes -= (size_t) written;
    }
    return true;
}
}

bool OutputFile::write(const juce::File& target, const void* data, size_t numBytes, juce::String& reason)
{
    if (target.isDirectory())
    {
        reason = "is a folder";
        return false;
    }
    // Hidden and in the same folder, so the rename is atomic and nobody takes it for a result.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
    {
        temporary =
            target
                .getSiblingFile("." + target.getFileName() + "."
                                + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()) + ".part")
                .getFullPathName()
                .toStdString();
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
    {
        reason = reasonFor(errno);
        return false;
    }

    const int slot = remember(temporary);
    bool ok = writeAll(fd, static_cast<const char*>(data), numBytes) && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.c_str(), target.getFullPathName().toRawUTF8()) != 0)
    {
        ok = false;
        error = errno;
    }
    if (! ok)
    {
        ::unlink(temporary.c_str());
        reason = reasonFor(error);
    }
    forget(slot);
    return ok;
}

bool OutputFile::write(const juce::File& target, const juce::String& text, juce::String& reason)
{
    return write(target, text.toRawUTF8(), text.getNumBytesAsUTF8(), reason);
}

void OutputFile::installSignalHandlers()
{
    // Past a file-size limit, write() then fails with EFBIG and the file is reported.
    std::signal(SIGXFSZ, SIG_IGN);
    for (int signalNumber : { SIGINT, SIGTERM, SIGHUP })
    {
        struct sigaction action
        {
        };
        action.sa_handler = removeTemporariesAndExit;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(signalNumber, &action, nullptr);
    }
}
