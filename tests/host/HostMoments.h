#pragma once

#include "Scenario.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <vector>

// Reading what a hosted plug-in sent: the lines the scenarios write, parsed
// back, and what the bypass scenario must show.
namespace mur::moments
{

struct Message
{
    juce::int64 sample = 0;
    int status = 0, data1 = 0, data2 = 0;

    bool isNoteOn() const noexcept { return (status & 0xf0) == 0x90 && data2 > 0; }
    bool isNoteOff() const noexcept { return (status & 0xf0) == 0x80 || ((status & 0xf0) == 0x90 && data2 == 0); }
    int channel() const noexcept { return (status & 0x0f) + 1; }
};

inline std::vector<Message> parse (const juce::String& lines)
{
    std::vector<Message> messages;
    for (const auto& line : juce::StringArray::fromLines (lines))
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", {});
        if (fields.size() == 4)
            messages.push_back ({ fields[0].getLargeIntValue(), fields[1].getIntValue(), fields[2].getIntValue(), fields[3].getIntValue() });
    }
    return messages;
}

// The arpeggio's notes (channel 1) that sound just before `sample`.
inline std::map<int, juce::int64> soundingBefore (const std::vector<Message>& messages, juce::int64 sample)
{
    std::map<int, juce::int64> sounding;
    for (const auto& m : messages)
    {
        if (m.sample >= sample || m.channel() != 1)
            continue;
        if (m.isNoteOn())
            sounding[m.data1] = m.sample;
        else if (m.isNoteOff())
            sounding.erase (m.data1);
    }
    return sounding;
}

inline int arpeggioNoteOnsIn (const std::vector<Message>& messages, juce::int64 from, juce::int64 to)
{
    int count = 0;
    for (const auto& m : messages)
        count += m.channel() == 1 && m.isNoteOn() && m.sample >= from && m.sample < to ? 1 : 0;
    return count;
}

// What the bypass scenario must show: the note sounding when a bypass
// starts ends at its first sample; nothing plays while bypassed; keys let go
// inside a bypass stay let go after it, and keys held through one play on;
// the keys pass through only while bypassed; nothing is left sounding.
inline void expectBypassScenarioPlaysCleanly (const juce::String& lines)
{
    namespace b = scenario::bypass;
    const auto messages = parse (lines);
    const auto at = [] (int block) { return static_cast<juce::int64> (block) * b::blockSize; };

    for (const auto start : { b::on, b::secondOn })
    {
        const auto sounding = soundingBefore (messages, at (start));
        EXPECT_FALSE (sounding.empty()) << "a note should sound as the bypass at block " << start << " begins";
        for (const auto& entry : soundingBefore (messages, at (start) + 1))
            ADD_FAILURE() << "note " << entry.first << " still sounds at the bypass's first sample (block " << start << ")";
    }

    EXPECT_EQ (arpeggioNoteOnsIn (messages, at (b::on), at (b::secondChord)), 0) << "played after the keys were let go in a bypass";
    EXPECT_GT (arpeggioNoteOnsIn (messages, at (b::secondChord), at (b::secondOn)), 0);
    EXPECT_EQ (arpeggioNoteOnsIn (messages, at (b::secondOn), at (b::secondOff)), 0) << "played while bypassed";
    EXPECT_GT (arpeggioNoteOnsIn (messages, at (b::secondOff), at (b::secondKeysUp)), 0) << "held keys silent after a bypass";
    EXPECT_EQ (arpeggioNoteOnsIn (messages, at (b::secondKeysUp) + 100, at (b::blocks)), 0);

    // The keys (channel 2) reach the instrument only while MUR is bypassed.
    std::vector<juce::int64> passed;
    for (const auto& m : messages)
        if (m.channel() == 2)
            passed.push_back (m.sample);
    EXPECT_EQ (passed, std::vector<juce::int64> (3, at (b::keysUp) + 100));

    std::map<int, int> open;
    for (const auto& m : messages)
    {
        if (m.channel() != 1)
            continue;
        if (m.isNoteOn())
            ++open[m.data1];
        else if (m.isNoteOff() && open.erase (m.data1) == 0)
            ADD_FAILURE() << "a note-off for silent note " << m.data1 << " at " << m.sample;
    }
    EXPECT_TRUE (open.empty()) << open.size() << " notes still sound at the end";
}

} // namespace mur::moments
