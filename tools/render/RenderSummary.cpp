/*
 * Condenses a finished render into a summary and formats it as text or as JSON. `pairNotes`
 * matches note-ons with note-offs into timed spans, for both the held input and the played
 * arpeggio. `analyseSteps` then lays a grid of steps over the time the keys are held and records
 * the pitch played at each step. It also records each step's accent gain, the chords as held, the
 * slot notes each chord expands to, and which slot each step played. `describe` and `toJson`
 * report the same figures, computing run, repeat and period statistics from the step pitches when
 * called, so `analyseSteps` must run before either of them.
 */
#include "Renderer.h"
#include "StepStatistics.h"
#include "processor/AccentGains.h"
#include "processor/NoteSlots.h"

#include <map>

namespace mur::render
{
namespace
{
// A period of zero or less means no repeat was found.
juce::String periodText (int period)
{
    return period > 0 ? juce::String (period) + " steps" : juce::String ("none within the render");
}
} // namespace

// Each note-on opens an entry, and the next note-off with the same key closes it. The key keeps
// channels apart: channel 2, note 60 gives 2 * 128 + 60 = 316. A second note-on of the same key
// repoints the key to the newer entry.
std::vector<PlottedNote> pairNotes (const std::vector<std::pair<double, juce::MidiMessage>>& events, const std::vector<std::int64_t>& samples)
{
    std::vector<PlottedNote> notes;
    std::map<int, size_t> sounding;
    for (size_t i = 0; i < events.size(); ++i)
    {
        const auto& [quarter, message] = events[i];
        const auto key = message.getChannel() * 128 + message.getNoteNumber();
        if (message.isNoteOn())
        {
            sounding[key] = notes.size();
            // The end starts equal to the start until a note-off arrives. The sample comes from
            // the parallel vector by index, or is 0 when that vector is shorter or empty.
            notes.push_back ({ quarter, quarter, message.getNoteNumber(), message.getVelocity(), i < samples.size() ? samples[i] : 0 });
        }
        else if (message.isNoteOff())
        {
            // A note-off with no open note-on for its key is ignored.
            if (auto it = sounding.find (key); it != sounding.end())
            {
                notes[it->second].end = quarter;
                sounding.erase (it);
            }
        }
    }
    // Notes still open after the last event end at that event's time.
    for (const auto& [key, index] : sounding)
        notes[index].end = events.empty() ? notes[index].start : events.back().first;
    return notes;
}

// Needs `held` and `played` already filled, and reads the rate, step count, accent start and
// octave range from the processor's current settings.
void analyseSteps (RenderSummary& summary, const ArpAudioProcessor& processor)
{
    const auto& mirrors = processor.getSettings().getMirrors();
    const auto rate = mirrors.rateIndex.get();
    const auto q = quarterNotesPerStep (rate);
    summary.quartersPerStep = q;
    if (summary.held.empty())
        return;

    // Finds the span from the earliest held start to the latest held end.
    auto firstHeld = summary.held.front().start, lastHeld = summary.held.front().end;
    for (const auto& n : summary.held)
    {
        firstHeld = std::min (firstHeld, n.start);
        lastHeld = std::max (lastHeld, n.end);
    }
    // Step indices run from the first boundary at or after the first press to the last step that
    // begins before the last release. The small epsilon keeps a time sitting exactly on a boundary
    // from rounding up. With q = 0.25, a press at 1.0 gives step 4, a press at 1.1 gives ceil(4.4)
    // = 5, and a release at 8.0 gives a last step of 32 - 1 = 31.
    const auto firstStep = static_cast<std::int64_t> (std::ceil (firstHeld / q - 1.0e-6));
    const auto lastStep = static_cast<std::int64_t> (std::ceil (lastHeld / q - 1.0e-6)) - 1;
    // Holding 1.05 to 1.2 with q = 0.25 gives steps 5 to 4, which leaves no whole step, so nothing
    // is analysed.
    if (lastStep < firstStep)
        return;

    summary.firstStepQuarter = static_cast<double> (firstStep) * q;
    // -1 marks a step where nothing was played.
    summary.stepPitches.assign (static_cast<size_t> (lastStep - firstStep + 1), -1);
    for (const auto& n : summary.played)
    {
        // A swung step sounds up to half a step late: it belongs to the step before.
        const auto step = static_cast<std::int64_t> (std::floor (n.start / q + 1.0e-6)) - firstStep;
        // Played notes outside the held grid are dropped, and a later note in the same step
        // overwrites an earlier one.
        if (step >= 0 && step < static_cast<std::int64_t> (summary.stepPitches.size()))
            summary.stepPitches[static_cast<size_t> (step)] = n.pitch;
    }

    const auto numSteps = mirrors.numSteps.get();
    const auto startStep = mirrors.pulseTimeShiftStep.get();
    for (size_t i = 0; i < summary.stepPitches.size(); ++i)
    {
        // A negative pattern index gets an accent gain of 0.
        const auto pattern = hostSyncedAccentStep (summary.firstStepQuarter + static_cast<double> (i) * q, numSteps, startStep, rate);
        summary.stepAccents.push_back (pattern >= 0 ? processor.getSettings().getBeatPulseGain (pattern) : 0.0f);
    }

    // A new chord begins wherever a held note begins.
    std::vector<double> starts;
    // This only skips consecutive duplicates. The sort and the tolerant unique below then remove
    // every start within 1e-6 of another.
    for (const auto& n : summary.held)
        if (starts.empty() || std::abs (starts.back() - n.start) > 1.0e-6)
            starts.push_back (n.start);
    std::sort (starts.begin(), starts.end());
    starts.erase (std::unique (starts.begin(), starts.end(), [] (double a, double b) { return std::abs (a - b) < 1.0e-6; }), starts.end());

    for (size_t c = 0; c < starts.size(); ++c)
    {
        RenderSummary::Chord chord;
        for (const auto& n : summary.held)
            if (n.start <= starts[c] + 1.0e-6 && n.end > starts[c] + 1.0e-6)
                chord.pitches.push_back (n.pitch);
        // Pitches are sorted and de-duplicated before slot expansion, so doubled keys yield one
        // slot each.
        std::sort (chord.pitches.begin(), chord.pitches.end());
        chord.pitches.erase (std::unique (chord.pitches.begin(), chord.pitches.end()), chord.pitches.end());
        std::vector<HeldNote> keys;
        for (auto pitch : chord.pitches)
            keys.push_back ({ pitch, 100 });
        NoteSlots slots;
        // `slotPitches` lists, in slot order, the note each slot plays for this chord under the
        // current octave range setting.
        expandSlots (keys, static_cast<int> (keys.size()), mirrors.whole (ids::pos::octaveRange), slots);
        for (int s = 0; s < slots.size(); ++s)
            chord.slotPitches.push_back (slots[s].note);
        // The chord covers the steps from the first boundary at or after its start up to the first
        // boundary at or after the next chord's start. The last chord runs through `lastStep`.
        // With q = 0.5, chords at 0.0 and 2.0 give steps 0 to 3 for the first chord.
        const auto from = std::max<std::int64_t> (firstStep, static_cast<std::int64_t> (std::ceil (starts[c] / q - 1.0e-6)));
        const auto to = c + 1 < starts.size() ? static_cast<std::int64_t> (std::ceil (starts[c + 1] / q - 1.0e-6)) : lastStep + 1;
        chord.firstStep = static_cast<int> (from - firstStep);
        chord.numSteps = static_cast<int> (std::max<std::int64_t> (0, to - from));
        // Chords that cover no step, or that hold no pitch, are not kept.
        if (chord.numSteps > 0 && ! chord.pitches.empty())
            summary.chords.push_back (std::move (chord));
    }

    // The lock setting is clamped to 0..3, giving 1, 2, 4 or 8 bars, and the result is 0 when
    // phrase lock is off.
    summary.lockBars = mirrors.on (ids::pos::phraseLock) ? 1 << juce::jlimit (0, 3, mirrors.whole (ids::pos::lockBars)) : 0;
    summary.stepSlots.assign (summary.stepPitches.size(), -1);
    // Each step takes the index of the first slot whose note matches the pitch played. Steps stay
    // -1 when they rest or when the pitch is not among the chord's slots.
    for (const auto& chord : summary.chords)
        for (int i = chord.firstStep; i < chord.firstStep + chord.numSteps && i < static_cast<int> (summary.stepSlots.size()); ++i)
        {
            const auto found = std::find (chord.slotPitches.begin(), chord.slotPitches.end(), summary.stepPitches[static_cast<size_t> (i)]);
            if (found != chord.slotPitches.end())
                summary.stepSlots[static_cast<size_t> (i)] = static_cast<int> (found - chord.slotPitches.begin());
        }
}
// Builds aligned "label: value" lines. The preset, skipped, taught and lock lines appear only when
// they have content.
juce::String RenderSummary::describe() const
{
    juce::String text;
    if (presetName.isNotEmpty())
        text << "preset:     " << presetName << "\n";
    for (const auto& line : taught)
        text << (line == taught[0] ? "taught:     " : "            ") << line << "\n";
    text << "tempo:      " << juce::String (tempoBpm, 2) << " BPM" << (tempoChanges ? " at the start (the file's tempo map is followed)" : "")
         << ", " << numerator << "/" << denominator << "\n"
         << "duration:   " << juce::String (seconds, 2) << " s (" << juce::String (quarters, 2) << " quarter notes)\n"
         << "steps:      " << steps << " (" << notes << " notes, " << rests << " rests";
    if (skipped > 0)
        text << ", " << skipped << " skipped while a note still sounded";
    text << ")\n"
         << "per slot:  ";
    // Only slots up to `slotsUsed` are listed, numbered from 1.
    for (int s = 0; s < slotsUsed; ++s)
        text << " " << (s + 1) << ":" << perSlot[static_cast<size_t> (s)];
    text << "\n"
         << "pitches:    " << distinctPitches (stepPitches) << " distinct; longest run of one pitch " << longestRun (stepPitches) << "; "
         << juce::String (100.0 * repeatShare (stepPitches), 1) << " % of steps repeat the previous pitch\n"
         << "repeats:    " << periodText (shortestPeriod (stepPitches)) << "\n";
    if (lockBars > 0)
        text << "lock:       " << lockBars << (lockBars == 1 ? " bar" : " bars") << "; the slots played repeat every "
             << periodText (shortestPeriod (stepSlots)) << "\n";
    return text;
}

// Reports the figures `describe` shows, plus the raw step pitches. Absent periods become JSON
// null.
juce::String RenderSummary::toJson() const
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("preset", presetName);
    if (! taught.isEmpty())
        object->setProperty ("taught", taught.joinIntoString ("; "));
    object->setProperty ("tempoBpm", tempoBpm);
    object->setProperty ("tempoChanges", tempoChanges);
    object->setProperty ("timeSignature", juce::String (numerator) + "/" + juce::String (denominator));
    object->setProperty ("seconds", seconds);
    object->setProperty ("quarterNotes", quarters);
    object->setProperty ("heldChordNotes", static_cast<juce::int64> (heldChordNotes));
    object->setProperty ("steps", static_cast<juce::int64> (steps));
    object->setProperty ("notes", static_cast<juce::int64> (notes));
    object->setProperty ("rests", static_cast<juce::int64> (rests));
    object->setProperty ("skipped", static_cast<juce::int64> (skipped));
    juce::Array<juce::var> slots;
    for (int s = 0; s < slotsUsed; ++s)
        slots.add (static_cast<juce::int64> (perSlot[static_cast<size_t> (s)]));
    object->setProperty ("perSlot", slots);
    object->setProperty ("distinctPitches", distinctPitches (stepPitches));
    object->setProperty ("longestRun", longestRun (stepPitches));
    object->setProperty ("repeatShare", repeatShare (stepPitches));
    const auto period = shortestPeriod (stepPitches);
    object->setProperty ("period", period > 0 ? juce::var (period) : juce::var());
    juce::Array<juce::var> pitches;
    for (auto p : stepPitches)
        pitches.add (p);
    object->setProperty ("stepPitches", pitches);
    if (lockBars > 0)
    {
        // The lock object is added only when phrase lock is on. Releasing the pointer hands the
        // object to the reference-counted `var`.
        auto lock = std::make_unique<juce::DynamicObject>();
        lock->setProperty ("bars", lockBars);
        const auto repeat = shortestPeriod (stepSlots);
        lock->setProperty ("slotPeriod", repeat > 0 ? juce::var (repeat) : juce::var());
        object->setProperty ("lock", juce::var (lock.release()));
    }
    return juce::JSON::toString (juce::var (object.release()), true);
}

} // namespace mur::render
