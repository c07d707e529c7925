#pragma once

#include <condition_variable>
#include <mutex>

#include "engine/callback_hub.h"
#include "ztplayer/result.h"

namespace zt
{

/// The threads that an operation may join, named by the callback that such a thread can be inside.
enum Joins : uint32_t
{
    JOINS_NOTHING = IN_NO_CALLBACK,
    JOINS_DECODING = IN_DECODE_CALLBACK,
    JOINS_TALK = IN_TALK_CALLBACK,
    JOINS_BOTH = IN_DECODE_CALLBACK | IN_TALK_CALLBACK
};

/// Lets the operations that change a player's state run one at a time, whichever threads they come from.
///
/// A mutex would not do, because an operation may join a thread that is inside a callback and calls the player from
/// there. Such a call is refused with ERR_NOT_ALLOWED instead of waiting for a turn that cannot come, and so is an
/// operation by which the decoding thread would join itself. State events are delivered after the turn has ended, so
/// the state callback is free to do anything.
///
/// m_lock guards the turn and is held only to take it and to give it back.
class COperationGate
{
public:
    explicit COperationGate(CCallbackHub& callbacks) : m_callbacks(callbacks) {}

    template <typename Operation>
    uint32_t Run(Joins joins, Operation operation)
    {
        if (!Enter(joins))
            return ERR_NOT_ALLOWED;
        const Turn turn{*this};
        return operation();
    }

    /// Refuses every later turn. Called during the last one.
    void Close();

private:
    struct Turn
    {
        COperationGate& gate;
        ~Turn() { gate.Leave(); }
    };

    bool Enter(Joins joins);
    void Leave();

    CCallbackHub& m_callbacks;

    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_taken = false;
    bool m_closed = false;
    Joins m_holderJoins = JOINS_NOTHING;
};

} // namespace zt
