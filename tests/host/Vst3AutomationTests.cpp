#include "BuiltVst3.h"

#include <gtest/gtest.h>

#include <map>

// The settings that move steps and notes (Swing, Rate, Length, Octaves,
// Lock, and a whole project restored) turned between blocks while an
// arpeggio plays, through the built
// VST3, at block sizes from 1 to 4096: no pitch starts again before it has
// ended, nothing is left sounding, and where nothing moves the output is the
// one every earlier version played.
namespace mur
{
namespace
{

struct Transport final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setPpqPosition (ppq);
        info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
        info.setIsPlaying (true);
        return info;
    }

    double ppq = 0.0;
};

class TurnedSession
{
public:
    // The parameters a session turns, with the normalised values each may take.
    static constexpr const char* turned[] = { "Swing", "Rate", "Length %", "Octaves", "Lock", "Lock bars" };

    TurnedSession (juce::AudioPluginInstance& p, int seed, bool turning) : instance (p), random (seed), moving (turning)
    {
        for (auto* parameter : instance.getParameters())
            for (const auto* name : turned)
                if (parameter->getName (64) == name)
                    parameters[name] = parameter;
        instance.setPlayHead (&transport);
        instance.prepareToPlay (sampleRate, 4096);
        audio.setSize (2, 4096);

        // A project to restore in the middle of playing: every turned
        // setting elsewhere.
        for (auto& [name, parameter] : parameters)
            parameter->setValueNotifyingHost (random.nextFloat());
        instance.getStateInformation (saved);
        for (auto& [name, parameter] : parameters)
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
    }

    ~TurnedSession() { instance.setPlayHead (nullptr); }

    // A setting held for the whole session.
    void hold (const char* name, float normalised) { parameters[name]->setValueNotifyingHost (normalised); }

    void play (double seconds)
    {
        for (std::int64_t end = now + static_cast<std::int64_t> (seconds * sampleRate); now < end;)
        {
            if (moving && random.nextInt (4) == 0)
                turnSomething();
            block (blockSize());
        }
    }

    // Every key up, then the longest gate runs out.
    void finish()
    {
        moving = false;
        for (const auto note : keys)
            pending.push_back (juce::MidiMessage::noteOff (2, note));
        keys.clear();
        for (const auto end = now + static_cast<std::int64_t> (5.0 * sampleRate); now < end;)
            block (1024);
    }

    std::vector<juce::String> problems;
    std::map<int, std::int64_t> sounding; // pitch -> where its note began
    std::uint64_t digest = 1469598103934665603ull;
    int noteOns = 0, turns = 0;

private:
    int blockSize()
    {
        switch (random.nextInt (8))
        {
            case 0:  return random.nextInt ({ 1, 17 });
            case 1:  return 4096;
            default: return random.nextInt ({ 32, 1025 });
        }
    }

    void turnSomething()
    {
        ++turns;
        if (random.nextInt (40) == 0)
        {
            instance.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
            return;
        }
        const auto* name = turned[random.nextInt (6)];
        // Swing as a hand turns it: a little either way; the others jump.
        auto* parameter = parameters[name];
        const auto value = std::string_view (name) == "Swing" ? juce::jlimit (0.0f, 1.0f, parameter->getValue() + (random.nextFloat() - 0.5f) * 0.3f)
                                                             : random.nextFloat();
        parameter->setValueNotifyingHost (value);
    }

