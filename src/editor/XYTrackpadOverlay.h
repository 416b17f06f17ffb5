#pragma once

#include "Highlight.h"
#include "XYPad.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace mur
{

class UndoHistory;

// The areas to draw again for shapes last drawn at `drawn` and now at `now`
// (`margin` around each, for its line and its edge): each shape that drifted
// a quarter pixel, and any other that reaches into those areas. `drawn`
// takes the new places of the shapes drawn again.
std::vector<juce::Rectangle<float>> driftedAreas (std::vector<XYPad::Shape>& drawn, const std::vector<XYPad::Shape>& now, float margin);

// The XY pad's component, over the design root in editor pixels: it draws
// the pad above everything the design root holds and takes the mouse on the
// pad's disc. A left press to release is one user action (one undo step, one
// gesture on Control X and Control Y); a right press edits the checkpoints.
class XYTrackpadOverlay : public juce::Component, public juce::SettableTooltipClient
{
public:
    XYTrackpadOverlay (UndoHistory& history, Highlight& highlight);
    ~XYTrackpadOverlay() override;

    XYPad& getPad() noexcept { return pad; }

    // The pad's square in editor pixels and the editor's scale.
    void setPadArea (juce::Rectangle<float> padRect, float scale);
    juce::Rectangle<float> getPadArea() const noexcept { return padArea; }

    // One 10 ms step: the springs, the glide and the sway. It repaints once
    // something has moved a quarter of a pixel.
    void animate();
    // The pointer drives the pad, or its springs moved a quarter pixel in
    // the last step: faster than a drift, so worth every refresh.
    bool isBrisk() const noexcept { return brisk; }

    // False while the accent panel or an information overlay takes the disc.
    std::function<bool()> isActive;

    void paint (juce::Graphics&) override;
    bool hitTest (int x, int y) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    bool active() const { return (isActive == nullptr || isActive()) && ! padArea.isEmpty(); }
    void repaintDisc();
    void repaintDrifted();
    // Editor pixels for a point of this component.
    juce::Point<float> inEditor (juce::Point<float> p) const noexcept { return p + getPosition().toFloat(); }

    UndoHistory& history;
    Highlight& highlight;
    XYPad pad;
    juce::Rectangle<float> padArea;
    // The free-running sway phase the dots and checkpoints follow.
    float angle = 0.0f, swaySincePaint = 0.0f;
    bool actionOpen = false, brisk = false;
    // The shapes as last drawn (editor pixels; empty after the whole pad
    // was drawn again), and scratch for the next.
    std::vector<XYPad::Shape> drawn, current;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XYTrackpadOverlay)
};

} // namespace mur
