#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

// The far end's audio of a call as the box carrying it hears it, apart from our own keys: 8 kHz, 16-bit,
// mono, in pieces each stamped with the line time (ms) at which it ends. A box that carries a call's audio
// offers one (the simulated box its practice line's voice, the SIP line the stack's decoded audio); a box
// that cannot hear the line offers none, and waits that follow the line fall back to fixed times.
class FarEndAudio
{
public:
    using Listener = std::function<void(std::int64_t endMs, const std::int16_t* samples, std::size_t count)>;

    virtual ~FarEndAudio() = default;

    // From now on every piece goes to listener, in order, on whatever thread the box produces it; an
    // empty listener stops it. Pieces come while a call runs, silence included, so the line's time keeps
    // moving.
    virtual void setListener(Listener listener) = 0;
};

// A box's far-end audio handed on from the thread that decodes it: the box delivers each piece, the
// listener set last receives it. Thread-safe; once setListener returns, the listener it replaced is not
// called again.
class FarEndAudioRelay final : public FarEndAudio
{
public:
    void setListener(Listener listener) override;
    void deliver(std::int64_t endMs, const std::int16_t* samples, std::size_t count);

private:
    std::mutex m_mutex;
    Listener m_listener;
};

// The far end's audio of the box opened last; null when it offers none.
FarEndAudio* OpenedBoxFarEndAudio();
