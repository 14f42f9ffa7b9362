#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Result.h"

namespace bf {

// A file of outside input, opened for reading only if it is a regular file. A folder, a device, a FIFO
// or a socket is refused before a byte is read: opening a FIFO waits for a writer, and a device such as
// /dev/zero never ends. Reading is bounded: the whole file up to a cap, or line by line with a cap on
// each line, so a huge or endless input costs no more memory than the cap.
class RegularFile {
public:
    RegularFile() = default;
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    // Errors name the file: "PATH: cannot be read (No such file or directory)", "PATH: not a regular file".
    static Result<RegularFile> Open(const std::string& path);
    // The whole file; one larger than maxBytes is refused without reading it.
    static Result<std::string> ReadAll(const std::string& path, size_t maxBytes);

    // The size when it was opened, in bytes.
    uint64_t Size() const { return size; }

    enum class LineStatus { Line, End, TooLong, Failed };
    // The next line, without its '\n' (a last line without one counts as a line). A line longer than
    // maxLineBytes is not kept: TooLong, and the file is not read further.
    LineStatus ReadLine(std::string& line, size_t maxLineBytes);

    // Up to `count` bytes; fewer only at the end. False on a read error.
    bool Read(char* out, size_t count, size_t& got);

private:
    bool Fill();

    int fd = -1;
    uint64_t size = 0;
    std::string buffer;
    size_t bufferStart = 0;
    bool atEnd = false;
};

}  // namespace bf
