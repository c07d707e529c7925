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
/// Only the caller's thread enters the public members. m_mutex guards m_quit and each worker's `busy`; the rest of a
/// worker belongs to its thread while it is busy and to the caller otherwise. Busy workers write the samples and the
/// H264MbInfo records of their own slices, and read the reference pictures.
class CSliceWorkers
{
public:
    /// Throws when memory or threads run out.
    CSliceWorkers(uint32_t maxWidthMbs, size_t nalBufferBytes, const H264KernelTable& kernels);

    /// Waits for the slices that are being decoded.
    ~CSliceWorkers();

    CSliceWorkers(const CSliceWorkers&) = delete;
    CSliceWorkers& operator=(const CSliceWorkers&) = delete;

    /// Hands the slice to a worker, waiting for one if need be. That worker keeps `nalBuffer`, which holds the slice,
    /// and leaves its previous buffer in its place.
    void DispatchSlice(const H264SliceParams& slice, CAlignedBuffer<>& nalBuffer);

    /// The barrier. Adds the macroblocks decoded since the last one to `stats`.
    void Wait(DecPictureStats& stats);

private:
    static constexpr size_t kWorkerCount = 4;

    struct Worker
    {
        std::unique_ptr<H264SliceContext> context;
        CAlignedBuffer<> nalBuffer;
        DecPictureStats stats{};
        bool busy = false;
        std::condition_variable wake;
        std::thread thread;
    };

    Worker& AcquireWorker();
    void RunWorker(Worker& worker);
    void StopWorkers();

    std::mutex m_mutex;
    std::condition_variable m_sliceDone;
    bool m_quit = false;
    std::array<Worker, kWorkerCount> m_workers;
};

} // namespace zt
