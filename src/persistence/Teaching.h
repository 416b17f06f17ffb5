#pragma once

#include "TeachingClip.h"
#include "UndoHistory.h"
#include "processor/Settings.h"

namespace mur
{

// Teaching the network a MIDI clip and forgetting it, as the user does it:
// each is one undo step (and one host gesture on each parameter it moves).
// Teaching also sets what the clip needs to play as it was: Octaves raised
// to cover its range, Breath above its "no rests" threshold when it rests,
// the Rate of its grid, and Capacity 50 when asked (the network then
// remembers more of the clip). A clip that cannot be taught changes nothing.
// Message thread only.
class Teaching
{
public:
    Teaching (Settings& settings, UndoHistory& history, juce::UndoManager& undoManager);

    struct Outcome
    {
        juce::String error;      // empty when taught
        juce::StringArray notes; // what else changed, in words
        bool ok() const noexcept { return error.isEmpty(); }
    };

    Outcome teach (const juce::File& file, bool raiseCapacity, teaching::ClipChoice choice = {});
    Outcome teach (const teaching::ClipSteps& steps, bool raiseCapacity);
    void forget();

    // "Taught: clip name, N steps", or empty when nothing is taught.
    static juce::String markText (const Settings::Taught& taught);

    // Capacity teaching asks for, and whether a clip this size is worth it.
    static constexpr int learningCapacity = 50;

private:
    Settings& settings;
    UndoHistory& history;
    juce::UndoManager& undoManager;

    JUCE_DECLARE_NON_COPYABLE (Teaching)
};

} // namespace mur
