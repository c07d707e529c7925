#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include "platform/sound.h"
#include "support/test_files.h"

namespace zt::test
{

/// A speaker, a microphone and a mixer that do what the test tells them. Any thread may call any member.
class CFakeSound final : public ISoundSystem, public IMixer
{
public:
    struct State
    {
        bool present = true;      ///< False: nothing opens, and open streams fail.
        bool playsAtOnce = false; ///< Every block has been played by the time that the player looks.
        size_t outputsOpened = 0;
        size_t openStreams = 0;
        PcmFormat format;           ///< Of the stream opened last.
        std::deque<Bytes> pending;  ///< Written to the speaker and not yet played.
        std::vector<Bytes> played;  ///< Heard.
        std::deque<uint8_t> spoken; ///< Said into the microphone and not yet read.
        std::map<MixerLine, uint32_t> volumes;

        void PlayBlocks(size_t count)
        {
            for (; count != 0 && !pending.empty(); --count, pending.pop_front())
                played.push_back(pending.front());
        }
    };

    /// Changes the state and tells the open streams.
    void Change(const std::function<void(State&)>& change)
    {
        const std::scoped_lock lock(m_lock);
        change(m_state);
        for (CEvent* activity : m_activities)
            activity->Set();
        m_changed.notify_all();
    }

    State Now()
    {
        const std::scoped_lock lock(m_lock);
        return m_state;
    }

    [[nodiscard]] bool WaitUntil(const std::function<bool(const State&)>& condition)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return condition(m_state); });
    }

    void Speak(const Bytes& pcm)
    {
        Change([&](State& state) { state.spoken.insert(state.spoken.end(), pcm.begin(), pcm.end()); });
    }

    std::unique_ptr<IPcmOutput> OpenOutput(const PcmFormat& format, CEvent& activity) override
    {
        return Now().present ? std::make_unique<COutput>(*this, format, activity) : nullptr;
    }

    std::unique_ptr<IPcmInput> OpenInput(const PcmFormat& format, size_t /*blockBytes*/, CEvent& activity) override
    {
        return Now().present ? std::make_unique<CInput>(*this, format, activity) : nullptr;
    }

    IMixer& Mixer() override { return *this; }
    uint32_t GetVolume(MixerLine line) override { return Now().volumes[line]; }

    void SetVolume(MixerLine line, uint32_t volume) override
    {
        Change([&](State& state) { state.volumes[line] = volume; });
    }

private:
    template <typename Interface>
    class CStream : public Interface
    {
    public:
        CStream(CFakeSound& sound, const PcmFormat& format, CEvent& activity) : m_sound(sound), m_activity(activity)
        {
            Use([&](State& state) {
                state.format = format;
                ++state.openStreams;
                m_sound.m_activities.push_back(&m_activity);
            });
        }

        ~CStream() override
        {
            Use([&](State& state) {
                --state.openStreams;
                std::erase(m_sound.m_activities, &m_activity);
            });
        }

        /// Long enough for a lost wake-up to fail the test.
        std::chrono::milliseconds SleepLimit() override { return std::chrono::hours(1); }

    protected:
        template <typename Action>
        auto Use(Action action)
        {
            const std::scoped_lock lock(m_sound.m_lock);
            m_sound.m_changed.notify_all();
            return action(m_sound.m_state);
        }

    private:
        CFakeSound& m_sound;
        CEvent& m_activity;
    };

    class COutput final : public CStream<IPcmOutput>
    {
    public:
        COutput(CFakeSound& sound, const PcmFormat& format, CEvent& activity) : CStream(sound, format, activity)
        {
            Use([](State& state) { ++state.outputsOpened; });
        }

        ~COutput() override
        {
            Use([](State& state) { state.pending.clear(); });
        }

        bool Write(std::span<const uint8_t> block) override
        {
            return Use([&](State& state) {
                if (block.empty() || state.pending.size() >= kMaxBlocks)
                    std::abort();
                state.pending.emplace_back(block.begin(), block.end());
                return state.present;
            });
        }

        std::optional<size_t> PendingBlocks() override
        {
            return Use([](State& state) {
                state.PlayBlocks(state.playsAtOnce ? kMaxBlocks : 0);
                return state.present ? std::optional(state.pending.size()) : std::nullopt;
            });
        }
    };

    class CInput final : public CStream<IPcmInput>
    {
    public:
        using CStream::CStream;

        Status Read(std::span<uint8_t> block) override
        {
            return Use([&](State& state) {
                if (!state.present)
                    return Status::Failed;
                if (state.spoken.size() < block.size())
                    return Status::NotYet;
                std::copy_n(state.spoken.begin(), block.size(), block.begin());
                state.spoken.erase(state.spoken.begin(), state.spoken.begin() + block.size());
                return Status::Filled;
            });
        }
    };

    std::mutex m_lock;
    std::condition_variable m_changed;
    State m_state;
    std::vector<CEvent*> m_activities;
};

} // namespace zt::test
