#include "TeachingClip.h"

#include "engine/NetworkGeometry.h"
#include "processor/NoteSlots.h"
#include "processor/StepTiming.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace mur::teaching
{
namespace
{
struct Note
{
    double start = 0.0, end = 0.0; // in quarter notes
    int pitch = 0;
};

struct Part
{
    juce::String name;
    std::vector<Note> notes; // by start
};

// The rates a clip's grid may be: 1/32, 1/24, 1/16, 1/12, 1/8 and 1/4.
constexpr int gridRates[] = { 3, 4, 5, 6, 7, 9 };

std::vector<Part> partsOf (const juce::MidiFile& file)
{
    std::vector<Part> parts;
    const auto ticks = static_cast<double> (file.getTimeFormat());

    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        juce::MidiMessageSequence track (*file.getTrack (t));
        track.updateMatchedPairs();
        juce::String trackName;
        std::map<int, size_t> partOfChannel;

        for (int i = 0; i < track.getNumEvents(); ++i)
        {
            const auto* event = track.getEventPointer (i);
            const auto& m = event->message;
            if (m.isTrackNameEvent() && trackName.isEmpty())
                trackName = m.getTextFromTextMetaEvent().substring (0, 64);
            if (! m.isNoteOn() || m.getChannel() == 10)
                continue;

            const auto start = m.getTimeStamp() / ticks;
            const auto end = event->noteOffObject != nullptr ? event->noteOffObject->message.getTimeStamp() / ticks : start + 0.25;
            auto [where, added] = partOfChannel.try_emplace (m.getChannel(), parts.size());
            if (added)
                parts.push_back ({ {}, {} });
            parts[where->second].notes.push_back ({ start, std::max (end, start + 1.0e-3), m.getNoteNumber() });
        }

        for (auto [channel, index] : partOfChannel)
        {
            auto& part = parts[index];
            part.name = (trackName.isNotEmpty() ? trackName : "Track " + juce::String (t + 1))
                        + (partOfChannel.size() > 1 ? ", channel " + juce::String (channel) : juce::String());
            std::stable_sort (part.notes.begin(), part.notes.end(), [] (auto& a, auto& b) { return a.start < b.start; });
        }
    }

    return parts;
}

int shortNotes (const Part& part)
{
    return static_cast<int> (std::count_if (part.notes.begin(), part.notes.end(), [] (auto& n) { return n.end - n.start <= 1.0 + 1.0e-6; }));
}

// Two or more notes that sound together for a beat or more.
bool soundsChords (const Part& part)
{
    for (size_t i = 0; i < part.notes.size(); ++i)
        for (size_t j = i + 1; j < part.notes.size() && part.notes[j].start < part.notes[i].end; ++j)
            if (std::min (part.notes[i].end, part.notes[j].end) - part.notes[j].start >= 1.0 - 1.0e-6)
                return true;
    return false;
}

// The line's onsets, a note each: the highest of notes starting together.
std::vector<Note> lineOf (const Part& part)
{
    std::vector<Note> line;
    for (const auto& note : part.notes)
    {
        if (! line.empty() && note.start - line.back().start < 1.0e-3)
        {
            if (note.pitch > line.back().pitch)
                line.back() = note;
            continue;
        }
        line.push_back (note);
    }
    return line;
}

// The grid as a Rate index, or -1 when the onsets keep to none.
int gridOf (const std::vector<Note>& line, int currentRate)
{
    std::map<int, int> votes;
    for (size_t i = 1; i < line.size(); ++i)
    {
        const auto d = line[i].start - line[i - 1].start;
        for (const auto rate : gridRates)
        {
            const auto q = quarterNotesPerStep (rate);
            if (std::abs (d - q) <= 0.1 * q)
                ++votes[rate];
        }
    }

    int most = 0;
    for (auto [rate, v] : votes)
        most = std::max (most, v);

    // Among the most common, the current Rate, else the finest.
    int best = -1;
    for (const auto rate : gridRates)
        if (most > 0 && votes[rate] == most && (best < 0 || rate == currentRate))
            best = rate;

    if (best < 0)
        return -1;

    // Most onsets must lie on the grid for it to be the clip's.
    const auto q = quarterNotesPerStep (best);
    const auto onGrid = std::count_if (line.begin(), line.end(), [&] (auto& n)
                                       { return std::abs (n.start / q - std::round (n.start / q)) < 0.25; });
    return onGrid * 10 >= static_cast<long> (line.size()) * 7 ? best : -1;
}

// The chord as sorted pitch classes.
using Chord = std::vector<int>;

Chord chordOf (const std::set<int>& pitches)
{
    std::set<int> classes;
    for (auto p : pitches)
        classes.insert (p % 12);
    return { classes.begin(), classes.end() };
}

// Which slot of `chord` voiced upwards from `base` (the line's lowest
// note, where a player would hold it) a pitch plays: the nearest chord tone
// (the lower on a tie), in its octave.
int slotOf (int pitch, const Chord& chord, int base, int octaves)
{
    std::vector<int> offsets;
    for (auto pc : chord)
        offsets.push_back (((pc - base % 12) % 12 + 12) % 12);
    std::sort (offsets.begin(), offsets.end());

    int bestSlot = 0, bestDistance = 1000;
    for (int octave = 0; octave < octaves; ++octave)
        for (size_t i = 0; i < offsets.size(); ++i)
        {
            const auto distance = std::abs (base + 12 * octave + offsets[i] - pitch);
            if (distance < bestDistance)
            {
                bestDistance = distance;
                bestSlot = octave * static_cast<int> (offsets.size()) + static_cast<int> (i);
            }
        }
    return bestSlot;
}
} // namespace

