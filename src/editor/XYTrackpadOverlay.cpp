#include "XYTrackpadOverlay.h"

#include "persistence/UndoHistory.h"
#include "persistence/UserSettings.h"
#include "views/FrameClock.h"

#include <algorithm>
#include <cmath>

// The pad's component: the mouse, the idle sway and the areas it draws
// again where the sway moved something.
namespace mur
{

XYTrackpadOverlay::XYTrackpadOverlay (UndoHistory& h, Highlight& l) : history (h), highlight (l)
{
    setTooltip ("Explore the modulation space. Right-click to add or remove checkpoints.");
    setInterceptsMouseClicks (true, false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

XYTrackpadOverlay::~XYTrackpadOverlay()
{
    // A drag cut short by the window closing still ends its action.
    if (std::exchange (actionOpen, false))
        history.endUserAction();
}

void XYTrackpadOverlay::setPadArea (juce::Rectangle<float> padRect, float scale)
{
    padArea = padRect;
    pad.setArea (padRect, scale);
    drawn.clear();

    // The cursor's ring reaches a few units past the disc.
    setBounds (padRect.expanded (12.0f * scale).getSmallestIntegerContainer());
}

void XYTrackpadOverlay::animate()
{
    if (padArea.isEmpty())
        return;

    const auto before = pad.motion();
    // The pointer is asked for only while a held checkpoint follows it.
    pad.animate (pad.isFollowing() && pad.isHoldingCheckpoint() ? inEditor (getMouseXYRelative().toFloat())
                                                                : juce::Point<float> (-1.0e6f, -1.0e6f));
    angle += 0.015f;
    if (angle > 6283.1855f)
        angle -= 6283.1855f;

    // The springs settle and the sway creeps by a fraction of a pixel per
    // tick: the pad is drawn again when a spring moved a quarter pixel or the
    // sway has drifted far enough. Only a cursor that follows the pointer
    // reaches past the disc; otherwise the disc alone is drawn again, in bands
    // that leave out the ring's segments at the square's corners.
    swaySincePaint += 0.015f * 0.7f * 1.4f * padArea.getWidth() / 290.0f;
    brisk = pad.isFollowing() || pad.motion() - before >= 0.25f;
    if (pad.isFollowing())
    {
        swaySincePaint = 0.0f;
        repaint();
        drawn.clear();
    }
    else if (pad.motion() - before >= 0.25f)
    {
        swaySincePaint = 0.0f;
        repaintDisc();
        drawn.clear();
    }
    else if (swaySincePaint >= views::driftRedrawPixels)
    {
        swaySincePaint = 0.0f;
        repaintDrifted();
    }
}

void XYTrackpadOverlay::repaintDisc()
{
    // Only a cursor that follows the pointer reaches past the disc; the disc
    // alone is drawn again, in bands that leave out the ring's segments at
    // the square's corners.
    const auto disc = padArea - getPosition().toFloat();
    constexpr int bands = 8;
    for (int i = 0; i < bands; ++i)
    {
        // The widest chord of each band's slice of the circle.
        const auto top = static_cast<float> (i) / bands, bottom = static_cast<float> (i + 1) / bands;
        const auto nearest = juce::jlimit (top, bottom, 0.5f) - 0.5f;
        const auto halfWidth = std::sqrt (juce::jmax (0.0f, 0.25f - nearest * nearest));
        repaint (juce::Rectangle<float> (disc.getX() + disc.getWidth() * (0.5f - halfWidth), disc.getY() + disc.getHeight() * top,
                                         disc.getWidth() * 2.0f * halfWidth, disc.getHeight() / bands)
                     .expanded (1.0f).getSmallestIntegerContainer());
    }
}

void XYTrackpadOverlay::repaintDrifted()
{
    // After a move of the whole pad (or a new size) nothing is known of
    // where the shapes were drawn: the whole disc is drawn again.
    pad.shapes (angle, current);
    if (current.size() != drawn.size())
    {
        repaintDisc();
        std::swap (drawn, current);
        return;
    }

    // The sway is strongest at the cursor and fades with distance: the far
    // dots wait while the near ones move.
    for (const auto& area : driftedAreas (drawn, current, pad.getScale() + 1.0f))
        repaint ((area - getPosition().toFloat()).getSmallestIntegerContainer());
}

std::vector<juce::Rectangle<float>> driftedAreas (std::vector<XYPad::Shape>& drawn, const std::vector<XYPad::Shape>& now, float margin)
{
    std::vector<juce::Rectangle<float>> areas;
    auto box = [margin] (const XYPad::Shape& shape)
    {
        return juce::Rectangle<float> (2.0f * (shape.radius + margin), 2.0f * (shape.radius + margin)).withCentre (shape.centre);
    };

    std::vector<bool> redraw (now.size(), false);
    for (size_t i = 0; i < now.size() && i < drawn.size(); ++i)
    {
        if (now[i].centre.getDistanceFrom (drawn[i].centre) >= 0.25f || std::abs (now[i].radius - drawn[i].radius) >= 0.25f)
        {
            areas.push_back (box (drawn[i]).getUnion (box (now[i])));
            redraw[i] = true;
        }
    }

    // A shape that reaches into a redrawn area is drawn there where it is
    // now, so all of it is drawn again.
    for (size_t i = 0; i < now.size() && i < drawn.size() && ! areas.empty(); ++i)
    {
        if (redraw[i] || std::none_of (areas.begin(), areas.end(), [&] (auto a) { return a.intersects (box (drawn[i])); }))
            continue;
        areas.push_back (box (drawn[i]).getUnion (box (now[i])));
        redraw[i] = true;
    }

    for (size_t i = 0; i < now.size() && i < drawn.size(); ++i)
        if (redraw[i])
            drawn[i] = now[i];
    return areas;
}

void XYTrackpadOverlay::paint (juce::Graphics& g)
{
    if (! active())
        return;

    // A ring segment lighting up beside the disc repaints a corner of this
    // component: nothing of the pad lies there.
    const auto clip = g.getClipBounds().toFloat() + getPosition().toFloat();
    const auto centre = padArea.getCentre();
    const auto nearest = juce::Point<float> (juce::jlimit (clip.getX(), clip.getRight(), centre.x),
                                             juce::jlimit (clip.getY(), clip.getBottom(), centre.y));
    if (! pad.isFollowing() && nearest.getDistanceFrom (centre) > padArea.getWidth() * 0.5f + 2.0f)
        return;

    // The pad draws in editor pixels.
    g.addTransform (juce::AffineTransform::translation (static_cast<float> (-getX()), static_cast<float> (-getY())));
    pad.paint (g, angle, highlight.mode() == HighlightMode::pad, highlight.mode() == HighlightMode::ring ? 0.25f : 1.0f);
}

bool XYTrackpadOverlay::hitTest (int x, int y)
{
    return active() && pad.contains (inEditor ({ static_cast<float> (x), static_cast<float> (y) }));
}

//==============================================================================
void XYTrackpadOverlay::mouseMove (const juce::MouseEvent& e)
{
    if (active() && pad.contains (inEditor (e.position)))
        highlight.set (HighlightMode::pad);
    else if (highlight.mode() == HighlightMode::pad)
        highlight.set (HighlightMode::none);
}

void XYTrackpadOverlay::mouseExit (const juce::MouseEvent&)
{
    if (highlight.mode() == HighlightMode::pad)
        highlight.set (HighlightMode::none);
}

void XYTrackpadOverlay::mouseDown (const juce::MouseEvent& e)
{
    const auto p = inEditor (e.position);
    if (! active() || ! pad.contains (p))
        return;

    userSettings::write (userSettings::trackpadUnderstood, "1");

    // A left press to release is one action; a right press edits the
    // checkpoints only.
    const auto right = e.mods.isRightButtonDown();
    if (! right && ! actionOpen)
    {
        actionOpen = true;
        history.beginUserAction();
    }
    pad.press (p, right);
}

void XYTrackpadOverlay::mouseDrag (const juce::MouseEvent& e)
{
    pad.drag (inEditor (e.position));
}

void XYTrackpadOverlay::mouseUp (const juce::MouseEvent&)
{
    pad.release();
    if (std::exchange (actionOpen, false))
        history.endUserAction();
}

void XYTrackpadOverlay::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! active())
        return;

    const UndoHistory::ScopedUserAction action (history);
    pad.doubleClick (inEditor (e.position));
}

} // namespace mur
