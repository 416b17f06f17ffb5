#pragma once

#include "FittedText.h"
#include "LookAndFeels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mur
{

class Settings;
class Teaching;

// The mark in the Engine panel's header that says the network was taught a
// clip and from what ("Taught: clip name, N steps"), with "Forget" beside it,
// which returns to the drawn readout. Hidden while nothing is taught.
// It also runs a teaching the user asked for (a file dropped on the window,
// or chosen from the preset menu): it offers to raise Capacity, teaches, and
// says what else changed or why the clip could not be taught.
class TaughtMark : public juce::Component,
                   public juce::SettableTooltipClient
{
public:
    struct Links
    {
        Teaching& teaching;
        Settings& settings;
    };

    explicit TaughtMark (Links);
    ~TaughtMark() override;

    // Shows what is taught now.
    void follow();
    const juce::String& getText() const noexcept { return shownText; }

    // Teaches the clip in the file, asking first whether Capacity should be
    // raised when it is low.
    void teachFrom (const juce::File& file);
    // Lets the user pick a MIDI file to teach.
    void chooseAndTeach();
    void forget();

    // Says something to the user (a message box unless replaced).
    std::function<void (const juce::String& title, const juce::String& message)> onTell;
    // Asks whether to raise Capacity from `capacity`; the answer goes to
    // `answer` (a dialog unless replaced). Not called when Capacity is full.
    std::function<void (int capacity, std::function<void (bool raise)> answer)> onAskCapacity;
    // Called after a teaching or a forgetting, for the editor to follow.
    std::function<void()> onChanged;

    static bool isMidiFile (const juce::String& path);

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void teach (const juce::File& file, bool raiseCapacity);
    void showMenu();
    juce::Rectangle<float> pillArea() const;
    juce::Rectangle<float> forgetArea() const;

    Links links;
    juce::String shownText;
    std::uint32_t shownGeneration = ~0u;
    juce::StringArray lastNotes;
    bool hovered = false;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::SharedResourcePointer<MenuLookAndFeel> menuLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TaughtMark)
};

} // namespace mur
