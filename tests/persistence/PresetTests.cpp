/*
 * Checks the preset library against a scratch folder, never the user's documents. SetUp points the
 * library's documents folder at a new temporary directory before any processor is made, and every
 * processor then finds or creates Corvane/MUR/Presets with its Factory folder beneath it. The
 * tests save presets through one processor and read them back through a fresh one or through the
 * host state, covering names taken from files, folder tracking, natural-order navigation, lookup
 * that prefers Factory, whole-file replacement, refused names and the modified mark.
 */
#include "RenderCatalog.h"
#include "persistence/PresetLibrary.h"
#include "plugin/ArpAudioProcessor.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace mur
{
namespace
{

class Presets : public testing::Test
{
protected:
    // Supplies only a unique path: SetUp makes a directory there and TearDown deletes it with all
    // its contents.
    juce::TemporaryFile scratch;
    juce::File documents;

    void SetUp() override
    {
        documents = scratch.getFile();
        ASSERT_TRUE (documents.createDirectory());
        // Must happen before any processor exists, since constructing one already creates the
        // preset folders under this directory.
        PresetLibrary::setDocumentsFolderOverride (documents);
    }

    void TearDown() override { documents.deleteRecursively(); }

    juce::File presets() const { return documents.getChildFile ("Corvane/MUR/Presets"); }

    juce::File saveAs (ArpAudioProcessor& p, const juce::File& file)
    {
        // Creates the parent first, because savePreset fails when its folder cannot be used, as
        // the last test of refused names shows.
        file.getParentDirectory().createDirectory();
        p.getPresets().savePreset (file);
        return file;
    }
};

TEST_F (Presets, FoldersAreCreatedAndDialogsAvoidTheFactoryFolder)
{
    ArpAudioProcessor p;
    EXPECT_TRUE (presets().isDirectory());
    EXPECT_TRUE (presets().getChildFile ("Factory").isDirectory());
    // A new processor starts in the Presets root.
    EXPECT_EQ (p.getPresets().getCurrentPresetFolder(), presets());
    EXPECT_EQ (p.getPresets().getPresetLibrary().presetsFolder(), presets());

    saveAs (p, presets().getChildFile ("Factory/Bass/One.fxp"));
    // Saving into Factory/Bass moves the current folder there, so the load dialog opens there; the
    // save dialog falls back to the root because the current folder lies inside Factory.
    EXPECT_EQ (p.getPresets().loadDialogFolder(), presets().getChildFile ("Factory/Bass"));
    EXPECT_EQ (p.getPresets().saveDialogFolder(), presets());
}

TEST_F (Presets, SavingNamesTheStateAndLoadingRestoresIt)
{
    ArpAudioProcessor p;
    p.getSettings().setLeakRate (0.25f);
    p.getSettings().setHoldMode (true);
    // The name is the file name without its extension, trimmed: "  Sparse Lead .fxp" gives "Sparse
    // Lead".
    saveAs (p, presets().getChildFile ("Mine/  Sparse Lead .fxp"));
    EXPECT_EQ (p.getPresets().getCurrentPresetName(), "Sparse Lead");
    EXPECT_EQ (p.getPresets().getCurrentPresetFolder(), presets().getChildFile ("Mine"));

    ArpAudioProcessor q;
    EXPECT_TRUE (q.getPresets().loadPresetFile (presets().getChildFile ("Mine/  Sparse Lead .fxp")).wasOk());
    EXPECT_FLOAT_EQ (q.getSettings().getMirrors().leakRate, 0.25f);
    // Hold was set before saving, yet the fresh processor still reads false after loading, while
    // the leak rate does come back.
    EXPECT_FALSE (q.getSettings().getMirrors().holdMode);
    EXPECT_EQ (q.getPresets().getCurrentPresetName(), "Sparse Lead");
    EXPECT_EQ (q.getEngine().getInputWeights(), p.getEngine().getInputWeights());

    // A file that is not a preset changes nothing but still moves the folder.
    const auto junk = presets().getChildFile ("Other/junk.fxp");
    junk.getParentDirectory().createDirectory();
    junk.replaceWithText ("nothing useful");
    EXPECT_EQ (q.getPresets().loadPresetFile (junk).getErrorMessage(), "junk.fxp is not a MUR preset: it is not an XML document.");
    EXPECT_FLOAT_EQ (q.getSettings().getMirrors().leakRate, 0.25f);
    // A file that fails to parse still moves the current folder to its own, but a missing file
    // (below) leaves it where it was.
    EXPECT_EQ (q.getPresets().getCurrentPresetFolder(), junk.getParentDirectory());

    EXPECT_TRUE (q.getPresets().loadPresetFile (presets().getChildFile ("missing.fxp")).failed());
    EXPECT_EQ (q.getPresets().getCurrentPresetFolder(), junk.getParentDirectory());
}

TEST_F (Presets, NavigationWrapsInNaturalCaseInsensitiveOrder)
{
    ArpAudioProcessor p;
    const auto folder = presets().getChildFile ("Set");
    for (auto* name : { "C", "A", "b", "Preset 10", "Preset 2" })
        saveAs (p, folder.getChildFile (juce::String (name) + ".fxp"));

    juce::StringArray names;
    for (const auto& f : p.getPresets().listPresetsInCurrentFolder())
        names.add (f.getFileNameWithoutExtension());
    // Case is ignored and digit runs compare as numbers: "b" falls between "A" and "C", and
    // "Preset 2" comes before "Preset 10".
    EXPECT_EQ (names, juce::StringArray ({ "A", "b", "C", "Preset 2", "Preset 10" }));

    EXPECT_EQ (p.getPresets().loadAdjacentPreset ("b", true).getFileNameWithoutExtension(), "C");
    // Navigation wraps: next after the last gives the first, and previous from the first gives the
    // last.
    EXPECT_EQ (p.getPresets().loadAdjacentPreset ("Preset 10", true).getFileNameWithoutExtension(), "A");
    EXPECT_EQ (p.getPresets().loadAdjacentPreset ("A", false).getFileNameWithoutExtension(), "Preset 10");
    // A name not in the folder, or an empty one, starts forward at the first preset and backward
    // at the last.
    EXPECT_EQ (p.getPresets().loadAdjacentPreset ("nowhere", true).getFileNameWithoutExtension(), "A");
    EXPECT_EQ (p.getPresets().loadAdjacentPreset ("", false).getFileNameWithoutExtension(), "Preset 10");
    EXPECT_EQ (p.getPresets().getCurrentPresetName(), "Preset 10");
}

TEST_F (Presets, FactoryPresetsAreFoundFirstAndHostStatesFollowThem)
{
    ArpAudioProcessor p;
    saveAs (p, presets().getChildFile ("Lead.fxp"));
    saveAs (p, presets().getChildFile ("Factory/Leads/lead.fxp"));

    // Matching ignores case and an ".fxp" in the query, and Factory wins even over a root file
    // whose case matches exactly.
    EXPECT_EQ (p.getPresets().findPresetFile ("Lead"), presets().getChildFile ("Factory/Leads/lead.fxp"));
    EXPECT_EQ (p.getPresets().findPresetFile ("LEAD.FXP"), presets().getChildFile ("Factory/Leads/lead.fxp"));
    EXPECT_EQ (p.getPresets().findPresetFile ("Nothing"), juce::File());
    EXPECT_EQ (p.getPresets().findPresetFile (""), juce::File());

    saveAs (p, presets().getChildFile ("Only Mine.fxp"));
    // A name with no Factory match falls back to the user's folders.
    EXPECT_EQ (p.getPresets().findPresetFile ("only mine"), presets().getChildFile ("Only Mine.fxp"));

    // A host state naming the factory preset sends previous/next there.
    EXPECT_TRUE (p.getPresets().loadPresetFile (presets().getChildFile ("Factory/Leads/lead.fxp")).wasOk());
    juce::MemoryBlock state;
    p.getStateInformation (state);
    ArpAudioProcessor restored;
    restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    // The host state keeps the preset's name and folder, so the restored processor steps through
    // Factory/Leads.
    EXPECT_EQ (restored.getPresets().getCurrentPresetName(), "lead");
    EXPECT_EQ (restored.getPresets().getCurrentPresetFolder(), presets().getChildFile ("Factory/Leads"));
}

TEST_F (Presets, SavingReplacesTheFileInOneStep)
{
    ArpAudioProcessor p;
    const auto file = saveAs (p, presets().getChildFile ("Keep.fxp"));
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    // A second name for the old file's content: a save that rewrote the file
    // in place (and could be cut short half-way) would change it too.
    const auto witness = presets().getChildFile ("witness");
    // Hard link from unistd.h; if the save rewrote the same file in place, reading the witness
    // would give the new bytes.
    ASSERT_EQ (::link (file.getFullPathName().toRawUTF8(), witness.getFullPathName().toRawUTF8()), 0);

    p.getSettings().setLeakRate (0.5f);
    p.getPresets().savePreset (file);

    juce::MemoryBlock after, old;
    ASSERT_TRUE (file.loadFileAsData (after));
    ASSERT_TRUE (witness.loadFileAsData (old));
    EXPECT_EQ (old, before);
    EXPECT_NE (after, before);
    // Only Keep.fxp and the witness: a temporary file left behind by the replacement would raise
    // the count.
    EXPECT_EQ (presets().findChildFiles (juce::File::findFiles, false, "*").size(), 2);
}

TEST_F (Presets, ANameTypedWithoutTheExtensionIsSavedAsAPresetEverythingFinds)
{
    ArpAudioProcessor p;
    p.getSettings().setSwing (60.0f);
    // ".fxp" is appended when the name lacks it, even after another dot, so "Dotted.Name" becomes
    // "Dotted.Name.fxp".
    ASSERT_TRUE (p.getPresets().savePreset (presets().getChildFile ("My Swing")).wasOk());
    ASSERT_TRUE (p.getPresets().savePreset (presets().getChildFile ("Dotted.Name")).wasOk());
    EXPECT_TRUE (presets().getChildFile ("My Swing.fxp").existsAsFile());
    EXPECT_FALSE (presets().getChildFile ("My Swing").exists());
    EXPECT_TRUE (presets().getChildFile ("Dotted.Name.fxp").existsAsFile());
    EXPECT_EQ (p.getPresets().getCurrentPresetName(), "Dotted.Name");

    // A preset an earlier version saved without the extension is offered
    // by its whole name too; other files in the folder are not presets.
    juce::MemoryBlock document;
    p.getStateDocument().write (document, false);
    // A bare state document with no extension, as an older save left it.
    ASSERT_TRUE (presets().getChildFile ("Old Swing").replaceWithData (document.getData(), document.getSize()));
    ASSERT_TRUE (presets().getChildFile ("notes.txt").replaceWithText ("my presets"));

    juce::StringArray listed;
    for (const auto& file : p.getPresets().listPresetsInCurrentFolder())
        listed.add (PresetLibrary::presetNameOf (file));
    // notes.txt is skipped, and the extensionless file is listed under its whole name, sorted
    // among the others.
    EXPECT_EQ (listed, juce::StringArray ({ "Dotted.Name", "My Swing", "Old Swing" }));
    EXPECT_EQ (p.getPresets().getPresetLibrary().listAll().size(), 3);
    EXPECT_EQ (p.getPresets().findPresetFile ("my swing"), presets().getChildFile ("My Swing.fxp"));
    EXPECT_EQ (p.getPresets().findPresetFile ("Old Swing"), presets().getChildFile ("Old Swing"));
    // The render catalog lists each preset as a line under Presets/, the extensionless one
    // included.
    EXPECT_TRUE (render::listPresets().contains ("Presets/Old Swing\n"));
    EXPECT_TRUE (render::listPresets().contains ("Presets/My Swing\n"));

    ArpAudioProcessor q;
    // Stepping forward from "My Swing" reaches "Old Swing", whose document was written after the
    // swing was set to 60.
    EXPECT_EQ (q.getPresets().loadAdjacentPreset ("My Swing", true), presets().getChildFile ("Old Swing"));
    EXPECT_EQ (q.getPresets().getCurrentPresetName(), "Old Swing");
    EXPECT_FLOAT_EQ (q.getSettings().getMirrors().real (ids::pos::swing), 60.0f);
}

TEST_F (Presets, ANameThatCannotBeAFileOnWindowsOrLinuxWritesNothing)
{
    ArpAudioProcessor p;
    ASSERT_TRUE (p.getPresets().savePreset (presets().getChildFile ("Kept")).wasOk());

    // Refused: characters Windows forbids, a control character, device names with or without an
    // extension, a name that is only an extension, and a blank name.
    for (const auto* name : { "a:b", "why?", "tab\there", "CON", "com1.fxp", "Nul.mine", ".fxp", "   " })
    {
        const auto result = p.getPresets().savePreset (presets().getChildFile (name));
        EXPECT_TRUE (result.failed()) << name;
        EXPECT_FALSE (result.getErrorMessage().isEmpty()) << name;
    }
    EXPECT_EQ (p.getPresets().savePreset (presets().getChildFile (juce::String::repeatedString ("x", 260))).getErrorMessage(),
               "That preset name is too long.");
    EXPECT_EQ (p.getPresets().savePreset (presets().getChildFile ("a|b")).getErrorMessage(),
               "A preset name cannot contain < > : \" / \\ | ? * or control characters.");

    // Only Kept.fxp remains, so no refused save left a file.
    EXPECT_EQ (presets().findChildFiles (juce::File::findFiles, false, "*").size(), 1);
    EXPECT_EQ (p.getPresets().getCurrentPresetName(), "Kept");

    // A folder that cannot be written says so and keeps the name.
    const auto notAFolder = presets().getChildFile ("file");
    // A plain file where a folder is expected makes the save below fail.
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));
    EXPECT_TRUE (p.getPresets().savePreset (notAFolder.getChildFile ("Inside")).failed());
    EXPECT_EQ (p.getPresets().getCurrentPresetName(), "Kept");
}

