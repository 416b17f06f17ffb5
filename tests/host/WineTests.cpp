#include "HostMoments.h"
#include "PluginHost.h"
#include "Scenario.h"
#include "WineHelpers.h"
#include "persistence/Teaching.h"
#include "persistence/TeachingClipFiles.h"
#include "plugin/ArpAudioProcessor.h"

#include <gtest/gtest.h>

#include <map>

// The Windows build, run under Wine next to the Linux build: the same
// factory, parameters and editor artwork, byte-identical MIDI for the same
// input, and states that move between the two.
namespace mur
{
namespace
{

using wine::findWine;
using wine::windowsPath;

class UnderWine : public testing::Test
{
protected:
    const juce::File windowsBuild { MUR_WINDOWS_BUILD_DIR };
    const juce::File host = windowsBuild.getChildFile ("tools/mur_wine_host.exe");
    const juce::File windowsBundle = windowsBuild.getChildFile ("MUR_artefacts/Release/VST3/MUR.vst3");
    const juce::File scratch = juce::File (MUR_WINE_PREFIX).getSiblingFile ("wine-scratch");
    juce::File wine;

    void SetUp() override
    {
        wine = findWine();
        if (wine == juce::File() || ! host.existsAsFile() || ! windowsBundle.isDirectory())
            GTEST_SKIP() << "no Wine or no Windows build (scripts/build-windows.sh makes one)";

        // The prefix keeps links to its home's folders: the home lasts as
        // long as the prefix, beside it.
        const auto wineHome = juce::File (MUR_WINE_PREFIX).getSiblingFile ("wine-home");
        wineHome.createDirectory();
        setenv ("HOME", wineHome.getFullPathName().toRawUTF8(), 1);
        setenv ("WINEPREFIX", MUR_WINE_PREFIX, 1);
        setenv ("WINEDEBUG", "-all", 1);
        unsetenv ("DISPLAY");
        scratch.createDirectory();
    }

    // Runs the Windows host; returns its exit code and fills its output.
    int runWindows (const juce::StringArray& args, juce::String& output)
    {
        juce::StringArray command { wine.getFullPathName(), host.getFullPathName() };
        command.addArray (args);
        return mur::wine::run (command, output);
    }

    std::unique_ptr<juce::AudioPluginInstance> linuxInstance()
    {
        juce::String error;
        auto instance = host::loadVst3Module (juce::File (MUR_VST3_BINARY), 44100.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::String windowsPlays (const juce::File& state = {})
    {
        const auto out = scratch.getChildFile ("windows-play.txt");
        out.deleteFile();
        juce::StringArray args { "play", windowsPath (windowsBundle), windowsPath (out) };
        if (state != juce::File())
            args.add (windowsPath (state));
        juce::String log;
        EXPECT_EQ (runWindows (args, log), 0) << log;
        return out.loadFileAsString();
    }
};

TEST_F (UnderWine, FactoryClassIdsAndParametersOfTheWindowsBundle)
{
    juce::String log;
    EXPECT_EQ (runWindows ({ "factory", windowsPath (windowsBundle) }, log), 0) << log;
    EXPECT_FALSE (log.contains ("FAIL")) << log;
    EXPECT_TRUE (log.contains ("ok    class ID of Audio Module Class")) << log;
    EXPECT_TRUE (log.contains ("95 parameters and Bypass")) << log;
}

TEST_F (UnderWine, BothBuildsPlayTheSameBytes)
{
    auto instance = linuxInstance();
    ASSERT_NE (instance, nullptr);
    const auto linux = scenario::playChord (*instance);
    const auto windows = windowsPlays();

    EXPECT_GT (linux.length(), 100);
    EXPECT_EQ (windows, linux);
}

TEST_F (UnderWine, TheHostsBypassEndsTheNoteAndFollowsTheKeysOnWindowsToo)
{
    auto instance = linuxInstance();
    ASSERT_NE (instance, nullptr);
    const auto linux = scenario::playBypass (*instance);
    moments::expectBypassScenarioPlaysCleanly (linux);

    const auto out = scratch.getChildFile ("windows-bypass.txt");
    out.deleteFile();
    juce::String log;
    ASSERT_EQ (runWindows ({ "bypass", windowsPath (windowsBundle), windowsPath (out) }, log), 0) << log;
    EXPECT_EQ (out.loadFileAsString(), linux);
}

TEST_F (UnderWine, BothBuildsPlayTheSameBytesOverThreeOctaves)
{
    // The range reaches the Windows build through a state, as a project
    // would bring it.
    auto linuxSource = linuxInstance();
    ASSERT_NE (linuxSource, nullptr);
    auto* octaves = linuxSource->getParameters()[89];
    ASSERT_EQ (octaves->getName (64), "Octaves");
    octaves->setValueNotifyingHost (octaves->getValueForText ("3"));
    juce::MemoryBlock state;
    linuxSource->getStateInformation (state);
    const auto stateFile = scratch.getChildFile ("octaves.state");
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));

