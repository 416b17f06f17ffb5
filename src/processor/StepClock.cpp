#include "Playback.h"

#include "StepTiming.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The arpeggiator's clock (host-synced grid and free-running countdown), the
// accent input of each step and the step tick itself.
namespace mur
{
namespace
{
// Ticks one block may hold: far beyond any musical need, and a bound on the
// work a very long idle gap can cause.
constexpr int maxTicksPerBlock = 256;
constexpr size_t maxPendingNoteOffs = 100;
} // namespace

void Playback::startClock()
{
    arpRunning = true;
    freeRunStepCounter = 0;
    freeRunSecondOfPair = false;
    freeRunQuarters = 0.0;
    samplesUntilStep = stepSamples (stepSeconds, sampleRate);
}

PhraseLock::Place Playback::placeOf (int straightPosition)
{
    // Bars are the host's while it plays (from its time signature and bar
    // line), and four quarter notes from the arpeggio's start while running
    // free. A step starts its bar when it lies less than half a step past
    // the bar line.
    const auto stepQuarters = tempoBpm * stepSeconds / 60.0;
    double quarters = 0.0, barLength = 4.0, anchor = 0.0;

    if (blockIsHostSynced)
    {
        quarters = blockStartPpq + static_cast<double> (straightPosition) / sampleRate * tempoBpm / 60.0;
        if (const auto signature = positionInfo.getTimeSignature(); signature && signature->numerator > 0 && signature->denominator > 0)
            barLength = 4.0 * signature->numerator / signature->denominator;
        if (const auto barStart = positionInfo.getPpqPositionOfLastBarStart())
            anchor = std::fmod (*barStart, barLength);
    }
    else
    {
        quarters = freeRunQuarters;
        freeRunQuarters += stepQuarters;
    }

    const auto within = quarters - anchor + 1.0e-6;
    const auto bar = std::floor (within / barLength);
    const auto intoBar = within - bar * barLength;
    return { static_cast<std::int64_t> (bar), intoBar < 0.5 * stepQuarters + 1.0e-6,
             stepQuarters > 0.0 ? static_cast<int> (std::floor (intoBar / stepQuarters + 0.5)) : 0 };
}

double Playback::swingShare() const noexcept
{
    // How much of a pair of steps its second step comes late, as a share of
    // one step: 0 when straight, 0.5 at 75 %.
    return (static_cast<double> (mirrors.real (ids::pos::swing)) / 100.0 - 0.5) * 2.0;
}

//==============================================================================
void Playback::addHostSyncedTicks (int numSamples)
{
    lastBlockWallClockMs = 0.0;

    const double tempo = tempoBpm, rate = sampleRate, length = stepSeconds;

    if (! (tempo > 0.0 && rate > 0.0 && length > 0.0))
        return;

    // The grid is anchored at ppq 0. A grid point sounds at the first whole
    // sample at or after its exact time (allowing a millionth of a sample for
    // rounding in the host's position), and it belongs to the block holding
    // that sample. Starting one grid point early and skipping negative
    // positions keeps a point that falls between two blocks from being lost
    // or played twice, whatever the block size.
    //
    // With swing, every second grid point (odd from ppq 0, so the same at any
    // block size) comes late by a share of a step; the tick carries how late,
    // so that its accent is the one of its straight place.
    const auto p = blockStartPpq;
    const auto stepQuarters = tempo * length / 60.0;
    const auto samplesPerQuarter = (60.0 / tempo) * rate;
    const auto lateQuarters = swingShare() * stepQuarters;
    auto g = stepQuarters * std::floor ((p - 1.0 / samplesPerQuarter) / stepQuarters);
    auto index = std::llround (g / stepQuarters);

    for (int ticks = 0; ticks < maxTicksPerBlock + 2; ++ticks, g += stepQuarters, ++index)
    {
        const auto late = (index & 1) != 0 ? lateQuarters : 0.0;
        const auto s = std::ceil ((g + late - p) * samplesPerQuarter - 1.0e-6);

        if (s >= numSamples)
            break;

        if (s >= 0.0)
            addEvent ({ static_cast<int> (s), EventKind::stepTick, 0, static_cast<int> (std::lround (late * samplesPerQuarter)), 0 });
    }
}

void Playback::addFreeRunningTicks (int numSamples)
{
    const double rate = sampleRate;
    const auto now = wallClockMs != nullptr ? wallClockMs() : juce::Time::getMillisecondCounterHiRes();

    std::int64_t elapsed = numSamples;

    if (lastBlockWallClockMs > 0.0)
    {
        const auto measured = (now - lastBlockWallClockMs) * 0.001 * rate;
        elapsed = measured >= 1.0 && measured < 1.0e15 ? static_cast<std::int64_t> (measured) : numSamples;
    }

    lastBlockWallClockMs = now;

    auto countdown = static_cast<std::int64_t> (samplesUntilStep) - elapsed;

    if (countdown > 0)
    {
        samplesUntilStep = static_cast<std::int32_t> (countdown);
        return;
    }

    // A step shorter than one sample would never let the countdown recover.
    // With swing a pair of steps keeps its length, and its first step takes
    // the larger share of it (at 50 % both take exactly one step).
    const auto stepLength = juce::jmax<std::int64_t> (1, stepSamples (stepSeconds, rate));
    const auto firstOfPair = juce::jmax<std::int64_t> (1, static_cast<std::int64_t> (static_cast<double> (2 * stepLength)
                                                                                    * static_cast<double> (mirrors.real (ids::pos::swing)) / 100.0));
    const auto swung = firstOfPair != stepLength;
    std::int64_t g = 0, interval = 0;

    for (int ticks = 0;; ++ticks)
    {
        if (ticks == maxTicksPerBlock)
        {
            // Skip whatever else fell due without spending time on it (whole
            // pairs when swung, so the next step keeps its place in its pair).
            const auto period = swung ? 2 * stepLength : stepLength;
            countdown += ((-countdown) / period + 1) * period;
            break;
        }

        g = ticks == 0 ? countdown + elapsed : g + interval;
        auto position = elapsed > numSamples ? g * numSamples / elapsed : g;
        position = juce::jlimit<std::int64_t> (0, juce::jmax (0, numSamples - 1), position);
        addEvent ({ static_cast<int> (position), EventKind::stepTick, 0, 0, 0 });

        interval = freeRunSecondOfPair ? juce::jmax<std::int64_t> (1, 2 * stepLength - firstOfPair) : firstOfPair;
        freeRunSecondOfPair = ! freeRunSecondOfPair;
        countdown += interval;

        if (countdown > 0)
            break;
    }

    samplesUntilStep = static_cast<std::int32_t> (juce::jmin<std::int64_t> (countdown, std::numeric_limits<std::int32_t>::max()));
}

//==============================================================================
float Playback::accentInputForStep (int position) const
{
    const int n = mirrors.numSteps, start = mirrors.pulseTimeShiftStep;
    int step;

    if (blockIsHostSynced)
    {
        const auto quarters = blockStartPpq + static_cast<double> (position) / sampleRate * tempoBpm / 60.0;
        step = hostSyncedAccentStep (quarters, n, start, mirrors.rateIndex);

        if (step < 0)
            return 0.0f;
    }
    else
    {
        step = freeRunningAccentStep (freeRunningAccentPosition(), n, start);
    }

    return accentInputFor (beatPulseGains.gainOrFallback (step), mirrors.pulseGain);
}

int Playback::noteVelocity (int keyVelocity, float accentValue) const noexcept
{
    // The base is the key's velocity or the fixed one; the accent (its step's
    // gain times the accent gain, -1 to 1) pushes it up or pulls it down by
    // the Dynamics share.
    const auto base = mirrors.whole (ids::pos::fixedVelocity) > 0 ? mirrors.whole (ids::pos::fixedVelocity) : keyVelocity;
    const auto accent = static_cast<double> (accentValue) / static_cast<double> (accentInputFor (1.0f, 1.0f));
    const auto dynamics = static_cast<double> (mirrors.real (ids::pos::accentDynamics)) / 100.0;
    return juce::jlimit (1, 127, static_cast<int> (std::lround (base * (1.0 + dynamics * accent))));
}

int Playback::freeRunningAccentPosition() const noexcept
{
    const auto n = juce::jmax (1, mirrors.numSteps.get());
    return ((freeRunStepCounter % n) + n) % n;
}

void Playback::advanceFreeRunningAccent()
{
    // Only a step that actually ran moves the free-running pattern on.
    if (blockIsHostSynced)
        return;

    const auto k = freeRunningAccentPosition();
    accentStepForDisplay.store (k, std::memory_order_release);
    freeRunStepCounter = (k + 1) % juce::jmax (1, mirrors.numSteps.get());
}

void Playback::endIfStillSounding (int note, int position)
{
    // A pitch that starts again while it still sounds (the arpeggio's note
    // whose gate reaches past this step, as a late step's may or one made
    // shorter does, or a preview of it) ends first: a synth that gives every
    // note-on a voice would otherwise keep one hanging. Its later note-off,
    // if one was due in this block, then finds nothing to end.
    const auto sounding = [note, position] (const PendingNoteOff& entry) { return entry.note == note && entry.dueSample > position; };
    const auto arpeggio = std::erase_if (pendingNoteOffs, sounding);
    const auto preview = std::erase_if (previewNoteOffs, [note] (const PendingNoteOff& entry) { return entry.note == note; });

    if (arpeggio + preview > 0)
    {
        outputMidi.addEvent (arpeggioNoteOff (note), position);
        if (arpeggio > 0)
            recorder.noteOff (note, position);
    }
}

void Playback::stepTick (int position, int samplesLate)
{
    if (heldNotes.isEmpty())
        return;

    // What Lock wants this step to play, decided for every step so that a
    // kept phrase keeps its place.
    const auto place = placeOf (position - samplesLate);
    const auto planned = phraseLock.plan (place, mirrors.on (ids::pos::phraseLock), 1 << juce::jlimit (0, 3, mirrors.whole (ids::pos::lockBars)));

    const auto skip = [&]
    {
        ++counts.skipped;
        phraseLock.played (phrase::nothing);
        return;
    };

    // A late step's note may still sound when the next one comes, by as much
    // as swing delays it; only more than that holds the step back.
    const auto swingOverlap = static_cast<int> (swingShare() * stepSeconds * sampleRate);
    if (mirrors.gatePercentage < 100.0)
        for (const auto& entry : pendingNoteOffs)
            if (entry.dueSample > position + swingOverlap)
                return skip();

    // Every note that sounds needs room for its note-off; without it the
    // step does not run rather than risk a stuck note.
    if (pendingNoteOffs.size() >= maxPendingNoteOffs)
        return skip();

    expandSlots (heldNotes, mirrors.whole (ids::pos::octaveRange), slots);

    NetworkInputValues values;
    values.numHeld = slots.size();
    values.feedbackScale = mirrors.feedbackScale;
    values.breathGain = noteGains[0];
    values.controlInput0 = mirrors.controlInput0;
    values.controlInput1 = mirrors.controlInput1;
    // Swing moves a step, never its accent.
    values.accentValue = accentInputForStep (position - samplesLate);
    values.stepInBar = place.stepInBar;

    std::array<float, numOutputs> gains;
    for (size_t i = 0; i < gains.size(); ++i)
        gains[i] = noteGains[i];

    SelectionInputs settings;
    settings.noteGains = gains.data();
    settings.repeatGain = mirrors.repeatGain;
    settings.neighborGain = mirrors.neighborGain;
    settings.softmaxGain = mirrors.softmaxGain;

    auto& network = engine.live();
    auto choice = runNetworkStep (network, noteChooser, workspace, values, settings, arpSeed);
    engine.publishLiveState();

    const auto& state = network.getState();
    const auto live = std::clamp (network.getActiveHiddenSize(), 0, std::min (maxHiddenUnits, static_cast<int> (state.size())));
    for (int i = 0; i < live; ++i)
        publishedState[static_cast<size_t> (i)] = state[static_cast<size_t> (i)];
    publishedStateSize = live;
    advanceFreeRunningAccent();

    for (size_t i = 0; i < publishedProbabilities.size(); ++i)
        publishedProbabilities[i] = workspace.probabilities[i];

    const auto gate = static_cast<int> (mirrors.gatePercentage / 100.0 * stepSeconds * sampleRate);
    ++counts.steps;

    // A kept slot plays that slot of the chord held now (wrapping when it
    // has fewer); rests stay rests.
    if (planned != PhraseLock::followNetwork)
        choice = planned >= 0 ? (values.numHeld > 0 ? planned % values.numHeld : -1) : (planned == phrase::rest ? values.numHeld : -1);
    playedChoice = choice;
    phraseLock.played (choice >= 0 && choice < values.numHeld ? static_cast<int> (choice)
                                                             : (choice == values.numHeld ? phrase::rest : phrase::nothing));

    if (choice >= 0 && choice < values.numHeld)
    {
        const auto held = slots[static_cast<int> (choice)];
        const auto velocity = noteVelocity (held.velocity, values.accentValue);
        endIfStillSounding (held.note, position);
        outputMidi.addEvent (juce::MidiMessage::noteOn (1, held.note, static_cast<juce::uint8> (velocity)), position);
        recorder.noteOn (held.note, velocity, position);
        pendingNoteOffs.push_back ({ held.note, position + gate });
        scheduleInThisBlock (EventKind::noteOffDue, held.note, position + gate);
        ++counts.slots[static_cast<size_t> (choice)];

        if (! stepTakenThisBlock)
            stepPublished.store (true, std::memory_order_release);
    }
    else if (choice == values.numHeld)
    {
        pendingNoteOffs.push_back ({ -1, position + gate });
        scheduleInThisBlock (EventKind::noteOffDue, -1, position + gate);
        ++counts.rests;
        stepPublished.store (true, std::memory_order_release);
    }
    else
    {
        ++counts.nothing;
    }

    stepTakenThisBlock = true;
}

} // namespace mur
