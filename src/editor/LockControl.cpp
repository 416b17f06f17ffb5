#include "LockControl.h"

#include "Palette.h"

#include "FittedText.h"
#include "resources/EditorResources.h"

namespace mur
{
namespace
{
// The panel headers' lavender.
const juce::Colour ink { palette::headerInk };

juce::String barsText (int bars)
{
    return juce::String (bars) + (bars == 1 ? " bar" : " bars");
}
} // namespace

LockControl::LockControl()
{
    setName ("lockControl");
    setTitle ("Lock");
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    refreshTooltip();
}

void LockControl::show (bool lockOn, int index, Phase newPhase)
{
    // Unlocked has no phase: asked every beat, an unchanged picture is not
    // drawn again.
    index = juce::jlimit (0, 3, index);
    newPhase = lockOn ? newPhase : Phase::off;
    if (lockOn == on && index == barsIndex && newPhase == phase)
        return;

    on = lockOn;
    barsIndex = index;
    phase = newPhase;
    refreshTooltip();
    repaint();
}

juce::String LockControl::valueText() const
{
    if (! on)
        return "off, " + barsText (getBars());
    return phase == Phase::playing ? barsText (getBars()) + " kept, playing" : "gathering " + barsText (getBars());
}

void LockControl::refreshTooltip()
{
    juce::String tip;
    if (! on)
        tip = "Lock: keep the phrase just heard (the last " + barsText (getBars())
            + ") and play it again, following the chords you hold. Click to lock; right-click for the length.";
    else if (phase == Phase::playing)
        tip = "Locked: " + barsText (getBars()) + " kept, looping on the chords you hold. Click to let the network play on.";
    else
        tip = "Locked: listening for " + barsText (getBars()) + ", whole ones. Once they have played, the phrase loops from the next bar line. Click to let the network play on.";
    setTooltip (tip);
    setDescription (tip);
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void LockControl::switchLock()
{
    if (onSwitch != nullptr)
        onSwitch (! on);
}

void LockControl::showMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook.get());
    menu.addSectionHeader ("Lock");
    menu.addItem (on ? "Unlock" : "Lock the last " + barsText (getBars()), [this] { switchLock(); });
    menu.addSeparator();
    for (int index = 0; index < 4; ++index)
        menu.addItem (barsText (1 << index), true, index == barsIndex, [this, index]
        {
            if (onLength != nullptr)
                onLength (index);
        });
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
}

juce::Rectangle<float> LockControl::textArea() const
{
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    const auto h = area.getHeight();
    return area.withTrimmedLeft (h * 0.4f + 10.0f * h / 16.0f).withTrimmedRight (h * 0.3f);
}

FittedText LockControl::textLayout (const juce::String& text) const
{
    const auto h = getLocalBounds().toFloat().reduced (0.5f).getHeight();
    return FittedText::inBox (text, textArea().getWidth(), h, h * 0.56f, h * 0.4f);
}

//==============================================================================
void LockControl::paint (juce::Graphics& g)
{
    const auto lit = hovered || hasKeyboardFocus (false);
    const auto playing = phase == Phase::playing;
    // Off reads dimmer than on, but every state's text stands out from the
    // header at 4.5 : 1 or more.
    const auto colour = ink.withMultipliedAlpha (on || lit ? 1.0f : 0.8f);
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    const auto h = area.getHeight();

    g.setColour (colour.withMultipliedAlpha (playing ? 0.22f : (lit ? 0.14f : 0.06f)));
    g.fillRoundedRectangle (area, h / 2.0f);
    g.setColour (colour.withMultipliedAlpha (on ? 0.9f : 0.6f));
    g.drawRoundedRectangle (area, h / 2.0f, on ? 1.1f : 0.8f);

    // A padlock: its shackle closed while locked, lifted open while not.
    const auto unit = h / 16.0f;
    const juce::Rectangle<float> body (area.getX() + h * 0.4f, area.getY() + 7.5f * unit, 8.0f * unit, 5.5f * unit);
    g.setColour (colour);
    g.fillRoundedRectangle (body, unit);
    juce::Path shackle;
    const auto lift = on ? 0.0f : 1.8f * unit;
    shackle.startNewSubPath (body.getX() + 1.8f * unit, body.getY() - lift);
    shackle.lineTo (body.getX() + 1.8f * unit, body.getY() - 2.2f * unit - lift);
    shackle.addCentredArc (body.getCentreX(), body.getY() - 2.2f * unit - lift, 2.2f * unit, 2.2f * unit, 0.0f,
                           -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi);
    shackle.lineTo (body.getRight() - 1.8f * unit, on ? body.getY() : body.getY() - 2.2f * unit - lift);
    g.strokePath (shackle, juce::PathStrokeType (1.2f * unit));

    textLayout (barsText (getBars()).toUpperCase()).draw (g, textArea().getCentre());
}

void LockControl::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void LockControl::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void LockControl::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        showMenu();
    else
        switchLock();
}

bool LockControl::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::spaceKey)
    {
        switchLock();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        showMenu();
        return true;
    }
    return false;
}

std::unique_ptr<juce::AccessibilityHandler> LockControl::createAccessibilityHandler()
{
    struct Value : juce::AccessibilityTextValueInterface
    {
        explicit Value (LockControl& c) : control (c) {}
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return control.valueText(); }
        void setValueAsString (const juce::String&) override {}
        LockControl& control;
    };

    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::toggleButton,
        juce::AccessibilityActions()
            .addAction (juce::AccessibilityActionType::press, [this] { switchLock(); })
            .addAction (juce::AccessibilityActionType::toggle, [this] { switchLock(); })
            .addAction (juce::AccessibilityActionType::showMenu, [this] { showMenu(); }),
        juce::AccessibilityHandler::Interfaces { std::make_unique<Value> (*this) });
}

} // namespace mur
