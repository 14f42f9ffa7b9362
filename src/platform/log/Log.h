#pragma once
#include <string>
#include <vector>

namespace bf {

// Debug text lines: to standard error and to an in-memory sink that tests read.
class Log {
public:
    static void Debug(const std::string& line);
    static void Warning(const std::string& line);
    static void Error(const std::string& line);

    static const std::vector<std::string>& Lines();
    static void ClearLines();
    // Headless bot runs print their own summary; their debug chatter stays in the sink only.
    static void SetEchoToStderr(bool echo);
};

}  // namespace bf
