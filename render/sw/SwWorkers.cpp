#include "render/sw/SwWorkers.h"

#include <algorithm>
#include <chrono>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sw {

namespace {

// About 50 microseconds of waiting before a thread goes to sleep.
constexpr int kSpins = 4000;

inline void Pause() {
#if defined(__SSE2__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

constexpr std::uint64_t RunOf(std::uint64_t ticket) { return ticket >> 32; }

// Sharing must make a run at least this much faster than one thread would be, on average over
// the last runs, or the helpers are halved; after kRunsBeforeRetry runs more are tried again.
constexpr double kWorthwhileSpeedup = 1.25;
constexpr int kRunsToJudge = 4;
constexpr int kRunsBeforeRetry = 200;

}  // namespace

Workers::Workers(int threads) : mThreads(std::max(1, threads)), mActive(mThreads) {}

Workers::~Workers() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mQuit.store(true);
    }
    mStart.notify_all();
    for (std::thread& t : mHelpers) t.join();
}

void Workers::Run(Job job, void* context, int bandsPerThread) {
    const int bands = mActive * std::max(1, bandsPerThread);
    if (mActive == 1) {
        for (int band = 0; band < bands; ++band) job(context, band);
        if (mThreads > 1 && --mRunsUntilRetry <= 0) {
            mActive = std::min(mThreads, 2);
            mJudged = 0;
            mRunsUntilRetry = kRunsBeforeRetry;
        }
        return;
    }
    if (mHelpers.empty()) {
        for (int i = 1; i < mThreads; ++i) mHelpers.emplace_back([this, i] { Loop(i); });
    }
    const std::uint64_t run = RunOf(mNext.load(std::memory_order_relaxed)) + 1;
    {
        // The run is published under the lock, so that a helper reads its job, context, band
        // count and number together, and one about to sleep either sees the run or is already
        // waiting for the notification.
        std::lock_guard<std::mutex> lock(mMutex);
        mJob = job;
        mContext = context;
        mBands = bands;
        mHelpersInRun = mActive - 1;
        mFinished.store(0, std::memory_order_relaxed);
        mNext.store(run << 32, std::memory_order_release);
    }
    if (mSleepers.load() > 0) mStart.notify_all();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const int mine = Work(job, context, bands, run);
    const Clock::time_point worked = Clock::now();
    bool done = false;
    for (int i = 0; i < kSpins && !done; ++i) {
        done = mFinished.load(std::memory_order_acquire) == bands;
        if (!done) Pause();
    }
    if (!done) {
        std::unique_lock<std::mutex> lock(mMutex);
        mDone.wait(lock, [&] { return mFinished.load(std::memory_order_acquire) == bands; });
    }
    const double work = std::chrono::duration<double>(worked - start).count();
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    // One thread would have taken about the caller's time per band for every band.
    if (mine > 0 && total > 0.0) Adapt(work / mine * bands / total);
}

void Workers::Adapt(double speedup) {
    mSpeedup = mJudged == 0 ? speedup : 0.75 * mSpeedup + 0.25 * speedup;
    if (++mJudged < kRunsToJudge) return;
    if (mSpeedup < kWorthwhileSpeedup) {
        mActive = std::max(1, mActive / 2);
        mJudged = 0;
        mRunsUntilRetry = kRunsBeforeRetry;
    } else if (mActive < mThreads && --mRunsUntilRetry <= 0) {
        mActive = std::min(mThreads, mActive * 2);
        mJudged = 0;
        mRunsUntilRetry = kRunsBeforeRetry;
    }
}

int Workers::Work(Job job, void* context, int bands, std::uint64_t run) {
    int ran = 0;
    // A band is claimed only while the counter still belongs to this run: a helper late for a
    // run that is over claims nothing.
    std::uint64_t next = mNext.load(std::memory_order_acquire);
    while (RunOf(next) == run && static_cast<int>(next & 0xFFFFFFFFu) < bands) {
        if (!mNext.compare_exchange_weak(next, next + 1, std::memory_order_acq_rel, std::memory_order_acquire)) continue;
        job(context, static_cast<int>(next & 0xFFFFFFFFu));
        ++ran;
        if (mFinished.fetch_add(1, std::memory_order_acq_rel) + 1 == bands) {
            std::lock_guard<std::mutex> lock(mMutex);
            mDone.notify_one();
        }
        next = mNext.load(std::memory_order_acquire);
    }
    return ran;
}

void Workers::Loop(int helper) {
    std::uint64_t seen = 0;
    for (;;) {
        std::uint64_t ticket = mNext.load(std::memory_order_acquire);
        for (int i = 0; i < kSpins && RunOf(ticket) == seen && !mQuit.load(std::memory_order_relaxed); ++i) {
            Pause();
            ticket = mNext.load(std::memory_order_acquire);
        }
        Job job;
        void* context;
        int bands;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            if (RunOf(mNext.load(std::memory_order_acquire)) == seen && !mQuit.load()) {
                mSleepers.fetch_add(1);
                mStart.wait(lock, [&] { return mQuit.load() || RunOf(mNext.load(std::memory_order_acquire)) != seen; });
                mSleepers.fetch_sub(1);
            }
            if (mQuit.load()) return;
            seen = RunOf(mNext.load(std::memory_order_acquire));
            job = mJob;
            context = mContext;
            bands = mBands;
            // Helpers beyond those the run uses sit it out.
            if (helper > mHelpersInRun) bands = 0;
        }
        Work(job, context, bands, seen);
    }
}

}  // namespace sw
