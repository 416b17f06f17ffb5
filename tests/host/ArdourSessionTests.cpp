#include "RenderCatalog.h"
#include "OfflineHost.h"
#include "Renderer.h"
#include "TestHelpers.h"
#include "plugin/ArpAudioProcessor.h"
#include "processor/Settings.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

// Ardour, a DAW written by others, hosting the built VST3 headless
// (ardour7-lua, its Dummy backend at 50 times real time): a MIDI track holds
// chords into MUR (tests/ardour/mur_hold_chords.lua), a log after MUR keeps
// what it sends, a second track records it. Ardour keeps MIDI in beats of
// 1920 ticks a quarter note, and tells a plug-in its position in those
// beats: recorded times are compared to the tick, sample times to the
// 12.5 samples a tick lasts at 120 BPM and 48 kHz.
namespace mur
{
namespace
{

constexpr double rate = 48000.0;
constexpr int ticksPerQuarter = 1920;
constexpr std::int64_t tickSamples = 13; // a tick at 120 BPM, rounded up

struct Event
{
    std::int64_t sample;
    int status, data1, data2;
};

struct Note
{
    juce::String take;
    int start, pitch, velocity, length, channel; // times in ticks

    bool operator< (const Note& other) const { return std::tie (start, pitch) < std::tie (other.start, other.pitch); }
};

struct Session
{
    std::vector<Event> events;
    std::vector<Note> notes;
    juce::String log;

    // A "NAME SAMPLE" line of the script's, as when it deactivated MUR.
    std::int64_t value (const juce::String& name) const
    {
        for (const auto& line : juce::StringArray::fromLines (log))
            if (line.startsWith (name + " "))
                return line.fromFirstOccurrenceOf (" ", false, false).getLargeIntValue();
        ADD_FAILURE() << "no " << name << " in the session's log";
        return -1;
    }

    std::vector<Note> take (const juce::String& name, int channel = 1) const
    {
        std::vector<Note> kept;
        for (const auto& n : notes)
            if (n.take == name && n.channel == channel)
                kept.push_back (n);
        std::sort (kept.begin(), kept.end());
        return kept;
    }
};

// "B:T" as Ardour prints beats.
int ticks (const juce::String& text)
{
    return text.upToFirstOccurrenceOf (":", false, false).getIntValue() * ticksPerQuarter
         + text.fromFirstOccurrenceOf (":", false, false).getIntValue();
}

class InArdour : public testing::Test
{
protected:
    juce::File lua, scanner, vst3;

    void SetUp() override
    {
        for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
            if (const auto candidate = juce::File (folder).getChildFile ("ardour7-lua"); candidate.existsAsFile())
                lua = candidate;
        scanner = juce::File ("/usr/lib/ardour7/ardour-vst3-scanner");
        if (lua == juce::File() || ! scanner.existsAsFile())
            GTEST_SKIP() << "Ardour 7 is not installed (ardour7-lua and its VST3 scanner): the Ardour sessions are skipped; "
                            "scripts/setup.sh --tests installs it";

        // Ardour's settings, its scripts and its plug-in index live in this
        // test process's own home, and it finds only the VST3 this build made.
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        const auto scripts = home.getChildFile (".config/ardour7/scripts");
        ASSERT_TRUE (scripts.createDirectory());
        for (const auto* name : { "mur_hold_chords.lua", "mur_midi_log.lua" })
            ASSERT_TRUE (juce::File (MUR_SOURCE_DIR "/tests/ardour").getChildFile (name).copyFileTo (scripts.getChildFile (name)));

        vst3 = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ardour-vst3");
        const auto bundle = vst3.getChildFile ("MUR.vst3");
        ASSERT_TRUE (juce::File (MUR_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory().copyDirectoryTo (bundle));
        // The index counts as current only when it is newer than the bundle.
        for (const auto& entry : juce::RangedDirectoryIterator (bundle, true, "*", juce::File::findFilesAndDirectories))
            entry.getFile().setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));
        juce::String output;
        ASSERT_EQ (test::runCommand ({ "env", "LD_LIBRARY_PATH=/usr/lib/ardour7", scanner.getFullPathName(), "-q", bundle.getFullPathName() }, output), 0)
            << output;
    }

    juce::File folder (const juce::String& name) const
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ardour-" + name);
    }