    auto linuxReplay = linuxInstance();
    linuxReplay->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    const auto linux = scenario::playChord (*linuxReplay);
    // C-E-G over three octaves reaches above the chord's own register.
    auto highest = 0;
    for (const auto& line : juce::StringArray::fromLines (linux))
        if (line.contains (" 144 "))
            highest = juce::jmax (highest, juce::StringArray::fromTokens (line, " ", {})[2].getIntValue());
    EXPECT_GT (highest, 67 + 12);
    EXPECT_EQ (windowsPlays (stateFile), linux);
}

TEST_F (UnderWine, BothBuildsPlayTheSameBytesWithTheGroove)
{
    // Swing, Dynamics and Velocity reach the Windows build through a state.
    auto linuxSource = linuxInstance();
    ASSERT_NE (linuxSource, nullptr);
    const auto& parameters = linuxSource->getParameters();
    for (const auto& [position, text] : { std::pair { 90, "66.7" }, { 91, "100" }, { 92, "100" } })
        parameters[position]->setValueNotifyingHost (parameters[position]->getValueForText (text));
    juce::MemoryBlock state;
    linuxSource->getStateInformation (state);
    const auto stateFile = scratch.getChildFile ("groove.state");
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));

    auto linuxReplay = linuxInstance();
    linuxReplay->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    const auto linux = scenario::playChord (*linuxReplay);
    // The second sixteenth comes late, at the fixed velocity.
    EXPECT_TRUE (linux.contains ("\n7354 144 ")) << linux.substring (0, 200);
    EXPECT_TRUE (linux.contains (" 100\n"));
    EXPECT_EQ (windowsPlays (stateFile), linux);
}

TEST_F (UnderWine, ALockedProjectPlaysItsPhraseAgainOnBothBuilds)
{
    // Locked from the start: the first two bars are kept while the chord
    // plays, and the project saved afterwards holds them.
    auto linuxSource = linuxInstance();
    ASSERT_NE (linuxSource, nullptr);
    scenario::changeParameters (*linuxSource); // eighths, rests, a livelier choice
    auto* lock = linuxSource->getParameters()[93];
    ASSERT_EQ (lock->getName (64), "Lock");
    lock->setValueNotifyingHost (1.0f);
    scenario::playChord (*linuxSource);
    juce::MemoryBlock state;
    linuxSource->getStateInformation (state);
    const auto stateFile = scratch.getChildFile ("locked.state");
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));

    // Opened again, it plays the kept phrase from the first bar line: the
    // same steps every two bars (16 eighths).
    auto linuxReplay = linuxInstance();
    linuxReplay->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    const auto linux = scenario::playChord (*linuxReplay);
    std::map<juce::int64, int> steps; // eighth -> pitch
    for (const auto& line : juce::StringArray::fromLines (linux))
        if (const auto fields = juce::StringArray::fromTokens (line, " ", {}); fields.size() == 4 && fields[1] == "144")
            steps[(fields[0].getLargeIntValue() + 5512) / 11025] = fields[2].getIntValue();
    ASSERT_GT (steps.size(), 16u);
    const auto at = [&steps] (juce::int64 n) { return steps.count (n) > 0 ? steps.at (n) : -1; };
    for (juce::int64 n = 0; n + 16 < 32; ++n)
        EXPECT_EQ (at (n + 16), at (n)) << "eighth " << n;

    EXPECT_EQ (windowsPlays (stateFile), linux);
}

