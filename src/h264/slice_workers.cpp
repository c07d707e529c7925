#include "h264/slice_workers.h"

#include <algorithm>
#include <utility>

#include "h264/allocate.h"

namespace zt
{

CSliceWorkers::CSliceWorkers(uint32_t maxWidthMbs, size_t nalBufferBytes, const H264KernelTable& kernels)
{
    try
    {
        for (Worker& worker : m_workers)
        {
            worker.context = H264D_CreateSliceContext(maxWidthMbs, kernels);
            worker.nalBuffer = H264D_AlignedCalloc(nalBufferBytes);
            worker.thread = std::thread(&CSliceWorkers::RunWorker, this, std::ref(worker));
        }
    }
    catch (...)
    {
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
    Worker& worker = AcquireWorker();
    worker.context->stSlice = slice;
    std::swap(worker.nalBuffer, nalBuffer);
    {
        const std::lock_guard lock(m_mutex);
        worker.busy = true;
    }
    worker.wake.notify_one();
}

void CSliceWorkers::Wait(DecPictureStats& stats)
{
    std::unique_lock lock(m_mutex);
    m_sliceDone.wait(lock, [this] { return std::ranges::none_of(m_workers, &Worker::busy); });
    for (Worker& worker : m_workers)
        stats += std::exchange(worker.stats, {});
}

/// Always the first that is idle: with one slice per picture the others never run and their memory stays untouched.
CSliceWorkers::Worker& CSliceWorkers::AcquireWorker()
{
    std::unique_lock lock(m_mutex);
    m_sliceDone.wait(lock, [this] { return !std::ranges::all_of(m_workers, &Worker::busy); });
    return *std::ranges::find(m_workers, false, &Worker::busy);
}

void CSliceWorkers::RunWorker(Worker& worker)
{
    while (true)
    {
        {
            std::unique_lock lock(m_mutex);
            worker.wake.wait(lock, [&] { return worker.busy || m_quit; });
            if (m_quit)
                return;
        }
        H264D_DecodeSliceData(*worker.context);
        worker.stats += worker.context->stRecon.stStats;
        {
            const std::lock_guard lock(m_mutex);
            worker.busy = false;
        }
        m_sliceDone.notify_one();
    }
}

void CSliceWorkers::StopWorkers()
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    for (Worker& worker : m_workers)
    {
        worker.wake.notify_one();
        if (worker.thread.joinable())
            worker.thread.join();
    }
}

} // namespace zt
