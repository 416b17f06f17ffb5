#pragma once

#include "ParameterRows.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Host positions of the parameters, from their rows.
namespace mur::ids
{

inline constexpr int versionHint = 1;

inline constexpr int numParameters = parameterCount();
inline constexpr int numNoteGains = parameterRowOf ("noteGain").count;          // "noteGain0" (Breath) .. "noteGain50"
inline constexpr int numAccentParams = parameterRowOf ("beatPulseGain").count; // "beatPulseGain1" .. "beatPulseGain16"

// A parameter's host position, from its row, worked out while compiling.
consteval int position (std::string_view id) { return parameterPosition (id); }

// The host positions the code names most.
namespace pos
{
    inline constexpr int noteGain0 = position ("noteGain"), leakRate = position ("leakRate"),
                         recurrenceScale = position ("recurrenceScale"), feedbackScale = position ("feedbackScale"),
                         noiseAmount = position ("noiseAmount"), hiddenSize = position ("hiddenSize"),
                         activationGain = position ("activationGain"), biasGain = position ("biasGain"),
                         softmaxGain = position ("softmaxGain"), pulseTimeShift = position ("pulseTimeShift"),
                         pulseGain = position ("pulseGain"), repeatGain = position ("repeatGain"),
                         neighborGain = position ("neighborGain"), gatePercentage = position ("gatePercentage"),
                         holdMode = position ("holdMode"), beatRate = position ("beatRate"),
                         controlInput0 = position ("controlInput0"), controlInput1 = position ("controlInput1"),
                         bypassNoteGains = position ("bypassNoteGains"), darkPaletteBias = position ("darkPaletteBias"),
                         lightPaletteBias = position ("lightPaletteBias"), numSteps = position ("numSteps"),
                         pulseTimeShiftStep = position ("pulseTimeShiftStep"), beatPulseGain1 = position ("beatPulseGain"),
                         octaveRange = position ("octaveRange"), swing = position ("swing"),
                         accentDynamics = position ("accentDynamics"), fixedVelocity = position ("fixedVelocity"),
                         phraseLock = position ("phraseLock"), lockBars = position ("lockBars");
} // namespace pos

static_assert (pos::leakRate == 51 && pos::beatPulseGain1 == 73 && pos::octaveRange == 89 && pos::lockBars == 94,
               "host positions never move");

// The ID at a host position, and the IDs of the two families ("noteGain3",
// "beatPulseGain12"); the texts themselves live in the parameter table.
const juce::String& at (int position);
inline const juce::String& noteGain (int index)      { return at (pos::noteGain0 + index); }
inline const juce::String& beatPulseGain (int index) { return at (pos::beatPulseGain1 + index - 1); }

inline juce::ParameterID versioned (const juce::String& id) { return { id, versionHint }; }

// All IDs in host order, as the parameter table lists them.
const juce::StringArray& all();

} // namespace mur::ids
