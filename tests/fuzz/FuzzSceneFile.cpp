// libFuzzer target: any bytes as a scene file, through the loader and the game's content rules. The
// loader must answer with the content or with faults; a crash, a hang or a sanitizer report is a bug.
#include <cstddef>
#include <cstdint>
#include <string>

#include "flow/GameComponents.h"
#include "platform/content/SceneContent.h"
#include "platform/content/SceneSetup.h"
#include "platform/log/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    bf::Log::SetEchoToStderr(false);
    bf::RegisterPlatformComponents();
    bf::RegisterGameComponents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto content = bf::SceneContent::Parse("fuzz.json", text);
    if (!content) {
        // Every fault has its one-line form.
        (void)content.ErrorText();
    }
    bf::Log::ClearLines();
    return 0;
}
