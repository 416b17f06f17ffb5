#include "PlaybackHelpers.h"
#include "plugin/ArpAudioProcessor.h"
#include "processor/Settings.h"

#include <algorithm>

// What a host's panic button and a host's reset do to the arpeggio: all
// notes off lets go of the keys, all sound off also of a latched chord, and
// however many messages a block carries no key release is lost.
namespace mur
{
namespace
{

using render::OfflineHost;
using render::TimedMessage;
using test::off;
using test::on;

std::vector<TimedMessage> after (const std::vector<TimedMessage>& output, std::int64_t sample)
{
    std::vector<TimedMessage> later;
    for (const auto& m : output)
        if (m.sample > sample)
            later.push_back (m);
    return later;
}

// Plays C-E-G (free-running, 1/16 at 120 BPM) until the arpeggio sounds a
// note at the end of a block, then sends `message` a hundred samples into
// the next block.
struct PanicAtANote
{
    explicit PanicAtANote (bool hold)
    {
        processor.getSettings().setHoldMode (hold);
        processor.getSettings().setGatePercentage (95.0);
        host.setPlaying (false);
        host.processBlock (256, { on (0, 60), on (0, 64), on (0, 67) });
        if (hold)
            host.processBlock (256, { off (256, 60), off (256, 64), off (256, 67) });
        while (! ledger().sounding.size())
            host.processBlock (256);
    }

    void send (const juce::MidiMessage& message, int blocksAfter = 200)
    {
        panicAt = host.getSamplePosition() + 100;
        host.processBlock (256, { { panicAt, message } });
        for (int i = 0; i < blocksAfter; ++i)
            host.processBlock (256);
    }

    test::NoteLedger ledger() const
    {
        test::NoteLedger l;
        l.add (host.getOutput());
        return l;
    }

    ArpAudioProcessor processor;
    OfflineHost host { processor, 48000.0, 256 };
    std::int64_t panicAt = 0;
};

TEST (Panic, AllNotesOffLetsGoOfTheKeysAndEndsTheNoteWhereItCame)
{
    PanicAtANote arp (false);
    const auto sounding = arp.ledger().sounding.begin()->first;
    arp.send (juce::MidiMessage::allNotesOff (7));

    const auto later = after (arp.host.getOutput(), arp.panicAt - 1);
    ASSERT_GE (later.size(), 2u);
    EXPECT_TRUE (later[0].message.isNoteOff());
    EXPECT_EQ (later[0].message.getNoteNumber(), sounding);
    EXPECT_EQ (later[0].sample, arp.panicAt);
    // The controller still reaches the instrument, after the note-off.
    EXPECT_TRUE (later[1].message.isAllNotesOff());
    EXPECT_EQ (later[1].sample, arp.panicAt);
    EXPECT_TRUE (test::noteOnTimes (later).empty());
    EXPECT_TRUE (arp.processor.getPlayback().getHeldNotes().isEmpty());
    EXPECT_TRUE (arp.ledger().sounding.empty());
    EXPECT_EQ (arp.ledger().offsForSilentNotes, 0);
    EXPECT_EQ (arp.ledger().doubledNoteOns, 0);
}

TEST (Panic, UnderHoldAllNotesOffKeepsTheLatchAndAllSoundOffEmptiesIt)
{
    PanicAtANote arp (true);
    arp.send (juce::MidiMessage::allNotesOff (1), 100);

    // The latched chord plays on, as after any release.
    EXPECT_EQ (arp.processor.getPlayback().getHeldNotes().size(), 3);
    EXPECT_FALSE (test::noteOnTimes (after (arp.host.getOutput(), arp.panicAt)).empty());

    while (arp.ledger().sounding.empty())
        arp.host.processBlock (256);
    arp.send (juce::MidiMessage::allSoundOff (16));
    EXPECT_TRUE (arp.processor.getPlayback().getHeldNotes().isEmpty());
    EXPECT_TRUE (test::noteOnTimes (after (arp.host.getOutput(), arp.panicAt - 1)).empty());
    EXPECT_TRUE (arp.ledger().sounding.empty());
    EXPECT_EQ (arp.ledger().offsForSilentNotes, 0);
    EXPECT_EQ (arp.ledger().doubledNoteOns, 0);

    // Keys still down when all notes off came count as let go: the next key
    // alone starts a new chord.
    arp.host.processBlock (256, { on (arp.host.getSamplePosition(), 50), on (arp.host.getSamplePosition(), 53) });
    arp.send (juce::MidiMessage::allNotesOff (1), 10);
    arp.host.processBlock (256, { on (arp.host.getSamplePosition(), 55) });
    ASSERT_EQ (arp.processor.getPlayback().getHeldNotes().size(), 1);
    EXPECT_EQ (arp.processor.getPlayback().getHeldNotes()[0].note, 55);
}

TEST (Flood, NoKeyReleaseIsLostHoweverManyMessagesABlockCarries)
{
    // A host's reset: thousands of note messages on every channel, then a
    // note-off for every note on every channel, all in one block; in a
    // second flood key 62 ends pressed again.
    for (const bool lastPressed : { false, true })
    {
        ArpAudioProcessor processor;
        OfflineHost host (processor, 48000.0, 512);
        host.setPlaying (false);
        host.processBlock (512, { on (0, 60), on (0, 64), on (0, 67) });
        host.run (48000, 512);

        juce::Random random (lastPressed ? 2 : 1);
        const auto start = host.getSamplePosition();
        std::vector<TimedMessage> flood;
        for (int i = 0; i < 3000; ++i)
        {
            const auto channel = random.nextInt ({ 1, 17 }), note = random.nextInt (128);
            flood.push_back ({ start + i / 8, random.nextBool() ? juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (90))
                                                                : juce::MidiMessage::noteOff (channel, note) });
        }
        for (int channel = 1; channel <= 16; ++channel)
            for (int note = 0; note < 128; ++note)
                flood.push_back ({ start + 400, juce::MidiMessage::noteOff (channel, note) });
        if (lastPressed)
            flood.push_back ({ start + 450, juce::MidiMessage::noteOn (3, 62, static_cast<juce::uint8> (80)) });

        host.processBlock (512, flood);
        const auto& held = processor.getPlayback().getHeldNotes();
        ASSERT_EQ (held.size(), lastPressed ? 1 : 0);
        if (lastPressed)
        {
            EXPECT_EQ (held[0], (HeldNote { 62, 80 }));
        }

        host.run (3 * 48000, 512);
        const auto pitches = test::noteOnPitches (after (host.getOutput(), start + 512));
        if (lastPressed)
        {
            EXPECT_TRUE (std::all_of (pitches.begin(), pitches.end(), [] (int p) { return p == 62; }));
        }
        else
        {
            EXPECT_TRUE (pitches.empty()) << pitches.size() << " notes after every key was up";
        }

        test::NoteLedger ledger;
        ledger.add (host.getOutput());
        EXPECT_EQ (ledger.offsForSilentNotes, 0);
        EXPECT_EQ (ledger.doubledNoteOns, 0);
        EXPECT_LE (ledger.sounding.size(), lastPressed ? 1u : 0u);
    }
}

} // namespace
} // namespace mur
