/*
 * Reads regular files through a raw descriptor, either as bytes or line by line. Open hands back
 * an object that owns the descriptor, and ReadAll builds on Open and Read. ReadLine takes lines
 * out of a buffer that Fill tops up, while Read empties what is left in that buffer before it goes
 * to the descriptor, so the two can be mixed without losing bytes. The unread part of the buffer
 * starts at bufferStart.
 */
#include "platform/core/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bf {
namespace {

constexpr size_t kChunkBytes = 64 * 1024;

}  // namespace

// Relies on the member initialisers having set fd to -1 first, so the assignment finds nothing to
// close.
RegularFile::RegularFile(RegularFile&& other) noexcept { *this = std::move(other); }

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    if (this != &other) {
        if (fd >= 0) {
            ::close(fd);
        }
        // The source is left with -1, so its destructor does not close the descriptor that now
        // belongs here.
        fd = std::exchange(other.fd, -1);
        size = other.size;
        buffer = std::move(other.buffer);
        bufferStart = other.bufferStart;
        atEnd = other.atEnd;
    }
    return *this;
}

RegularFile::~RegularFile()
{
    if (fd >= 0) {
        ::close(fd);
    }
}

Result<RegularFile> RegularFile::Open(const std::string& path)
{
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer; what it is
    // is then asked of the open file itself, not of a name that could change in between.
    const int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (opened < 0) {
        return Error{path, "", std::string("cannot be read (") + std::strerror(errno) + ")"};
    }
    struct stat info {};
    if (::fstat(opened, &info) != 0) {
        // Saved first, because close may overwrite errno before the message is made.
        const int error = errno;
        ::close(opened);
        return Error{path, "", std::string("cannot be read (") + std::strerror(error) + ")"};
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(opened);
        return Error{path, "", S_ISDIR(info.st_mode) ? "is a folder, not a file" : "not a regular file"};
    }
    // A regular file never blocks; back to ordinary reads.
    ::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK);
    // From here the object owns the descriptor; the failure paths above had to close it by hand.
    RegularFile file;
    file.fd = opened;
    file.size = uint64_t(info.st_size);
    return file;
}

Result<std::string> RegularFile::ReadAll(const std::string& path, size_t maxBytes)
{
    Result<RegularFile> opened = Open(path);
    if (!opened) {
        return std::move(opened).GetErrors();
    }
    RegularFile& file = *opened;
    // The cap is shown in whole MiB: 16777216 bytes reads as "16 MiB".
    const auto tooLarge = [&] {
        return Error{path, "", "too large: a file of at most " + std::to_string(maxBytes / (1024 * 1024)) +
                                   " MiB is read"};
    };
    // Checked before the allocation, so the measured size can't ask for more memory than the cap.
    if (file.size > maxBytes) {
        return tooLarge();
    }
    std::string text;
    text.resize(size_t(file.size));
    size_t got = 0;
    if (!file.Read(text.data(), text.size(), got)) {
        return Error{path, "", "cannot be read (" + std::string(std::strerror(errno)) + ")"};
    }
    // Read comes up short if the file shrank after it was measured; this drops the unused tail.
    text.resize(got);
    // The file may have grown since it was measured: read on, but never past the cap.
    char probe[kChunkBytes];
    size_t more = 0;
    while (file.Read(probe, sizeof probe, more) && more > 0) {
        // Tested before appending: with a cap of 100000, 90000 bytes held and 20000 more read, the
        // file is refused and the text never outgrows the cap.
        if (text.size() + more > maxBytes) {
            return tooLarge();
        }
        text.append(probe, more);
    }
    return text;
}

// Loops because one read call may return fewer bytes than asked for. On failure `got` still counts
// the bytes already placed in `out`.
bool RegularFile::Read(char* out, size_t count, size_t& got)
{
    got = 0;
    // What a line read left over comes first.
    if (bufferStart < buffer.size()) {
        // With 10 bytes left in the buffer and 30 asked for, 10 come from here and the loop below
        // reads the other 20.
        const size_t n = std::min(count, buffer.size() - bufferStart);
        std::memcpy(out, buffer.data() + bufferStart, n);
        bufferStart += n;
        got = n;
    }
    while (got < count) {
        const ssize_t n = ::read(fd, out + got, count - got);
        if (n < 0) {
            // A signal interrupted the call before it read anything; try again.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            break;
        }
        got += size_t(n);
    }
    return true;
}

// Drops the consumed front of the buffer, then appends one chunk at most. Positions taken before
// the call are stale afterwards, since the unread part moves to index 0.
bool RegularFile::Fill()
{
    if (bufferStart > 0) {
        buffer.erase(0, bufferStart);
        bufferStart = 0;
    }
    const size_t old = buffer.size();
    buffer.resize(old + kChunkBytes);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data() + old, kChunkBytes);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // Take back the room made for the chunk, so that only bytes really read stay in the
            // buffer.
            buffer.resize(old);
            return false;
        }
        buffer.resize(old + size_t(n));
        atEnd = n == 0;
        return true;
    }
}

RegularFile::LineStatus RegularFile::ReadLine(std::string& line, size_t maxLineBytes)
{
    line.clear();
    size_t scanned = bufferStart;
    for (;;) {
        const size_t newline = buffer.find('\n', scanned);
        if (newline != std::string::npos) {
            // One chunk can bring in an overlong line together with its newline, so the cap is
            // tested here as well.
            if (newline - bufferStart > maxLineBytes) {
                return LineStatus::TooLong;
            }
            line.assign(buffer, bufferStart, newline - bufferStart);
            bufferStart = newline + 1;
            return LineStatus::Line;
        }
        // Refusing before the next Fill keeps the unread part to at most the cap plus one chunk.
        if (buffer.size() - bufferStart > maxLineBytes) {
            return LineStatus::TooLong;
        }
        if (atEnd) {
            if (bufferStart == buffer.size()) {
                return LineStatus::End;
            }
            line.assign(buffer, bufferStart, std::string::npos);
            bufferStart = buffer.size();
            return LineStatus::Line;
        }
        // Kept as an offset from bufferStart, because Fill shifts the buffer. With bufferStart 100
        // and size 150 it is 50, and the search goes on at index 50 instead of rescanning those
        // bytes.
        scanned = buffer.size() - bufferStart;
        if (!Fill()) {
            return LineStatus::Failed;
        }
        scanned = bufferStart + scanned;
    }
}

}  // namespace bf
