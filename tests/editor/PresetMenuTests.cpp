#include "EditorFixture.h"
#include "editor/PresetBar.h"
#include "persistence/PresetLibrary.h"
#include "persistence/UndoHistory.h"
#include "FactoryPresets.h"
#include "processor/Settings.h"

// A new user's first minute: the factory set installed, nothing of their
// own. The arrows walk the factory presets, and the preset menu lists them
// before the user's own.
namespace mur
{
namespace
{

class FirstMinute : public test::Editor
{
protected:
    void SetUp() override
    {
        test::Editor::SetUp();
        factory = processor->getPresets().getPresetLibrary().factoryFolder();
        factoryNames.clear();
        for (const auto& file : presets::writeAll (factory))
            factoryNames.add (file.getFileNameWithoutExtension());
        factoryNames.sortNatural();
        ASSERT_GE (factoryNames.size(), 12);
    }

    // A new editor on a new processor, as a host opens MUR on a fresh install.
    void reopen()
    {
        editor.reset();
        processor = std::make_unique<ArpAudioProcessor>();
        editor.reset (dynamic_cast<ArpAudioProcessorEditor*> (processor->createEditorIfNeeded()));
    }

    PresetBar& bar() { return editor->pieces().presetBar; }

    struct Entry
    {
        juce::String text;
        bool header = false, ticked = false, submenu = false;
        std::function<void()> action;
    };

    std::vector<Entry> menuEntries()
    {
        std::vector<Entry> entries;
        const auto menu = bar().createMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();
            if (! item.isSeparator)
                entries.push_back ({ item.text, item.isSectionHeader, item.isTicked, item.subMenu != nullptr, item.action });
        }
        return entries;
    }

    void choose (const juce::String& text)
    {
        for (const auto& entry : menuEntries())
            if (entry.text == text && entry.action != nullptr)
                return entry.action();
        ADD_FAILURE() << "no menu item " << text;
    }

    juce::File factory;
    juce::StringArray factoryNames;
};

TEST_F (FirstMinute, TheArrowsWalkTheFactoryPresetsOnAFreshInstall)
{
    EXPECT_TRUE (bar().showsHint());
    EXPECT_TRUE (bar().getLabelText().isEmpty());

    bar().loadAdjacent (true);
    EXPECT_EQ (bar().getName(), factoryNames[0]);
    EXPECT_FALSE (bar().showsHint());
    bar().loadAdjacent (true);
    EXPECT_EQ (bar().getName(), factoryNames[1]);
    EXPECT_EQ (processor->getPresets().getCurrentPresetFolder(), factory);

    reopen();
    bar().loadAdjacent (false);
    EXPECT_EQ (bar().getName(), factoryNames[factoryNames.size() - 1]);
    bar().loadAdjacent (true); // wraps inside the factory folder
    EXPECT_EQ (bar().getName(), factoryNames[0]);
}

TEST_F (FirstMinute, TheMenuListsTheFactoryFirstTicksTheCurrentAndLoadsAsTheArrowsDo)
{
    // The user's own: one in the presets folder, one in a folder of theirs.
    const auto presetsFolder = processor->getPresets().getPresetLibrary().presetsFolder();
    processor->getPresets().savePreset (presetsFolder.getChildFile ("Mine.fxp"));
    presetsFolder.getChildFile ("Live").createDirectory();
    processor->getPresets().savePreset (presetsFolder.getChildFile ("Live/Encore.fxp"));
    bar().follow();

    auto entries = menuEntries();
    juce::StringArray texts;
    for (const auto& e : entries)
        texts.add (e.text);
    ASSERT_GE (texts.size(), factoryNames.size() + 7);
    EXPECT_EQ (texts[0], "Factory");
    EXPECT_TRUE (entries[0].header);
    for (int i = 0; i < factoryNames.size(); ++i)
        EXPECT_EQ (texts[i + 1], factoryNames[i]);
    const auto user = factoryNames.size() + 1;
    EXPECT_EQ (texts[user], "Your presets");
    EXPECT_EQ (texts[user + 1], "Mine");
    EXPECT_TRUE (entries[static_cast<size_t> (user + 2)].submenu);
    EXPECT_EQ (texts[user + 2], "Live");
    EXPECT_EQ (texts[user + 3], "Encore");
    EXPECT_TRUE (entries[static_cast<size_t> (user + 3)].ticked); // the last one saved
    EXPECT_EQ (texts.size() - texts.indexOf (juce::String (juce::CharPointer_UTF8 ("Load from file\xe2\x80\xa6"))), 4);
    EXPECT_TRUE (texts.contains (juce::String (juce::CharPointer_UTF8 ("Teach from MIDI file\xe2\x80\xa6"))));
    EXPECT_TRUE (texts.contains ("Show presets folder"));

    // Choosing a factory preset: one undo step, the edit mark gone, ticked.
    auto& history = processor->getHistory();
    editor->pieces().knob ("Repetition").setValue (0.9f);
    EXPECT_TRUE (bar().getLabelText().endsWith (" *"));
    const auto before = processor->getSettings().getMirrors().rateIndex.get();
    choose (factoryNames[3]);
    EXPECT_EQ (bar().getLabelText(), factoryNames[3]);
    EXPECT_EQ (processor->getPresets().getCurrentPresetFolder(), factory);
    for (const auto& e : menuEntries())
        EXPECT_EQ (e.ticked, e.text == factoryNames[3]) << e.text;

    history.undo();
    EXPECT_FLOAT_EQ (processor->getSettings().getMirrors().repeatGain, 0.9f);
    EXPECT_EQ (processor->getSettings().getMirrors().rateIndex.get(), before);

    // The chevron opens it from the keyboard too.
    auto& chevron = bar().getMenuButton();
    int opened = 0;
    chevron.onClick = [&] { ++opened; };
    EXPECT_TRUE (chevron.getWantsKeyboardFocus());
    EXPECT_TRUE (chevron.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // a button's click comes as a message
    EXPECT_EQ (opened, 1);
    EXPECT_EQ (chevron.getTitle(), "Presets");

    // The folder it shows is the presets folder.
    juce::File revealed;
    bar().revealFolder = [&] (const juce::File& f) { revealed = f; };
    choose ("Show presets folder");
    EXPECT_EQ (revealed, presetsFolder);
}

TEST_F (FirstMinute, AnEmptyFolderOfTheUsersKeepsTheArrowsStillAndNoFactoryMeansNoFactoryGroup)
{
    // A folder the user chose, emptied since: the arrows stay put.
    const auto chosen = processor->getPresets().getPresetLibrary().presetsFolder().getChildFile ("Empty");
    chosen.createDirectory();
    processor->getPresets().savePreset (chosen.getChildFile ("Gone.fxp"));
    bar().follow();
    chosen.getChildFile ("Gone.fxp").deleteFile();
    bar().loadAdjacent (true);
    bar().loadAdjacent (false);
    EXPECT_EQ (bar().getName(), "Gone");

    // No factory folder at all: the menu has no factory group, the arrows
    // of a fresh install find nothing, and nothing breaks.
    factory.deleteRecursively();
    chosen.deleteRecursively();
    reopen();
    for (const auto& e : menuEntries())
        EXPECT_NE (e.text, "Factory");
    bar().loadAdjacent (true);
    EXPECT_TRUE (bar().getName().isEmpty());
    EXPECT_TRUE (bar().showsHint());
}

} // namespace
} // namespace mur
