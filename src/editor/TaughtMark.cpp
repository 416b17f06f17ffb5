#include "TaughtMark.h"

#include "Palette.h"

#include "persistence/Teaching.h"
#include "processor/Settings.h"

namespace mur
{
namespace
{
const juce::Colour ink { palette::headerInk };
const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));

// The pill's text as it fits: "Taught: name, N steps", the name shortened
// first when the whole does not fit.
juce::String fittedMark (const Settings::Taught& taught, float width, float height)
{
    auto name = juce::String (taught.clip.name);
    const auto steps = ", " + juce::String (static_cast<int> (taught.clip.steps.size())) + " steps";
    for (;;)
    {
        const auto text = "Taught: " + name + steps;
        if (FittedText::inBox (text, width, height, height * 0.56f, height * 0.4f).lines.size() <= 1 || name.length() <= 2)
            return text;
        name = name.dropLastCharacters (name.endsWith (ellipsis) ? 2 : 1).trimEnd() + ellipsis;
    }
}
} // namespace

TaughtMark::TaughtMark (Links l) : links (l)
{
    setName ("taughtMark");
    setTitle ("Taught");
    setWantsKeyboardFocus (true);

    onTell = [safe = juce::Component::SafePointer<TaughtMark> (this)] (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message, {}, safe.getComponent());
    };
    onAskCapacity = [safe = juce::Component::SafePointer<TaughtMark> (this)] (int capacity, std::function<void (bool)> answer)
    {
        const auto options = juce::MessageBoxOptions()
                                 .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                 .withTitle ("Teach MUR this clip")
                                 .withMessage ("At Capacity " + juce::String (capacity) + " the network remembers less of a clip than at "
                                               + juce::String (Teaching::learningCapacity) + ". Raise Capacity to "
                                               + juce::String (Teaching::learningCapacity) + " while teaching? (Undo takes back both.)")
                                 .withButton ("Raise to " + juce::String (Teaching::learningCapacity))
                                 .withButton ("Keep " + juce::String (capacity))
                                 .withAssociatedComponent (safe.getComponent());
        juce::AlertWindow::showAsync (options, [answer] (int button) { answer (button == 1); });
    };

    follow();
}

TaughtMark::~TaughtMark() = default;

bool TaughtMark::isMidiFile (const juce::String& path)
{
    return juce::File (path).hasFileExtension ("mid;midi;smf");
}

void TaughtMark::follow()
{
    // What was taught is copied only when it changed: the editor follows the
    // processor on every change, a drag's included.
    setVisible (links.settings.isTaught());
    const auto generation = links.settings.getTaughtGeneration();
    if (generation == shownGeneration)
        return;
    shownGeneration = generation;

    const auto taught = links.settings.getTaught();
    const auto text = taught.isTaught() ? fittedMark (taught, pillArea().getWidth() - 8.0f, pillArea().getHeight())
                                        : juce::String();
    if (text == shownText)
        return;

    shownText = text;
    auto tip = Teaching::markText (taught) + ". The network plays in the style of this clip over whatever chord you hold; "
               "Random makes it more or less adventurous. Drop another MIDI clip on MUR to teach it anew.";
    if (! lastNotes.isEmpty())
        tip << " Teaching also changed: " << lastNotes.joinIntoString ("; ") << ".";
    setTooltip (tip);
    setDescription (tip);
    repaint();
}

void TaughtMark::teachFrom (const juce::File& file)
{
    const auto capacity = links.settings.getMirrors().hiddenSize.get();
    if (capacity >= Teaching::learningCapacity || onAskCapacity == nullptr)
        return teach (file, true);

    onAskCapacity (capacity, [safe = juce::Component::SafePointer<TaughtMark> (this), file] (bool raise)
    {
        if (safe != nullptr)
            safe->teach (file, raise);
    });
}

void TaughtMark::teach (const juce::File& file, bool raiseCapacity)
{
    const auto outcome = links.teaching.teach (file, raiseCapacity);
    if (! outcome.ok())
    {
        if (onTell != nullptr)
            onTell ("This clip cannot be taught", file.getFileName() + ": " + outcome.error);
        return;
    }

    lastNotes = outcome.notes;
    shownGeneration = ~0u;
    follow();
    if (onChanged != nullptr)
        onChanged();
    if (! outcome.notes.isEmpty() && onTell != nullptr)
        onTell (Teaching::markText (links.settings.getTaught()), "To play the clip as it was, teaching also changed:\n"
                                                                  + outcome.notes.joinIntoString ("\n"));
}

void TaughtMark::forget()
{
    links.teaching.forget();
    lastNotes.clear();
    follow();
    if (onChanged != nullptr)
        onChanged();
}

void TaughtMark::chooseAndTeach()
{
    chooser = std::make_unique<juce::FileChooser> ("Teach from MIDI file",
                                                   juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), "*.mid;*.midi");
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe = juce::Component::SafePointer<TaughtMark> (this)] (const juce::FileChooser& fc)
                          {
                              if (safe != nullptr && fc.getResult() != juce::File())
                                  safe->teachFrom (fc.getResult());
                          });
}

void TaughtMark::showMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook.get());
    menu.addSectionHeader (Teaching::markText (links.settings.getTaught()));
    menu.addItem ("Teach from MIDI file" + ellipsis, [this] { chooseAndTeach(); });
    menu.addItem ("Forget", [this] { forget(); });
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
}

//==============================================================================
juce::Rectangle<float> TaughtMark::pillArea() const
{
    return getLocalBounds().toFloat().reduced (0.5f).withTrimmedRight (44.0f);
}

juce::Rectangle<float> TaughtMark::forgetArea() const
{
    return getLocalBounds().toFloat().reduced (0.5f).removeFromRight (40.0f);
}

void TaughtMark::paint (juce::Graphics& g)
{
    const auto lit = hovered || hasKeyboardFocus (false);
    const auto colour = ink.withMultipliedAlpha (lit ? 1.0f : 0.85f);
    const auto pill = pillArea(), forgetPill = forgetArea();
    const auto h = pill.getHeight();

    g.setColour (colour.withMultipliedAlpha (lit ? 0.14f : 0.06f));
    g.fillRoundedRectangle (pill, h / 2.0f);
    g.setColour (colour.withMultipliedAlpha (0.6f));
    g.drawRoundedRectangle (pill, h / 2.0f, 0.8f);
    g.drawRoundedRectangle (forgetPill, h / 2.0f, 0.8f);

    g.setColour (colour);
    FittedText::inBox (shownText, pill.getWidth() - 8.0f, h, h * 0.56f, h * 0.4f).draw (g, pill.getCentre());
    FittedText::inBox ("Forget", forgetPill.getWidth() - 6.0f, h, h * 0.56f, h * 0.4f).draw (g, forgetPill.getCentre());
}

void TaughtMark::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void TaughtMark::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void TaughtMark::mouseUp (const juce::MouseEvent& e)
{
    if (! getLocalBounds().contains (e.getPosition()))
        return;
    if (! e.mods.isPopupMenu() && forgetArea().contains (e.position))
        forget();
    else
        showMenu();
}

bool TaughtMark::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey)
    {
        showMenu();
        return true;
    }
    return false;
}

std::unique_ptr<juce::AccessibilityHandler> TaughtMark::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::button,
                                                         juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                                                 [this] { showMenu(); }));
}

} // namespace mur