TEST_F (UnderWine, ATaughtProjectPlaysTheSameOnBothBuilds)
{
    // Taught here (the same code as the bundles), as a project saved after
    // a clip was dropped on MUR brings it: its readout travels in the state.
    ArpAudioProcessor taught;
    const auto clip = test::midiFileOf ({ test::lineOf (4, 0.25, 4.0, [] (int i) { const int line[] = { 60, 67, 64, 72, 67, -1 }; return line[i % 6]; }) });
    ASSERT_TRUE (taught.getTeaching().teach (teaching::readClip (clip, "zigzag", {}), true).ok());
    juce::MemoryBlock document;
    taught.getStateInformation (document);
    juce::XmlElement wrapped ("VST3PluginState");
    wrapped.createNewChildElement ("IComponent")->addTextElement (document.toBase64Encoding());
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (wrapped, state);
    const auto stateFile = scratch.getChildFile ("taught.state");
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));

    auto linuxReplay = linuxInstance();
    ASSERT_NE (linuxReplay, nullptr);
    linuxReplay->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    const auto linux = scenario::playChord (*linuxReplay);
    EXPECT_NE (linux, scenario::playChord (*linuxInstance())) << "the taught readout did not play";
    EXPECT_EQ (windowsPlays (stateFile), linux);
}

TEST_F (UnderWine, StatesMoveBetweenTheBuilds)
{
    // Linux saves, Windows loads: both then play alike.
    auto linuxSource = linuxInstance();
    ASSERT_NE (linuxSource, nullptr);
    scenario::changeParameters (*linuxSource);
    juce::MemoryBlock state;
    linuxSource->getStateInformation (state);
    const auto linuxState = scratch.getChildFile ("linux.state");
    ASSERT_TRUE (linuxState.replaceWithData (state.getData(), state.getSize()));

    auto linuxReplay = linuxInstance();
    linuxReplay->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    const auto expected = scenario::playChord (*linuxReplay);
    EXPECT_EQ (windowsPlays (linuxState), expected);

    // Windows saves, Linux loads.
    const auto windowsState = scratch.getChildFile ("windows.state");
    juce::String log;
    ASSERT_EQ (runWindows ({ "save", windowsPath (windowsBundle), windowsPath (windowsState) }, log), 0) << log;
    juce::MemoryBlock fromWindows;
    ASSERT_TRUE (windowsState.loadFileAsData (fromWindows));
    EXPECT_EQ (fromWindows, state); // the same document, byte for byte

    auto linuxLoad = linuxInstance();
    linuxLoad->setStateInformation (fromWindows.getData(), static_cast<int> (fromWindows.getSize()));
    EXPECT_EQ (scenario::playChord (*linuxLoad), windowsPlays (windowsState));
}

TEST_F (UnderWine, TheWindowsEditorDrawsTheArtwork)
{
    const auto png = scratch.getChildFile ("windows-editor.png");
    png.deleteFile();
    juce::String log;
    ASSERT_EQ (runWindows ({ "snapshot", windowsPath (png) }, log), 0) << log;

    const auto image = juce::ImageFileFormat::loadFrom (png);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1078);
    EXPECT_EQ (image.getHeight(), 539);

    EXPECT_GT (image.getPixelAt (700, 40).getBrightness(), 0.7f);   // the pale preset bar
    const auto panel = image.getPixelAt (150, 300);
    EXPECT_LT (panel.getBrightness(), 0.3f);                        // the dark violet panel
    EXPECT_GT (panel.getBlue(), panel.getGreen());

    // Captions are text: the area under "Capacity" holds light pixels.
    int light = 0;
    for (int x = 125; x < 180; ++x)
        for (int y = 364; y < 376; ++y)
            light += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
    EXPECT_GT (light, 10);
}

} // namespace
} // namespace mur
