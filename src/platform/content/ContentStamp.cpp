/*
 * Decides whether a stamp file matches both the running program and a content file's bytes, and
 * finds the build ids and paths that this needs. Text writes the one accepted form, and Vouches
 * compares a stamp with it. Build ids come either from the running program's loaded segments or
 * from a program file on disk, and both ways end in BuildIdInNotes. Wherever a build id or path
 * can't be had the answer is an empty string, and Vouches refuses an empty build id or stamp path.
 */
#include "platform/content/ContentStamp.h"

#include <cstring>
#include <vector>

#include "platform/core/Sha256.h"
#include "platform/core/RegularFile.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>
#endif

namespace bf {
namespace {

// Part of the exact match, so changing this text makes every stamp written before it fail.
constexpr std::string_view kFirstLine = "bridgefront content check 1\n";
constexpr size_t kMaxStampBytes = 4096;

std::string Hex(const uint8_t* bytes, size_t size)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        // High half first, so the byte 0xa5 gives "a5".
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 15]);
    }
    return text;
}

}  // namespace

std::string ContentStamp::Text(std::string_view contentBytes, const std::string& buildId)
{
    return std::string(kFirstLine) + "build-id " + buildId + "\nsha-256 " + Sha256::Hex(Sha256::Of(contentBytes)) +
           "\n";
}

bool ContentStamp::Vouches(const std::string& stampPath, std::string_view contentBytes, const std::string& buildId)
{
    if (buildId.empty() || stampPath.empty()) {
        return false;
    }
    const Result<std::string> stamp = RegularFile::ReadAll(stampPath, kMaxStampBytes);
    if (!stamp) {
        return false;
    }
    // The build id first: a stamp of another build costs no hash of the file.
    const std::string head = std::string(kFirstLine) + "build-id " + buildId + "\n";
    // A stamp shorter than the head simply compares unequal here.
    if (stamp->compare(0, head.size(), head) != 0) {
        return false;
    }
    // Whole-text equality, so a missing last newline or one extra byte after the hash also fails.
    return *stamp == Text(contentBytes, buildId);
}

std::string ContentStamp::BuildIdInNotes(const uint8_t* notes, size_t size)
{
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // Each note: name size, descriptor size, type, then the name and the descriptor, each padded to 4.
    const auto padded = [](size_t n) { return (n + 3) & ~size_t(3); };
    // Never passes size, so size - at can't wrap below zero.
    size_t at = 0;
    while (size - at >= sizeof(ElfW(Nhdr))) {
        ElfW(Nhdr) note;
        // Copied out because the bytes may not be aligned for the note header.
        std::memcpy(&note, notes + at, sizeof note);
        at += sizeof note;
        const size_t name = padded(note.n_namesz);
        const size_t desc = padded(note.n_descsz);
        // Name is tested first so that the second subtraction can't wrap. A length that runs past
        // the end stops the search, as the next note's start would be unknown.
        if (name > size - at || desc > size - at - name) {
            return "";
        }
        // The name's size of 4 counts its closing zero byte. A 20-byte id therefore takes 12 + 4 +
        // 20 = 36 bytes and yields 40 hex digits.
        if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(notes + at, "GNU", 4) == 0 &&
            note.n_descsz > 0) {
            return Hex(notes + at + name, note.n_descsz);
        }
        at += name + desc;
    }
#else
    (void)notes;
    (void)size;
#endif
    return "";
}

const std::string& ContentStamp::ProgramBuildId()
{
    // Worked out once, on the first call; later calls return the same string.
    static const std::string id = [] {
        std::string found;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
        // The first object listed is the program itself.
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* out) {
                auto& id = *static_cast<std::string*>(out);
                for (ElfW(Half) i = 0; i < info->dlpi_phnum && id.empty(); ++i) {
                    const ElfW(Phdr)& p = info->dlpi_phdr[i];
                    if (p.p_type == PT_NOTE) {
                        // Segment addresses in the headers are relative to where the program was
                        // loaded, so the load address is added.
                        id = BuildIdInNotes(reinterpret_cast<const uint8_t*>(info->dlpi_addr + p.p_vaddr),
                                            p.p_memsz);
                    }
                }
                // A nonzero return ends the walk, so the shared libraries' own build ids are never
                // looked at.
                return 1;
            },
            &found);
#endif
        return found;
    }();
    return id;
}

std::string ContentStamp::PathBesideProgram(const char* fileName)
{
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    // A result that fills the buffer may have been cut short, so it counts as a failure. readlink
    // adds no closing zero, which is why the length is passed on below.
    if (n <= 0 || size_t(n) >= sizeof path) {
        return "";
    }
    std::string program(path, size_t(n));
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos) {
        return "";
    }
    return program.substr(0, slash + 1) + fileName;
#else
    (void)fileName;
    return "";
#endif
}

std::string ContentStamp::BuildIdOfProgramFile(const std::string& path)
{
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return "";
    }
    std::string id;
    Elf64_Ehdr header;
    // Only 64-bit ELF files pass. The entry size must equal the struct's, since the loop below
    // steps through the table by that size.
    if (pread(fd, &header, sizeof header, 0) == ssize_t(sizeof header) &&
        std::string_view(reinterpret_cast<const char*>(header.e_ident), SELFMAG) == ELFMAG &&
        header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_phentsize == sizeof(Elf64_Phdr)) {
        for (Elf64_Half i = 0; i < header.e_phnum && id.empty(); ++i) {
            Elf64_Phdr p;
            if (pread(fd, &p, sizeof p, off_t(header.e_phoff + i * sizeof p)) != ssize_t(sizeof p)) {
                break;
            }
            // The size comes from the file, so segments over 1 MiB are skipped before memory is
            // set aside for them.
            if (p.p_type != PT_NOTE || p.p_filesz > (1u << 20)) {
                continue;
            }
            std::vector<uint8_t> notes(p.p_filesz);
            if (pread(fd, notes.data(), notes.size(), off_t(p.p_offset)) == ssize_t(notes.size())) {
                id = BuildIdInNotes(notes.data(), notes.size());
            }
        }
    }
    close(fd);
    return id;
#else
    (void)path;
    return "";
#endif
}

}  // namespace bf
