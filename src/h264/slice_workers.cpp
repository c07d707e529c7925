/*
 * Decodes slices in parallel by holding the newest and passing it on when its successor arrives.
 * With slices at 0, 1000 and 2000, the second call of DispatchSlice gives a worker 0 to 999, the
 * third gives out 1000 to 1999, and WaitWorkers decodes the rest on the caller's thread before it
 * adds up the statistics. Stream buffers move by swapping, from the caller to the held job to a
 * worker and back.
 */
#include "h264/slice_workers.h"

#include <algorithm>
#include <utility>

#include "h264/allocate.h"

namespace zt
{
namespace
{

/// False for a repeated slice, for arbitrary slice order, and when a parameter set has resized the picture midway.
bool LiesAfter(const H264SliceParams& slice, const H264SliceParams& previous)
{
    return slice.u32FirstMb > previous.u32FirstMb && slice.u32WidthMbs == previous.u32WidthMbs;
}

} // namespace

CSliceWorkers::CSliceWorkers(uint32_t maxWidthMbs, size_t nalBufferBytes, const H264KernelTable& kernels)
{
    const auto makeJob = [&] {
        return Job{H264D_CreateSliceContext(maxWidthMbs, 0, kernels), H264D_AlignedCalloc(nalBufferBytes)};
    };
    m_heldJob = makeJob();
    try
    {
        for (Worker& worker : m_workers)
        {
            worker.job = makeJob();
            worker.thread = std::thread(&CSliceWorkers::RunWorker, this, std::ref(worker));
        }
    }
    catch (...)
    {
        // The destructor does not run when a constructor throws, and destroying a thread that is
        // still joinable would terminate the program.
        StopWorkers();
        throw;
    }
}

CSliceWorkers::~CSliceWorkers()
{
    StopWorkers();
}

void CSliceWorkers::DispatchSlice(const H264SliceParams& slice, CAlignedBuffer<>& nalBuffer)
{
    if (m_holding && LiesAfter(slice, m_heldJob.context->stSlice))
        HandOverHeldJob(slice.u32FirstMb);
    else
        FinishAllJobs();

    // Only now may the held slice be overwritten: the branch above has either copied it to a
    // worker or decoded it.
    m_heldJob.context->stSlice = slice;
    std::swap(m_heldJob.nalBuffer, nalBuffer);
    m_holding = true;
}

DecPictureStats CSliceWorkers::WaitWorkers()
{
    FinishAllJobs();
    DecPictureStats stats = std::exchange(m_heldJob.stats, {});
    for (Worker& worker : m_workers)
        stats += std::exchange(worker.job.stats, {});
    return stats;
}

void CSliceWorkers::Job::Run()
{
    H264D_DecodeSliceData(*context);
    stats += context->stRecon.stStats;
}

/// Always the first that is idle, so that those which are not needed never run and their memory stays untouched.
CSliceWorkers::Worker& CSliceWorkers::AcquireWorker()
{
    std::unique_lock lock(m_mutex);
    m_jobDone.wait(lock, [this] { return !std::ranges::all_of(m_workers, &Worker::busy); });
    // The worker stays idle after the lock is released, since only the caller's thread sets
    // `busy`.
    return *std::ranges::find(m_workers, false, &Worker::busy);
}

void CSliceWorkers::HandOverHeldJob(uint32_t endMb)
{
    Worker& worker = AcquireWorker();
    worker.job.context->stSlice = m_heldJob.context->stSlice;
    worker.job.context->stSlice.u32EndMb = endMb;
    std::swap(worker.job.nalBuffer, m_heldJob.nalBuffer);
    {
        // The job is filled in before this; setting `busy` under the mutex is what makes it
        // visible to the worker.
        const std::lock_guard lock(m_mutex);
        worker.busy = true;
    }
    worker.wake.notify_one();
}

void CSliceWorkers::FinishAllJobs()
{
    // The held slice runs while workers may still be busy with earlier ones, whose ends lie at or
    // before its first macroblock.
    if (std::exchange(m_holding, false))
        m_heldJob.Run();
    std::unique_lock lock(m_mutex);
    m_jobDone.wait(lock, [this] { return std::ranges::none_of(m_workers, &Worker::busy); });
}

void CSliceWorkers::RunWorker(Worker& worker)
{
    while (true)
    {
        {
            std::unique_lock lock(m_mutex);
            worker.wake.wait(lock, [&] { return worker.busy || m_quit; });
            // Tested before the job is run, so a slice handed over but not yet started is dropped
            // on shutdown.
            if (m_quit)
                return;
        }
        worker.job.Run();
        {
            const std::lock_guard lock(m_mutex);
            worker.busy = false;
        }
        // One notification is enough, as only the caller's thread waits on m_jobDone.
        m_jobDone.notify_one();
    }
}

void CSliceWorkers::StopWorkers()
{
    {
        // Without the lock, a worker that had just found m_quit false could miss the notification
        // and sleep on, and join would hang.
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    for (Worker& worker : m_workers)
    {
        worker.wake.notify_one();
        // Not joinable if the constructor failed before this thread was started.
        if (worker.thread.joinable())
            worker.thread.join();
    }
}

} // namespace zt
