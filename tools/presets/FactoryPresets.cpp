#include "FactoryPresets.h"

#include "persistence/MidiClipFile.h"

namespace mur::presets
{

const std::vector<FactoryPreset>& factoryPresets()
{
    // Rates: 3 = 1/32, 4 = 1/24, 5 = 1/16, 6 = 1/12, 7 = 1/8, 9 = 1/4. "Random"
    // (softmaxGain) is low in all but Greedy Loop: the network's preference
    // leads, chance keeps it from settling into a short loop.
    static const std::vector<FactoryPreset> list {
        { "Glass Steps", 2,
          { { "beatRate", 5 }, { "hiddenSize", 12 }, { "softmaxGain", 1.5f }, { "repeatGain", 0.2f }, { "neighborGain", 0.7f },
            { "leakRate", 0.6f }, { "gatePercentage", 55 } },
          { 1.0f, -0.3f, 0.4f, -0.3f, 0.7f, -0.3f, 0.2f, -0.6f } },
        { "Slow Bloom", 28,
          { { "beatRate", 7 }, { "hiddenSize", 24 }, { "softmaxGain", 1.2f }, { "repeatGain", 0.2f }, { "noteGain0", 0.1f },
            { "leakRate", 0.3f }, { "gatePercentage", 95 } },
          { 1.0f, 0.0f, 0.3f, 0.0f } },
        { "Nervous Thirty-Seconds", 1,
          { { "beatRate", 3 }, { "hiddenSize", 40 }, { "softmaxGain", 1.0f }, { "repeatGain", 0.1f }, { "noiseAmount", 0.3f },
            { "recurrenceScale", 2.5f }, { "gatePercentage", 30 } },
          { 1.0f, 0.3f, -0.3f, 0.6f, -0.6f, 0.3f, -1.0f, 0.9f, 0.1f, -0.2f, 0.4f, -0.8f } },
        { "Rest Stop", 2,
          { { "beatRate", 5 }, { "hiddenSize", 12 }, { "softmaxGain", 1.2f }, { "noteGain0", 0.55f }, { "repeatGain", 0.2f },
            { "gatePercentage", 40 } },
          { 1.0f, -1.0f, -1.0f, 0.5f, 1.0f, -1.0f, 0.5f, -1.0f } },
        { "Walking Bass", 748,
          { { "beatRate", 7 }, { "hiddenSize", 8 }, { "softmaxGain", 1.5f }, { "neighborGain", 0.6f }, { "repeatGain", 0.15f },
            { "noteGain1", 0.8f }, { "noteGain2", 0.65f }, { "noteGain3", 0.4f }, { "noteGain4", 0.3f },
            { "gatePercentage", 85 }, { "activationGain", 1.8f } },
          { 1.0f, 0.2f, 0.6f, 0.2f } },
        { "Triplet Drift", 4,
          { { "beatRate", 6 }, { "hiddenSize", 16 }, { "softmaxGain", 1.5f }, { "repeatGain", 0.2f }, { "leakRate", 0.55f },
            { "pulseGain", 0.7f } },
          { 1.0f, -0.4f, 0.3f }, 1 },
        { "Echo Chamber", 13,
          { { "beatRate", 5 }, { "hiddenSize", 32 }, { "softmaxGain", 2 }, { "repeatGain", 0.2f }, { "leakRate", 0.2f },
            { "recurrenceScale", 4.0f }, { "feedbackScale", 2.0f }, { "gatePercentage", 60 } },
          { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "Greedy Loop", 808,
          { { "beatRate", 5 }, { "hiddenSize", 5 }, { "softmaxGain", 2000 }, { "repeatGain", 0.7f }, { "biasGain", 2.5f } },
          { 1.0f, 0.0f, 0.0f, 0.0f }, 0, true },
        { "Wide Leaps", 3,
          { { "beatRate", 4 }, { "hiddenSize", 20 }, { "softmaxGain", 1.2f }, { "neighborGain", 0.0f }, { "repeatGain", 0.1f },
            { "controlInput0", 0.8f }, { "controlInput1", -0.6f }, { "gatePercentage", 55 } },
          { 1.0f, -0.7f, 0.4f, -0.7f, 0.9f, -0.2f } },
        { "High Sparkle", 6,
          { { "beatRate", 3 }, { "hiddenSize", 16 }, { "softmaxGain", 1.5f }, { "repeatGain", 0.15f },
            { "noteGain1", 0.3f }, { "noteGain2", 0.4f }, { "noteGain3", 0.6f }, { "noteGain4", 0.75f }, { "gatePercentage", 25 } },
          { 1.0f, 0.2f, 0.5f, 0.2f, 0.8f, 0.2f, 0.5f, -0.5f } },
        { "Offbeat Pulse", 1,
          { { "beatRate", 5 }, { "hiddenSize", 10 }, { "softmaxGain", 1.5f }, { "repeatGain", 0.2f }, { "noteGain0", 0.52f },
            { "gatePercentage", 35 } },
          { -0.6f, 1.0f, -0.6f, 0.8f, -0.6f, 1.0f, 0.4f, -1.0f } },
        { "Quarter Hymn", 145,
          { { "beatRate", 9 }, { "hiddenSize", 16 }, { "softmaxGain", 1.2f }, { "repeatGain", 0.2f }, { "leakRate", 0.4f },
            { "gatePercentage", 100 } },
          { 1.0f, 0.4f, 0.7f, 0.4f } },
        // The held chord over two and three octaves: register from the range
        // itself, not from note gains.
        { "Octave Stairs", 2,
          { { "beatRate", 4 }, { "hiddenSize", 20 }, { "softmaxGain", 1.4f }, { "repeatGain", 0.15f }, { "neighborGain", 0.7f },
            { "octaveRange", 2 }, { "gatePercentage", 50 } },
          { 1.0f, -0.3f, 0.5f, -0.3f, 0.8f, -0.3f, 0.3f, -0.6f } },
        { "Three Floors", 12,
          { { "beatRate", 3 }, { "hiddenSize", 36 }, { "softmaxGain", 1.0f }, { "repeatGain", 0.15f }, { "neighborGain", 0.0f },
            { "octaveRange", 3 }, { "gatePercentage", 50 } },
          { 1.0f, -0.3f, 0.5f, -0.3f, 0.8f, -0.3f, 0.3f, -0.6f } },
        // The groove: swing, accents heard in velocity, a fixed velocity.
        { "Swung Sixteenths", 3,
          { { "beatRate", 5 }, { "hiddenSize", 14 }, { "softmaxGain", 1.5f }, { "repeatGain", 0.2f }, { "neighborGain", 0.6f },
            { "leakRate", 0.6f }, { "gatePercentage", 60 }, { "swing", 62 }, { "accentDynamics", 70 } },
          { 1.0f, -0.5f, 0.3f, -0.5f, 0.7f, -0.5f, 0.3f, -0.8f } },
        { "Triplet Shuffle", 4,
          { { "beatRate", 7 }, { "hiddenSize", 18 }, { "softmaxGain", 1.3f }, { "repeatGain", 0.2f }, { "leakRate", 0.45f },
            { "gatePercentage", 80 }, { "swing", 66.7f }, { "accentDynamics", 50 } },
          { 1.0f, -0.6f, 0.5f, -0.6f } },
        { "Even Hands", 8,
          { { "beatRate", 5 }, { "hiddenSize", 12 }, { "softmaxGain", 1.4f }, { "repeatGain", 0.2f }, { "noteGain0", 0.35f },
            { "gatePercentage", 45 }, { "swing", 56 }, { "accentDynamics", 100 }, { "fixedVelocity", 88 } },
          { 1.0f, -0.8f, 0.2f, -0.8f, 0.6f, -0.8f, 0.2f, 0.4f } },
        // Taught a clip each: the network plays its style over any chord.
        { "Rise and Fall", 21,
          { { "beatRate", 5 }, { "hiddenSize", 50 }, { "octaveRange", 2 }, { "gatePercentage", 60 } },
          { 1.0f, -0.4f, 0.2f, -0.4f }, 0, false, { 16, 6, { 0, 1, 2, 3, 4, 5, 4, 3, 2, 1 } } },
        { "Broken Thirds", 34,
          { { "beatRate", 5 }, { "hiddenSize", 50 }, { "octaveRange", 2 }, { "gatePercentage", 50 }, { "accentDynamics", 40 } },
          { 1.0f, -0.5f, 0.3f, -0.5f }, 0, false, { 16, 6, { 0, 2, 1, 3, 2, 4, 3, 5, 4, 2, 3, 1, 2, 0, 1, -1 } } },
        { "Rolling Triplets", 55,
          { { "beatRate", 6 }, { "hiddenSize", 50 }, { "octaveRange", 2 }, { "gatePercentage", 70 } },
          { 1.0f, -0.3f, -0.3f }, 0, false, { 12, 6, { 0, 1, 2, 3, 4, 5, 2, 3, 4, 5, 0, 1 } } },
    };

    return list;
}

TaughtClip TaughtPattern::clip (const char* name) const
{
    TaughtClip result { name, stepsPerBar, {} };
    for (int i = 0; i < 8 * stepsPerBar; ++i)
        result.steps.push_back ({ i / stepsPerBar, i % stepsPerBar, slots, cycle[static_cast<size_t> (i) % cycle.size()] });
    return result;
}

void apply (const FactoryPreset& preset, ArpAudioProcessor& processor)
{
    processor.getSettings().reseed (preset.seed);

    for (const auto& [id, value] : preset.parameters)
        if (auto* parameter = processor.getParameterTree().getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));

    const auto steps = static_cast<int> (preset.accents.size());
    processor.getSettings().setNumSteps (steps);
    processor.getSettings().ensureBeatPulseGainCount (steps);
    for (int i = 0; i < steps; ++i)
        processor.getSettings().setBeatPulseGain (i, preset.accents[static_cast<size_t> (i)]);
    processor.getSettings().setStartStep (preset.startStep);

    // Taught last, on the network and settings it will play with.
    if (! preset.taught.cycle.empty())
    {
        auto& settings = processor.getSettings();
        const auto clip = preset.taught.clip (preset.name);
        if (std::find (preset.taught.cycle.begin(), preset.taught.cycle.end(), -1) != preset.taught.cycle.end())
            settings.setNoteGain (0, 0.5f);
        settings.teach (clip);
    }
}

juce::Array<juce::File> writeAll (const juce::File& folder)
{
    juce::Array<juce::File> written;
    folder.createDirectory();

    for (const auto& preset : factoryPresets())
    {
        ArpAudioProcessor processor;
        apply (preset, processor);
        const auto file = folder.getChildFile (juce::String (preset.name) + PresetLibrary::extension);
        processor.getPresets().savePreset (file);
        if (file.existsAsFile())
            written.add (file);
    }

    return written;
}

juce::Array<juce::File> writeTaughtClips (const juce::File& folder)
{
    juce::Array<juce::File> written;
    folder.createDirectory();
    const std::vector<std::vector<int>> chords { { 60, 64, 67 }, { 57, 60, 64 }, { 53, 57, 60 }, { 55, 59, 62 } };

    for (const auto& preset : factoryPresets())
    {
        if (preset.taught.cycle.empty())
            continue;

        const auto clip = preset.taught.clip (preset.name);
        const auto quarters = 4.0 / clip.stepsPerBar;
        midifile::Clip file;
        file.trackName = preset.name;
        file.tempos.push_back ({ 0.0, 120.0 });
        for (size_t i = 0; i < clip.steps.size(); ++i)
        {
            const auto& step = clip.steps[i];
            if (step.slot < 0)
                continue;
            const auto& chord = chords[static_cast<size_t> (step.bar / 2) % chords.size()];
            const auto octaves = step.slot / static_cast<int> (chord.size());
            const auto pitch = chord[static_cast<size_t> (step.slot) % chord.size()] + 12 * octaves;
            const auto start = static_cast<double> (i) * quarters;
            file.events.emplace_back (start, juce::MidiMessage::noteOn (1, pitch, static_cast<juce::uint8> (96)));
            file.events.emplace_back (start + quarters * 0.8, juce::MidiMessage::noteOff (1, pitch));
        }
        file.endQuarters = static_cast<double> (clip.steps.size()) * quarters;

        const auto target = folder.getChildFile (juce::String (preset.name) + ".mid");
        if (midifile::write (midifile::toMidiFile (file), target).wasOk())
            written.add (target);
    }

    return written;
}

} // namespace mur::presets
