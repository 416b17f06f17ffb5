#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <tuple>

namespace mur::views
{

// Round dots and rings drawn once into small pictures at the screen's own
// pixel density and then copied: a view that puts dozens of circles on
// every frame pays for a copy of each instead of building and filling its
// outline again. Sizes are kept to a quarter of a pixel and places to whole
// pixels, which the eye cannot tell from the exact shapes.
class Sprites
{
public:
    void disc (juce::Graphics& g, juce::Point<float> centre, float diameter, juce::Colour colour);

    // A circle's outline `thickness` wide, centred on the diameter as
    // drawEllipse draws it.
    void ring (juce::Graphics& g, juce::Point<float> centre, float diameter, float thickness, juce::Colour colour);

private:
    void draw (juce::Graphics& g, juce::Point<float> centre, float diameter, float thickness, juce::Colour colour);

    // Colours are drawn opaque and faded as they are copied, so that a
    // fading ring needs one picture, not one for every step of its fade.
    using Key = std::tuple<int, int, float, juce::uint32>;
    std::map<Key, juce::Image> pictures;
};

} // namespace mur::views
