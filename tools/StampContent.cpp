// The build's step that checks the game's scene file with the program itself and, when the file
// passes, leaves a stamp beside the program so that its starts may skip that check for those very
// bytes: bf_stamp_content PROGRAM SCENE STAMP. A file that fails leaves no stamp (every start then
// checks it and reports its faults); that is no failure of the build.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/content/ContentLimits.h"
#include "platform/content/ContentStamp.h"
#include "platform/core/RegularFile.h"

extern char** environ;

namespace {

// The program's own check of the file, as `--validate-content` runs it; no shell in between.
bool ProgramPasses(const std::string& program, const std::string& scene)
{
    std::string flag = "--validate-content";
    std::vector<char*> argv{const_cast<char*>(program.c_str()), flag.data(), const_cast<char*>(scene.c_str()),
                            nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    // Only a signal may interrupt the wait; any other failure leaves the check unproven.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: bf_stamp_content PROGRAM SCENE STAMP\n";
        return 2;
    }
    const std::string program = argv[1], scene = argv[2], stamp = argv[3];
    // An old stamp must not outlive a check that now fails.
    std::remove(stamp.c_str());
    const std::string buildId = bf::ContentStamp::BuildIdOfProgramFile(program);
    if (buildId.empty()) {
        std::cerr << "bf_stamp_content: " << program << " has no build id; no stamp, every start checks " << scene
                  << "\n";
        return 0;
    }
    if (!ProgramPasses(program, scene)) {
        std::cerr << "bf_stamp_content: " << scene << " did not pass the check; no stamp, every start checks it\n";
        return 0;
    }
    const bf::Result<std::string> bytes = bf::RegularFile::ReadAll(scene, bf::ContentLimits::kMaxFileBytes);
    if (!bytes) {
        std::cerr << "bf_stamp_content: " << bytes.ErrorText();
        return 1;
    }
    // Written aside and renamed, so that a start never reads half a stamp.
    const std::string aside = stamp + ".new";
    FILE* out = std::fopen(aside.c_str(), "wb");
    const std::string text = bf::ContentStamp::Text(*bytes, buildId);
    const bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (!out || std::fclose(out) != 0 || !written || std::rename(aside.c_str(), stamp.c_str()) != 0) {
        std::remove(aside.c_str());
        std::cerr << "bf_stamp_content: cannot write " << stamp << "\n";
        return 1;
    }
    return 0;
}
