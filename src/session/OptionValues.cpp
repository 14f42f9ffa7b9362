#include "session/OptionValues.h"

#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace bf {
namespace {

Error Fault(std::string_view option, const std::string& message) { return Error{"", std::string(option), message}; }

// Whole decimal digits within [lo, hi]; the message states the range, never the text read, which
// may be hundreds of digits long.
template <class T>
Result<T> Whole(std::string_view text, std::string_view option, T lo, T hi)
{
    const std::string expected = "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || stop != end || (ec != std::errc() && ec != std::errc::result_out_of_range)) {
        return Fault(option, expected);
    }
    if (ec == std::errc::result_out_of_range || value < lo || value > hi) {
        return Fault(option, expected);
    }
    return value;
}

}  // namespace

Result<uint64_t> OptionValues::Seed(std::string_view text, std::string_view option)
{
    // from_chars would read "-1" as out of range for an unsigned type: the range message is right.
    return Whole<uint64_t>(text, option, 0, std::numeric_limits<uint64_t>::max());
}

Result<int32_t> OptionValues::Level(std::string_view text, std::string_view option)
{
    return Whole<int32_t>(text, option, 0, std::numeric_limits<int32_t>::max());
}

Result<int64_t> OptionValues::Frames(std::string_view text, std::string_view option)
{
    return Whole<int64_t>(text, option, 0, kMaxFrames);
}

Result<double> OptionValues::FrameSeconds(std::string_view text, std::string_view option)
{
    const std::string expected = "expected seconds from 0.0001 to 0.1";
    // Plain decimal only: strtod alone would also skip leading spaces and take "nan", "inf" and hex.
    if (text.empty() || text.size() > 64 || text.find_first_not_of("0123456789.eE-+") != std::string_view::npos ||
        !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.')) {
        return Fault(option, expected);
    }
    const std::string copy(text);
    char* stop = nullptr;
    const double value = std::strtod(copy.c_str(), &stop);
    if (stop != copy.c_str() + copy.size() || !std::isfinite(value) || value < kMinFrameSeconds ||
        value > kMaxFrameSeconds) {
        return Fault(option, expected);
    }
    return value;
}

Result<int32_t> OptionValues::LevelsToWin(std::string_view text, std::string_view option)
{
    return Whole<int32_t>(text, option, 1, std::numeric_limits<int32_t>::max());
}

Result<int> OptionValues::WindowPixels(std::string_view text, std::string_view option)
{
    return Whole<int>(text, option, kMinWindowPixels, kMaxWindowPixels);
}

}  // namespace bf
