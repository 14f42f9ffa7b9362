#pragma once
#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace bf {

struct RunResult {
    int status = -1;  // the exit status, or -1 when the program did not exit normally
    std::string output;  // standard output and standard error together
};

// Runs a shell command line, its standard error joined to its output.
inline RunResult RunCommand(const std::string& commandLine)
{
    const std::string command = commandLine + " 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return result;
    }
    std::array<char, 4096> buffer{};
    while (fgets(buffer.data(), int(buffer.size()), pipe)) {
        result.output += buffer.data();
    }
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

// Runs the game's own binary with these arguments, as a person would from a shell.
inline RunResult RunBinary(const std::string& args) { return RunCommand(std::string(BF_BINARY) + " " + args); }

}  // namespace bf
