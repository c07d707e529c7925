#pragma once

#include <ztplayer/player.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "options.h"
#include "window.h"

/// A player, its window if it has one, and what playing a file and playing a live stream have in common.
///
/// The player's decode callback runs on its own thread and only touches m_pictures; everything else is the main
/// thread's.
class CViewer
{
public:
    using KeyHandler = std::function<void(int key)>;

    explicit CViewer(const Options& options);

    PlayerHandle Player() const { return m_player.get(); }
    uint32_t State(PlayerEventType type = EVENT_PLAY_STATE) const;
    uint32_t PicturesDecoded() const { return m_pictures; }

    /// Opens a window for pictures of this size, which may be unknown (0), and gives it to the player.
    void Show(uint32_t width, uint32_t height);
    void SetStatus(const std::string& status);

    /// Handles the keys, passing on those that it does not know, and rests for a moment. False once the user quits.
    bool Attend(const KeyHandler& onKey = {});

    /// Waits for the next picture and saves it as BMP or JPEG, by the extension.
    void SaveSnapshot(const std::string& path) const;

    /// Says how many pictures were played. Throws when there were none, unless the user gave up first.
    void ReportPictures() const;

private:
    struct Uninitialize
    {
        void operator()(PlayerHandle player) const { ZT_PLAYER_Uninitialize(player); }
    };

    void HandleKey(int key, const KeyHandler& onKey);

    const Options& m_options;
    std::string m_status;
    std::atomic<uint32_t> m_pictures = 0;
    std::unique_ptr<IWindow> m_window;
    std::unique_ptr<void, Uninitialize> m_player; ///< Last, so that it ends before its window and its counter.
};
