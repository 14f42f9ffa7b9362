/*
 * Checks an RGBA buffer against its stated size, then hands it to stb_image_write, whose
 * implementation is compiled into this translation unit.
 */
#include "app/Png.h"

#include <cerrno>
#include <cstring>

// The library's own code is not held to our warning flags.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace bf {

Result<void> WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba)
{
    auto fail = [&](const std::string& message) -> Result<void> { return Error{path, "", message}; };
    if (width <= 0 || height <= 0) {
        return fail("cannot write an image of " + std::to_string(width) + "x" + std::to_string(height) + " pixels");
    }
    // Widened to size_t before multiplying, so the product is not computed in int; a 2x3 image
    // needs 24 bytes.
    if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        return fail("expected " + std::to_string(static_cast<size_t>(width) * height * 4) + " bytes of RGBA, got " +
                    std::to_string(rgba.size()));
    }
    // Cleared first, so that an errno left by an earlier call is not reported as this write's
    // failure.
    errno = 0;
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        return fail(errno ? std::strerror(errno) : "the file could not be written");
    }
    return {};
}

}  // namespace bf
