#include "platform/log/Log.h"

#include <cstdio>
#include <mutex>

namespace bf {
namespace {

// The window's start builds the session on a thread of its own while the renderer starts: both may
// write a line at once.
struct Sink {
    std::mutex mutex;
    std::vector<std::string> lines;
    bool echo = true;
};

Sink& GetSink()
{
    static Sink sink;
    return sink;
}

void Write(const char* prefix, const std::string& line, bool alwaysEcho)
{
    Sink& sink = GetSink();
    const std::lock_guard lock(sink.mutex);
    sink.lines.push_back(line);
    if (sink.echo || alwaysEcho) {
        std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
    }
}

}  // namespace

void Log::Debug(const std::string& line) { Write("", line, false); }
void Log::Warning(const std::string& line) { Write("warning: ", line, true); }
void Log::Error(const std::string& line) { Write("error: ", line, true); }
const std::vector<std::string>& Log::Lines() { return GetSink().lines; }
void Log::ClearLines()
{
    Sink& sink = GetSink();
    const std::lock_guard lock(sink.mutex);
    sink.lines.clear();
}
void Log::SetEchoToStderr(bool echo)
{
    Sink& sink = GetSink();
    const std::lock_guard lock(sink.mutex);
    sink.echo = echo;
}

}  // namespace bf
