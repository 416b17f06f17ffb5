#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The Standalone's MIDI output box, in JUCE's audio and MIDI settings: while
// the port the musician chose is away it shows that port, "Loop Cable (not
// connected)", instead of an empty box that looks as if nothing were chosen.
// Choosing that entry again changes nothing; any other choice is JUCE's.
namespace mur::standalone
{

inline constexpr int awayItemId = 0x4d5552;

// The box JUCE labels "MIDI Output:" anywhere inside `root`, or none.
inline juce::ComboBox* findMidiOutputBox (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText().startsWith ("MIDI Output"))
            if (auto* box = dynamic_cast<juce::ComboBox*> (label->getAttachedComponent()))
                return box;
        if (auto* found = findMidiOutputBox (*child))
            return found;
    }
    return nullptr;
}

inline void showAwayOutput (juce::ComboBox& box, const juce::String& portName)
{
    if (portName.isEmpty() || (box.getSelectedId() != 0 && box.getSelectedId() != awayItemId))
        return;

    const auto text = portName + " (not connected)";
    if (box.indexOfItemId (awayItemId) < 0)
        box.addItem (text, awayItemId);
    else
        box.changeItemText (awayItemId, text);
    box.setSelectedId (awayItemId, juce::dontSendNotification);

    // JUCE's own handler would take the entry for a port to open.
    if (! box.getProperties()["murKeepsAway"])
    {
        box.getProperties().set ("murKeepsAway", true);
        box.onChange = [&box, chosen = box.onChange]
        {
            if (box.getSelectedId() != awayItemId && chosen != nullptr)
                chosen();
        };
    }
}

} // namespace mur::standalone
