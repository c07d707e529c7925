// The code tables of H.264 clause 9.2 as the standard prints them, turned into lookup tables by the compiler.
#include "h264/slice/cavlc_tables.h"

#include <algorithm>
#include <span>
#include <string_view>

namespace zt
{
namespace
{

using Code = std::string_view;

// Table 9-5, one column at a time: [TotalCoeff][TrailingOnes].
constexpr Code kTokensNc0To1[17][4] = {
    {"1"},
    {"000101", "01"},
    {"00000111", "000100", "001"},
    {"000000111", "00000110", "0000101", "00011"},
    {"0000000111", "000000110", "00000101", "000011"},
    {"00000000111", "0000000110", "000000101", "0000100"},
    {"0000000001111", "00000000110", "0000000101", "00000100"},
    {"0000000001011", "0000000001110", "00000000101", "000000100"},
    {"0000000001000", "0000000001010", "0000000001101", "0000000100"},
    {"00000000001111", "00000000001110", "0000000001001", "00000000100"},
    {"00000000001011", "00000000001010", "00000000001101", "0000000001100"},
    {"000000000001111", "000000000001110", "00000000001001", "00000000001100"},
    {"000000000001011", "000000000001010", "000000000001101", "00000000001000"},
    {"0000000000001111", "000000000000001", "000000000001001", "000000000001100"},
    {"0000000000001011", "0000000000001110", "0000000000001101", "000000000001000"},
    {"0000000000000111", "0000000000001010", "0000000000001001", "0000000000001100"},
    {"0000000000000100", "0000000000000110", "0000000000000101", "0000000000001000"},
};

// Cells with more trailing ones than coefficients are left out of the initialisers. MakeTokenTable
// stops short of them, because a code without bits would match every index.
constexpr Code kTokensNc2To3[17][4] = {
    {"11"},
    {"001011", "10"},
    {"000111", "00111", "011"},
    {"0000111", "001010", "001001", "0101"},
    {"00000111", "000110", "000101", "0100"},
    {"00000100", "0000110", "0000101", "00110"},
    {"000000111", "00000110", "00000101", "001000"},
    {"00000001111", "000000110", "000000101", "000100"},
    {"00000001011", "00000001110", "00000001101", "0000100"},
    {"000000001111", "00000001010", "00000001001", "000000100"},
    {"000000001011", "000000001110", "000000001101", "00000001100"},
    {"000000001000", "000000001010", "000000001001", "00000001000"},
    {"0000000001111", "0000000001110", "0000000001101", "000000001100"},
    {"0000000001011", "0000000001010", "0000000001001", "0000000001100"},
    {"0000000000111", "00000000001011", "0000000000110", "0000000001000"},
    {"00000000001001", "00000000001000", "00000000001010", "0000000000001"},
    {"00000000000111", "00000000000110", "00000000000101", "00000000000100"},
};

// In all four token tables no code has more than three bits after its first 1, which is what lets
// kLongTokenTailBits index the rest: "001111" has two leading zeros and the tail 111. Assign would
// silently drop a longer tail.
constexpr Code kTokensNc4To7[17][4] = {
    {"1111"},
    {"001111", "1110"},
    {"001011", "01111", "1101"},
    {"001000", "01100", "01110", "1100"},
    {"0001111", "01010", "01011", "1011"},
    {"0001011", "01000", "01001", "1010"},
    {"0001001", "001110", "001101", "1001"},
    {"0001000", "001010", "001001", "1000"},
    {"00001111", "0001110", "0001101", "01101"},
    {"00001011", "00001110", "0001010", "001100"},
    {"000001111", "00001010", "00001101", "0001100"},
    {"000001011", "000001110", "00001001", "00001100"},
    {"000001000", "000001010", "000001101", "00001000"},
    {"0000001101", "000000111", "000001001", "000001100"},
    {"0000001001", "0000001100", "0000001011", "0000001010"},
    {"0000000101", "0000001000", "0000000111", "0000000110"},
    {"0000000001", "0000000100", "0000000011", "0000000010"},
};

// Five rows are enough, as a 2x2 block has at most four coefficients. The codes have eight bits or
// fewer and together cover all 256 indexes of astShort, so none of its entries keeps length 0 for
// this class.
constexpr Code kTokensChromaDc[5][4] = {
    {"01"},
    {"000111", "1"},
    {"000100", "000110", "001"},
    {"000011", "0000011", "0000010", "000101"},
    {"000010", "00000011", "00000010", "0000000"},
};

// Tables 9-7 and 9-8: [TotalCoeff - 1][total_zeros].
constexpr Code kTotalZerosCodes[15][16] = {
    {"1", "011", "010", "0011", "0010", "00011", "00010", "000011", "000010", "0000011", "0000010", "00000011",
     "00000010", "000000011", "000000010", "000000001"},
    {"111", "110", "101", "100", "011", "0101", "0100", "0011", "0010", "00011", "00010", "000011", "000010", "000001",
     "000000"},
    {"0101", "111", "110", "101", "0100", "0011", "100", "011", "0010", "00011", "00010", "000001", "00001", "000000"},
    {"00011", "111", "0101", "0100", "110", "101", "100", "0011", "011", "0010", "00010", "00001", "00000"},
    {"0101", "0100", "0011", "111", "110", "101", "100", "011", "0010", "00001", "0001", "00000"},
    {"000001", "00001", "111", "110", "101", "100", "011", "010", "0001", "001", "000000"},
    {"000001", "00001", "101", "100", "011", "11", "010", "0001", "001", "000000"},
    {"000001", "0001", "00001", "011", "11", "10", "010", "001", "000000"},
    {"000001", "000000", "0001", "11", "10", "001", "01", "00001"},
    {"00001", "00000", "001", "11", "10", "01", "0001"},
    {"0000", "0001", "001", "010", "1", "011"},
    {"0000", "0001", "01", "1", "001"},
    {"000", "001", "1", "01"},
    {"00", "01", "1"},
    {"0", "1"},
};

// Table 9-9 (a): [TotalCoeff - 1][total_zeros].
constexpr Code kChromaDcTotalZerosCodes[3][16] = {
    {"1", "01", "001", "000"},
    {"1", "01", "00"},
    {"1", "0"},
};

// Table 9-10: [min(zerosLeft, 7) - 1][run_before]. The last code is how those of kLongRun and more begin.
constexpr Code kRunBeforeCodes[7][16] = {
    {"1", "0"},
    {"1", "01", "00"},
    {"11", "10", "01", "00"},
    {"11", "10", "01", "001", "000"},
    {"11", "10", "011", "010", "001", "000"},
    {"11", "000", "001", "011", "010", "101", "100"},
    {"111", "110", "101", "100", "011", "010", "001", "000"},
};

/// Gives `entry` to every index of `table` whose bits begin with `code`. A code longer than an index is left out.
template <typename Entry, size_t Size>
constexpr void Assign(std::array<Entry, Size>& table, Code code, Entry entry)
{
    // The entries from `first` on, `count` of them, are those still matching. Each bit halves the
    // range and a 1 takes the upper half: "01" in a table of 8 narrows 0..7 to 0..3 and then to
    // 2..3. Size must be a power of two.
    size_t first = 0;
    size_t count = Size;
    for (const char bit : code)
    {
        count /= 2;
        first += bit == '1' ? count : 0;
    }
    // A code with more bits than an index has brought `count` down to 0, so nothing is written.
    for (size_t i = 0; i < count; ++i)
        table[first + i] = entry;
}

// Enters codes by two keys: by their first bits in astShort, if they have no more than eight, and
// by leading zeros and tail in astLong. An astShort entry that no code reaches keeps length 0, the
// sign to look in astLong.
constexpr CoeffTokenTable MakeTokenTable(std::span<const Code[4]> codes)
{
    CoeffTokenTable table{};
    // Slots that no code claims stay invalid, such as the whole row of 15 zeros for nC 0 and 1,
    // whose codes begin with 14 at most. Their length of 1 keeps them distinct from the length 0
    // of astShort.
    for (auto& row : table.astLong)
        row.fill({.u8Length = 1, .bInvalid = true});

    for (size_t total = 0; total < codes.size(); ++total)
    {
        for (size_t ones = 0; ones <= std::min<size_t>(total, 3); ++ones)
        {
            const Code code = codes[total][ones];
            // The length is that of the whole code, leading zeros included, so it means the same
            // in both tables.
            const CoeffToken token = {uint8_t(code.size()), uint8_t(total), uint8_t(ones)};
            Assign(table.astShort, code, token);
            // "0000000111" has seven zeros and the tail "11", so it fills entries 6 and 7 of
            // astLong[7]. The chroma DC code "0000000" has no 1 to split at and is found through
            // astShort only.
            if (const size_t zeros = code.find('1'); zeros != Code::npos)
                Assign(table.astLong[zeros], code.substr(zeros + 1), token);
        }
    }
    return table;
}

/// For nC of 8 and more the code is six bits: TotalCoeff - 1, then TrailingOnes.
constexpr CoeffTokenTable MakeFixedLengthTokenTable()
{
    constexpr uint8_t kLength = 6;
    CoeffTokenTable table{};
    // Every entry gets length 6, so none refers to astLong, which stays at its defaults.
    for (size_t index = 0; index < table.astShort.size(); ++index)
    {
        // The code is the upper six of the eight bits, so four adjacent indexes share a token.
        // Index 00010111 gives 000101, which is 5: TotalCoeff is 5 / 4 + 1 = 2 and TrailingOnes is
        // 5 % 4 = 1.
        const size_t code = index >> (kShortTokenBits - kLength);
        const auto total = uint8_t(code / 4 + 1);
        const auto ones = uint8_t(code % 4);
        // 000011 is the empty block; the other codes with more ones than coefficients are taken for it too.
        table.astShort[index] = ones <= total ? CoeffToken{kLength, total, ones} : CoeffToken{kLength};
    }
    return table;
}

/// Row n of the result holds row n - 1 of `codes`.
template <typename Table>
constexpr Table MakeValueTable(std::span<const Code[16]> codes)
{
    // Row 0 and the rows after the last of `codes` keep length 0. The tables have 16 rows, so
    // `codes` may have at most 15.
    Table table{};
    for (size_t row = 0; row < codes.size(); ++row)
    {
        // The codes of a row stand without gaps from value 0 on, and the first cell left out ends
        // it. The row "1", "01", "00" in a table of 8 gives value 0 to entries 4..7, 1 to 2..3 and
        // 2 to 0..1.
        for (uint8_t value = 0; value < 16 && !codes[row][value].empty(); ++value)
            Assign(table[row + 1], codes[row][value], {uint8_t(codes[row][value].size()), value});
    }
    return table;
}

} // namespace

// The order must be that of TokenClass, whose values index this array. With constinit the tables
// are filled during compilation, where an index out of range stops the build.
constinit const std::array<CoeffTokenTable, kTokenClassCount> g_astCoeffTokens = {
    MakeTokenTable(kTokensNc0To1), MakeTokenTable(kTokensNc2To3),   MakeTokenTable(kTokensNc4To7),
    MakeFixedLengthTokenTable(),   MakeTokenTable(kTokensChromaDc),
};

// The rows end at 15: a block with all 16 coefficients has no total_zeros and must not be looked
// up here.
constinit const TotalZerosTable g_astTotalZeros = MakeValueTable<TotalZerosTable>(kTotalZerosCodes);
// Rows 4 to 15 stay empty. Four coefficients fill the 2x2 block, so a lookup there reads no bits
// and gives 0.
constinit const ThreeBitCodeTable g_astChromaDcTotalZeros = MakeValueTable<ThreeBitCodeTable>(kChromaDcTotalZerosCodes);
constinit const ThreeBitCodeTable g_astRunBefore = [] {
    auto table = MakeValueTable<ThreeBitCodeTable>(kRunBeforeCodes);
    constexpr size_t kLastRow = std::size(kRunBeforeCodes);
    // With more than six zeros left the codes no longer depend on the number, so rows 8 to 15 copy
    // row 7. The copy starts at kLastRow + 1 because MakeValueTable has shifted the rows by one.
    std::fill(table.begin() + kLastRow + 1, table.end(), table[kLastRow]);
    return table;
}();

} // namespace zt
