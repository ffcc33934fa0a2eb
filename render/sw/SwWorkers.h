#pragma once

// A few helper threads that share out the bands of a draw. Run hands out band numbers one at a
// time to whoever is free, the calling thread included, and returns when every band is done,
// so from the outside a draw stays one synchronous call on the caller's thread. A helper that
// is slow to wake (a busy machine) only means the others take more bands; the caller never
// waits for a thread that has not started.
//
// Draws follow each other within microseconds while a frame is drawn, and waking a sleeping
// thread costs more than that: a helper spins a little while for the next job before it
// sleeps, and so does the caller waiting for the last band. The threads start with the first
// Run.
//
// On a machine busy with other work a helper can be put aside in the middle of a band, and the
// caller then waits for it: sharing costs more than it saves. Run estimates what each run gained
// (the caller's time per band times the bands, against the run's time) and uses fewer helpers
// while sharing does not pay, trying more again now and then.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace sw {

class Workers {
public:
    using Job = void (*)(void* context, int band);

    // `threads` in all, the caller's included.
    explicit Workers(int threads);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    int Threads() const { return mThreads; }
    // The threads the next Run uses (at most Threads()).
    int Active() const { return mActive; }
    // job(context, band) once for every band in [0, Active() x bandsPerThread).
    void Run(Job job, void* context, int bandsPerThread);

private:
    void Loop(int helper);
    // After a run shared out: fewer helpers while sharing does not pay, more again later.
    void Adapt(double speedup);
    // Claims and runs bands of run `run` until none is left; answers how many it ran.
    int Work(Job job, void* context, int bands, std::uint64_t run);

    int mThreads;
    int mActive;
    double mSpeedup = 0.0;  // recent runs' average
    int mJudged = 0;        // runs since the helper count last changed
    int mRunsUntilRetry = 0;
    std::vector<std::thread> mHelpers;
    std::mutex mMutex;
    std::condition_variable mStart;
    std::condition_variable mDone;
    // The run in the high 32 bits, the next band to hand out in the low ones.
    std::atomic<std::uint64_t> mNext{0};
    std::atomic<int> mFinished{0};
    std::atomic<int> mSleepers{0};
    std::atomic<bool> mQuit{false};
    // The current run, written and read under the lock.
    Job mJob = nullptr;
    void* mContext = nullptr;
    int mBands = 0;
    int mHelpersInRun = 0;
};

}  // namespace sw