    Session run (const juce::StringArray& arguments, const juce::File& session)
    {
        juce::StringArray command { lua.getFullPathName(), MUR_SOURCE_DIR "/tests/ardour/mur_session.lua", arguments[0],
                                    vst3.getFullPathName(), session.getFullPathName() };
        for (int i = 1; i < arguments.size(); ++i)
            command.add (arguments[i]);

        Session result;
        test::runCommand (command, result.log, 120000);
        for (const auto& line : juce::StringArray::fromLines (result.log))
        {
            const auto fields = juce::StringArray::fromTokens (line, " ", {});
            if (fields[0] == "event" && fields.size() == 5)
                result.events.push_back ({ fields[1].getLargeIntValue(), fields[2].getIntValue(), fields[3].getIntValue(), fields[4].getIntValue() });
            else if (fields[0] == "note" && fields.size() == 7)
                result.notes.push_back ({ fields[1], ticks (fields[2]), fields[3].getIntValue(), fields[4].getIntValue(), ticks (fields[5]),
                                          fields[6].getIntValue() });
        }
        EXPECT_TRUE (result.log.contains ("\ndone")) << result.log.getLastCharacters (2000);
        return result;
    }

    // What mur-render plays for the same chords (those of the Lua DSP), at
    // MUR's defaults, in Ardour's ticks.
    static std::vector<Note> rendered()
    {
        juce::MidiMessageSequence track;
        const std::vector<std::vector<int>> chords { { 57, 60, 64, 69 }, { 53, 57, 60, 65 }, { 48, 52, 55, 60 }, { 55, 59, 62, 67 } };
        for (size_t c = 0; c < chords.size(); ++c)
            for (auto note : chords[c])
            {
                track.addEvent (juce::MidiMessage::noteOn (2, note, static_cast<juce::uint8> (90)), static_cast<double> (c) * 8 * 960);
                track.addEvent (juce::MidiMessage::noteOff (2, note), static_cast<double> (c + 1) * 8 * 960);
            }
        track.updateMatchedPairs();
        juce::MidiFile chordsFile;
        chordsFile.setTicksPerQuarterNote (960);
        chordsFile.addTrack (track);

        const juce::TemporaryFile input (".mid"), output (".mid");
        {
            juce::FileOutputStream out (input.getFile());
            chordsFile.writeTo (out);
        }
        render::RenderOptions options;
        options.input = input.getFile();
        options.output = output.getFile();
        options.useDefaults = true;
        juce::String error;
        EXPECT_TRUE (render::render (options, error)) << error;

        juce::FileInputStream in (output.getFile());
        juce::MidiFile file;
        file.readFrom (in);
        file.convertTimestampTicksToSeconds();
        std::vector<Note> notes;
        for (int t = 0; t < file.getNumTracks(); ++t)
            for (const auto* e : *file.getTrack (t))
                if (e->message.isNoteOn() && e->noteOffObject != nullptr)
                {
                    const auto at = [] (double seconds) { return juce::roundToInt (seconds * 2.0 * ticksPerQuarter); };
                    notes.push_back ({ "render", at (e->message.getTimeStamp()), e->message.getNoteNumber(), e->message.getVelocity(),
                                       at (e->noteOffObject->message.getTimeStamp()) - at (e->message.getTimeStamp()), 1 });
                }
        std::sort (notes.begin(), notes.end());
        return notes;
    }

    // What a processor given `state` plays for the same chords over `seconds`,
    // driven here in blocks of Ardour's size, in Ardour's ticks.
    static std::vector<Note> playedHere (const juce::MemoryBlock& state, double seconds)
    {
        ArpAudioProcessor processor;
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        // The Lua DSP's chords: each let go where the next is pressed.
        const std::vector<std::vector<int>> held { { 57, 60, 64, 69 }, { 53, 57, 60, 65 }, { 48, 52, 55, 60 } };
        std::vector<render::TimedMessage> chords;
        for (size_t c = 0; c < held.size(); ++c)
        {
            const auto at = static_cast<std::int64_t> (c) * 192000;
            if (c > 0)
                for (auto pitch : held[c - 1])
                    chords.push_back ({ at, juce::MidiMessage::noteOff (2, pitch) });
            for (auto pitch : held[c])
                chords.push_back ({ at, juce::MidiMessage::noteOn (2, pitch, static_cast<juce::uint8> (90)) });
        }
        render::OfflineHost host (processor, rate, 1024);
        host.run (static_cast<std::int64_t> (seconds * rate), 1024, chords);

        std::vector<Note> notes;
        std::map<int, std::int64_t> sounding;
        std::map<int, int> velocities;
        const auto at = [] (std::int64_t sample) { return juce::roundToInt (static_cast<double> (sample) / rate * 2.0 * ticksPerQuarter); };
        for (const auto& [sample, message] : host.getOutput())
            if (message.isNoteOn())
            {
                sounding[message.getNoteNumber()] = sample;
                velocities[message.getNoteNumber()] = message.getVelocity();
            }
            else if (message.isNoteOff() && sounding.count (message.getNoteNumber()) > 0)
            {
                const auto on = sounding[message.getNoteNumber()];
                notes.push_back ({ "here", at (on), message.getNoteNumber(), velocities[message.getNoteNumber()], at (sample) - at (on), 1 });
                sounding.erase (message.getNoteNumber());
            }
        std::sort (notes.begin(), notes.end());
        return notes;
    }
};

