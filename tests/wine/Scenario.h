#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What the Linux and the Windows builds are both asked to play, so that their
// outputs can be compared byte for byte: a C-E-G chord at 120 BPM on a
// playing transport from ppq 0, 44.1 kHz, 512-sample blocks, eight seconds.
namespace mur::scenario
{

struct TransportAt120 final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setPpqPosition (ppq);
        info.setIsPlaying (true);
        return info;
    }

    double ppq = 0.0;
};

// Breath, Random, Rate and Capacity away from their defaults.
inline void changeParameters (juce::AudioPluginInstance& instance)
{
    const auto& parameters = instance.getParameters();
    parameters[0]->setValueNotifyingHost (0.3f);
    parameters[58]->setValueNotifyingHost (0.45f);
    parameters[65]->setValueNotifyingHost (7.0f / 12.0f);
    parameters[55]->setValueNotifyingHost (0.5f);
}

// A block's MIDI as lines of "SAMPLE BYTE BYTE...", from `position` on.
inline void appendLines (juce::String& lines, juce::int64 position, const juce::MidiBuffer& midi)
{
    for (const auto metadata : midi)
    {
        lines << juce::String (position + metadata.samplePosition);
        for (int i = 0; i < metadata.numBytes; ++i)
            lines << " " << juce::String (static_cast<int> (metadata.data[i]));
        lines << "\n";
    }
}

// One line per output MIDI message: its sample, then its bytes in decimal.
inline juce::String playChord (juce::AudioPluginInstance& instance)
{
    TransportAt120 playHead;
    instance.setPlayHead (&playHead);
    instance.prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    juce::String lines;

    for (juce::int64 position = 0; position < 44100 * 8; position += 512)
    {
        midi.clear();
        if (position == 0)
            for (auto note : { 60, 64, 67 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);

        playHead.ppq = static_cast<double> (position) / 44100.0 * 2.0;
        instance.processBlock (audio, midi);

        appendLines (lines, position, midi);
    }

    instance.releaseResources();
    instance.setPlayHead (nullptr);
    return lines;
}

// The host's own bypass, as a DAW's bypass button switches it: C-E-G held
// on channel 2 from ppq 0, 44.1 kHz, 512-sample blocks. The bypass comes at
// block 44 and lasts to block 120, and the keys are let go inside it at
// block 60; the chord is held again from block 200, bypassed from block 240
// to 280 with the keys still down, and let go at block 320. Eight seconds in
// all. One line per output message, as playChord writes them.
namespace bypass
{
inline constexpr int blockSize = 512;
inline constexpr int on = 44, keysUp = 60, off = 120, secondChord = 200, secondOn = 240, secondOff = 280, secondKeysUp = 320;
inline constexpr int blocks = 690;
} // namespace bypass

inline juce::String playBypass (juce::AudioPluginInstance& instance)
{
    TransportAt120 playHead;
    instance.setPlayHead (&playHead);
    instance.prepareToPlay (44100.0, bypass::blockSize);
    auto* bypassParameter = instance.getBypassParameter();
    if (bypassParameter == nullptr)
        return "no bypass parameter";

    juce::AudioBuffer<float> audio (2, bypass::blockSize);
    juce::MidiBuffer midi;
    juce::String lines;

    for (int block = 0; block < bypass::blocks; ++block)
    {
        midi.clear();
        for (auto note : { 60, 64, 67 })
        {
            if (block == 0 || block == bypass::secondChord)
                midi.addEvent (juce::MidiMessage::noteOn (2, note, static_cast<juce::uint8> (100)), 0);
            if (block == bypass::keysUp || block == bypass::secondKeysUp)
                midi.addEvent (juce::MidiMessage::noteOff (2, note), 100);
        }

        // A parameter set between two blocks reaches the plug-in with the next.
        if (block == bypass::on || block == bypass::secondOn)
            bypassParameter->setValueNotifyingHost (1.0f);
        if (block == bypass::off || block == bypass::secondOff)
            bypassParameter->setValueNotifyingHost (0.0f);

        const auto position = static_cast<juce::int64> (block) * bypass::blockSize;
        playHead.ppq = static_cast<double> (position) / 44100.0 * 2.0;
        instance.processBlock (audio, midi);

        appendLines (lines, position, midi);
    }

    instance.releaseResources();
    instance.setPlayHead (nullptr);
    return lines;
}

} // namespace mur::scenario
