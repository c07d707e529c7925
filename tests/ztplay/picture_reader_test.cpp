#include "picture_reader.h"

#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace zt::test
{
namespace
{

/// Where a run of bytes begins in its stream, and how long it is.
using Extent = std::pair<size_t, size_t>;

std::vector<Extent> Probed(const std::string& stream)
{
    std::vector<Extent> units;
    std::ifstream list(MediaPath("ztplay/" + stream + ".packets"));
    for (std::string line; std::getline(list, line);)
    {
        std::istringstream fields(line);
        size_t size = 0;
        size_t offset = 0;
        char comma = 0;
        if (fields >> size >> comma >> offset)
            units.emplace_back(offset, size);
    }
    return units;
}

// The player gives a picture the time of the packet that completes it. Only when every packet begins an access unit
// does each complete one picture, the one before it; so the reader must cut where ffmpeg sees an access unit begin:
// before the delimiter, the parameter sets or the SEI that lead a picture, not at its first slice.
TEST(PictureReader, CutsWholeAccessUnits)
{
    for (const char* stream : {"plain.264", "timed.264", "delimited.264"})
    {
        SCOPED_TRACE(stream);
        const std::vector<Extent> expected = Probed(stream);
        ASSERT_EQ(expected.size(), 100u);

        CPictureReader reader(MediaPath("ztplay/") + stream);
        std::vector<Extent> cuts;
        Bytes joined;
        for (Bytes picture = reader.Next(); !picture.empty(); picture = reader.Next())
        {
            cuts.emplace_back(joined.size(), picture.size());
            joined.insert(joined.end(), picture.begin(), picture.end());
        }
        EXPECT_EQ(cuts, expected);
        EXPECT_TRUE(joined == LoadFile(MediaPath("ztplay/") + stream));
    }
}

} // namespace
} // namespace zt::test
