#pragma once

#include "plugin/ArpAudioProcessor.h"

namespace mur::presets
{

// A clip a factory preset is taught, composed as slots of a chord: a cycle
// of slots (-1 a rest) repeated over eight bars.
struct TaughtPattern
{
    int stepsPerBar = 16;
    int slots = 6;
    std::vector<int> cycle;

    TaughtClip clip (const char* name) const;
};

// One factory preset: a seed for its network and the settings that make its
// character, and perhaps a clip it was taught. Applied to a fresh processor,
// then saved as a preset file.
struct FactoryPreset
{
    const char* name;
    std::int32_t seed;
    std::vector<std::pair<const char*, float>> parameters; // parameter ID, real value
    std::vector<float> accents;                             // accent gains in [-1, 1], one per step
    int startStep = 0;
    // Built on repetition on purpose: exempt from the variety every other
    // preset keeps (each chord note once per chord, runs of three at most,
    // no loop shorter than eight steps).
    bool repetitive = false;
    TaughtPattern taught {};
};

const std::vector<FactoryPreset>& factoryPresets();

// Puts a factory preset's settings onto a processor.
void apply (const FactoryPreset& preset, ArpAudioProcessor& processor);

// Writes every factory preset into a folder; returns the files written.
juce::Array<juce::File> writeAll (const juce::File& folder);

// Writes the clips the taught factory presets learnt, as a player would
// have played them (over C, A minor, F and G, two bars each, from middle C),
// as standard MIDI files named after their presets; returns the files.
juce::Array<juce::File> writeTaughtClips (const juce::File& folder);

} // namespace mur::presets
