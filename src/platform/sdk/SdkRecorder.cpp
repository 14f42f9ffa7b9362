/*
 * Keeps the recorded calls in memory and, once SetDataDir has accepted a folder, also appends each
 * new one to a file there as a line of JSON. The functions share one State, whose file path
 * decides whether Record touches the disk. SetDataDir has Repair mend the file before storing the
 * path, so appending begins on a fresh line.
 */
#include "platform/sdk/SdkRecorder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/log/Log.h"

namespace bf {
namespace {

struct State {
    std::vector<SdkCall> calls;
    // Empty means memory only; a path is stored here only after Repair has accepted the file.
    std::string file;
    // Stays set until the next SetDataDir, so a disk that stays full does not fill the log.
    bool warned = false;
};

State& GetState()
{
    // Built on first use, so a call made during static initialisation elsewhere finds it ready.
    static State state;
    return state;
}

void WarnOnce(State& st, const std::string& what)
{
    if (!st.warned) {
        st.warned = true;
        Log::Warning("analytics: " + what);
    }
}

// Writes all of `text` at the end of the file, or nothing: a write the disk cut short is cut back to
// where the line began, so the file never holds half a record.
bool AppendWhole(int fd, const std::string& text, std::string& error)
{
    // The length to cut back to if a write fails part way.
    const off_t start = ::lseek(fd, 0, SEEK_END);
    if (start < 0) {
        error = std::strerror(errno);
        return false;
    }
    size_t written = 0;
    // A write may take only part of the text: if 60 of 100 bytes go out, the next round continues
    // at byte 60.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write that returns 0 sets no errno, so it needs wording of its own.
            error = n < 0 ? std::strerror(errno) : "nothing was written";
            if (written > 0 && ::ftruncate(fd, start) != 0) {
                error += "; and the torn line could not be cut off: " + std::string(std::strerror(errno));
            }
            return false;
        }
        written += size_t(n);
    }
    return true;
}

// A file that does not end in a newline ends in a line that a full disk or a kill cut short; that
// fragment goes, so the next record starts a line of its own.
Result<void> Repair(const std::string& file)
{
    // Opened for reading and writing because the tail is both searched and cut. Creating the file
    // here makes a missing or unwritable folder fail in SetDataDir, not at the first record.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return Error{file, "", std::string("cannot be written (") + std::strerror(errno) + ")"};
    }
    Result<void> result;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result = Error{file, "", "is not a regular file"};
    } else if (info.st_size > 0) {
        // Back from the end to the last newline, a block at a time.
        off_t end = info.st_size;
        off_t keep = 0;
        char block[4096];
        bool found = false;
        bool lastIsNewline = false;
        while (end > 0 && !found) {
            // A file of 10000 bytes is read from 5904, then from 1808, then from 0 for the
            // remaining 1808 bytes.
            const off_t from = end > off_t(sizeof block) ? end - off_t(sizeof block) : 0;
            const ssize_t n = ::pread(fd, block, size_t(end - from), from);
            if (n <= 0) {
                break;
            }
            for (ssize_t i = n - 1; i >= 0; --i) {
                if (block[i] == '\n') {
                    // The length up to and including the newline: for "ab\ncd" it is 3, so the 2
                    // bytes "cd" are cut.
                    keep = from + i + 1;
                    found = true;
                    lastIsNewline = keep == info.st_size;
                    break;
                }
            }
            end = from;
        }
        if (!lastIsNewline) {
            if (::ftruncate(fd, keep) != 0) {
                result = Error{file, "", std::string("ends in a torn line that cannot be cut off (") +
                                             std::strerror(errno) + ")"};
            } else {
                Log::Warning("analytics: " + file + " ended in a torn line of " + std::to_string(info.st_size - keep) +
                             " bytes; cut it off");
            }
        }
    }
    ::close(fd);
    return result;
}

}  // namespace

std::string SdkRecorder::Line(const SdkCall& call)
{
    // The ordered type keeps sdk and call in front. The arguments share their level, so one named
    // "sdk" or "call" would replace that value.
    nlohmann::ordered_json line;
    line["sdk"] = call.sdk;
    line["call"] = call.call;
    for (auto it = call.args.begin(); it != call.args.end(); ++it) {
        line[it.key()] = it.value();
    }
    return line.dump();
}

void SdkRecorder::Record(const std::string& sdk, const std::string& call, nlohmann::json args)
{
    State& st = GetState();
    // Stored before the file is tried, so the call stays in memory even if the disk refuses it.
    st.calls.push_back({sdk, call, std::move(args)});
    if (st.file.empty()) {
        return;
    }
    const int fd = ::open(st.file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        WarnOnce(st, "cannot append to " + st.file + " (" + std::strerror(errno) + ")");
        return;
    }
    std::string error;
    // The newline goes out with the line, so cutting back removes both.
    if (!AppendWhole(fd, Line(st.calls.back()) + '\n', error)) {
        WarnOnce(st, "cannot append to " + st.file + " (" + error + "); records are kept whole or not at all");
    }
    ::close(fd);
}

// The reference is to the live list: a later Record may move its elements and Clear removes them.
const std::vector<SdkCall>& SdkRecorder::Calls() { return GetState().calls; }

void SdkRecorder::Clear() { GetState().calls.clear(); }

Result<void> SdkRecorder::SetDataDir(const std::string& dataDir)
{
    State& st = GetState();
    st.warned = false;
    // Forgotten before the new folder is tried, so a failure below leaves recording in memory
    // only.
    st.file.clear();
    if (dataDir.empty()) {
        return {};
    }
    const std::string file = (std::filesystem::path(dataDir) / kFileName).string();
    if (Result<void> repaired = Repair(file); !repaired) {
        return repaired;
    }
    st.file = file;
    return {};
}

}  // namespace bf
