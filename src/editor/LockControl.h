#pragma once

#include "LookAndFeels.h"

#include "FittedText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mur
{

// Lock, beside the capture handle in the Rhythm panel's header: a padlock
// and the bars it keeps. A click (or space) switches Lock; its menu
// (right-click, or Return) picks the length, 1, 2, 4 or 8 bars. Open and dim
// while off, outlined while it gathers the bars it needs, lit while the
// kept phrase plays.
class LockControl : public juce::Component,
                    public juce::SettableTooltipClient
{
public:
    LockControl();

    enum class Phase
    {
        off,
        waiting, // on, gathering bars or waiting for the next bar line
        playing
    };

    // What the processor holds: Lock, the length (0 to 3 for 1, 2, 4, 8
    // bars) and what the audio thread is doing with it.
    void show (bool lockOn, int barsIndex, Phase phase);
    bool isOn() const noexcept { return on; }
    int getBars() const noexcept { return 1 << barsIndex; }
    Phase getPhase() const noexcept { return phase; }

    void showMenu();

    // The user's changes: Lock on or off, and a length (0 to 3).
    std::function<void (bool)> onSwitch;
    std::function<void (int)> onLength;

    void paint (juce::Graphics&) override;
    // A text as the pill shows it, whole.
    FittedText textLayout (const juce::String& text) const;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    juce::String valueText() const;

private:
    juce::Rectangle<float> textArea() const;
    void switchLock();
    void refreshTooltip();

    bool on = false, hovered = false;
    int barsIndex = 1;
    Phase phase = Phase::off;
    juce::SharedResourcePointer<MenuLookAndFeel> menuLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LockControl)
};

} // namespace mur
