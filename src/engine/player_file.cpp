// The player's operations on files. The file play controller does the work and reports the new state.

#include <algorithm>

#include "engine/player.h"

namespace zt
{
namespace
{

void ClearAfterText(std::span<char> field)
{
    std::fill(std::ranges::find(field, '\0'), field.end(), '\0');
}

} // namespace

uint32_t CPlayer::OpenFile(const char* path)
{
    return Admit(OP_OPEN_FILE, JOINS_NOTHING, [&] { return m_file.Open(path, m_attributes); });
}

uint32_t CPlayer::CloseFile()
{
    return Admit(OP_CLOSE_FILE, JOINS_DECODING, [this] { return m_file.Close(); });
}

uint32_t CPlayer::GetFileAttr(FileAttr* attr) const
{
    if (const uint32_t refusal = CheckStateOp(m_state, OP_GET_FILE_ATTR))
        return refusal;
    *attr = m_attributes.Records().file;
    ClearAfterText(attr->s8Name);
    ClearAfterText(attr->s8Path);
    return 0;
}

uint32_t CPlayer::SetPlayBackAttr(const PlayBackAttr& attr)
{
    return Admit(OP_SET_PLAYBACK_ATTR, JOINS_NOTHING, [&] { return m_file.SetPlayBackAttr(attr); });
}

uint32_t CPlayer::GetPlayBackAttr(PlayBackAttr* attr)
{
    return Admit(OP_GET_PLAYBACK_ATTR, JOINS_NOTHING, [&] {
        *attr = m_file.GetPlayBackAttr();
        return 0u;
    });
}

uint32_t CPlayer::Pause()
{
    return Admit(OP_PAUSE, JOINS_NOTHING, [this] { return m_file.Pause(); });
}

uint32_t CPlayer::OneByOne()
{
    return Admit(OP_ONE_BY_ONE, JOINS_NOTHING, [this] { return m_file.OneByOne(); });
}

uint32_t CPlayer::Fast()
{
    return Admit(OP_FAST, JOINS_NOTHING, [this] { return m_file.Fast(); });
}

uint32_t CPlayer::Slow()
{
    return Admit(OP_SLOW, JOINS_NOTHING, [this] { return m_file.Slow(); });
}

uint32_t CPlayer::SetPlayPos(int32_t percent)
{
    return Admit(OP_SET_PLAY_POS, JOINS_DECODING, [&] { return m_file.SetPlayPos(percent); });
}

uint32_t CPlayer::GetPlayPos(uint32_t* percent)
{
    return Admit(OP_GET_PLAY_POS, JOINS_NOTHING, [&] { return m_file.GetPlayPos(percent); });
}

} // namespace zt
