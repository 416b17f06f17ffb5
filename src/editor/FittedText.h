#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mur
{

// A value text laid out whole inside a round control: on one line at the
// height the design gives it when that fits the circle, else a little
// smaller, else on two lines split at a space; never cut short with an
// ellipsis. The design is scaled as a whole, so a text that fits here fits
// at every window size.
struct FittedText
{
    juce::StringArray lines;
    float height = 0.0f;
    bool fits = false;

    // Lays `text` out around the circle's centre.
    static FittedText inCircle (const juce::String& text, float radius, float preferredHeight, float smallestHeight);
    // The same for a box (a pill's label), on one line.
    static FittedText inBox (const juce::String& text, float width, float height, float preferredHeight, float smallestHeight);

    void draw (juce::Graphics&, juce::Point<float> centre) const;
};

} // namespace mur
