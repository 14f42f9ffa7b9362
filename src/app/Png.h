#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace bf {

// Writes 8-bit RGBA pixels, top row first, as a PNG file. Fails, naming the file, when the
// pixel count does not match the size or the file cannot be written.
Result<void> WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace bf
