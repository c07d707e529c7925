// What an idle player costs the machine.

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "system/test_player.h"

namespace zt::test
{
namespace
{

using namespace std::chrono_literals;

// The player's threads wait for work, so a second without any costs next to no processor time. The bound is far above
// what waiting threads use and far below what one spinning thread does.
TEST(Idle, APlayerWithNothingToDoUsesNoProcessorTime)
{
    const struct
    {
        const char* name;
        std::function<void(CTestPlayer&)> enter;
    } cases[] = {
        {"initialised", [](CTestPlayer&) {}},
        {"live play without data",
         [](CTestPlayer& player) {
             EXPECT_EQ(ZT_PLAYER_SetMediaAttr(player, MEDIA_ATTR_STREAM_AUDIO, &kAlaw), 0u);
             player.StartLive();
         }},
    };
    for (const auto& [name, enter] : cases)
    {
        SCOPED_TRACE(name);
        CTestPlayer player;
        enter(player);
        // The threads that were just started reach their waits.
        std::this_thread::sleep_for(100ms);

        const auto cpuBefore = ProcessCpuTime();
        const auto before = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(1s);
        const auto used = ProcessCpuTime() - cpuBefore;
        const auto elapsed = std::chrono::steady_clock::now() - before;
        EXPECT_LT(used, elapsed / 20) << used.count() << " us";
    }
}

} // namespace
} // namespace zt::test
