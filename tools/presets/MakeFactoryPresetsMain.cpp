#include "FactoryPresets.h"

#include <juce_events/juce_events.h>

#include <iostream>

// Writes MUR's factory presets into the folder given as the first argument,
// and with --clips the clips the taught ones learnt.
int main (int argc, char** argv)
{
    if (argc != 2 && ! (argc == 4 && juce::String (argv[2]) == "--clips"))
    {
        std::cerr << "usage: mur-make-presets FOLDER [--clips CLIPS_FOLDER]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;

    // The processors made here must not create folders in anyone's documents.
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getNonexistentChildFile ("mur-make-presets", {}, false);
    scratch.createDirectory();
    mur::PresetLibrary::setDocumentsFolderOverride (scratch);

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto written = mur::presets::writeAll (folder);
    if (argc == 4)
    {
        const auto clips = mur::presets::writeTaughtClips (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[3])));
        std::cout << "mur-make-presets: " << clips.size() << " taught clips\n";
    }
    scratch.deleteRecursively();

    std::cout << "mur-make-presets: " << written.size() << " presets in " << folder.getFullPathName() << "\n";
    return written.size() == static_cast<int> (mur::presets::factoryPresets().size()) ? 0 : 1;
}
