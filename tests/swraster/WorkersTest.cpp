// The helper threads that share out bands of rows: every band of every run runs exactly once,
// whatever the helpers do, and runs finish before Run returns.

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "render/sw/SwWorkers.h"

namespace {

struct Tally {
    std::vector<std::atomic<int>> runs;
    explicit Tally(int bands) : runs(bands) {}
};

void Count(void* context, int band) { static_cast<Tally*>(context)->runs[band].fetch_add(1); }

TEST(SwWorkers, EveryBandOfEveryRunRunsOnce) {
    for (int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(threads);
        sw::Workers workers(threads);
        for (int run = 0; run < 2000; ++run) {
            const int bands = workers.Active() * 3;
            Tally tally(bands);
            workers.Run(&Count, &tally, 3);
            for (int b = 0; b < bands; ++b) ASSERT_EQ(tally.runs[b].load(), 1) << "run " << run << " band " << b;
            EXPECT_GE(workers.Active(), 1);
            EXPECT_LE(workers.Active(), threads);
        }
    }
}

}  // namespace
