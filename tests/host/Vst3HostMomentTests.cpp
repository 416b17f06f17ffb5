#include "BuiltVst3.h"
#include "HostMoments.h"
#include "processor/StepTiming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <map>
#include <optional>

// What a DAW does around a playing arpeggio, through the built VST3: its own
// bypass, deactivation, panic, floods of note messages, the transport
// stopping, looping and locating, a restore mid-note, a new sample rate, and
// the settings moving. Whatever happens, no note hangs, none sounds longer
// than its gate, and nothing plays once every key is up and nothing is
// latched.
namespace mur
{
namespace
{

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (64) == name)
            return p;
    ADD_FAILURE() << "no parameter " << name;
    return nullptr;
}

struct Transport final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setPpqPosition (ppq);
        info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
        info.setIsPlaying (playing);
        return info;
    }

    double bpm = 120.0, ppq = 0.0;
    bool playing = true;
};

TEST (Vst3HostMoments, TheHostsBypassEndsTheNoteAndFollowsTheKeys)
{
    auto instance = host::loadBuiltVst3 (44100.0, scenario::bypass::blockSize);
    ASSERT_NE (instance, nullptr);
    moments::expectBypassScenarioPlaysCleanly (scenario::playBypass (*instance));
}

TEST (Vst3HostMoments, ADeactivationEndsTheNoteAndForgetsKeysLetGoMeanwhile)
{
    // C-E-G held, the host deactivates MUR at 1.5 s (Ardour's bypass), the
    // keys go up unseen, and it comes back half a second later; under Hold
    // the latched chord plays on.
    for (const bool hold : { false, true })
    {
        auto instance = host::loadBuiltVst3 (48000.0, 480);
        ASSERT_NE (instance, nullptr);
        Transport transport;
        instance->setPlayHead (&transport);
        instance->prepareToPlay (48000.0, 480);
        parameterNamed (*instance, "Hold")->setValueNotifyingHost (hold ? 1.0f : 0.0f);
        parameterNamed (*instance, "Length %")->setValueNotifyingHost (0.95f);

        juce::AudioBuffer<float> audio (2, 480);
        juce::MidiBuffer midi;
        juce::String lines;
        std::int64_t sample = 0;
        const auto play = [&] (int blocks)
        {
            for (int i = 0; i < blocks; ++i, sample += 480)
            {
                midi.clear();
                if (sample == 0)
                    for (auto note : { 60, 64, 67 })
                        midi.addEvent (juce::MidiMessage::noteOn (2, note, static_cast<juce::uint8> (100)), 0);
                transport.ppq = static_cast<double> (sample) / 48000.0 * 2.0;
                instance->processBlock (audio, midi);
                for (const auto metadata : midi)
                    lines << juce::String (sample + metadata.samplePosition) << " " << static_cast<int> (metadata.data[0]) << " "
                          << static_cast<int> (metadata.data[1]) << " " << (metadata.numBytes > 2 ? static_cast<int> (metadata.data[2]) : 0) << "\n";
            }
        };

        play (149);
        const auto left = moments::soundingBefore (moments::parse (lines), sample);
        instance->releaseResources();
        sample += 48000 / 2;
        instance->prepareToPlay (48000.0, 480);
        const auto back = sample;
        play (300);

        const auto messages = moments::parse (lines);
        EXPECT_FALSE (left.empty());
        for (const auto& [note, since] : left)
            EXPECT_TRUE (std::any_of (messages.begin(), messages.end(), [&, n = note] (const moments::Message& m)
                                      { return m.isNoteOff() && m.data1 == n && m.sample == back; }))
                << "note " << note << " left on by the deactivation";
        const auto after = moments::arpeggioNoteOnsIn (messages, back, sample);
        if (hold)
        {
            EXPECT_GT (after, 10) << "the latched chord stopped";
        }
        else
        {
            EXPECT_EQ (after, 0) << "played keys that were let go while deactivated";
        }
        instance->releaseResources();
        instance->setPlayHead (nullptr);
    }
}

//==============================================================================
// One seeded session of host moments, with a model of what the keys allow.
class HostMomentSession
{
public:
    HostMomentSession (juce::AudioPluginInstance& p, int seed) : instance (p), random (seed)
    {
        instance.setPlayHead (&transport);
        instance.prepareToPlay (sampleRate, maxBlock);
        rate = parameterNamed (instance, "Rate");
        gate = parameterNamed (instance, "Length %");
        hold = parameterNamed (instance, "Hold");
        octaves = parameterNamed (instance, "Octaves");
        bypass = instance.getBypassParameter();
        gate->setValueNotifyingHost (0.9f);
        instance.getStateInformation (savedState);
        audio.setSize (2, maxBlock);
    }

    ~HostMomentSession() { instance.setPlayHead (nullptr); }

    void play (double seconds)
    {
        while (now < seconds)
            block (randomBlockSize(), true);
    }

