#pragma once

#include <cstdint>
#include <vector>

// Whoever answers at the other end of the simulated line: it hears our keys and adds its own sound.
class LineFarEnd
{
public:
    struct HeardKey
    {
        char key = 0;
        std::int64_t at = 0;  // where its tone starts, in line samples
    };

    virtual ~LineFarEnd() = default;

    // While true the line produces its audio even when nothing records it, so the far end keeps time.
    virtual bool active() const = 0;
    // The stretch [start, start + count) of the line: the keys whose tones start in it, in order, then
    // the samples (our tones so far) to which the far end adds its sound. Returns where in the stretch
    // the far end hung up, in line samples; -1 when it did not.
    virtual std::int64_t process(std::int64_t start, std::int16_t* samples, int count,
                                 const std::vector<HeardKey>& keys) = 0;
};
