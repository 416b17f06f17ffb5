#pragma once

#include "engine/TaughtReadout.h"

#include <juce_audio_basics/juce_audio_basics.h>

// A standard MIDI file read as steps to teach: the line one note per step on
// the clip's own grid, each note a slot of the chord held at that step,
// spread over as many octaves as the line covers.
//
// Parts are the file's tracks, split by channel where a track holds several
// (drums, channel 10, are never one). The line is the part with the most
// short notes (a beat or less) unless one is named; the chords come from a
// part whose notes sound together for a beat or more, or else from the
// pitches the line itself plays in each bar. The grid is the most common
// spacing between the line's onsets among 1/32, 1/16 and 1/8 (straight or
// triplet) and 1/4; where two are equally common, the current Rate's if it is
// one of them, else the finer. Stacked notes play their highest; notes
// outside the chord play its nearest tone.
namespace mur::teaching
{

inline constexpr juce::int64 largestClipBytes = 4 * 1024 * 1024;

struct ClipChoice
{
    int linePart = -1;   // 1-based, as `partNames` lists them; -1 chooses
    int chordsPart = -1; // 1-based; -1 chooses, 0 reads chords from the line
    int currentRate = 5; // the Rate index that settles an ambiguous grid
};

struct ClipSteps
{
    juce::String error; // empty when the clip can be taught
    TaughtClip clip;
    int octaves = 1;    // the range the line covers (at most 4)
    int rateIndex = 5;  // the clip's grid as a Rate
    bool hasRests = false;
    int linePart = 0, chordsPart = 0; // 1-based; chordsPart 0: from the line
    juce::StringArray partNames;

    bool ok() const noexcept { return error.isEmpty(); }
};

ClipSteps readClip (const juce::MidiFile& file, const juce::String& name, const ClipChoice& choice);
// Reads at most `largestClipBytes`; a file that is not a standard MIDI file
// is refused as damaged.
ClipSteps readClip (const juce::File& file, const ClipChoice& choice);
ClipSteps readClip (const juce::MemoryBlock& bytes, const juce::String& name, const ClipChoice& choice);

} // namespace mur::teaching
