#include "engine/callback_hub.h"

#include <algorithm>
#include <chrono>

#include "base/bytes.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

// An event lets the earlier events of other threads go first, but does not wait for ever: their callback may itself
// be waiting for this thread, as one that sends a message to the caller's window does.
constexpr std::chrono::milliseconds kOrderPatience(100);

// Room for all that an operation posts, so that reporting needs no memory.
constexpr size_t kUsualDepth = 16;

} // namespace

CCallbackHub::CCallbackHub(PlayerHandle handle) : m_handle(handle)
{
    m_events.reserve(kUsualDepth);
    m_calls.reserve(kUsualDepth);
    m_waiting.reserve(kUsualDepth);
}

void CCallbackHub::SetStateCallBack(StateCallBack function, void* user)
{
    const std::scoped_lock lock(m_lock);
    m_state = {function, user};
}

void CCallbackHub::SetDecCallBack(DecCallBack function, void* user)
{
    const std::scoped_lock lock(m_lock);
    m_decode = {function, user};
}

void CCallbackHub::SetTalkCallBack(TalkCallBack function, void* user)
{
    const std::scoped_lock lock(m_lock);
    m_talk = {function, user};
}

template <typename Function, typename Invoke>
uint32_t CCallbackHub::CallOut(Lock& lock, CallbackKind kind, Registration<Function> callback, Invoke invoke)
{
    if (!callback.function)
        return 0;
    const Call call{kind};
    m_calls.push_back(call);
    lock.unlock();

    uint32_t result = 0;
    try
    {
        result = invoke(callback.function, callback.user);
    }
    catch (...)
    {
        result = ERR_NOT_ALLOWED;
    }

    lock.lock();
    m_calls.erase(std::ranges::find(m_calls, call));
    return result;
}

void CCallbackHub::PostEvent(PlayerEventType type, uint32_t value)
{
    const std::scoped_lock lock(m_lock);
    // A warning that is still on its way ends with its recording. It would otherwise be delivered from inside the
    // StopRecord with which the caller answers the warning before it.
    if (type == EVENT_RECORD_STATE && value == RECORD_STOPPED)
        std::erase_if(m_events,
                      [](const Event& e) { return e.type == EVENT_RECORD_STATE && e.value > RECORD_RUNNING; });
    m_events.push_back({type, value});
}

void CCallbackHub::DeliverEvents()
{
    Lock lock(m_lock);
    while (OldestOwnEvent() != m_events.end())
    {
        WaitForEarlierEvents(lock);
        const auto oldest = OldestOwnEvent();
        if (oldest == m_events.end())
            return;
        const Event event = *oldest;
        m_events.erase(oldest);
        CallOut(lock, IN_STATE_CALLBACK, m_state,
                [&](StateCallBack function, void* user) { return function(m_handle, event.type, event.value, user); });
        m_eventDone.notify_all();
    }
}

void CCallbackHub::WaitForEarlierEvents(Lock& lock)
{
    if (!OtherThreadIsAhead())
        return;
    const std::thread::id self = std::this_thread::get_id();
    m_waiting.push_back(self);
    // A state callback that this thread would wait for may have called the player, and now wait for this thread.
    m_eventDone.notify_all();
    m_eventDone.wait_for(lock, kOrderPatience, [this] { return !OtherThreadIsAhead(); });
    m_waiting.erase(std::ranges::find(m_waiting, self));
}

uint32_t CCallbackHub::DeliverPicture(const DecPicture* picture, uint32_t reserved)
{
    Lock lock(m_lock);
    return CallOut(lock, IN_DECODE_CALLBACK, m_decode,
                   [&](DecCallBack function, void* user) { return function(m_handle, picture, user, reserved); });
}

uint32_t CCallbackHub::DeliverTalkFrame(const FrameInfo& frame)
{
    Lock lock(m_lock);
    if (!m_talk.function)
        return ERR_NULL_POINTER;
    return CallOut(lock, IN_TALK_CALLBACK, m_talk, [&](TalkCallBack function, void* user) {
        return function(m_handle, frame.pu8Data, frame.u32Length, LowWord(frame.s64Time), HighWord(frame.s64Time),
                        user);
    });
}

uint32_t CCallbackHub::CallbacksOfThisThread() const
{
    const std::scoped_lock lock(m_lock);
    uint32_t kinds = IN_NO_CALLBACK;
    for (const Call& call : m_calls)
        if (call.thread == std::this_thread::get_id())
            kinds |= call.kind;
    return kinds;
}

std::vector<CCallbackHub::Event>::iterator CCallbackHub::OldestOwnEvent()
{
    return std::ranges::find(m_events, std::this_thread::get_id(), &Event::thread);
}

bool CCallbackHub::OtherThreadIsAhead()
{
    if (OldestOwnEvent() != m_events.begin())
        return true;
    // A state callback on another thread is let finish, unless it has called the player and waits here itself: then
    // its thread's next event is later than this one. A callback of this thread is never waited for.
    return std::ranges::any_of(m_calls, [this](const Call& call) {
        return call.kind == IN_STATE_CALLBACK && call.thread != std::this_thread::get_id() &&
               std::ranges::find(m_waiting, call.thread) == m_waiting.end();
    });
}

} // namespace zt
