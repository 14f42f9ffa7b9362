/*
 * Runs the frames on the calling thread until Frame() returns false, then returns Finish()'s
 * status.
 */
#include "app/FrameLoop.h"

#include <chrono>
#include <thread>

namespace bf {

int RunFrames(std::unique_ptr<FrameLoop> loop)
{
    using Clock = std::chrono::steady_clock;
    for (;;) {
        const auto start = Clock::now();
        if (!loop->Frame()) {
            break;
        }
        // At 1/60 s with 5 ms spent, it sleeps about 11.7 ms; an overrun frame is not made up
        // later.
        if (const double least = loop->MinFrameSeconds(); least > 0.0) {
            const auto budget = std::chrono::duration<double>(least);
            const auto spent = Clock::now() - start;
            if (spent < budget) {
                std::this_thread::sleep_for(budget - spent);
            }
        }
    }
    return loop->Finish();
}

}  // namespace bf
