#pragma once

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "base/mem_util.h"
#include "h264/slice/slice_context.h"

namespace zt
{

/// Four threads that decode slices of one picture while the caller's thread reads on.
///
/// A slice is held back until the next one shows where it has to end, so that not even a damaged slice runs into
/// macroblocks that another thread is writing. The last slice of a picture is decoded by the caller's thread, which
/// would otherwise only wait: a stream with one slice per picture never wakes a worker.
///
/// Only the caller's thread enters the public members. m_mutex guards m_quit and each worker's `busy`; a worker's job
/// belongs to its thread while it is busy and to the caller otherwise. A job writes the samples and the H264MbInfo
/// records of its own macroblocks, and reads the reference pictures.
class CSliceWorkers
{
public:
    /// Throws when memory or threads run out.
    CSliceWorkers(uint32_t maxWidthMbs, size_t nalBufferBytes, const H264KernelTable& kernels);

    /// Waits for the slices that are being decoded and drops the others.
    ~CSliceWorkers();

    CSliceWorkers(const CSliceWorkers&) = delete;
    CSliceWorkers& operator=(const CSliceWorkers&) = delete;

    /// Takes a slice of the current picture, with `nalBuffer`, which holds it; leaves a free buffer in its place.
    void DispatchSlice(const H264SliceParams& slice, CAlignedBuffer<>& nalBuffer);

    /// Returns when all slices are decoded, with the count of their macroblocks since the last call.
    DecPictureStats WaitWorkers();

private:
    static constexpr size_t kWorkerCount = 4;

    struct Job
    {
        std::unique_ptr<H264SliceContext> context;
        CAlignedBuffer<> nalBuffer;
        DecPictureStats stats{};

        void Run();
    };

    struct Worker
    {
        Job job;
        bool busy = false;
        std::condition_variable wake;
        std::thread thread;
    };

    Worker& AcquireWorker();
    void HandOverHeldJob(uint32_t endMb);
    void FinishAllJobs();
    void RunWorker(Worker& worker);
    void StopWorkers();

    Job m_heldJob;
    bool m_holding = false;

    std::mutex m_mutex;
    std::condition_variable m_jobDone;
    bool m_quit = false;
    std::array<Worker, kWorkerCount> m_workers;
};

} // namespace zt
