#include "ScratchSurroundings.h"
#include "persistence/UserSettings.h"
#include "overlays/OverlayPanel.h"
#include "overlays/UpdateService.h"
#include "persistence/PresetLibrary.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

// One JUCE environment for the whole run: message manager, fonts and the
// desktop exist for every test, as they do inside a host.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // These tests need no display. Without one JUCE would try ":0", which
    // may be an X server that another test started and is about to stop.
    if (const auto* display = std::getenv ("DISPLAY"); display == nullptr || *display == 0)
        setenv ("DISPLAY", ":65530", 1);

    // Files, presets, settings and a hosted plug-in's configuration go to
    // this process's own folder, never the user's or another test's.
    const mur::test::ScratchSurroundings surroundings;
    juce::ScopedJuceInitialiser_GUI juce;

    const auto documents = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("documents");
    documents.createDirectory();
    mur::PresetLibrary::setDocumentsFolderOverride (documents);
    mur::userSettings::setFolderOverride (documents.getChildFile ("settings"));

    // Editors open as for a returning user: this version's notes confirmed
    // and no update check, here or in a hosted bundle (tests that need
    // either set them up themselves).
    mur::userSettings::write (mur::userSettings::changelogAcknowledgedVersion, mur::overlays::installedVersion);
    mur::update::overrideServiceAddress (juce::String());
    setenv ("MUR_UPDATE_URL", "", 1);

    return RUN_ALL_TESTS();
}