ClipSteps readClip (const juce::MidiFile& file, const juce::String& name, const ClipChoice& choice)
{
    ClipSteps result;
    result.clip.name = name.substring (0, 64).toStdString();

    if (file.getTimeFormat() <= 0)
        return result.error = "This file counts SMPTE frames, not beats: export the clip with beats.", result;

    const auto parts = partsOf (file);
    for (const auto& part : parts)
        result.partNames.add (part.name);

    if (parts.empty() || std::all_of (parts.begin(), parts.end(), [] (auto& p) { return p.notes.empty(); }))
        return result.error = "This file holds no notes to learn from.", result;

    const auto count = static_cast<int> (parts.size());
    if (choice.linePart > count || choice.chordsPart > count)
        return result.error = "This file has " + juce::String (count) + (count == 1 ? " part" : " parts") + "; there is no part "
                              + juce::String (std::max (choice.linePart, choice.chordsPart)) + ".", result;

    // The chord part first, so that it is never taken for the line.
    int chords = -1;
    if (choice.chordsPart > 0)
        chords = choice.chordsPart - 1;
    else if (choice.chordsPart < 0)
        for (int i = 0; i < count && chords < 0; ++i)
            if (i != choice.linePart - 1 && soundsChords (parts[static_cast<size_t> (i)]))
                chords = i;

    int line = choice.linePart - 1;
    if (line < 0)
        for (int i = 0; i < count; ++i)
            if (i != chords && (line < 0 || shortNotes (parts[static_cast<size_t> (i)]) > shortNotes (parts[static_cast<size_t> (line)])))
                line = i;
    if (line < 0 || line == chords)
    {
        // One part that plays chords is the line itself.
        line = line < 0 ? chords : line;
        chords = -1;
    }

    result.linePart = line + 1;
    result.chordsPart = chords + 1;
    const auto notes = lineOf (parts[static_cast<size_t> (line)]);
    if (notes.empty())
        return result.error = "The part " + parts[static_cast<size_t> (line)].name + " holds no notes.", result;

    const auto rate = gridOf (notes, choice.currentRate);
    if (rate < 0)
        return result.error = "The notes keep to no steady grid (1/32 to 1/4, straight or triplet).", result;

    juce::MidiMessageSequence signatures;
    file.findAllTimeSigEvents (signatures);
    int numerator = 4, denominator = 4;
    for (int i = 0; i < signatures.getNumEvents(); ++i)
        if (signatures.getEventPointer (i)->message.getTimeStamp() <= file.getTimeFormat() * notes.front().start + 1.0)
        {
            signatures.getEventPointer (i)->message.getTimeSignatureInfo (numerator, denominator);
            numerator = std::clamp (numerator, 1, 32);
            denominator = std::clamp (denominator, 1, 32);
        }

    const auto step = quarterNotesPerStep (rate);
    const auto bar = 4.0 * numerator / denominator;
    const auto stepsPerBar = static_cast<int> (std::lround (bar / step));
    if (stepsPerBar < 1 || stepsPerBar > TaughtReadout::maxStepsPerBar || std::abs (stepsPerBar * step - bar) > 1.0e-6)
        return result.error = "A bar of " + juce::String (numerator) + "/" + juce::String (denominator)
                              + " holds no whole number of steps on the clip's grid.", result;

    const auto firstBar = static_cast<int> (std::floor (notes.front().start / bar + 1.0e-6));
    const auto lastBar = static_cast<int> (std::floor (notes.back().start / bar + 1.0e-6));
    if (lastBar - firstBar + 1 < 2)
        return result.error = "The clip is shorter than two bars; teaching needs at least two.", result;
    if ((lastBar - firstBar + 1) * stepsPerBar > 4096)
        return result.error = "The clip is longer than 4096 steps.", result;

    // The chord at each step: the chord part's notes sounding there (or the
    // last it sounded), else the line's own pitches in the step's bar.
    const auto totalSteps = (lastBar - firstBar + 1) * stepsPerBar;
    std::vector<Chord> chordAt (static_cast<size_t> (totalSteps));
    for (int i = 0; i < totalSteps; ++i)
    {
        const auto t = (firstBar * stepsPerBar + i) * step;
        std::set<int> pitches;
        if (chords >= 0)
        {
            for (const auto& n : parts[static_cast<size_t> (chords)].notes)
                if (n.start <= t + 1.0e-6 && n.end > t + 1.0e-6)
                    pitches.insert (n.pitch);
        }
        else
        {
            const auto barStart = std::floor (t / bar + 1.0e-9) * bar;
            for (const auto& n : notes)
                if (n.start >= barStart - 0.5 * step && n.start < barStart + bar - 0.5 * step)
                    pitches.insert (n.pitch);
        }
        chordAt[static_cast<size_t> (i)] = chordOf (pitches);
    }
    // Steps where the chord part is silent keep the chord before, or take the next.
    for (size_t i = 1; i < chordAt.size(); ++i)
        if (chordAt[i].empty())
            chordAt[i] = chordAt[i - 1];
    for (size_t i = chordAt.size() - 1; i-- > 0;)
        if (chordAt[i].empty())
            chordAt[i] = chordAt[i + 1];
    if (chordAt.front().empty())
        return result.error = "The chord part sounds nowhere near the line.", result;

    // Each step's note, if one starts within half a step of it.
    std::vector<int> pitchAt (static_cast<size_t> (totalSteps), -1);
    for (const auto& n : notes)
    {
        const auto i = static_cast<long> (std::lround (n.start / step)) - static_cast<long> (firstBar) * stepsPerBar;
        if (i >= 0 && i < totalSteps)
            pitchAt[static_cast<size_t> (i)] = std::max (pitchAt[static_cast<size_t> (i)], n.pitch);
    }

    // The octaves the line spans from its lowest note.
    int lowest = 127, highest = 0;
    for (auto p : pitchAt)
        if (p >= 0)
        {
            lowest = std::min (lowest, p);
            highest = std::max (highest, p);
        }
    const auto base = lowest;
    result.octaves = std::clamp ((highest - base) / 12 + 1, 1, maxOctaveRange);

    size_t widest = 0;
    for (const auto& c : chordAt)
        widest = std::max (widest, c.size());
    if (static_cast<int> (widest) * result.octaves > maxSlots)
        return result.error = "A chord of " + juce::String (static_cast<int> (widest)) + " notes over " + juce::String (result.octaves)
                              + " octaves needs more than " + juce::String (maxSlots) + " slots.", result;

    result.rateIndex = rate;
    result.clip.stepsPerBar = stepsPerBar;
    for (int i = 0; i < totalSteps; ++i)
    {
        const auto& chord = chordAt[static_cast<size_t> (i)];
        const auto slots = static_cast<int> (chord.size()) * result.octaves;
        const auto pitch = pitchAt[static_cast<size_t> (i)];
        const auto slot = pitch < 0 ? -1 : slotOf (pitch, chord, base, result.octaves);
        result.hasRests = result.hasRests || slot < 0;
        result.clip.steps.push_back ({ i / stepsPerBar, i % stepsPerBar, slots, slot });
    }

    return result;
}

ClipSteps readClip (const juce::MemoryBlock& bytes, const juce::String& name, const ClipChoice& choice)
{
    juce::MemoryInputStream stream (bytes, false);
    juce::MidiFile file;
    if (bytes.getSize() > static_cast<size_t> (largestClipBytes) || ! file.readFrom (stream, true))
    {
        ClipSteps result;
        result.error = "This is not a standard MIDI file, or it is damaged.";
        return result;
    }
    return readClip (file, name, choice);
}

ClipSteps readClip (const juce::File& file, const ClipChoice& choice)
{
    ClipSteps result;
    if (! file.existsAsFile())
        return result.error = "There is no file " + file.getFullPathName() + ".", result;
    if (file.getSize() > largestClipBytes)
        return result.error = "This file is larger than a MIDI clip can be (4 MB).", result;

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return result.error = "The file could not be read.", result;
    return readClip (bytes, file.getFileNameWithoutExtension(), choice);
}

} // namespace mur::teaching
