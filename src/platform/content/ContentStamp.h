#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bf {

// What the build leaves beside the program once the program has checked the game's scene file in
// full and found no fault: the program's build id and the SHA-256 of the file's bytes. A start may
// then skip the check of a file with those very bytes. The stamp is outside input: anything but an
// exact match (missing, damaged, another build's, another file's) vouches for nothing, and the file
// is checked in full as ever.
class ContentStamp {
public:
    static constexpr const char* kFileName = "content-check.stamp";

    // The stamp's whole text for these bytes and this build id.
    static std::string Text(std::string_view contentBytes, const std::string& buildId);
    // True only when the file at stampPath holds exactly Text(contentBytes, buildId), and buildId is
    // not empty.
    static bool Vouches(const std::string& stampPath, std::string_view contentBytes, const std::string& buildId);

    // The GNU build id of the running program, in hexadecimal; "" where it has none (the browser
    // build, a program linked without one).
    static const std::string& ProgramBuildId();
    // A file's path in the running program's folder, the stamp's by default; "" where that folder is
    // not known.
    static std::string PathBesideProgram(const char* fileName = kFileName);
    // The GNU build id of the ELF program at path; "" if it has none or is no such program.
    static std::string BuildIdOfProgramFile(const std::string& path);
    // The build id in a run of ELF notes (a PT_NOTE segment's bytes); "" if none is there.
    static std::string BuildIdInNotes(const uint8_t* notes, size_t size);
};

}  // namespace bf
