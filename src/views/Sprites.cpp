#include "Sprites.h"

#include <cmath>

namespace mur::views
{

void Sprites::disc (juce::Graphics& g, juce::Point<float> centre, float diameter, juce::Colour colour)
{
    draw (g, centre, diameter, 0.0f, colour);
}

void Sprites::ring (juce::Graphics& g, juce::Point<float> centre, float diameter, float thickness, juce::Colour colour)
{
    draw (g, centre, diameter, thickness, colour);
}

void Sprites::draw (juce::Graphics& g, juce::Point<float> centre, float diameter, float thickness, juce::Colour colour)
{
    const auto alpha = colour.getFloatAlpha();
    if (! (diameter > 0.0f) || ! (alpha > 0.0f) || ! std::isfinite (centre.x) || ! std::isfinite (centre.y))
        return;

    const auto scale = juce::jlimit (0.25f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto quarters = juce::jmax (1, juce::roundToInt (diameter * scale * 4.0f));
    const auto thicknessQuarters = juce::roundToInt (thickness * scale * 4.0f);
    const auto physicalDiameter = static_cast<float> (quarters) / 4.0f;
    const auto physicalThickness = static_cast<float> (thicknessQuarters) / 4.0f;
    const auto margin = 1 + static_cast<int> (std::ceil (physicalThickness / 2.0f));
    const auto size = static_cast<int> (std::ceil (physicalDiameter)) + 2 * margin;

    // The picture's centre on the nearest whole pixel of the screen; nothing
    // to do where a repaint does not reach.
    const auto left = std::round (centre.x * scale - size / 2.0f);
    const auto top = std::round (centre.y * scale - size / 2.0f);
    if (! g.clipRegionIntersects (juce::Rectangle<float> (left, top, static_cast<float> (size), static_cast<float> (size))
                                      .transformedBy (juce::AffineTransform::scale (1.0f / scale))
                                      .getSmallestIntegerContainer()))
        return;

    // A bounded set: a view's circles come in a few dozen sizes.
    if (pictures.size() > 512)
        pictures.clear();

    const Key key { quarters, thicknessQuarters, scale, colour.withAlpha (1.0f).getARGB() };
    auto& picture = pictures[key];
    if (! picture.isValid())
    {
        picture = juce::Image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
        juce::Graphics pg (picture);
        pg.setColour (colour.withAlpha (1.0f));
        const auto box = juce::Rectangle<float> (physicalDiameter, physicalDiameter).withCentre ({ size / 2.0f, size / 2.0f });
        if (thicknessQuarters > 0)
            pg.drawEllipse (box, physicalThickness);
        else
            pg.fillEllipse (box);
    }

    g.setOpacity (alpha);
    g.drawImageTransformed (picture, juce::AffineTransform::translation (left, top).scaled (1.0f / scale));
    g.setOpacity (1.0f);
}

} // namespace mur::views
