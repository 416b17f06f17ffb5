#include "EditorFixture.h"
#include "editor/PresetBar.h"
#include "editor/TaughtMark.h"
#include "persistence/TeachingClipFiles.h"
#include "persistence/UndoHistory.h"
#include "processor/Settings.h"

// Teaching from the editor: a dropped file, the question about Capacity, what
// the user is told, and the mark following whatever changed the processor.
namespace mur
{
namespace
{

class TaughtEditor : public test::Editor
{
protected:
    TaughtMark& mark() { return editor->pieces().taught; }

    juce::File writeClip (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const auto file = scratch.getFile().getChildFile (name);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    juce::StringArray told;
    std::vector<int> asked;

    void SetUp() override
    {
        test::Editor::SetUp();
        mark().onTell = [this] (const juce::String& title, const juce::String& message) { told.add (title + ": " + message); };
        mark().onAskCapacity = [this] (int capacity, std::function<void (bool)> answer)
        {
            asked.push_back (capacity);
            answer (false);
        };
    }
};

TEST_F (TaughtEditor, ADroppedClipTeachesAndTheMarkFollowsUndoRedoAndRestores)
{
    const auto clip = writeClip ("Zigzag.mid", test::midiFileOf ({ test::lineOf (4, 0.25, 4.0, [] (int i) { const int z[] = { 60, 67, 64, 72 }; return z[i % 4]; }) }));
    EXPECT_FALSE (mark().isVisible());
    EXPECT_TRUE (editor->isInterestedInFileDrag ({ clip.getFullPathName() }));
    EXPECT_FALSE (editor->isInterestedInFileDrag ({ scratch.getFile().getChildFile ("notes.txt").getFullPathName() }));

    juce::MemoryBlock before;
    processor->getStateInformation (before);
    editor->filesDropped ({ clip.getFullPathName() }, 10, 10);

    // Capacity 5 was offered a raise and kept; that and the clip's range of
    // two octaves were said.
    EXPECT_EQ (asked, std::vector<int> { 5 });
    EXPECT_EQ (processor->getSettings().getMirrors().hiddenSize, 5);
    ASSERT_EQ (told.size(), 1);
    EXPECT_TRUE (told[0].contains ("Capacity kept at 5")) << told[0];
    EXPECT_TRUE (told[0].contains ("Octaves raised to 2")) << told[0];
    EXPECT_TRUE (mark().isVisible());
    EXPECT_EQ (mark().getText(), "Taught: Zigzag, 64 steps");

    // The mark follows the processor's change path, whatever changed it.
    processor->getHistory().undo();
    processor->sendSynchronousChangeMessage();
    EXPECT_FALSE (mark().isVisible());
    processor->getHistory().redo();
    processor->sendSynchronousChangeMessage();
    EXPECT_TRUE (mark().isVisible());
    processor->setStateInformation (before.getData(), static_cast<int> (before.getSize()));
    processor->sendSynchronousChangeMessage();
    EXPECT_FALSE (mark().isVisible());

    // The preset menu offers the same.
    bool offered = false;
    const auto menu = editor->pieces().presetBar.createMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        offered = offered || it.getItem().text.startsWith ("Teach from MIDI file");
    EXPECT_TRUE (offered);
}

TEST_F (TaughtEditor, AClipThatCannotBeTaughtSaysWhyAndLeavesEverythingAsItWas)
{
    processor->getSettings().setHiddenSize (50);
    const auto shortClip = writeClip ("short.mid", test::midiFileOf ({ test::lineOf (1, 0.25, 4.0, [] (int i) { return 60 + i % 3; }) }));
    juce::MemoryBlock before, after;
    processor->getStateInformation (before);
    editor->filesDropped ({ shortClip.getFullPathName() }, 10, 10);
    processor->getStateInformation (after);

    EXPECT_TRUE (asked.empty());
    ASSERT_EQ (told.size(), 1);
    EXPECT_TRUE (told[0].contains ("short.mid: The clip is shorter than two bars")) << told[0];
    EXPECT_EQ (before, after);
    EXPECT_FALSE (mark().isVisible());
}

} // namespace
} // namespace mur