    void block (int size)
    {
        midi.clear();
        for (const auto& m : pending)
            midi.addEvent (m, 0);
        pending.clear();
        if (now == 0)
            for (int note : { 60, 64, 67 })
                midi.addEvent (juce::MidiMessage::noteOn (2, note, static_cast<juce::uint8> (100)), 0);
        else if (moving && random.nextInt (200) == 0)
        {
            // A new chord of three or four keys.
            const auto root = random.nextInt ({ 48, 60 });
            for (const auto note : keys)
                midi.addEvent (juce::MidiMessage::noteOff (2, note), 0);
            keys = { root, root + 4, root + 7 };
            if (random.nextBool())
                keys.push_back (root + 11);
            for (const auto note : keys)
                midi.addEvent (juce::MidiMessage::noteOn (2, note, static_cast<juce::uint8> (90)), 0);
        }

        audio.setSize (2, size, false, false, true);
        transport.ppq = static_cast<double> (now) / sampleRate * 2.0;
        instance.processBlock (audio, midi);

        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();
            if (! message.isNoteOnOrOff() || message.getChannel() != 1)
                continue;

            const auto at = now + metadata.samplePosition;
            for (int i = 0; i < message.getRawDataSize(); ++i)
                digest = (digest ^ message.getRawData()[i]) * 1099511628211ull;
            digest = (digest ^ static_cast<std::uint64_t> (at)) * 1099511628211ull;

            const auto note = message.getNoteNumber();
            if (message.isNoteOn())
            {
                ++noteOns;
                if (sounding.count (note) != 0)
                    problems.push_back ("pitch " + juce::String (note) + " started again at " + juce::String (at)
                                        + " while its note from " + juce::String (sounding[note]) + " sounded");
                sounding[note] = at;
            }
            else if (sounding.erase (note) == 0)
            {
                problems.push_back ("a note-off for silent pitch " + juce::String (note) + " at " + juce::String (at));
            }
        }
        now += size;
    }

    juce::AudioPluginInstance& instance;
    juce::Random random;
    bool moving;
    std::map<std::string_view, juce::AudioProcessorParameter*> parameters;
    Transport transport;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    juce::MemoryBlock saved;
    std::vector<int> keys { 60, 64, 67 };
    std::vector<juce::MidiMessage> pending;
    double sampleRate = 48000.0;
    std::int64_t now = 0;
};

TEST (Vst3Automation, WhateverMovesBetweenStepsNoPitchStartsAgainBeforeItEnds)
{
    for (int seed : { 31, 32, 33 })
    {
        auto instance = host::loadBuiltVst3 (48000.0, 4096);
        ASSERT_NE (instance, nullptr);
        TurnedSession session (*instance, seed, true);
        session.hold ("Length %", 0.9f); // long gates: a late step's note reaches the next one
        session.play (40.0);
        session.finish();

        EXPECT_GT (session.noteOns, 250) << "seed " << seed;
        EXPECT_GT (session.turns, 500) << "seed " << seed;
        for (const auto& p : session.problems)
            ADD_FAILURE() << "seed " << seed << ": " << p;
        for (const auto& [note, since] : session.sounding)
            ADD_FAILURE() << "seed " << seed << ": pitch " << note << " still sounds, since " << since;
        instance->releaseResources();
    }
}

TEST (Vst3Automation, AtOneSettingTheOutputIsTheOneEarlierVersionsPlayed)
{
    // Digests of what the build before this change played at these settings
    // (gates short enough that no pitch ever started again while it sounded).
    struct Held
    {
        float swing, rate, length, octaves, lock;
        std::uint64_t digest;
    };
    const Held sessions[] = {
        { 0.0f, 5.0f / 12.0f, 0.5f, 0.0f, 0.0f, 0xa8fa30dc1abdb00full },
        { 0.34f, 5.0f / 12.0f, 0.45f, 1.0f / 3.0f, 0.0f, 0xea4bfd305c52721bull },
        { 0.67f, 7.0f / 12.0f, 0.3f, 0.0f, 1.0f, 0x4e3ba9915acbb937ull },
        { 1.0f, 3.0f / 12.0f, 0.2f, 1.0f, 0.0f, 0x64486303d5658577ull },
    };

    for (const auto& held : sessions)
    {
        auto instance = host::loadBuiltVst3 (48000.0, 4096);
        ASSERT_NE (instance, nullptr);
        TurnedSession session (*instance, 41, false);
        session.hold ("Swing", held.swing);
        session.hold ("Rate", held.rate);
        session.hold ("Length %", held.length);
        session.hold ("Octaves", held.octaves);
        session.hold ("Lock", held.lock);
        session.play (20.0);
        session.finish();

        if (std::getenv ("MUR_PRINT_DIGESTS") != nullptr)
            std::cout << "digest 0x" << std::hex << session.digest << std::dec << "ull\n";
        EXPECT_EQ (session.digest, held.digest) << "swing " << held.swing << ", length " << held.length;
        EXPECT_TRUE (session.problems.empty());
        EXPECT_TRUE (session.sounding.empty());
        instance->releaseResources();
    }
}

} // namespace
} // namespace mur
