#pragma once

#include <cstdint>

namespace zt
{

/// Decides by the fill of the video ring which frames enter it. Fills are hundredths of a percent.
///
/// Passing: every frame enters. Dropping: only a key frame and the frame after it. After a flush: nothing before the
/// next key frame.
class CKeyFrameGate
{
public:
    static constexpr int32_t kDefaultDropThreshold = 6000;
    static constexpr int32_t kFlushThreshold = 9000;

    /// Takes the decision for one push. True when the caller must flush the ring.
    [[nodiscard]] bool BeginPush(int32_t fill, int32_t dropThreshold);

    /// Lets every frame pass, until the next BeginPush().
    void Open();

    /// To be told of every unit that the parser consumes: whether the push's latest frame so far is a key frame.
    void NoteUnit(bool afterKeyFrame) { m_afterKeyFrame = afterKeyFrame; }

    [[nodiscard]] bool Admit(bool keyFrame);

private:
    bool m_dropping = false;
    bool m_waitingForKey = false;
    bool m_afterKeyFrame = false;
    bool m_followerPassed = false; ///< The one frame that may follow a key frame while dropping has come.
};

} // namespace zt
