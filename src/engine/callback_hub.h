#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "base/frame_desc.h"
#include "ztplayer/types.h"

namespace zt
{

/// The caller's callbacks, as bits.
enum CallbackKind : uint32_t
{
    IN_NO_CALLBACK = 0,
    IN_DECODE_CALLBACK = 1,
    IN_TALK_CALLBACK = 2,
    IN_STATE_CALLBACK = 4
};

/// The one place where the player runs the caller's code. An exception from there ends here, as ERR_NOT_ALLOWED.
///
/// Events arise deep inside operations, where the caller must not come back in. So they are posted, and the thread
/// that posted them delivers them once its operation is over. They reach the caller in the order in which they were
/// posted, which for play states is the order of the turns, also when a state callback's own calls post more: the
/// last play state reported is the one that holds.
///
/// Any thread may enter. m_lock guards everything and is never held across a callback.
class CCallbackHub
{
public:
    explicit CCallbackHub(PlayerHandle handle);

    void SetStateCallBack(StateCallBack function, void* user);
    void SetDecCallBack(DecCallBack function, void* user);
    void SetTalkCallBack(TalkCallBack function, void* user);

    void PostEvent(PlayerEventType type, uint32_t value);

    /// Reports the events that this thread has posted, oldest first.
    void DeliverEvents();

    uint32_t DeliverPicture(const DecPicture* picture, uint32_t reserved);
    uint32_t DeliverTalkFrame(const FrameInfo& frame);

    /// The CallbackKind bits of the callbacks that this thread is inside.
    uint32_t CallbacksOfThisThread() const;

private:
    template <typename Function>
    struct Registration
    {
        Function function = nullptr;
        void* user = nullptr;
    };

    struct Event
    {
        PlayerEventType type;
        uint32_t value;
        std::thread::id thread = std::this_thread::get_id();
    };

    struct Call
    {
        CallbackKind kind;
        std::thread::id thread = std::this_thread::get_id();

        bool operator==(const Call&) const = default;
    };

    using Lock = std::unique_lock<std::mutex>;

    std::vector<Event>::iterator OldestOwnEvent();
    void WaitForEarlierEvents(Lock& lock);
    bool OtherThreadIsAhead();

    template <typename Function, typename Invoke>
    uint32_t CallOut(Lock& lock, CallbackKind kind, Registration<Function> callback, Invoke invoke);

    const PlayerHandle m_handle;

    mutable std::mutex m_lock;
    std::condition_variable m_eventDone;
    Registration<StateCallBack> m_state;
    Registration<DecCallBack> m_decode;
    Registration<TalkCallBack> m_talk;
    std::vector<Event> m_events;
    std::vector<Call> m_calls;
    std::vector<std::thread::id> m_waiting; ///< The threads in WaitForEarlierEvents.
};

} // namespace zt