TEST_F (InArdour, ItRecordsWhatTheRendererPlays)
{
    const auto session = run ({ "play" }, folder ("play"));
    const auto recorded = session.take ("1"), expected = rendered();
    ASSERT_EQ (recorded.size(), expected.size()) << session.log.getLastCharacters (1000);
    ASSERT_GE (recorded.size(), 100u);
    for (size_t i = 0; i < recorded.size(); ++i)
    {
        EXPECT_NEAR (recorded[i].start, expected[i].start, 1) << "note " << i;
        EXPECT_EQ (recorded[i].pitch, expected[i].pitch) << "note " << i;
        EXPECT_EQ (recorded[i].velocity, expected[i].velocity) << "note " << i;
        EXPECT_NEAR (recorded[i].length, expected[i].length, 1) << "note " << i;
    }
}

TEST_F (InArdour, AnAutomationLaneChangesWhatIsRecordedWhereItSays)
{
    // Rate from 1/16 to 1/8 at 8 s (bar 4): sixteenths before, eighths after.
    const auto blockTicks = 2 * ticksPerQuarter * 1024 / 48000 + 1;
    const auto lane = 8 * 2 * ticksPerQuarter;
    const auto rates = run ({ "automate", "65", juce::String (5.0 / 12.0 + 1.0e-4), juce::String (7.0 / 12.0 + 1.0e-4), "8" }, folder ("rate")).take ("1");
    ASSERT_GT (rates.size(), 50u);
    for (size_t i = 1; i < rates.size(); ++i)
    {
        const auto gap = rates[i].start - rates[i - 1].start;
        if (rates[i].start <= lane - blockTicks)
        {
            EXPECT_NEAR (gap, ticksPerQuarter / 4, 1) << "note " << i;
        }
        else if (rates[i - 1].start >= lane + blockTicks)
        {
            EXPECT_NEAR (gap, ticksPerQuarter / 2, 1) << "note " << i;
        }
    }

    // Octaves from 1 to 2 at 8 s: the chords' own register before, an octave
    // above them after.
    const auto octaves = run ({ "automate", "89", "0", juce::String (1.0 / 3.0 + 1.0e-4), "8" }, folder ("octaves")).take ("1");
    ASSERT_GT (octaves.size(), 100u);
    int above = 0;
    for (const auto& n : octaves)
    {
        if (n.start <= lane - blockTicks)
        {
            EXPECT_LE (n.pitch, 69) << "at tick " << n.start;
        }
        above += n.pitch > 69 ? 1 : 0;
    }
    EXPECT_GT (above, 10);
}

