#include "PresetBar.h"

#include "resources/EditorResources.h"
#include "persistence/PresetLibrary.h"
#include "persistence/UndoHistory.h"

namespace mur
{

PresetBar::PresetBar (Presets& p, UndoHistory& h) : presets (p), history (h)
{
    setInterceptsMouseClicks (false, true);

    auto add = [this] (juce::Button& button, juce::Rectangle<int> bounds, const char* tip, std::function<void()> action)
    {
        button.setTooltip (tip);
        button.onClick = [this, action = std::move (action)]
        {
            const UndoHistory::ScopedUserAction userAction (history);
            action();
        };
        button.setBounds (bounds.translated (-x, -y));
        addAndMakeVisible (button);
    };

    // Bounds in design units, in the order they are stacked.
    saveButton = std::make_unique<SaveButtonComponent> ("savePresetButton");
    add (*saveButton, { 728, 21, 16, 16 }, "Save preset to file.", [this] { chooseAndSave(); });
    undoButton = std::make_unique<UndoButtonComponent> ("undoButton");
    add (*undoButton, { 330, 23, 12, 12 }, "Undo last change.", [this] { if (history.canUndo()) history.undo(); });
    redoButton = std::make_unique<RedoButtonComponent> ("redoButton");
    add (*redoButton, { 358, 23, 12, 12 }, "Redo last undone change.", [this] { if (history.canRedo()) history.redo(); });
    previousButton = std::make_unique<presetMenuPreviousButtonComponent> ("presetMenuPreviousButton", 0);
    add (*previousButton, { 401, 23, 7, 12 }, "Load previous preset in folder.", [this] { loadAdjacent (false); });
    nextButton = std::make_unique<presetMenuPreviousButtonComponent> ("presetMenuNextButton", 1);
    add (*nextButton, { 669, 23, 7, 12 }, "Load next preset in folder.", [this] { loadAdjacent (true); });

    label.setColour (juce::Label::textColourId, juce::Colour::fromString ("FF0B0070"));
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setFont (presetFont (13.0f));
    label.setJustificationType (juce::Justification::centred);
    label.setBorderSize ({});
    label.setEditable (false);
    label.setInterceptsMouseClicks (true, true);
    label.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    label.addMouseListener (this, false);
    label.setBounds (juce::Rectangle<int> (432, 20, 215, 18).translated (-x, -y));
    addAndMakeVisible (label);

    // Between the name and the next arrow, where the bar has room.
    menuButton = std::make_unique<PresetMenuButton>();
    menuButton->setTooltip ("Choose a preset: the factory presets and your own.");
    menuButton->onClick = [this] { showMenu(); };
    menuButton->setBounds (juce::Rectangle<int> (648, 21, 14, 16).translated (-x, -y));
    addAndMakeVisible (*menuButton);

    presets.syncCurrentPresetFolder();
    follow();
    refreshUndoRedo();
}

PresetBar::~PresetBar()
{
    label.removeMouseListener (this);
}

void PresetBar::follow()
{
    modified = presets.isModified();
    name = presets.getCurrentPresetName();
    refreshLabel();
}

void PresetBar::markModified()
{
    if (busy || presets.isModified())
        return;

    presets.markModified();
    follow();
}

void PresetBar::refreshLabel()
{
    if (problem.isNotEmpty())
        return;

    const auto text = modified && name.isNotEmpty() ? name + " *" : name;
    if (label.getText() != text)
    {
        label.setText (text, juce::dontSendNotification);
        repaint (label.getBounds());
    }

    const auto tip = text.isEmpty() ? "Click to choose a preset." : "Click to load preset from file.";
    if (label.getTooltip() != tip)
        label.setTooltip (tip);
}

void PresetBar::paintOverChildren (juce::Graphics& g)
{
    if (! showsHint())
        return;

    // Dimmer than a name, yet readable against the field.
    g.setColour (juce::Colour::fromString ("FF0B0070").withAlpha (0.7f));
    g.setFont (presetFont (13.0f));
    g.drawText (hint, label.getBounds(), juce::Justification::centred, false);
}

void PresetBar::showProblem (const juce::String& reason)
{
    problem = reason;
    label.setText (reason, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, juce::Colour (0xFF8A1020u));
    label.setTooltip (reason);

    juce::Component::SafePointer<PresetBar> bar (this);
    juce::Timer::callAfterDelay (4000, [bar, reason]
    {
        if (bar != nullptr && bar->problem == reason)
            bar->clearProblem();
    });
}

void PresetBar::clearProblem()
{
    problem.clear();
    label.setColour (juce::Label::textColourId, juce::Colour::fromString ("FF0B0070"));
    label.setText ({}, juce::dontSendNotification);
    refreshLabel();
}

void PresetBar::refreshUndoRedo()
{
    if (undoButton->isEnabled() != history.canUndo())
        undoButton->setEnabled (history.canUndo());
    if (redoButton->isEnabled() != history.canRedo())
        redoButton->setEnabled (history.canRedo());
}

void PresetBar::setShown (bool shouldShow)
{
    shown = shouldShow;
    undoButton->setVisible (shouldShow);
    redoButton->setVisible (shouldShow);

    for (juce::Component* c : { static_cast<juce::Component*> (previousButton.get()), static_cast<juce::Component*> (nextButton.get()),
                                static_cast<juce::Component*> (&label), static_cast<juce::Component*> (saveButton.get()),
                                static_cast<juce::Component*> (menuButton.get()) })
    {
        c->setAlpha (shouldShow ? 1.0f : 0.0f);
        c->setEnabled (shouldShow);
    }

    label.setInterceptsMouseClicks (shouldShow, shouldShow);
    label.setMouseCursor (shouldShow ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();

    if (onShownChanged != nullptr)
        onShownChanged (shouldShow);
}

//==============================================================================
void PresetBar::loadFile (const juce::File& file)
{
    juce::Result loaded = juce::Result::ok();
    {
        const juce::ScopedValueSetter<bool> loading (busy, true);
        const UndoHistory::ScopedUserAction userAction (history);
        loaded = presets.loadPresetFile (file);
    }

    if (loaded.failed())
        showProblem (loaded.getErrorMessage());
    else if (problem.isNotEmpty())
        clearProblem();
    follow();
    if (onLoaded != nullptr)
        onLoaded();
}

void PresetBar::choose (const juce::String& title, const juce::File& folder, int mode, std::function<void (const juce::File&)> chosen)
{
    chooser = std::make_unique<juce::FileChooser> (title, folder, "*.fxp", true);
    chooser->launchAsync (mode | juce::FileBrowserComponent::canSelectFiles, [chosen = std::move (chosen)] (const juce::FileChooser& fc)
    {
        if (const auto file = fc.getResult(); file.getFullPathName().isNotEmpty())
            chosen (file);
    });
}

void PresetBar::chooseAndLoad()
{
    choose ("Load Preset", presets.loadDialogFolder(), juce::FileBrowserComponent::openMode,
            [this] (const juce::File& file) { loadFile (file); });
}

void PresetBar::chooseAndSave()
{
    if (! shown)
        return;

    presets.ensurePresetFolders();
    choose ("Save Preset", presets.saveDialogFolder(), juce::FileBrowserComponent::saveMode,
            [this] (const juce::File& file) { saveTo (file); });
}

void PresetBar::saveTo (const juce::File& chosen)
{
    // A name typed without the extension still becomes a preset the menu,
    // the arrows and the dialogs find; one that cannot be a file name on
    // either system writes nothing.
    juce::File target;
    if (const auto named = PresetLibrary::saveTargetFor (chosen, target); named.failed())
    {
        showProblem (named.getErrorMessage());
        return;
    }

    const auto write = [this, target]
    {
        juce::Result saved = juce::Result::ok();
        {
            const juce::ScopedValueSetter<bool> saving (busy, true);
            saved = presets.savePreset (target);
        }
        if (saved.failed())
            showProblem (saved.getErrorMessage());
        else if (problem.isNotEmpty())
            clearProblem();
        follow();
    };

    if (! target.existsAsFile() || askToReplace == nullptr)
    {
        write();
        return;
    }

    juce::Component::SafePointer<PresetBar> bar (this);
    askToReplace (target, [bar, write] (bool replace)
    {
        if (bar != nullptr && replace)
            write();
    });
}

void PresetBar::askToReplaceWithAnAlert (const juce::File& file, std::function<void (bool)> answer)
{
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::QuestionIcon)
                             .withTitle ("Replace preset?")
                             .withMessage ("\"" + PresetLibrary::presetNameOf (file) + "\" already exists in "
                                           + file.getParentDirectory().getFileName() + ". Replace it?")
                             .withButton ("Replace")
                             .withButton ("Cancel");
    juce::AlertWindow::showAsync (options, [answer = std::move (answer)] (int button) { answer (button == 1); });
}

void PresetBar::loadAdjacent (bool next)
{
    if (! shown)
        return;

    const auto files = presets.listPresetsToWalk();
    if (! files.isEmpty())
        loadFile (PresetLibrary::adjacent (files, name, next));
}

juce::PopupMenu PresetBar::createMenu()
{
    const auto& library = presets.getPresetLibrary();
    const auto current = presets.getCurrentPresetFolder();
    const auto ellipsis = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));

    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook.get());
    const auto item = [this, &current] (const juce::File& file)
    {
        juce::PopupMenu::Item entry (PresetLibrary::presetNameOf (file));
        entry.setTicked (file.getParentDirectory() == current && PresetLibrary::presetNameOf (file).equalsIgnoreCase (name));
        entry.setAction ([this, file]
        {
            if (shown)
                loadFile (file);
        });
        return entry;
    };

    const auto groups = library.menuGroups();
    bool factoryHeader = false, userHeader = false;
    for (const auto& group : groups)
    {
        if (group.factory && ! factoryHeader)
        {
            menu.addSectionHeader ("Factory");
            factoryHeader = true;
        }
        else if (! group.factory && ! userHeader)
        {
            menu.addSectionHeader ("Your presets");
            userHeader = true;
        }

        // The factory's own subfolders, and the user's folders below the
        // presets folder, are groups of their own.
        const auto title = group.factory ? group.title.fromFirstOccurrenceOf (library.factoryFolder().getFileName() + juce::File::getSeparatorString(), false, false)
                                         : group.title;
        if (title.isEmpty() || title == ".")
        {
            for (const auto& file : group.files)
                menu.addItem (item (file));
            continue;
        }

        juce::PopupMenu sub;
        bool holdsCurrent = false;
        for (const auto& file : group.files)
        {
            auto entry = item (file);
            holdsCurrent = holdsCurrent || entry.isTicked;
            sub.addItem (std::move (entry));
        }
        menu.addSubMenu (title, sub, true, nullptr, holdsCurrent);
    }

    if (groups.empty())
        menu.addItem ("No presets found", false, false, [] {});

    menu.addSeparator();
    menu.addItem ("Load from file" + ellipsis, [this] { if (shown) chooseAndLoad(); });
    menu.addItem ("Save as" + ellipsis, [this] { chooseAndSave(); });
    if (onTeach != nullptr)
        menu.addItem ("Teach from MIDI file" + ellipsis, [this] { onTeach(); });
    menu.addItem ("Show presets folder", [this]
    {
        presets.ensurePresetFolders();
        if (revealFolder != nullptr)
            revealFolder (presets.getPresetLibrary().presetsFolder());
    });
    return menu;
}

void PresetBar::showMenu()
{
    if (! shown)
        return;

    createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&label).withMinimumWidth (label.getWidth()));
}

//==============================================================================
void PresetBar::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent != &label || ! shown)
        return;

    // A right-click, or a click on the empty field's hint, opens the menu;
    // a click on a name opens the file dialog.
    if (e.mods.isPopupMenu() || showsHint())
        showMenu();
    else
        chooseAndLoad();
}

void PresetBar::mouseEnter (const juce::MouseEvent& e)
{
    if (e.eventComponent == &label)
        label.setMouseCursor (shown ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void PresetBar::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent == &label)
        label.setMouseCursor (juce::MouseCursor::NormalCursor);
}

} // namespace mur
