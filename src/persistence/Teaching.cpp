#include "Teaching.h"

#include "processor/ParameterLayout.h"

namespace mur
{
namespace
{
// What was taught before and after, as one step of the undo history. A
// teaching fits its clip when it is first performed, and keeps the fit for
// a redo.
class TaughtChange final : public juce::UndoableAction
{
public:
    TaughtChange (Settings& s, Settings::Taught was, Settings::Taught becomes)
        : settings (s), before (std::move (was)), after (std::move (becomes))
    {
    }

    bool perform() override
    {
        if (after.isTaught() && after.fit.classes.empty())
        {
            if (! settings.teach (after.clip))
                return false;
            after = settings.getTaught();
            return true;
        }
        settings.setTaught (after);
        return true;
    }

    bool undo() override
    {
        settings.setTaught (before);
        return true;
    }

    int getSizeInUnits() override
    {
        return static_cast<int> (sizeof (*this) + 4 * (before.fit.weights.size() + after.fit.weights.size())
                                 + 16 * (before.clip.steps.size() + after.clip.steps.size()));
    }

private:
    Settings& settings;
    Settings::Taught before, after;
};
} // namespace

Teaching::Teaching (Settings& s, UndoHistory& h, juce::UndoManager& m)
    : settings (s), history (h), undoManager (m)
{
}

Teaching::Outcome Teaching::teach (const juce::File& file, bool raiseCapacity, teaching::ClipChoice choice)
{
    choice.currentRate = settings.getMirrors().rateIndex;
    return teach (teaching::readClip (file, choice), raiseCapacity);
}

Teaching::Outcome Teaching::teach (const teaching::ClipSteps& steps, bool raiseCapacity)
{
    Outcome outcome;
    if (! steps.ok())
    {
        outcome.error = steps.error;
        return outcome;
    }

    const UndoHistory::ScopedUserAction action (history);
    const auto& mirrors = settings.getMirrors();
    const auto before = settings.getTaught();

    if (raiseCapacity && mirrors.hiddenSize < learningCapacity)
    {
        outcome.notes.add ("Capacity raised from " + juce::String (mirrors.hiddenSize.get()) + " to " + juce::String (learningCapacity));
        settings.setHiddenSize (learningCapacity);
    }
    else if (mirrors.hiddenSize < learningCapacity)
    {
        outcome.notes.add ("Capacity kept at " + juce::String (mirrors.hiddenSize.get()) + " (at " + juce::String (learningCapacity)
                           + " the network remembers more of the clip)");
    }
    if (steps.octaves > mirrors.whole (ids::pos::octaveRange))
    {
        outcome.notes.add ("Octaves raised to " + juce::String (steps.octaves) + " to cover the clip");
        settings.setOctaveRange (steps.octaves);
    }
    if (steps.hasRests && ! isRestEnabled (settings.getNoteGain (0)))
    {
        outcome.notes.add ("Breath set to 0.5 so that the clip's rests play");
        settings.setNoteGain (0, 0.5f);
    }
    if (steps.rateIndex != mirrors.rateIndex)
    {
        outcome.notes.add ("Rate set to " + rateChoices()[steps.rateIndex] + ", the clip's grid");
        settings.setBeatRate (steps.rateIndex);
    }

    if (! undoManager.perform (new TaughtChange (settings, before, { steps.clip, {} })))
    {
        undoManager.undoCurrentTransactionOnly();
        outcome.error = "The clip gave nothing to learn.";
        outcome.notes.clear();
    }
    return outcome;
}

void Teaching::forget()
{
    const auto before = settings.getTaught();
    if (! before.isTaught())
        return;

    const UndoHistory::ScopedUserAction action (history);
    undoManager.perform (new TaughtChange (settings, before, {}));
}

juce::String Teaching::markText (const Settings::Taught& taught)
{
    if (! taught.isTaught())
        return {};
    return "Taught: " + juce::String (taught.clip.name) + ", " + juce::String (static_cast<int> (taught.clip.steps.size())) + " steps";
}

} // namespace mur