TEST_F (InArdour, ASavedSessionReopensAndRecordsTheSameNotes)
{
    // MUR away from its defaults, as a musician leaves it: a factory preset,
    // a network of its own seed, two octaves, swing, dynamics, a fixed
    // velocity and Lock; Ardour keeps that in the session file.
    ArpAudioProcessor source;
    juce::String error, applied;
    ASSERT_TRUE (render::applyPreset (source, "Glass Steps", error, applied)) << error;
    auto& settings = source.getSettings();
    settings.reseed (4242);
    settings.setOctaveRange (2);
    settings.setSwing (62.0f);
    settings.setAccentDynamics (60.0f);
    settings.setFixedVelocity (100);
    settings.setPhraseLock (true);
    juce::MemoryBlock state;
    source.getStateInformation (state);

    const auto session = folder ("reopen");
    ASSERT_TRUE (run ({ "create" }, session).log.contains ("\ndone"));
    const auto file = session.getChildFile ("mur.ardour");
    auto text = file.loadFileAsString();
    const auto chunk = text.fromFirstOccurrenceOf ("<chunk>", false, false).upToFirstOccurrenceOf ("</chunk>", false, false);
    ASSERT_TRUE (chunk.isNotEmpty());

    // A VST3 preset: header, the component's state, the chunk list.
    juce::MemoryOutputStream preset;
    preset.write ("VST3", 4);
    preset.writeInt (1);
    preset.write ("ABCDEF019182FAEB436F72764D555261", 32);
    preset.writeInt64 (48 + static_cast<juce::int64> (state.getSize()));
    preset.write (state.getData(), state.getSize());
    preset.write ("List", 4);
    preset.writeInt (1);
    preset.write ("Comp", 4);
    preset.writeInt64 (48);
    preset.writeInt64 (static_cast<juce::int64> (state.getSize()));
    text = text.replace (chunk, juce::Base64::toBase64 (preset.getData(), preset.getDataSize()));

    // Ardour keeps each parameter's value beside the state and sets it after
    // the state on opening: those of MUR's change with it.
    const auto begin = text.indexOf ("type=\"vst3\""), end = text.indexOf (begin, "</Processor>");
    ASSERT_TRUE (begin > 0 && end > begin);
    auto processor = text.substring (begin, end);
    const auto& parameters = source.getParameters();
    int changed = 0;
    for (int from = processor.indexOf ("<Controllable "); from >= 0; from = processor.indexOf (from + 1, "<Controllable "))
    {
        const auto line = processor.substring (from, processor.indexOf (from, "/>"));
        const auto index = line.fromFirstOccurrenceOf ("parameter=\"", false, false).getIntValue();
        if (! line.contains ("parameter=\"") || index >= parameters.size())
            continue;
        const auto value = line.fromFirstOccurrenceOf ("value=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
        const auto wanted = juce::String (parameters[index]->getValue(), 9);
        processor = processor.replace (line, line.replace ("value=\"" + value + "\"", "value=\"" + wanted + "\""));
        changed += value.getFloatValue() == wanted.getFloatValue() ? 0 : 1;
    }
    EXPECT_GT (changed, 5);
    text = text.substring (0, begin) + processor + text.substring (end);
    ASSERT_TRUE (file.replaceWithText (text));

    const auto reopened = run ({ "reopen" }, session);
    const auto a = reopened.take ("A"), b = reopened.take ("B"), expected = playedHere (state, 9.0);
    // Both takes roll 8.5 s; the notes of the first eight seconds are compared.
    const auto compared = [] (const std::vector<Note>& notes)
    {
        std::vector<Note> kept;
        std::copy_if (notes.begin(), notes.end(), std::back_inserter (kept), [] (const Note& n) { return n.start < 16 * ticksPerQuarter; });
        return kept;
    };
    ASSERT_GT (compared (a).size(), 30u) << reopened.log.getLastCharacters (1000);
    // What the state plays is not what the defaults play.
    const auto defaults = compared (rendered()), wantedHere = compared (expected);
    EXPECT_FALSE (std::equal (defaults.begin(), defaults.end(), wantedHere.begin(), wantedHere.end(),
                              [] (const Note& x, const Note& y) { return x.start == y.start && x.pitch == y.pitch && x.velocity == y.velocity; }));
    for (const auto* take : { &a, &b })
    {
        const auto notes = compared (*take), wanted = compared (expected);
        ASSERT_EQ (notes.size(), wanted.size()) << "take " << (take == &a ? "A" : "B");
        for (size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_NEAR (notes[i].start, wanted[i].start, 1) << "note " << i;
            EXPECT_EQ (notes[i].pitch, wanted[i].pitch) << "note " << i;
            EXPECT_EQ (notes[i].velocity, wanted[i].velocity) << "note " << i;
            EXPECT_NEAR (notes[i].length, wanted[i].length, 1) << "note " << i;
        }
    }
}

TEST_F (InArdour, ALoopAndALocateRestartTheArpeggioOnTheGridAndLeaveNothingOn)
{
    const auto session = folder ("transport");
    ASSERT_TRUE (run ({ "create" }, session).log.contains ("\ndone"));
    // A loop range over bars 2 and 3 (4 to 8 s), as Ardour writes one: its
    // times in superclock ticks, 282,240,000 a second.
    const auto file = session.getChildFile ("mur.ardour");
    ASSERT_TRUE (file.replaceWithText (file.loadFileAsString().replace ("<Locations/>",
        "<Locations><Location id=\"90001\" name=\"Loop\" start=\"a1128960000\" end=\"a2257920000\" flags=\"IsAutoLoop,IsHidden\" "
        "locked=\"0\" timestamp=\"0\" cue=\"0\"/></Locations>")));

    const auto played = run ({ "transport" }, session);
    ASSERT_TRUE (played.log.contains ("loop 192000 384000")) << played.log.getLastCharacters (1000);

    // Each time the position goes back (round the loop to 4 s, the locate to
    // 0), the arpeggio starts again on that grid point, or on the next one
    // while the note from before the jump still has its gate to run (a step
    // waits for the previous note-off, wherever that note was played).
    constexpr std::int64_t step = 6000; // a sixteenth at 120 BPM
    std::map<int, bool> sounding;
    std::int64_t last = 0, restartFrom = -1;
    int ons = 0, loopRestarts = 0, locateRestarts = 0;
    juce::String jumps;
    for (const auto& e : played.events)
    {
        if (e.sample < last - step)
        {
            restartFrom = e.sample < 150000 ? 0 : 192000;
            jumps << last << " to " << e.sample << "; ";
        }
        last = e.sample;
        const auto type = e.status & 0xf0;
        if (type == 0x90 && e.data2 > 0)
        {
            ++ons;
            const auto off = e.sample - (e.sample + step / 2) / step * step;
            EXPECT_LE (std::abs (off), tickSamples) << "a note-on off the grid at " << e.sample;
            if (restartFrom >= 0)
            {
                EXPECT_LE (e.sample - restartFrom, step + tickSamples) << "the first note after going back to " << restartFrom;
                (restartFrom == 0 ? locateRestarts : loopRestarts) += 1;
                restartFrom = -1;
            }
            sounding[e.data1] = true;
        }
        else if (type == 0x80 || type == 0x90)
        {
            sounding[e.data1] = false;
        }
    }
    EXPECT_GT (ons, 60);
    EXPECT_GE (loopRestarts, 2) << "jumps: " << jumps; // both passes round the loop
    EXPECT_EQ (locateRestarts, 1) << "jumps: " << jumps;
    for (const auto& [pitch, on] : sounding)
        EXPECT_FALSE (on) << "note " << pitch << " left on";
}

TEST_F (InArdour, DeactivatedTheArdourWayNoNoteHangsAndReleasedKeysStaySilent)
{
    // Keys held while MUR is deactivated from 1.5 s to 3.5 s. A deactivated
    // plug-in is not called at all, and Ardour does not end the notes it
    // left on: the one sounding when it stopped ends in its first block
    // back; every other note lasts its gate (a thirty-second, 3000 samples).
    const auto held = run ({ "deactivate", "1.5", "3.5", "1000" }, folder ("held"));
    ASSERT_GT (held.value ("activated"), held.value ("deactivated")) << held.log.getLastCharacters (1000);
    std::map<int, std::int64_t> sounding;
    int ons = 0, across = 0;
    for (const auto& e : held.events)
    {
        const auto type = e.status & 0xf0;
        if (type == 0x90 && e.data2 > 0)
        {
            ++ons;
            EXPECT_EQ (sounding.count (e.data1), 0u) << "note " << e.data1 << " started again at " << e.sample;
            sounding[e.data1] = e.sample;
        }
        else if ((type == 0x80 || type == 0x90) && sounding.count (e.data1) > 0)
        {
            const auto on = sounding[e.data1];
            sounding.erase (e.data1);
            if (on < held.value ("deactivated") && e.sample > held.value ("deactivated"))
            {
                ++across;
                EXPECT_LE (e.sample, held.value ("activated") + 1024) << "note " << e.data1 << " from " << on;
            }
            else if (e.sample < held.value ("stop")) // the stop may cut the last one short
            {
                EXPECT_NEAR (e.sample - on, 3000, tickSamples) << "note " << e.data1 << " from " << on;
            }
        }
    }
    EXPECT_GT (ons, 25);
    EXPECT_LE (across, 1);
    EXPECT_TRUE (sounding.empty());

    // Keys let go at 2 s while it is deactivated (1.5 s to 2.5 s): nothing
    // plays once it is back.
    const auto released = run ({ "deactivate", "1.5", "2.5", "2" }, folder ("released"));
    int before = 0;
    for (const auto& e : released.events)
    {
        if ((e.status & 0xf0) == 0x90 && e.data2 > 0)
        {
            EXPECT_LT (e.sample, released.value ("deactivated")) << "note " << e.data1 << " after the keys were let go";
            ++before;
        }
    }
    EXPECT_GT (before, 10);
}

} // namespace
} // namespace mur