    // Every key up, nothing held or bypassed, then the longest gate runs out.
    void finish()
    {
        set (*bypass, 0.0f);
        set (*hold, 0.0f);
        std::vector<juce::MidiMessage> releases;
        for (int note = 0; note < 128; ++note)
            if (keys.test (static_cast<size_t> (note)))
                releases.push_back (juce::MidiMessage::noteOff (2, note));
        block (256, false, releases);
        for (const auto end = now + 4.5; now < end;)
            block (1024, false);
    }

    std::vector<juce::String> problems;
    std::map<int, double> sounding; // the arpeggio's pitch -> when it began
    // Notes while the transport plays: with it stopped the steps follow the
    // wall clock, so how many sound there depends on how fast the test runs.
    int syncedNoteOns = 0, bypassedBlocks = 0, moments = 0;

private:
    int randomBlockSize()
    {
        switch (random.nextInt (10))
        {
            case 0:  return random.nextInt ({ 1, 17 });
            case 1:  return maxBlock;
            default: return random.nextInt ({ 32, 1025 });
        }
    }

    // A parameter set between two blocks reaches the plug-in with the next.
    static void set (juce::AudioProcessorParameter& p, float value) { p.setValueNotifyingHost (value); }

    void problem (const juce::String& what) { problems.push_back (juce::String (now, 3) + " s: " + what); }

    // A moment of the host's between two blocks, now and then.
    void hostMoment (std::vector<std::pair<int, juce::MidiMessage>>& messages, int size)
    {
        if (random.nextInt (60) != 0)
            return;

        ++moments;
        switch (random.nextInt (12))
        {
            case 0: case 1: set (*bypass, bypass->getValue() < 0.5f ? 1.0f : 0.0f); break;
            case 2:
                // A panic, standing for releases that were lost.
                messages.push_back ({ random.nextInt (size), juce::MidiMessage::controllerEvent (random.nextInt ({ 1, 17 }),
                                                                                                 random.nextBool() ? 120 : 123, 0) });
                break;
            case 3:
            {
                // A flood as full as a VST3 block may be (2048 events): notes
                // on other channels played and released, then the keys let go.
                const auto pairs = (eventsPerBlock - static_cast<int> (keys.count())) / 2;
                std::vector<juce::MidiMessage> notes;
                for (int i = 0; i < pairs; ++i)
                    notes.push_back (juce::MidiMessage::noteOn (random.nextInt ({ 3, 17 }), random.nextInt (128), static_cast<juce::uint8> (70)));
                for (const auto& n : notes)
                    messages.push_back ({ 0, n });
                for (const auto& n : notes)
                    messages.push_back ({ size - 1, juce::MidiMessage::noteOff (n.getChannel(), n.getNoteNumber()) });
                for (int note = 0; note < 128; ++note)
                    if (keys.test (static_cast<size_t> (note)))
                        messages.push_back ({ size - 1, juce::MidiMessage::noteOff (2, note) });
                break;
            }
            case 4: transport.playing = ! transport.playing; break;
            case 5: transport.ppq = 4.0 * random.nextInt (8); break; // a loop back or a locate
            case 6: instance.setStateInformation (savedState.getData(), static_cast<int> (savedState.getSize())); break;
            case 7:
            {
                // A new sample rate, or a deactivation during which keys go up unseen.
                instance.releaseResources();
                if (random.nextBool())
                    sampleRate = sampleRate == 48000.0 ? 96000.0 : 48000.0;
                else if (keys.any())
                    letGoUnseen();
                instance.prepareToPlay (sampleRate, maxBlock);
                break;
            }
            case 8: set (*rate, static_cast<float> (random.nextInt (13)) / 12.0f); break;
            case 9: set (*hold, hold->getValue() < 0.5f ? 1.0f : 0.0f); break;
            case 10: set (*octaves, static_cast<float> (random.nextInt (4)) / 3.0f); break;
            default: break;
        }
    }

    void letGoUnseen()
    {
        keys.reset();
        if (! holding)
            silentFrom = now;
    }

