#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();

    if (std::getenv("CI") && testing::UnitTest::GetInstance()->skipped_test_count() > 0)
    {
        std::puts("A test was skipped, which CI does not allow.");
        std::fflush(stdout);
        std::abort(); // An exit code would lose against the word SKIPPED in the output.
    }
    return result;
}
