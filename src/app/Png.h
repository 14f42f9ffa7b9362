#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bf {

// Writes 8-bit RGBA pixels, top row first, as a PNG file. False, with the reason in `error`, when the
// pixel count does not match the size or the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string* error);

}  // namespace bf
