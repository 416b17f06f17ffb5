#pragma once

#include "engine/Relaxed.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace mur
{

// A kept phrase: one choice per step, a slot (0 up) or a rest or nothing,
// and how many bars it was taken from.
namespace phrase
{
inline constexpr std::int16_t rest = -1, nothing = -2;
// Eight bars of 1/96 in 16/4 fit.
inline constexpr int maxSteps = 4096;
inline constexpr int maxBars = 8;
} // namespace phrase

struct Phrase
{
    std::array<std::int16_t, phrase::maxSteps> steps {};
    int length = 0, bars = 0;

    bool isEmpty() const noexcept { return length <= 0; }
};

// Where a kept phrase crosses threads, in both directions, counted like a
// sequence lock so that no reader takes half of one: the audio thread
// publishes the phrase it plays (a save reads it), a load offers one (the
// audio thread takes it at a block start). Nothing here allocates on the
// audio thread or waits for it.
class PhraseExchange
{
public:
    // Audio thread.
    void publish (const Phrase& kept) noexcept;
    // A phrase a load offered since `seen` (which it then moves on), or
    // false: none new, or one being written right now (the next block asks
    // again).
    bool takeOffer (Phrase& into, std::uint32_t& seen) const noexcept;

    // Message thread (or a host's): what plays now, and a phrase to play
    // (an empty one stops none; it is what a document without one offers).
    void readPublished (std::vector<std::int16_t>& steps, int& bars) const;
    void offer (const std::vector<std::int16_t>& steps, int bars);

private:
    struct Slot
    {
        std::array<Relaxed<std::int16_t>, phrase::maxSteps> steps {};
        Relaxed<int> length = 0, bars = 0;
        std::atomic<std::uint32_t> sequence { 0 }; // odd while written
    };

    static void write (Slot&, const std::int16_t* steps, int length, int bars) noexcept;

    Slot published, offered;
};

// Lock on the audio thread: it keeps what played, bar by bar, and when Lock
// goes on takes the last whole bars (or waits until there are enough) and
// plays them again, looping, from the next bar line. It works in steps: a
// Rate change keeps the phrase step by step.
class PhraseLock
{
public:
    // Where a step falls: its bar (counted from the grid's origin) and
    // whether it is the first step of that bar.
    struct Place
    {
        std::int64_t bar = 0;
        bool barStart = false;
        int stepInBar = 0; // the step's place in its bar, counted in steps
    };

    // Called for every step before it plays: what the phrase wants this step
    // to play, or `followNetwork`.
    static constexpr int followNetwork = -1000;
    int plan (Place place, bool lockOn, int lockBars) noexcept;
    // What the step played (a slot, phrase::rest or phrase::nothing).
    void played (int choice) noexcept;

    // A phrase from a restored project: it plays from the next bar line.
    void adopt (const Phrase& restored) noexcept;
    // Lock switched off: the kept phrase goes at once, steps or not.
    void release() noexcept;

    bool isPlaying() const noexcept { return mode == Mode::playing; }
    bool isWaiting() const noexcept { return mode == Mode::collecting || mode == Mode::toBarLine; }
    const Phrase& getKept() const noexcept { return kept; }
    // Changes whenever the kept phrase does (to publish it once).
    std::uint32_t getGeneration() const noexcept { return generation; }

private:
    enum class Mode
    {
        off,
        collecting, // fewer whole bars played than the phrase needs
        toBarLine,  // kept, starting at the next bar line
        playing
    };

    struct Step
    {
        std::int64_t bar = 0;
        std::int16_t choice = phrase::nothing;
        bool barStart = false;
    };

    void engage (Place place, int lockBars) noexcept;
    bool keepBars (std::int64_t first, std::int64_t end, int bars) noexcept;
    void startPlaying() noexcept;

    std::array<Step, phrase::maxSteps> history {};
    size_t head = 0, count = 0;
    std::int64_t lastBar = 0, wholeBarsFrom = 0;
    bool haveWholeBars = false, stepOpen = false, pendingBarStart = false;

    Phrase kept;
    Mode mode = Mode::off;
    bool wasOn = false;
    int engagedBars = 0, loopStep = 0;
    std::uint32_t generation = 0;
};

} // namespace mur
