#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Standard MIDI files composed for the teaching tests: parts of notes in
// quarter notes, each its own track.
namespace mur::test
{

struct ClipNote
{
    double start = 0.0, length = 0.25;
    int pitch = 60;
};

struct ClipPart
{
    int channel = 1;
    std::vector<ClipNote> notes;
};

inline juce::MemoryBlock midiFileOf (const std::vector<ClipPart>& parts, int numerator = 4, int denominator = 4)
{
    constexpr int ppq = 480;
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ppq);
    for (size_t p = 0; p < parts.size(); ++p)
    {
        juce::MidiMessageSequence track;
        if (p == 0)
            track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (numerator, denominator));
        for (const auto& n : parts[p].notes)
        {
            track.addEvent (juce::MidiMessage::noteOn (parts[p].channel, n.pitch, static_cast<juce::uint8> (100)), n.start * ppq);
            track.addEvent (juce::MidiMessage::noteOff (parts[p].channel, n.pitch), (n.start + n.length) * ppq - 1);
        }
        track.updateMatchedPairs();
        file.addTrack (track);
    }
    juce::MemoryOutputStream out;
    file.writeTo (out);
    return out.getMemoryBlock();
}

// A line over `bars` bars, a note every `step` quarters from `pattern`
// (a pitch, or -1 for a rest).
inline ClipPart lineOf (int bars, double step, double bar, const std::function<int (int index)>& pattern, int channel = 1)
{
    ClipPart part { channel, {} };
    const auto count = static_cast<int> (std::lround (bars * bar / step));
    for (int i = 0; i < count; ++i)
        if (const auto pitch = pattern (i); pitch >= 0)
            part.notes.push_back ({ i * step, step * 0.9, pitch });
    return part;
}

// Held chords, one per bar in turn.
inline ClipPart chordsOf (int bars, double bar, const std::vector<std::vector<int>>& chords, int channel = 2)
{
    ClipPart part { channel, {} };
    for (int b = 0; b < bars; ++b)
        for (auto pitch : chords[static_cast<size_t> (b) % chords.size()])
            part.notes.push_back ({ b * bar, bar, pitch });
    return part;
}

} // namespace mur::test
