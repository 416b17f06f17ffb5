#include "XYPad.h"

#include <cmath>

// How the pad is drawn: the field of dots, the checkpoints and the cursor's
// ring, and where each of them sits for a redraw.
namespace mur
{

juce::Point<float> XYPad::cursor() const
{
    const auto t = scale;
    const auto inner = outerRadius() - 6.0f * t;
    const auto c = centre();
    const auto g = glideProgress < 1.0f || held ? cursorPoint : juce::Point<float> (c.x + inner * position.x, c.y - inner * position.y);
    return pulledInside (g, inner);
}

void XYPad::shapes (float angle, std::vector<Shape>& out) const
{
    out.clear();
    if (area.isEmpty())
        return;

    const auto t = scale;
    const auto radius = outerRadius();
    const auto cursorAt = cursor();

    // Everything sways the same way at once, more strongly near the cursor.
    const juce::Point<float> direction { std::sin (1.3f * angle) * 0.4f + std::cos (angle), std::cos (1.3f * angle) * 0.4f + std::sin (angle) };
    auto sway = [&] (float distance)
    {
        const auto d = distance / (50.0f * t);
        return direction * (0.7f * t / (d * d + 1.0f));
    };

    for (const auto& dot : dots)
    {
        const auto p = dot.position + sway (dot.position.getDistanceFrom (cursorAt));
        const auto d = p.getDistanceFrom (cursorAt) / (50.0f * t);
        out.push_back ({ p, (4.5f * t - 0.5f * t) / (d * d + 1.0f) + 0.5f * t });
    }

    const auto inner = juce::jmax (radius - 6.0f * t, 1.0f);
    for (size_t i = 0; i < checkpoints.size(); ++i)
    {
        const auto p = checkpointShownAt (i);
        const auto d = p.getDistanceFrom (cursorAt);
        const auto size = juce::jlimit (2.0f * t, 4.0f * t, (1.0f - juce::jmin (d / (2.0f * juce::MathConstants<float>::sqrt2 * inner), 1.0f) * 0.5f) * 4.0f * t);
        out.push_back ({ p + sway (d), size });
    }

    out.push_back ({ cursorAt + direction * (0.7f * t), 8.0f * t });
}

void XYPad::paint (juce::Graphics& g, float angle, bool hovered, float fade) const
{
    auto& all = paintShapes;
    shapes (angle, all);
    if (all.empty())
        return;

    // Most repaints touch only a corner of the pad (a ring segment lighting
    // up) or a few drifting dots: shapes outside the repainted area are not
    // filled at all. The others are clipped to their own box first (a pixel
    // clear of them, so that a scaled screen's partial pixels at its edge
    // touch nothing they cover): clipping a shape to the sway's many small
    // areas would cost as much as the list is long.
    auto inOwnBox = [&g] (const Shape& shape, float reach, auto&& draw)
    {
        const auto box = juce::Rectangle<float> (2.0f * reach, 2.0f * reach).withCentre (shape.centre).getSmallestIntegerContainer().expanded (1);
        if (! g.clipRegionIntersects (box))
            return;
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (box);
        draw();
    };
    auto fillDot = [&] (const Shape& shape)
    {
        inOwnBox (shape, shape.radius, [&] { g.fillEllipse (juce::Rectangle<float> (2.0f * shape.radius, 2.0f * shape.radius).withCentre (shape.centre)); });
    };

    g.setColour (hovered ? juce::Colour (0xff505060).withAlpha (0.75f * fade) : juce::Colour (0xff404050).withAlpha (0.6f * fade));
    for (size_t i = 0; i < dots.size(); ++i)
        fillDot (all[i]);

    const auto& ring = all.back();
    g.setColour (juce::Colours::white.withAlpha (fade));
    inOwnBox (ring, ring.radius + scale, [&] { g.drawEllipse (juce::Rectangle<float> (2.0f * ring.radius, 2.0f * ring.radius).withCentre (ring.centre), 2.0f * scale); });

    for (size_t i = dots.size(); i + 1 < all.size(); ++i)
        fillDot (all[i]);
}

} // namespace mur