    void block (int size, bool withMoments, const std::vector<juce::MidiMessage>& extra = {})
    {
        std::vector<std::pair<int, juce::MidiMessage>> messages;
        for (const auto& m : extra)
            messages.push_back ({ 0, m });
        if (withMoments)
        {
            hostMoment (messages, size);
            if (random.nextInt (8) == 0 && messages.size() < static_cast<size_t> (eventsPerBlock))
            {
                const auto note = random.nextInt ({ 48, 73 });
                const auto down = keys.test (static_cast<size_t> (note));
                messages.push_back ({ random.nextInt (size), down ? juce::MidiMessage::noteOff (2, note)
                                                                  : juce::MidiMessage::noteOn (2, note, static_cast<juce::uint8> (100)) });
            }
        }
        std::stable_sort (messages.begin(), messages.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

        // What the parameters (set before this block) make of it: they reach
        // the plug-in with the block.
        const auto bypassed = bypass->getValue() >= 0.5f;
        const auto nowHolding = hold->getValue() >= 0.5f;
        if (holding && ! nowHolding && keys.none())
            silentFrom = now;
        holding = nowHolding;
        const auto rateIndex = juce::roundToInt (rate->getValue() * 12.0f);
        const auto gateSeconds = static_cast<double> (gate->getValue()) * stepSecondsForRate (rateIndex, transport.bpm);

        midi.clear();
        for (const auto& [position, message] : messages)
            midi.addEvent (message, position);
        audio.setSize (2, size, false, false, true);
        instance.processBlock (audio, midi);

        // The model follows the keys in the order they came, then reads what
        // came out.
        std::vector<std::pair<double, const juce::MidiMessage*>> keyTimes;
        for (const auto& [position, message] : messages)
            keyTimes.push_back ({ now + position / sampleRate, &message });
        applyKeys (keyTimes);

        int passedThrough = 0, keysIn = 0;
        for (const auto& [position, message] : messages)
            keysIn += message.isNoteOnOrOff() ? 1 : 0;

        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();
            const auto t = now + metadata.samplePosition / sampleRate;
            if (! message.isNoteOnOrOff())
                continue;
            if (message.getChannel() != 1)
            {
                ++passedThrough;
                continue;
            }

            const auto note = message.getNoteNumber();
            if (message.isNoteOn())
            {
                syncedNoteOns += transport.playing ? 1 : 0;
                if (bypassed)
                    problem ("a note-on while bypassed");
                if (silentFrom && t >= *silentFrom)
                    problem ("note " + juce::String (note) + " after every key was up");
                sounding[note] = t;
                gates[note] = gateSeconds;
            }
            else if (const auto it = sounding.find (note); it == sounding.end())
            {
                problem ("a note-off for silent note " + juce::String (note));
            }
            else
            {
                if (t - it->second > gates[note] + longestBlockSince (it->second) + 1.0e-6)
                    problem ("note " + juce::String (note) + " sounded " + juce::String (t - it->second, 3) + " s");
                sounding.erase (it);
            }
        }

        if (bypassed)
        {
            // A VST3 block carries at most 2048 events each way.
            const auto expected = std::min (keysIn, eventsPerBlock - (midi.getNumEvents() - passedThrough));
            ++bypassedBlocks;
            if (passedThrough != expected)
                problem ("a bypass passed " + juce::String (passedThrough) + " of " + juce::String (keysIn) + " key messages");
            if (! sounding.empty())
                problem ("a note sounds through a bypass");
        }
        else if (passedThrough != 0)
        {
            problem ("keys passed through while playing");
        }

        blockLengths.push_back ({ now, size / sampleRate });
        now += size / sampleRate;
        if (transport.playing)
            transport.ppq += size / sampleRate * transport.bpm / 60.0;
    }

    // The keys in the order they came, whatever their channel, as MUR takes them.
    void applyKeys (const std::vector<std::pair<double, const juce::MidiMessage*>>& keyTimes)
    {
        for (const auto& [t, message] : keyTimes)
        {
            if (message->isNoteOn())
            {
                keys.set (static_cast<size_t> (message->getNoteNumber()));
                silentFrom.reset();
                continue;
            }

            if (message->isNoteOff())
                keys.reset (static_cast<size_t> (message->getNoteNumber()));
            else if (message->isAllNotesOff() || message->isAllSoundOff())
                keys.reset();
            else
                continue;

            // All sound off also empties a latched chord.
            if (keys.none() && (! holding || message->isAllSoundOff()))
                silentFrom = t;
        }
    }

    double longestBlockSince (double t) const
    {
        double longest = 0.0;
        for (auto it = blockLengths.rbegin(); it != blockLengths.rend() && it->first + it->second >= t; ++it)
            longest = std::max (longest, it->second);
        return longest;
    }

    juce::AudioPluginInstance& instance;
    juce::Random random;
    Transport transport;
    juce::AudioProcessorParameter *rate = nullptr, *gate = nullptr, *hold = nullptr, *octaves = nullptr, *bypass = nullptr;
    juce::MemoryBlock savedState;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    static constexpr int maxBlock = 4096, eventsPerBlock = 2048;
    double sampleRate = 48000.0, now = 0.0;

    std::bitset<128> keys;
    bool holding = false;
    std::optional<double> silentFrom; // from then on nothing may start
    std::map<int, double> gates; // each sounding note's gate, in seconds
    std::vector<std::pair<double, double>> blockLengths;
};

TEST (Vst3HostMoments, SeededSessionsMixingEveryMomentLeaveNothingSounding)
{
    for (int seed : { 11, 12, 13 })
    {
        auto instance = host::loadBuiltVst3 (48000.0, 4096);
        ASSERT_NE (instance, nullptr);
        HostMomentSession session (*instance, seed);
        session.play (90.0);
        session.finish();

        EXPECT_GT (session.syncedNoteOns, 150) << "seed " << seed;
        EXPECT_GT (session.bypassedBlocks, 20) << "seed " << seed;
        EXPECT_GT (session.moments, 40) << "seed " << seed;
        for (const auto& p : session.problems)
            ADD_FAILURE() << "seed " << seed << ", " << p;
        EXPECT_TRUE (session.sounding.empty()) << "seed " << seed << ": " << session.sounding.size() << " notes still sound";
        instance->releaseResources();
    }
}

} // namespace
} // namespace mur
