#include "AllocationCounter.h"
#include "FactoryPresets.h"
#include "PlaybackHelpers.h"
#include "plugin/ArpAudioProcessor.h"
#include "processor/Settings.h"

#include <map>

// Lock keeps the phrase just heard and plays it again, slot by slot, loop
// after loop, whatever chord is held.
namespace mur
{
namespace
{

using render::OfflineHost;
using render::TimedMessage;
using test::on;

constexpr double rate = 48000.0;
constexpr std::int64_t step = 6000, bar = 16 * step; // sixteenths at 120 BPM

// What each sixteenth played: its pitch, or -1 for a rest.
std::map<std::int64_t, int> stepsOf (const std::vector<TimedMessage>& output, std::int64_t origin = 0)
{
    std::map<std::int64_t, int> steps;
    for (const auto& m : output)
        if (m.message.isNoteOn())
            steps[(m.sample - origin + step / 2) / step] = m.message.getNoteNumber();
    return steps;
}

// A network that never repeats itself bar for bar, with rests among its
// notes (a rest is kept as a rest): what plays again comes from Lock.
void restless (ArpAudioProcessor& p)
{
    for (const auto& preset : presets::factoryPresets())
        if (juce::String (preset.name) == "Rest Stop")
            presets::apply (preset, p);
}

int at (const std::map<std::int64_t, int>& steps, std::int64_t n)
{
    const auto it = steps.find (n);
    return it == steps.end() ? -1 : it->second;
}

// C-E-G-B held from ppq 0 with rests now and then; Lock goes on at
// `lockAt` (in samples) and the session runs to `length`.
std::vector<TimedMessage> lockedSession (ArpAudioProcessor& p, int blockSize, std::int64_t lockAt, std::int64_t length,
                                         int ppqEvery = 1, std::vector<TimedMessage> keys = {})
{
    restless (p);
    OfflineHost host (p, rate, blockSize);
    host.setPpqEveryNthBlock (ppqEvery);
    if (keys.empty())
        keys = { on (0, 60), on (0, 64), on (0, 67), on (0, 71) };
    while (host.getSamplePosition() < length)
    {
        if (host.getSamplePosition() >= lockAt && ! p.getSettings().getMirrors().on (ids::pos::phraseLock))
            p.getSettings().setPhraseLock (true);
        host.processBlock (blockSize, keys);
    }
    return host.takeOutput();
}

TEST (PhraseLock, FromTheNextBarLineEveryStepPlaysTheLastWholeBarsLoopAfterLoop)
{
    for (const auto& [blockSize, ppqEvery] : { std::pair { 1, 1 }, { 64, 1 }, { 512, 1 }, { 4096, 1 }, { 512, 4 } })
    {
        // Lock goes on in bar 3: bars 1 and 2 are kept and loop from bar 4.
        ArpAudioProcessor p;
        const auto steps = stepsOf (lockedSession (p, blockSize, 3 * bar + 5 * step, 12 * bar, ppqEvery));
        int rests = 0;
        for (std::int64_t n = 4 * 16; n < 12 * 16; ++n)
        {
            EXPECT_EQ (at (steps, n), at (steps, 16 + (n - 64) % 32)) << "step " << n << ", block " << blockSize;
            rests += at (steps, n) < 0 ? 1 : 0;
        }
        EXPECT_GT (rests, 0); // rests are kept as rests
        // Before the bar line the network plays on.
        EXPECT_TRUE (p.getPlayback().isPhrasePlaying());
    }
}

TEST (PhraseLock, RunningFreeTheBarsAreFourQuartersFromTheArpeggiosStart)
{
    ArpAudioProcessor p;
    double nowMs = 1000.0;
    test::ProcessorAccess::setWallClock (p, [&] { return nowMs; });
    restless (p);
    OfflineHost host (p, rate, 480);
    host.setPlaying (false);
    const std::vector<TimedMessage> keys { on (0, 60), on (0, 64), on (0, 67) };
    while (host.getSamplePosition() < 10 * bar)
    {
        if (host.getSamplePosition() >= 2 * bar + 7 * step)
            p.getSettings().setPhraseLock (true);
        host.processBlock (480, keys);
        nowMs += 10.0;
    }

    // The first step comes one step after the key; the bars count from it.
    const auto steps = stepsOf (host.takeOutput(), step);
    // Lock in the arpeggio's bar 2 keeps bars 0 and 1, looping from bar 3.
    for (std::int64_t n = 3 * 16; n < 9 * 16; ++n)
        EXPECT_EQ (at (steps, n), at (steps, (n - 48) % 32)) << "step " << n;
}

TEST (PhraseLock, OnFromTheStartTheFirstBarsArePlayedThenKept)
{
    ArpAudioProcessor p;
    p.getSettings().setLockBars (0); // one bar
    const auto steps = stepsOf (lockedSession (p, 256, 0, 5 * bar));
    for (std::int64_t n = 16; n < 5 * 16; ++n)
        EXPECT_EQ (at (steps, n), at (steps, n % 16)) << "step " << n;
}

TEST (PhraseLock, KeptSlotsFollowTheChordHeldNow)
{
    // A phrase kept over C-E-G-B (four slots), then played on a chord of
    // three notes (slot s plays s mod 3), one of five, and C-E over two
    // octaves (four slots: C E C' E').
    ArpAudioProcessor p;
    p.getSettings().setLockBars (0);
    const std::vector<TimedMessage> chord {
        on (0, 60), on (0, 64), on (0, 67), on (0, 71),
        test::off (2 * bar, 60), test::off (2 * bar, 64), test::off (2 * bar, 67), test::off (2 * bar, 71),
        on (2 * bar, 62), on (2 * bar, 65), on (2 * bar, 69),
        test::off (3 * bar, 62), test::off (3 * bar, 65), test::off (3 * bar, 69),
        on (3 * bar, 50), on (3 * bar, 53), on (3 * bar, 57), on (3 * bar, 60), on (3 * bar, 64),
        test::off (4 * bar, 50), test::off (4 * bar, 53), test::off (4 * bar, 57), test::off (4 * bar, 60), test::off (4 * bar, 64),
        on (4 * bar, 48), on (4 * bar, 52),
    };
    restless (p);
    p.getSettings().setNoteGain (0, 0.0f);
    OfflineHost host (p, rate, 512);
    p.getSettings().setPhraseLock (true);
    host.run (4 * bar, 512, chord);
    p.getSettings().setOctaveRange (2);
    host.run (bar, 512, chord);
    const auto steps = stepsOf (host.takeOutput());

    const std::vector<int> first { 60, 64, 67, 71 }, fewer { 62, 65, 69 }, more { 50, 53, 57, 60, 64 }, octaves { 48, 52, 60, 64 };
    for (std::int64_t n = 0; n < 16; ++n)
    {
        const auto slot = static_cast<int> (std::find (first.begin(), first.end(), at (steps, n)) - first.begin());
        ASSERT_LT (slot, 4) << "step " << n;
        EXPECT_EQ (at (steps, 16 + n), at (steps, n)) << "the same chord, step " << n;
        EXPECT_EQ (at (steps, 32 + n), fewer[static_cast<size_t> (slot % 3)]) << "step " << n;
        EXPECT_EQ (at (steps, 48 + n), more[static_cast<size_t> (slot)]) << "step " << n;
        EXPECT_EQ (at (steps, 64 + n), octaves[static_cast<size_t> (slot)]) << "step " << n;
    }
}

TEST (PhraseLock, LockOffGoesOnWithTheNetworkAndARestoredProjectPlaysThePhraseAgain)
{
    // Lock in bar 2 keeps bars 0 and 1, playing from bar 3.
    ArpAudioProcessor p;
    auto output = lockedSession (p, 512, 2 * bar + step, 6 * bar);
    const auto locked = stepsOf (output);
    for (std::int64_t n = 3 * 16; n < 6 * 16; ++n)
        ASSERT_EQ (at (locked, n), at (locked, (n - 48) % 32)) << "step " << n;

    // Saved while the phrase plays, opened in another instance: from its
    // first bar line it plays the same phrase.
    juce::MemoryBlock state;
    p.getStateInformation (state);
    ArpAudioProcessor reopened;
    reopened.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_TRUE (reopened.getSettings().getMirrors().on (ids::pos::phraseLock));
    {
        OfflineHost host (reopened, rate, 512);
        host.run (4 * bar, 512, { on (0, 60), on (0, 64), on (0, 67), on (0, 71) });
        const auto again = stepsOf (host.takeOutput());
        for (std::int64_t n = 0; n < 4 * 16; ++n)
            EXPECT_EQ (at (again, n), at (locked, n % 32)) << "step " << n;
    }

    // A preset carries neither Lock nor the phrase.
    juce::TemporaryFile preset (".fxp");
    p.getPresets().savePreset (preset.getFile());
    EXPECT_FALSE (preset.getFile().loadFileAsString().contains ("LockedPhrase"));
    EXPECT_FALSE (preset.getFile().loadFileAsString().contains ("phraseLock"));

    // Lock off: the next step is the network's again, and no note is left
    // on or played twice.
    p.getSettings().setPhraseLock (false);
    OfflineHost host (p, rate, 512);
    host.setPpqPosition (6.0 * 4.0);
    host.run (2 * bar, 512);
    EXPECT_FALSE (p.getPlayback().isPhrasePlaying());
    output.insert (output.end(), host.getOutput().begin(), host.getOutput().end());
    test::NoteLedger ledger;
    ledger.add (output);
    EXPECT_EQ (ledger.offsForSilentNotes, 0);
    EXPECT_EQ (ledger.doubledNoteOns, 0);
}

TEST (PhraseLock, ASeededSessionAutomatingLockBarsRateAndKeysLeavesNothingOnAndAllocatesNothing)
{
    for (int seed : { 1, 2, 3 })
    {
        ArpAudioProcessor p;
        render::SimulatedPlayHead playHead;
        p.setPlayHead (&playHead);
        p.prepareToPlay (rate, 1024);
        juce::AudioBuffer<float> audio (2, 1024);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        juce::Random random (seed);
        test::NoteLedger ledger;
        std::bitset<128> down;
        std::int64_t start = 0;
        std::size_t allocations = 0;
        auto& s = p.getSettings();

        for (int block = 0; block < 8000; ++block)
        {
            switch (random.nextInt (40))
            {
                case 0: s.setPhraseLock (! s.getMirrors().on (ids::pos::phraseLock)); break;
                case 1: s.setLockBars (random.nextInt (4)); break;
                case 2: s.setBeatRate (random.nextInt ({ 2, 10 })); break;
                case 3: playHead.playing = ! playHead.playing; break;
                case 4: s.setOctaveRange (random.nextInt ({ 1, 4 })); break;
                default: break;
            }
            const auto size = random.nextInt ({ 1, 1025 });
            midi.clear();
            if (block < 7900 && random.nextInt (25) == 0)
            {
                const auto note = random.nextInt ({ 55, 70 });
                midi.addEvent (down[static_cast<size_t> (note)] ? juce::MidiMessage::noteOff (2, note)
                                                                : juce::MidiMessage::noteOn (2, note, static_cast<juce::uint8> (100)),
                               random.nextInt (size));
                down.flip (static_cast<size_t> (note));
            }
            if (block == 7900)
                for (int note = 0; note < 128; ++note)
                    if (down[static_cast<size_t> (note)])
                        midi.addEvent (juce::MidiMessage::noteOff (2, note), 0);

            if (playHead.playing)
                playHead.ppqPosition = static_cast<double> (start) / rate * 2.0;
            audio.setSize (2, size, false, false, true);
            {
                test::ScopedAllocationCounter counter;
                p.processBlock (audio, midi);
                allocations += counter.count();
            }
            std::vector<TimedMessage> out;
            for (const auto metadata : midi)
                out.push_back ({ start + metadata.samplePosition, metadata.getMessage() });
            ledger.add (out);
            start += size;
        }
        p.setPlayHead (nullptr);

        EXPECT_GT (ledger.notesOn, 300) << "seed " << seed;
        EXPECT_EQ (ledger.offsForSilentNotes, 0) << "seed " << seed;
        EXPECT_EQ (ledger.doubledNoteOns, 0) << "seed " << seed;
        EXPECT_TRUE (ledger.sounding.empty()) << "seed " << seed;
        EXPECT_EQ (allocations, 0u) << "seed " << seed;
    }
}

} // namespace
} // namespace mur
