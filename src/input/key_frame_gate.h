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

    /// In place of BeginPush(): lets every frame pass.
    void Open();

    [[nodiscard]] bool Admit(bool keyFrame);

    /// A delimiter holds no picture, so it changes nothing: were it counted, it would follow every key frame within
    /// the same push, and dropping would never end.
    [[nodiscard]] bool AdmitsDelimiter() const { return !m_dropping && !m_waitingForKey; }

    /// To be told of a unit that the parser has consumed without giving a frame.
    void NoteEmptyUnit();

private:
    bool m_dropping = false;
    bool m_waitingForKey = false;
    bool m_followerPassed = false; ///< The one frame that may follow a key frame while dropping has come.
    bool m_pushHasFrame = false;
    bool m_endedOnKey = false; ///< The latest push that cut anything had a key frame as its last frame.
};

} // namespace zt
