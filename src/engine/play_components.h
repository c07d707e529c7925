#pragma once

namespace zt
{

class CAudioDecodeStage;
class CVideoDecodeStage;
class CVideoRenderer;
class CWaveOutPlayer;

/// The player's components that live play and file play borrow in turn. They outlive both.
struct PlayComponents
{
    CVideoDecodeStage& decodeStage;
    CVideoRenderer& renderer;
    CAudioDecodeStage& audioDecoder;
    CWaveOutPlayer& audioOut;
};

} // namespace zt
