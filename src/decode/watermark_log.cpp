/*
 * Formats the watermark check of one picture as a line of text and appends it to a file at an
 * offset it keeps itself. Open must come first, since Write uses the file without asking whether
 * there is one.
 */
#include "decode/watermark_log.h"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <string_view>

#include "base/bytes.h"
#include "base/frame_desc.h"

namespace zt
{
namespace
{

// Thirteen bytes: eleven for the longest order count, one for the colon and one for the
// terminating null, so snprintf never cuts the head.
constexpr size_t kHeadBytes = sizeof "-2147483648:";
constexpr std::string_view kNoResult = "NULL";
constexpr std::string_view kLineEnd = "\r\n";

/// Every byte may be stored as two.
constexpr size_t kMaxLineBytes = 2 * (kHeadBytes + kMaxAttachedBytes + kLineEnd.size());

template <typename Text>
void PutText(CByteWriter& line, const Text& text)
{
    for (const auto character : text)
    {
        if (character == '\n')
            line.U8('\r');
        line.U8(static_cast<uint8_t>(character));
    }
}

} // namespace

void CWatermarkLog::Open(IFileSystem& files, const std::string& path)
{
    m_file = files.Open(path, FileMode::Create);
    m_size = 0;
}

void CWatermarkLog::Write(const DecOutputPicture& picture)
{
    std::array<uint8_t, kMaxLineBytes> buffer;
    CByteWriter line(buffer);
    if (const DecPictureData* const result = picture.pstData)
    {
        char head[kHeadBytes];
        // Order count 42 gives six spaces, then 42 and the colon.
        std::snprintf(head, sizeof head, "%8" PRId32 ":", picture.s32Poc);
        PutText(line, std::string_view(head));
        PutText(line, std::span(result->pu8Data, result->u32Len));
    }
    else
    {
        PutText(line, kNoResult);
    }
    PutText(line, kLineEnd);

    // The next line overwrites one that a full disk cut short.
    if (m_file->WriteAt(m_size, line.Written()))
        m_size += line.Size();
}

} // namespace zt
