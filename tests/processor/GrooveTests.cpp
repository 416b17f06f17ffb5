#include "PlaybackHelpers.h"
#include "plugin/ArpAudioProcessor.h"
#include "processor/Settings.h"
#include "processor/StepTiming.h"

#include <cmath>
#include <bitset>
#include <set>

// Swing, Dynamics and Velocity: every second step of a pair comes late by
// the swing's share, an accent moves velocity by the Dynamics share, and a
// fixed velocity replaces the keys'.
namespace mur
{
namespace
{

using render::OfflineHost;
using render::TimedMessage;
using test::on;

constexpr double rate = 48000.0;

// Where the n-th sixteenth at 120 BPM sounds with the swing a processor holds:
// odd steps late by the first step's extra share of their pair.
std::int64_t swungSample (int n, float swing)
{
    const auto step = 0.25, samplesPerQuarter = rate / 2.0;
    const auto late = (n % 2 != 0) ? (static_cast<double> (swing) / 100.0 - 0.5) * 2.0 * step : 0.0;
    return static_cast<std::int64_t> (std::ceil ((n * step + late) * samplesPerQuarter - 1.0e-6));
}

std::vector<TimedMessage> noteOns (const std::vector<TimedMessage>& output)
{
    std::vector<TimedMessage> ons;
    for (const auto& m : output)
        if (m.message.isNoteOn())
            ons.push_back (m);
    return ons;
}

// C-E-G from ppq 0 for `steps` sixteenths on a playing transport.
std::vector<TimedMessage> playSynced (ArpAudioProcessor& p, int blockSize, int steps, int ppqEvery = 1)
{
    OfflineHost host (p, rate, blockSize);
    host.setPpqEveryNthBlock (ppqEvery);
    host.run (static_cast<std::int64_t> (steps) * 6000, blockSize, { on (0, 60, 100), on (0, 64, 90), on (0, 67, 80) });
    return host.takeOutput();
}

void accented (ArpAudioProcessor& p)
{
    // A pattern of pushes and pulls, audible at full Dynamics.
    auto& s = p.getSettings();
    s.setNumSteps (8);
    s.ensureBeatPulseGainCount (8);
    for (int i = 0; i < 8; ++i)
        s.setBeatPulseGain (i, i % 3 == 0 ? 1.0f : (i % 3 == 1 ? -0.5f : 0.25f));
    s.setAccentDynamics (100.0f);
}

TEST (Groove, SwungStepsLandExactlyOnTheirPlaceAtAnyBlockSizeAndWithSparsePositions)
{
    for (const auto& [blockSize, ppqEvery] : { std::pair { 1, 1 }, { 64, 1 }, { 512, 1 }, { 4096, 1 }, { 64, 5 }, { 512, 3 } })
    {
        ArpAudioProcessor p;
        p.getSettings().setSwing (66.7f);
        const auto ons = noteOns (playSynced (p, blockSize, 16, ppqEvery));
        ASSERT_EQ (ons.size(), 16u) << "block " << blockSize;
        for (int n = 0; n < 16; ++n)
            EXPECT_EQ (ons[static_cast<size_t> (n)].sample, swungSample (n, p.getSettings().getMirrors().real (ids::pos::swing)))
                << "step " << n << ", block " << blockSize << ", position every " << ppqEvery;
    }
}

TEST (Groove, FreeRunningPairsCountFromTheArpeggiosStart)
{
    ArpAudioProcessor p;
    p.getSettings().setSwing (75.0f);
    double nowMs = 1000.0;
    test::ProcessorAccess::setWallClock (p, [&] { return nowMs; });
    OfflineHost host (p, rate, 480);
    host.setPlaying (false);
    std::vector<TimedMessage> keys { on (100, 60) };
    for (int block = 0; block < 200; ++block)
    {
        host.processBlock (480, keys);
        nowMs += 10.0; // exactly a block
    }

    // Pairs from the first step: a step and a half, then half a step.
    const auto ons = noteOns (host.getOutput());
    ASSERT_GE (ons.size(), 9u);
    const auto step = stepSamples (0.125, rate);
    for (size_t i = 1; i < 9; ++i)
        EXPECT_EQ (ons[i].sample - ons[i - 1].sample, i % 2 == 1 ? step * 3 / 2 : step / 2) << "step " << i;
}

TEST (Groove, SwingMovesStepsNeverTheirAccentsAndDynamicsMakesThemHeard)
{
    // The same network hears the same accents swung or straight: it plays the
    // same notes with the same velocities, only every second one later.
    ArpAudioProcessor straight, swung;
    accented (straight);
    accented (swung);
    swung.getSettings().setSwing (66.7f);
    const auto a = noteOns (playSynced (straight, 512, 24)), b = noteOns (playSynced (swung, 512, 24));
    ASSERT_EQ (a.size(), 24u);
    ASSERT_EQ (b.size(), a.size());

    std::set<int> velocities;
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ (b[i].message.getNoteNumber(), a[i].message.getNoteNumber()) << i;
        EXPECT_EQ (b[i].message.getVelocity(), a[i].message.getVelocity()) << i;
        EXPECT_EQ (b[i].sample > a[i].sample, i % 2 == 1) << i;
        velocities.insert (a[i].message.getVelocity());

        // v = v0 (1 + d a): the step's gain is its accent, the keys played 100, 90, 80.
        const auto v0 = a[i].message.getNoteNumber() == 60 ? 100 : (a[i].message.getNoteNumber() == 64 ? 90 : 80);
        const auto gain = static_cast<int> (i % 8) % 3 == 0 ? 1.0 : (static_cast<int> (i % 8) % 3 == 1 ? -0.5 : 0.25);
        EXPECT_EQ (a[i].message.getVelocity(), juce::jlimit (1, 127, static_cast<int> (std::lround (v0 * (1.0 + gain))))) << i;
    }
    EXPECT_GE (velocities.size(), 3u);
}

TEST (Groove, FixedVelocityAndTheExtremesStayInsideMidisRange)
{
    for (const auto& [fixed, gain, expected] : { std::tuple { 127, 1.0f, 127 }, { 1, -1.0f, 1 }, { 100, 0.0f, 100 }, { 0, -1.0f, 1 } })
    {
        ArpAudioProcessor p;
        auto& s = p.getSettings();
        s.setFixedVelocity (fixed);
        s.setNumSteps (2);
        s.ensureBeatPulseGainCount (2);
        s.setBeatPulseGain (0, gain);
        s.setBeatPulseGain (1, gain);
        s.setAccentDynamics (100.0f);
        for (const auto& m : noteOns (playSynced (p, 256, 8)))
            EXPECT_EQ (m.message.getVelocity(), expected) << "fixed " << fixed << ", gain " << gain;
    }
}

TEST (Groove, ALateNoteKeepsItsGateUnlessItsPitchComesAgain)
{
    // One key, swing 75 % and a long gate: each late note would sound past
    // the next step's start on the same pitch. It ends there instead, just
    // before the pitch starts again, so no note-on finds its pitch sounding.
    ArpAudioProcessor p;
    p.getSettings().setSwing (75.0f);
    p.getSettings().setGatePercentage (90.0);
    OfflineHost host (p, rate, 480);
    host.run (8 * 6000 + 20000, 480, { on (0, 62), test::off (8 * 6000, 62) });

    const auto gate = static_cast<std::int64_t> (0.9 * 0.125 * rate);
    const auto ons = test::noteOnTimes (host.getOutput());
    ASSERT_EQ (ons.size(), 8u);
    EXPECT_EQ (ons[1], 6000 + 3000); // a sixteenth late by half a step
    std::vector<std::int64_t> offs;
    for (const auto& m : host.getOutput())
        if (m.message.isNoteOff())
            offs.push_back (m.sample);
    EXPECT_EQ (offs, (std::vector<std::int64_t> { ons[0] + gate, ons[2], ons[2] + gate, ons[4], ons[4] + gate, ons[6],
                                                  ons[6] + gate, ons[7] + gate }));
    test::NoteLedger ledger;
    ledger.add (host.getOutput());
    EXPECT_EQ (ledger.doubledNoteOns, 0);
}

TEST (Groove, ASeededSessionAutomatingTheGrooveKeepsEveryNoteOnItsPlaceAndVelocity)
{
    // Swing, Dynamics, Velocity and Rate move between blocks of 1 to 1024
    // samples while keys come and go; every accent step has the same gain,
    // so every note's velocity follows from the settings of its block.
    for (int seed : { 3, 4, 5 })
    {
        ArpAudioProcessor p;
        auto& s = p.getSettings();
        s.setPulseGain (0.8f);
        s.ensureBeatPulseGainCount (16);
        for (int i = 0; i < 16; ++i)
            s.setBeatPulseGain (i, 0.6f);
        // The accent as the step hears it: the gain times the accent gain.
        const auto accent = static_cast<double> (0.6f * 10.0f * 0.8f) / 10.0;
        render::SimulatedPlayHead playHead;
        p.setPlayHead (&playHead);
        p.prepareToPlay (rate, 1024);
        juce::AudioBuffer<float> audio (2, 1024);
        juce::MidiBuffer midi;
        juce::Random random (seed);
        test::NoteLedger ledger;
        std::bitset<128> down;
        std::int64_t start = 0;
        int checked = 0;

        for (int block = 0; block < 6000; ++block)
        {
            switch (random.nextInt (30))
            {
                case 0: s.setSwing (50.0f + random.nextFloat() * 25.0f); break;
                case 1: s.setAccentDynamics (random.nextFloat() * 100.0f); break;
                case 2: s.setFixedVelocity (random.nextBool() ? 0 : random.nextInt ({ 1, 128 })); break;
                case 3: s.setBeatRate (random.nextInt ({ 2, 10 })); break;
                default: break;
            }
            const auto size = random.nextInt ({ 1, 1025 });
            midi.clear();
            if (block == 0)
                for (int note : { 60, 64, 67 })
                {
                    midi.addEvent (juce::MidiMessage::noteOn (2, note, static_cast<juce::uint8> (100)), 0);
                    down.set (static_cast<size_t> (note));
                }
            else if (block < 5900 && random.nextInt (30) == 0)
            {
                const auto note = random.nextInt ({ 55, 70 });
                midi.addEvent (down[static_cast<size_t> (note)] ? juce::MidiMessage::noteOff (2, note)
                                                                : juce::MidiMessage::noteOn (2, note, static_cast<juce::uint8> (100)),
                               random.nextInt (size));
                down.flip (static_cast<size_t> (note));
            }
            if (block == 5900)
                for (int note = 0; note < 128; ++note)
                    if (down[static_cast<size_t> (note)])
                        midi.addEvent (juce::MidiMessage::noteOff (2, note), 0);

            playHead.ppqPosition = static_cast<double> (start) / rate * 2.0;
            audio.setSize (2, size, false, false, true);
            p.processBlock (audio, midi);

            const auto& m = s.getMirrors();
            const auto stepQuarters = quarterNotesPerStep (m.rateIndex), perQuarter = rate / 2.0;
            const auto late = (static_cast<double> (m.real (ids::pos::swing)) / 100.0 - 0.5) * 2.0 * stepQuarters;
            const auto v0 = m.whole (ids::pos::fixedVelocity) > 0 ? m.whole (ids::pos::fixedVelocity) : 100;
            const auto velocity = juce::jlimit (1, 127, static_cast<int> (std::lround (v0 * (1.0 + static_cast<double> (m.real (ids::pos::accentDynamics)) / 100.0 * accent))));
            std::vector<TimedMessage> out;
            for (const auto metadata : midi)
            {
                const auto message = metadata.getMessage();
                out.push_back ({ start + metadata.samplePosition, message });
                if (! message.isNoteOn())
                    continue;

                // On a grid point, or late by the swing on an odd one.
                const auto q = playHead.ppqPosition + metadata.samplePosition / perQuarter;
                bool onPlace = false;
                for (auto n = static_cast<std::int64_t> (std::floor (q / stepQuarters)) - 1; n <= static_cast<std::int64_t> (q / stepQuarters) + 1; ++n)
                    onPlace = onPlace || std::ceil ((n * stepQuarters + (n % 2 != 0 ? late : 0.0) - playHead.ppqPosition) * perQuarter - 1.0e-6)
                                             == metadata.samplePosition;
                EXPECT_TRUE (onPlace) << "seed " << seed << ", sample " << start + metadata.samplePosition;
                EXPECT_EQ (message.getVelocity(), velocity) << "seed " << seed << ", sample " << start + metadata.samplePosition;
                ++checked;
            }
            ledger.add (out);
            start += size;
        }
        p.setPlayHead (nullptr);

        EXPECT_GT (checked, 400) << "seed " << seed;
        EXPECT_EQ (ledger.offsForSilentNotes, 0) << "seed " << seed;
        EXPECT_EQ (ledger.doubledNoteOns, 0) << "seed " << seed;
        EXPECT_TRUE (ledger.sounding.empty()) << "seed " << seed;
    }
}

} // namespace
} // namespace mur
