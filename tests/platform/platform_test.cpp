/*
 * Tests the timer and the file layer against the running system, with real waits and with files in
 * a temporary folder. The file tests open one path through two handles, so that what one handle
 * does must show through the other.
 */
#include <thread>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/file.h"
#include "platform/timer.h"
#include "support/test_files.h"

namespace zt::test
{

using namespace std::chrono_literals;

TEST(Timer, WaitsItsTimeUnlessInterrupted)
{
    CTimer timer;
    const uint32_t start = TickCountMs();
    EXPECT_TRUE(timer.Wait(50ms));
    // Unsigned subtraction gives the right span even if the tick count wraps in between; 45 leaves
    // some slack below the 50 ms waited.
    EXPECT_GE(TickCountMs() - start, 45u);

    timer.Interrupt();
    EXPECT_FALSE(timer.Wait(1h)) << "an early interruption is kept";
    EXPECT_TRUE(timer.Wait(1ms)) << "and used up";

    // The interruption may come before or during the wait; since an early one is kept, either
    // order ends it.
    const std::jthread other([&] { timer.Interrupt(); });
    EXPECT_FALSE(timer.Wait(1h));
}

TEST(File, IsReadableWhileItGrowsPastFourGibibytes)
{
    // Needs more than 32 bits: cut to 32, this offset would become 1 GiB.
    constexpr uint64_t kFar = 5ull << 30;
    const CTempDir folder;
    const auto writer = SystemFiles().Open(folder.Path("a"), FileMode::Create);
    const auto reader = SystemFiles().Open(folder.Path("a"), FileMode::Read);
    ASSERT_TRUE(writer && reader);

    Bytes buffer(4);
    EXPECT_EQ(reader->ReadAt(0, buffer), 0u);
    ASSERT_TRUE(writer->WriteAt(kFar, Bytes{1, 2, 3}));
    EXPECT_EQ(reader->Size(), kFar + 3);
    EXPECT_EQ(reader->ReadAt(kFar, buffer), 3u);
    // Only three bytes lie beyond kFar, so the fourth keeps its initial 0.
    EXPECT_EQ(buffer, (Bytes{1, 2, 3, 0}));

    EXPECT_FALSE(reader->WriteAt(0, buffer));
    EXPECT_TRUE(writer->Truncate(1));
    EXPECT_EQ(reader->Size(), 1u);
    EXPECT_TRUE(writer->Close());
}

TEST(File, AppendersDoNotOverwriteEachOther)
{
    const CTempDir folder;
    const auto first = SystemFiles().Open(folder.Path("log"), FileMode::Append);
    const auto second = SystemFiles().Open(folder.Path("log"), FileMode::Append);
    // All three writes name offset 0, yet each lands at the current end: in Append mode the offset
    // does not place the data.
    ASSERT_TRUE(first->WriteAt(0, Bytes{1}) && second->WriteAt(0, Bytes{2}) && first->WriteAt(0, Bytes{3}));
    EXPECT_EQ(LoadFile(folder.Path("log")), (Bytes{1, 2, 3}));
}

TEST(File, ReportsWhatIsMissing)
{
    const CTempDir folder;
    EXPECT_FALSE(SystemFiles().Open(folder.Path("absent"), FileMode::Read));
    EXPECT_FALSE(SystemFiles().Open(folder.Path(), FileMode::Read));
    EXPECT_FALSE(SystemFiles().FreeSpace(DirectoryOf(folder.Path("absent/clip.avi"))));
    EXPECT_GT(SystemFiles().FreeSpace(DirectoryOf(folder.Path("clip.avi"))), 0u);
    EXPECT_GT(SystemFiles().FreeSpace(DirectoryOf("clip.avi")), 0u);
}

} // namespace zt::test