TEST_F (Presets, TheModifiedMarkTravelsWithTheProjectButNotWithPresets)
{
    ArpAudioProcessor p;
    const auto preset = saveAs (p, presets().getChildFile ("Even.fxp"));
    // A preset just saved is not modified.
    EXPECT_FALSE (p.getPresets().isModified());
    p.getSettings().setSwing (58.5f);
    // The mark comes from this call; setSwing on its own is not relied on to set it.
    p.getPresets().markModified();

    juce::MemoryBlock project;
    p.getStateInformation (project);
    ArpAudioProcessor reopened;
    reopened.setStateInformation (project.getData(), static_cast<int> (project.getSize()));
    EXPECT_TRUE (reopened.getPresets().isModified());
    EXPECT_EQ (reopened.getPresets().getCurrentPresetName(), "Even");

    // The mark is the last attribute and only there when set: an older
    // project (none) reads as unmodified, and a saved preset never has it.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (project.getData()), 2000);
    EXPECT_TRUE (text.contains ("presetModified=\"1\""));
    ArpAudioProcessor plain;
    juce::MemoryBlock unmarked;
    plain.getStateInformation (unmarked);
    EXPECT_FALSE (juce::String::fromUTF8 (static_cast<const char*> (unmarked.getData()), 2000).contains ("presetModified"));
    reopened.setStateInformation (unmarked.getData(), static_cast<int> (unmarked.getSize()));
    EXPECT_FALSE (reopened.getPresets().isModified());

    reopened.setStateInformation (project.getData(), static_cast<int> (project.getSize()));
    // Saving a preset clears the mark, and the written file lacks the attribute.
    ASSERT_TRUE (reopened.getPresets().savePreset (presets().getChildFile ("Mine")).wasOk());
    EXPECT_FALSE (reopened.getPresets().isModified());
    EXPECT_FALSE (presets().getChildFile ("Mine.fxp").loadFileAsString().contains ("presetModified"));

    reopened.setStateInformation (project.getData(), static_cast<int> (project.getSize()));
    // Loading a preset clears a mark restored from the project.
    EXPECT_TRUE (reopened.getPresets().loadPresetFile (preset).wasOk());
    EXPECT_FALSE (reopened.getPresets().isModified());
}

} // namespace
} // namespace mur
