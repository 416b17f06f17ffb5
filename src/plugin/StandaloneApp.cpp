// MUR as an application of its own. It is JUCE's stand-alone window with two
// differences: MUR takes no audio, so no audio input is opened (and there is
// no feedback warning to show), and the MIDI output the musician chose is
// kept while that port is away (the settings name it, "not connected") and
// opened again when it comes back.
#include "MidiOutputBox.h"
#include "MidiOutputMemory.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

using namespace juce; // JUCE's stand-alone window expects the framework's names
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace mur
{
namespace
{
constexpr const char* outputNameKey = "midiOutputName";
constexpr const char* outputIdentifierKey = "midiOutputIdentifier";

class StandaloneApp final : public juce::JUCEApplication,
                            private juce::ChangeListener,
                            private juce::Timer
{
public:
    StandaloneApp()
    {
        // The same settings file as before, so a musician's devices stay.
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
       #if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
       #endif
        properties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        auto* settings = properties.getUserSettings();
        // No audio in, two channels out: MUR's product is MIDI.
        const juce::Array<juce::StandalonePluginHolder::PluginInOuts> channels { { 0, 2 } };
        window = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(), juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            settings, false, juce::String(), nullptr, channels);

        memory.name = settings->getValue (outputNameKey);
        memory.identifier = settings->getValue (outputIdentifierKey);
        openRememberedOutput();
        deviceManager().addChangeListener (this);
        startTimer (1000);

        window->setVisible (true);
    }

    void shutdown() override
    {
        stopTimer();
        if (window != nullptr)
            deviceManager().removeChangeListener (this);
        window = nullptr;
        properties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay (100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        else
            quit();
    }

private:
    juce::AudioDeviceManager& deviceManager() { return window->pluginHolder->deviceManager; }

    void openRememberedOutput()
    {
        if (! memory.remembers() || deviceManager().getDefaultMidiOutputIdentifier().isNotEmpty())
            return;
        if (const auto identifier = memory.toOpen (juce::MidiOutput::getAvailableDevices()); identifier.isNotEmpty())
            deviceManager().setDefaultMidiOutputDevice (identifier);
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        juce::MidiDeviceInfo open;
        if (auto* output = deviceManager().getDefaultMidiOutput())
            open = output->getDeviceInfo();
        memory.follow (open, juce::MidiOutput::getAvailableDevices());

        auto* settings = properties.getUserSettings();
        settings->setValue (outputNameKey, memory.name);
        settings->setValue (outputIdentifierKey, memory.identifier);

        // After the settings, which listen too, have listed the ports again.
        juce::Component::SafePointer<juce::Component> alive (window.get());
        juce::MessageManager::callAsync ([this, alive] { if (alive != nullptr) showAwayOutput(); });
    }

    // A port that comes back (a cable plugged in, a virtual port started).
    void timerCallback() override
    {
        openRememberedOutput();
        showAwayOutput();
    }

    // The settings dialog, if open, names the remembered port while it is away.
    void showAwayOutput()
    {
        const auto away = memory.remembers() && deviceManager().getDefaultMidiOutputIdentifier().isEmpty()
                       && memory.toOpen (juce::MidiOutput::getAvailableDevices()).isEmpty();
        if (! away)
            return;

        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* box = standalone::findMidiOutputBox (*juce::TopLevelWindow::getTopLevelWindow (i)))
                standalone::showAwayOutput (*box, memory.name.isNotEmpty() ? memory.name : memory.identifier);
    }

    juce::ApplicationProperties properties;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
    MidiOutputMemory memory;
};
} // namespace
} // namespace mur

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new mur::StandaloneApp();
}
