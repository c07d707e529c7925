/*
 * Drives a player through its exported functions and collects what it reports, so that tests can
 * wait for results and compare them. The constructor registers two callbacks, which append states,
 * pictures and times to `m_seen` under `m_lock` and wake the waiting test; the waits, Now and
 * Forget take the same lock. The loaders supply the access units to push and the reference
 * pictures to compare with. Live play has to be started before data is pushed, and a file opened
 * before it is played.
 */
#include "system/test_player.h"

#include <thread>

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "support/access_units.h"
#include "support/chunk_writer.h"

namespace zt::test
{
namespace
{

using namespace std::chrono_literals;

constexpr auto kDeadline = 30s;

// Copies row by row to leave out the padding: with a width of 176 and a stride of 192, 16 bytes of
// each row are skipped.
void AppendPlane(Bytes& to, const uint8_t* plane, uint32_t stride, uint32_t width, uint32_t height)
{
    for (uint32_t y = 0; y < height; ++y)
        to.insert(to.end(), plane + y * stride, plane + y * stride + width);
}

} // namespace

std::vector<Bytes> LoadPictures(const std::string& name, size_t width, size_t height)
{
    const Bytes all = LoadFile(MediaPath("player/" + name));
    // A full luma plane and two chroma planes of a quarter each: 176 x 144 gives 38016 bytes. The
    // file must hold whole pictures.
    const size_t size = width * height * 3 / 2;
    std::vector<Bytes> pictures;
    for (size_t start = 0; start < all.size(); start += size)
        pictures.emplace_back(&all[start], &all[start] + size);
    return pictures;
}

std::vector<Bytes> LoadFrames(const std::string& name)
{
    return SplitAccessUnits(LoadFile(MediaPath("player/" + name)));
}

Bytes ChunkFile(bool withHeader)
{
    const std::vector<Bytes> frames = LoadFrames("clip.264");
    return ChunkedFrames(std::span(frames).first(100), withHeader);
}

bool Eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

CTestPlayer::CTestPlayer()
{
    EXPECT_EQ(ZT_PLAYER_Initialize(&m_handle), 0u);
    ZT_PLAYER_SetStateCallBack(m_handle, OnState, this);
    ZT_PLAYER_SetDecCallBack(m_handle, OnPicture, this);
}

CTestPlayer::~CTestPlayer()
{
    // Runs before the members are destroyed, so a callback during the shutdown still finds the
    // lock and the lists.
    EXPECT_EQ(ZT_PLAYER_Uninitialize(m_handle), 0u);
}

CTestPlayer::Seen CTestPlayer::Now()
{
    const std::scoped_lock lock(m_lock);
    return m_seen;
}

uint32_t CTestPlayer::State(PlayerEventType type) const
{
    // Stays in place if the call fails without writing, and matches no state.
    uint32_t state = UINT32_MAX;
    ZT_PLAYER_GetState(m_handle, type, &state);
    return state;
}

uint32_t CTestPlayer::Position() const
{
    uint32_t percent = UINT32_MAX;
    ZT_PLAYER_GetPlayPos(m_handle, &percent);
    return percent;
}

void CTestPlayer::Forget()
{
    const std::scoped_lock lock(m_lock);
    m_seen = {};
}

bool CTestPlayer::WaitUntil(const std::function<bool(const Seen&)>& condition)
{
    // The condition runs with the lock held, so it should use the Seen it is given and not call
    // Now.
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, kDeadline, [&] { return condition(m_seen); });
}

bool CTestPlayer::WaitForPictures(size_t count)
{
    return WaitUntil([&](const Seen& seen) { return seen.pictures.size() >= count; });
}

bool CTestPlayer::WaitForEnd()
{
    // Only the latest state counts, but one kept from an earlier run does too; Forget clears it.
    return WaitUntil([](const Seen& seen) {
        const States& states = seen.states[EVENT_PLAY_STATE];
        return !states.empty() && states.back() == PLAY_STATE_FILE_STOPPED;
    });
}

void CTestPlayer::Open(const std::string& path)
{
    EXPECT_EQ(ZT_PLAYER_OpenFile(m_handle, path.c_str()), 0u) << path;
}

void CTestPlayer::PlayAtTopSpeed()
{
    // Fast is refused for a stopped file, so this belongs right after Open.
    for (int level = 0; level < 3; ++level)
        EXPECT_EQ(ZT_PLAYER_Fast(m_handle), 0u);
    EXPECT_EQ(ZT_PLAYER_Play(m_handle, 0), 0u);
}

void CTestPlayer::StartLive(const VideoInfo& video, StreamMode mode)
{
    EXPECT_EQ(ZT_PLAYER_SetMediaAttr(m_handle, MEDIA_ATTR_VIDEO, &video), 0u);
    EXPECT_EQ(ZT_PLAYER_Play(m_handle, mode), 0u);
}

uint32_t CTestPlayer::Push(std::span<const uint8_t> bytes, uint32_t time)
{
    return ZT_PLAYER_InputVideoData(m_handle, bytes.data(), int32_t(bytes.size()), time, 0);
}

void CTestPlayer::PushInStep(std::span<const Bytes> frames)
{
    constexpr size_t kLead = 12;
    const size_t before = Now().pictures.size();
    for (size_t n = 0; n < frames.size(); ++n)
    {
        // Keeps the pushes at most 12 pictures ahead: frame 50 waits for 38 new pictures. The max
        // keeps the unsigned difference from wrapping for the first frames.
        ASSERT_TRUE(WaitForPictures(before + std::max(n, kLead) - kLead));
        ASSERT_EQ(Push(frames[n], uint32_t(n * 40)), 0u);
    }
}

uint32_t ZT_CALL CTestPlayer::OnState(PlayerHandle, uint32_t type, uint32_t value, void* user)
{
    auto& self = *static_cast<CTestPlayer*>(user);
    {
        const std::scoped_lock lock(self.m_lock);
        self.m_seen.states[type].push_back(value);
        self.m_changed.notify_all();
    }
    // Called after the lock is released, so the hook may use Now or Forget.
    if (self.onState)
        self.onState(type, value);
    return 0;
}

uint32_t ZT_CALL CTestPlayer::OnPicture(PlayerHandle, const DecPicture* picture, void* user, uint32_t)
{
    auto& self = *static_cast<CTestPlayer*>(user);
    Bytes samples;
    AppendPlane(samples, picture->pu8Y, picture->u32StrideY, picture->u32Width, picture->u32Height);
    for (const uint8_t* chroma : {picture->pu8U, picture->pu8V})
        AppendPlane(samples, chroma, picture->u32StrideUV, picture->u32Width / 2, picture->u32Height / 2);
    {
        // Both lists grow under one lock, so times[n] belongs to pictures[n] in every copy.
        const std::scoped_lock lock(self.m_lock);
        self.m_seen.pictures.push_back(std::move(samples));
        self.m_seen.times.push_back(JoinWords(picture->u32TimeLow, picture->u32TimeHigh));
        self.m_changed.notify_all();
    }
    if (self.onPicture)
        self.onPicture();
    return 0;
}

} // namespace zt::test
