#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace mur
{

// The keyboard's way through the editor: Tab visits the controls in reading
// order (the preset bar, then the Engine, Rhythm and Notes panels, each row
// by row from the left; the accent ring's steps clockwise, as one block
// where the ring stands), and the control Tab reached wears a ring in the
// design's colours. A click puts the ring away: the pointer shows where it
// is itself.
class FocusRing : private juce::FocusChangeListener,
                  private juce::MouseListener
{
public:
    // `designRoot` holds the controls and draws the ring over them.
    FocusRing (juce::Component& editor, juce::Component& designRoot);
    ~FocusRing() override;

    // What the editor hands JUCE as its keyboard focus traverser.
    std::unique_ptr<juce::ComponentTraverser> createTraverser();

    // The controls Tab visits now, in order: those shown and enabled.
    std::vector<juce::Component*> readingOrder() const;

    // The control wearing the ring, or none.
    juce::Component* getRinged() const noexcept { return ringed.getComponent(); }
    // Draws the ring (the design root's paintOverChildren).
    void paint (juce::Graphics&) const;

    // A component whose children Tab visits in their own order, where the
    // component stands (the accent ring: its steps clockwise).
    static void keepChildrenInOrder (juce::Component&);

private:
    class Traverser;

    void globalFocusChanged (juce::Component*) override;
    void mouseDown (const juce::MouseEvent&) override;
    juce::Rectangle<float> ringArea (juce::Component&) const;
    void show (juce::Component*);

    juce::Component& editor;
    juce::Component& designRoot;
    juce::Component::SafePointer<juce::Component> ringed;
    bool movedByKeyboard = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusRing)
};

} // namespace mur
