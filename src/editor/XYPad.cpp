#include "XYPad.h"

#include <algorithm>
#include <cmath>

// The pad's model: its coordinates, the checkpoints, what the pointer does
// and the springs that lean the dots towards the cursor.
namespace mur
{
namespace
{
float smoothstep (float t)
{
    t = juce::jlimit (0.0f, 1.0f, t);
    return (3.0f - 2.0f * t) * t * t;
}

// Captures within this many pixels, whatever the window's size.
constexpr float captureRadius = 24.0f;
} // namespace

//==============================================================================
juce::Point<float> XYPad::pulledInside (juce::Point<float> p, float radius) const
{
    const auto c = centre();
    const auto d = p.getDistanceFrom (c);
    return d > radius && d > 1.0e-4f ? c + (p - c) * (radius / d) : p;
}

juce::Point<float> XYPad::xyToPixel (float x, float y) const noexcept
{
    const auto r = travelRadius();
    const auto c = centre();
    const juce::Point<float> p { c.x + r * juce::jlimit (-1.0f, 1.0f, x), c.y - r * juce::jlimit (-1.0f, 1.0f, y) };
    return pulledInside (p, r);
}

juce::Point<float> XYPad::pixelToXy (juce::Point<float> p) const noexcept
{
    const auto r = travelRadius();
    const auto c = centre();
    juce::Point<float> xy { (p.x - c.x) / r, (c.y - p.y) / r };

    if (const auto length = xy.getDistanceFromOrigin(); length > 1.0f && length > 1.0e-4f)
        xy /= length;

    return { juce::jlimit (-1.0f, 1.0f, xy.x), juce::jlimit (-1.0f, 1.0f, xy.y) };
}

juce::Point<float> XYPad::checkpointShownAt (size_t i) const
{
    return i < shown.size() ? shown[i].position : xyToPixel (checkpoints[i].x, checkpoints[i].y);
}

int XYPad::findCheckpoint (juce::Point<float> p, float radius, bool fresh) const
{
    int found = -1;
    auto best = radius * radius;

    for (size_t i = 0; i < checkpoints.size(); ++i)
    {
        const auto point = fresh ? xyToPixel (checkpoints[i].x, checkpoints[i].y) : checkpointShownAt (i);
        if (const auto d = point.getDistanceSquaredFrom (p); d <= best)
        {
            best = d;
            found = static_cast<int> (i);
        }
    }

    return found;
}

void XYPad::recolourCheckpoints()
{
    if (colourAt == nullptr)
        return;

    for (auto& checkpoint : checkpoints)
        checkpoint.colour = colourAt (juce::jlimit (-1.0f, 1.0f, checkpoint.x), juce::jlimit (-1.0f, 1.0f, checkpoint.y));
    checkpointsEdited();
}

//==============================================================================
void XYPad::setArea (juce::Rectangle<float> padRect, float newScale)
{
    scale = newScale;

    if (! dots.empty() && ! previousArea.isEmpty())
    {
        // A resized window keeps its dots and everything in flight, scaled.
        const auto oldCentre = previousArea.getCentre();
        const auto k = juce::jmin (padRect.getWidth(), padRect.getHeight())
                     / juce::jmin (previousArea.getWidth(), previousArea.getHeight());
        const auto newCentre = padRect.getCentre();
        auto map = [&] (juce::Point<float> p) { return (p - oldCentre) * k + newCentre; };

        for (auto& dot : dots)
        {
            dot.home = map (dot.home);
            dot.position = map (dot.position);
            dot.velocity *= k;
        }

        area = padRect;
        const auto radius = outerRadius();
        std::erase_if (dots, [&] (const Dot& dot) { return dot.position.getDistanceFrom (newCentre) > radius; });

        for (auto& entry : shown)
        {
            entry.position = map (entry.position);
            entry.velocity *= k;
        }

        cursorPoint = map (cursorPoint);
        heldHome = map (heldHome);
        glideFrom = map (glideFrom);
        glideTo = map (glideTo);
    }
    else
    {
        area = padRect;
        dots.clear();

        if (! area.isEmpty())
        {
            const auto spacing = 24.0f * scale;
            const auto radius = outerRadius();
            const auto c = centre();
            const auto n = static_cast<int> (std::floor (radius / spacing));

            for (int i = -n - 1; i <= n; ++i)
                for (int j = -n - 1; j <= n; ++j)
                    if (const juce::Point<float> p { c.x + (static_cast<float> (i) + 0.5f) * spacing, c.y + (static_cast<float> (j) + 0.5f) * spacing };
                        p.getDistanceFrom (c) <= radius)
                        dots.push_back ({ p, p, {} });
        }
    }

    previousArea = padRect;

    for (size_t i = 0; i < shown.size() && i < checkpoints.size(); ++i)
        shown[i] = { xyToPixel (checkpoints[i].x, checkpoints[i].y), {} };
}

//==============================================================================
void XYPad::setFromPixel (juce::Point<float> p)
{
    position = pixelToXy (p);
    if (onInputsChanged)
        onInputsChanged (position.x, position.y);
}

void XYPad::capture (int index, juce::Point<float> p)
{
    const auto& checkpoint = checkpoints[static_cast<size_t> (index)];
    position = { checkpoint.x, checkpoint.y };
    if (onInputsChanged)
        onInputsChanged (position.x, position.y);

    held = true;
    heldIndex = index;
    pressPoint = cursorPoint = p;
    heldHome = checkpointShownAt (static_cast<size_t> (index));
    pullProgress = 0.0f;
    glideProgress = 1.0f;
}

void XYPad::checkpointsEdited()
{
    if (onCheckpointsChanged)
        onCheckpointsChanged (checkpoints);
}

void XYPad::addOrRemoveAt (juce::Point<float> p)
{
    // On the cursor it works at the inputs themselves; elsewhere at the pointer.
    const auto reach = 10.0f * scale;
    const auto cursorAt = xyToPixel (position.x, position.y).roundToInt().toFloat();
    const auto onCursor = p.getDistanceFrom (cursorAt) <= reach;
    const auto index = findCheckpoint (onCursor ? cursorAt : p, reach, false);

    if (index >= 0)
    {
        checkpoints.erase (checkpoints.begin() + index);
        if (static_cast<size_t> (index) < shown.size())
            shown.erase (shown.begin() + index);
    }
    else
    {
        const auto xy = onCursor ? position : pixelToXy (p);
        checkpoints.push_back ({ xy.x, xy.y, colourAt ? colourAt (xy.x, xy.y) : 0xff808080 });
    }

    checkpointsEdited();
}

bool XYPad::press (juce::Point<float> p, bool rightButton)
{
    if (! contains (p))
        return false;

    if (rightButton)
    {
        addOrRemoveAt (p);
        return true;
    }

    if (const auto index = findCheckpoint (p, captureRadius, true); index >= 0)
        capture (index, p);
    else
        setFromPixel (p);

    mouseDown = true;
    return true;
}

void XYPad::drag (juce::Point<float> p)
{
    if (! mouseDown)
        return;

    if (held)
    {
        // Held fast until the pointer has pulled more than 24 pixels away.
        if (p.getDistanceSquaredFrom (pressPoint) > captureRadius * captureRadius)
        {
            held = false;
            heldIndex = -1;
            pullProgress = 1.0f;
            setFromPixel (p);
        }
        else
        {
            cursorPoint = p;
        }
        return;
    }

    setFromPixel (p);
    if (const auto index = findCheckpoint (p, captureRadius, true); index >= 0)
        capture (index, p);
}

void XYPad::release()
{
    // A held checkpoint glides from the pointer back to its place.
    if (mouseDown && held && juce::isPositiveAndBelow (heldIndex, static_cast<int> (checkpoints.size())))
    {
        const auto& checkpoint = checkpoints[static_cast<size_t> (heldIndex)];
        glideFrom = cursorPoint;
        glideIndex = heldIndex;
        glideTo = xyToPixel (checkpoint.x, checkpoint.y);
        glideProgress = 0.0f;
    }

    mouseDown = held = false;
    heldIndex = -1;
}

bool XYPad::doubleClick (juce::Point<float> p)
{
    if (! contains (p))
        return false;

    position = {};
    if (onInputsChanged)
        onInputsChanged (0.0f, 0.0f);
    return true;
}

//==============================================================================
void XYPad::spring (Particle& particle, juce::Point<float> home, juce::Point<float> towards, float reach)
{
    const auto d = home.getDistanceFrom (towards) / reach;
    const auto w = 1.0f / (d * d + 1.0f);
    const auto target = home + (towards - home) * (w * 0.55f);
    particle.velocity += ((target - particle.position) * 90.0f - particle.velocity * 14.0f) * 0.016f;
    particle.position += particle.velocity * 0.016f;
}

void XYPad::animate (juce::Point<float> pointer)
{
    if (area.isEmpty())
        return;

    // New checkpoints start where they belong; removed ones leave.
    while (shown.size() < checkpoints.size())
        shown.push_back ({ xyToPixel (checkpoints[shown.size()].x, checkpoints[shown.size()].y), {} });
    shown.resize (checkpoints.size());

    const auto radius = outerRadius();
    const auto gliding = glideProgress < 1.0f && juce::isPositiveAndBelow (glideIndex, static_cast<int> (shown.size()));

    if (gliding)
    {
        const auto index = static_cast<size_t> (glideIndex);
        glideProgress += 0.053333335f;
        if (glideProgress >= 1.0f)
        {
            glideProgress = 1.0f;
            glideIndex = -1;
        }

        cursorPoint = pulledInside (glideFrom + (glideTo - glideFrom) * smoothstep (glideProgress), radius);
        shown[index] = { cursorPoint, {} };
    }

    auto q = glideProgress < 1.0f || held ? cursorPoint : xyToPixel (position.x, position.y);

    if (held && mouseDown && contains (pointer))
        q = cursorPoint = pulledInside (pointer, radius);

    if (held && juce::isPositiveAndBelow (heldIndex, static_cast<int> (shown.size())))
    {
        pullProgress = juce::jmin (pullProgress + 0.10666667f, 1.0f);
        shown[static_cast<size_t> (heldIndex)] = { heldHome + (q - heldHome) * smoothstep (pullProgress), {} };
    }

    const auto reach = 50.0f * scale;
    const auto c = centre();
    auto largestMove = 0.0f;

    for (auto& dot : dots)
    {
        const auto from = dot.position;
        Particle particle { dot.position, dot.velocity };
        spring (particle, dot.home, q, reach);

        if (particle.position.getDistanceFrom (c) > radius)
        {
            particle.position = pulledInside (particle.position, radius);
            particle.velocity *= 0.3f;
        }

        dot.position = particle.position;
        dot.velocity = particle.velocity;
        largestMove = juce::jmax (largestMove, dot.position.getDistanceFrom (from));
    }

    for (size_t i = 0; i < shown.size(); ++i)
    {
        const auto isHeld = held && static_cast<int> (i) == heldIndex;
        const auto isGliding = glideProgress < 1.0f && static_cast<int> (i) == glideIndex;
        const auto from = shown[i].position;
        if (! isHeld && ! isGliding)
            spring (shown[i], xyToPixel (checkpoints[i].x, checkpoints[i].y), q, reach);
        largestMove = juce::jmax (largestMove, shown[i].position.getDistanceFrom (from));
    }

    totalMotion += largestMove;
}

} // namespace mur
