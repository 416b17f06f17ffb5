#include "PhraseLock.h"

#include <algorithm>
#include <thread>

namespace mur
{

void PhraseExchange::write (Slot& slot, const std::int16_t* steps, int length, int bars) noexcept
{
    length = std::clamp (length, 0, phrase::maxSteps);
    slot.sequence.fetch_add (1, std::memory_order_acq_rel);
    for (int i = 0; i < length; ++i)
        slot.steps[static_cast<size_t> (i)] = steps[i];
    slot.length = length;
    slot.bars = bars;
    slot.sequence.fetch_add (1, std::memory_order_release);
}

void PhraseExchange::publish (const Phrase& kept) noexcept
{
    write (published, kept.steps.data(), kept.length, kept.bars);
}

bool PhraseExchange::takeOffer (Phrase& into, std::uint32_t& seen) const noexcept
{
    const auto before = offered.sequence.load (std::memory_order_acquire);
    if (before == seen || (before & 1u) != 0)
        return false;

    into.length = std::clamp (offered.length.get(), 0, phrase::maxSteps);
    into.bars = offered.bars;
    for (int i = 0; i < into.length; ++i)
        into.steps[static_cast<size_t> (i)] = offered.steps[static_cast<size_t> (i)];

    std::atomic_thread_fence (std::memory_order_acquire);
    if (offered.sequence.load (std::memory_order_relaxed) != before)
        return false;

    seen = before;
    return true;
}

void PhraseExchange::readPublished (std::vector<std::int16_t>& steps, int& bars) const
{
    for (;;)
    {
        const auto before = published.sequence.load (std::memory_order_acquire);
        if ((before & 1u) == 0)
        {
            steps.resize (static_cast<size_t> (std::clamp (published.length.get(), 0, phrase::maxSteps)));
            for (size_t i = 0; i < steps.size(); ++i)
                steps[i] = published.steps[i];
            bars = published.bars;

            std::atomic_thread_fence (std::memory_order_acquire);
            if (published.sequence.load (std::memory_order_relaxed) == before)
                return;
        }
        std::this_thread::yield();
    }
}

void PhraseExchange::offer (const std::vector<std::int16_t>& steps, int bars)
{
    write (offered, steps.data(), static_cast<int> (steps.size()), bars);
}

//==============================================================================
int PhraseLock::plan (Place place, bool lockOn, int lockBars) noexcept
{
    // A step in the same bar as the last one or the next continues what was
    // played; anything else (the arpeggio stopped and started again, a
    // locate, a loop back) starts the count of whole bars over, and a phrase
    // that plays starts again at the next bar line.
    if (count > 0 && (place.bar < lastBar || place.bar > lastBar + 1))
    {
        count = 0;
        haveWholeBars = false;
        if (mode == Mode::playing)
            mode = Mode::toBarLine;
    }
    lastBar = place.bar;
    stepOpen = true;
    pendingBarStart = place.barStart;

    if (! haveWholeBars && place.barStart)
    {
        haveWholeBars = true;
        wholeBarsFrom = place.bar;
    }

    if (! lockOn)
    {
        release();
        return followNetwork;
    }

    if (! wasOn || lockBars != engagedBars)
    {
        wasOn = true;
        engage (place, lockBars);
    }
    else if (mode == Mode::collecting && place.barStart && haveWholeBars && place.bar - wholeBarsFrom >= lockBars
             && keepBars (place.bar - lockBars, place.bar, lockBars))
    {
        startPlaying();
    }
    else if (mode == Mode::toBarLine && place.barStart)
    {
        startPlaying();
    }

    if (mode == Mode::playing && ! kept.isEmpty())
        return kept.steps[static_cast<size_t> (loopStep++ % kept.length)];
    return followNetwork;
}

void PhraseLock::played (int choice) noexcept
{
    if (! stepOpen)
        return;
    stepOpen = false;

    history[(head + count) % history.size()] = { lastBar, static_cast<std::int16_t> (std::clamp (choice, -2, 127)), pendingBarStart };
    if (count < history.size())
        ++count;
    else
        head = (head + 1) % history.size();
}

void PhraseLock::engage (Place place, int lockBars) noexcept
{
    // The bars before this one are whole; this one is under way, so the
    // phrase begins at the next bar line (or at once, if this step is one).
    engagedBars = lockBars;
    if (haveWholeBars && place.bar - wholeBarsFrom >= lockBars && keepBars (place.bar - lockBars, place.bar, lockBars))
    {
        if (place.barStart)
            startPlaying();
        else
            mode = Mode::toBarLine;
        return;
    }

    mode = Mode::collecting;
    if (! kept.isEmpty())
    {
        kept.length = 0;
        ++generation;
    }
}

bool PhraseLock::keepBars (std::int64_t first, std::int64_t end, int bars) noexcept
{
    int length = 0;
    bool begun = false;
    for (size_t i = 0; i < count; ++i)
    {
        const auto& step = history[(head + i) % history.size()];
        if (step.bar < first || step.bar >= end)
            continue;
        // The kept bars must start on their first step, not part way in.
        if (! begun && (step.bar != first || ! step.barStart))
            return false;
        begun = true;
        kept.steps[static_cast<size_t> (length++)] = step.choice;
    }

    if (length == 0)
        return false;
    kept.length = length;
    kept.bars = bars;
    ++generation;
    return true;
}

void PhraseLock::startPlaying() noexcept
{
    mode = Mode::playing;
    loopStep = 0;
}

void PhraseLock::release() noexcept
{
    if (mode != Mode::off || ! kept.isEmpty())
    {
        mode = Mode::off;
        kept.length = 0;
        ++generation;
    }
    wasOn = false;
}

void PhraseLock::adopt (const Phrase& restored) noexcept
{
    kept.length = std::clamp (restored.length, 0, phrase::maxSteps);
    kept.bars = restored.bars;
    std::copy_n (restored.steps.begin(), kept.length, kept.steps.begin());
    ++generation;

    // A project saved with a phrase plays it from the next bar line; one
    // saved without takes its phrase afresh when Lock is on.
    wasOn = ! kept.isEmpty();
    engagedBars = kept.bars;
    mode = kept.isEmpty() ? Mode::off : Mode::toBarLine;
}

} // namespace mur
