#include "AllocationCounter.h"
#include "OfflineHost.h"
#include "TeachingClipFiles.h"
#include "persistence/PresetLibrary.h"
#include "persistence/Teaching.h"
#include "plugin/ArpAudioProcessor.h"

#include <gtest/gtest.h>

namespace mur
{
namespace
{
using test::ClipNote;
using test::ClipPart;

const std::vector<std::vector<int>> cAndAm { { 48, 52, 55 }, { 45, 48, 52 } };

// Up through the chord held in each bar, over two octaves from C4 (C major)
// or A3 (A minor), a 1/16 each.
int upThroughTheChord (int i)
{
    static constexpr int chords[2][6] = { { 60, 64, 67, 72, 76, 79 }, { 57, 60, 64, 69, 72, 76 } };
    return chords[(i / 16) % 2][i % 6];
}

teaching::ClipSteps read (const std::vector<ClipPart>& parts, teaching::ClipChoice choice = {}, int numerator = 4)
{
    return teaching::readClip (test::midiFileOf (parts, numerator), "clip", choice);
}

std::vector<int> movesOf (const TaughtClip& clip)
{
    std::vector<int> classes;
    TaughtReadout::Memory memory;
    for (const auto& s : clip.steps)
    {
        classes.push_back (moves::classOfStep (s, memory.lastSlot) - 1 + moves::lowest);
        memory.played (s.slot >= 0 ? s.slot : s.slots, s.slots);
    }
    return classes;
}

TEST (TeachingClip, ALineBecomesSlotsOfTheHeldChordOnTheClipsOwnGrid)
{
    const auto line = test::lineOf (4, 0.25, 4.0, upThroughTheChord);
    const auto drums = test::lineOf (4, 0.5, 4.0, [] (int) { return 36; }, 10);

    // With a chord part, without one (the line spells its chords), and with
    // drums beside them: the same steps, every one a step up through the chord.
    for (const auto& parts : { std::vector<ClipPart> { line, test::chordsOf (4, 4.0, cAndAm) }, std::vector<ClipPart> { line },
                               std::vector<ClipPart> { drums, line, test::chordsOf (4, 4.0, cAndAm) } })
    {
        const auto steps = read (parts);
        ASSERT_TRUE (steps.ok()) << steps.error;
        EXPECT_EQ (steps.rateIndex, 5);
        EXPECT_EQ (steps.clip.stepsPerBar, 16);
        EXPECT_EQ (steps.octaves, 2);
        EXPECT_FALSE (steps.hasRests);
        ASSERT_EQ (steps.clip.steps.size(), 64u);
        EXPECT_EQ (steps.clip.steps[0].slots, 6);
        const auto m = movesOf (steps.clip);
        EXPECT_EQ (std::count (m.begin() + 1, m.end(), 1), 63) << parts.size();
        EXPECT_EQ (steps.partNames.size(), static_cast<int> (parts.size() - (parts.size() == 3 ? 1 : 0)));
    }

    // Triplets, 3/4, rests, stacked notes (the highest plays) and a passing
    // note (its nearest chord tone).
    const auto triplets = read ({ test::lineOf (2, 1.0 / 3.0, 4.0, [] (int i) { return 60 + 4 * (i % 3); }) });
    EXPECT_EQ (triplets.rateIndex, 6);
    EXPECT_EQ (triplets.clip.stepsPerBar, 12);

    const auto waltz = read ({ test::lineOf (3, 0.25, 3.0, [] (int i) { return i % 4 == 3 ? -1 : 60 + 4 * (i % 4); }) }, {}, 3);
    ASSERT_TRUE (waltz.ok()) << waltz.error;
    EXPECT_EQ (waltz.clip.stepsPerBar, 12);
    EXPECT_TRUE (waltz.hasRests);
    EXPECT_EQ (waltz.clip.steps[3].slot, -1);

    auto stacked = test::lineOf (2, 0.25, 4.0, [] (int i) { return i % 2 == 0 ? 60 : 67; });
    stacked.notes.push_back ({ 0.0, 0.2, 64 });
    stacked.notes.push_back ({ 0.5, 0.2, 62 }); // D over C major: the nearest tone is C (the lower of C and E)
    const auto s = read ({ stacked, test::chordsOf (2, 4.0, { { 48, 52, 55 } }) });
    ASSERT_TRUE (s.ok()) << s.error;
    EXPECT_EQ (s.clip.steps[0].slot, 1); // E, above the C that starts with it
    EXPECT_EQ (s.clip.steps[2].slot, 0);

    // Several melodic parts: the one with the most short notes, unless named.
    const auto pad = test::lineOf (4, 1.0, 4.0, [] (int i) { return 72 + (i % 2) * 7; }, 3);
    const auto chosen = read ({ pad, line });
    EXPECT_EQ (chosen.linePart, 2);
    teaching::ClipChoice named;
    named.linePart = 1;
    named.chordsPart = 0;
    EXPECT_EQ (read ({ pad, line }, named).clip.steps.size(), 16u); // on its own grid of quarters
}

TEST (TeachingClip, ClipsThatCannotBeTaughtSayWhyAndChangeNothing)
{
    juce::Random random (3);
    ClipPart scattered { 1, {} };
    for (int i = 0; i < 40; ++i)
        scattered.notes.push_back ({ random.nextDouble() * 16.0, 0.1, 60 + random.nextInt (12) });

    juce::MemoryBlock damaged = test::midiFileOf ({ test::lineOf (4, 0.25, 4.0, upThroughTheChord) });
    damaged.setSize (damaged.getSize() / 2);

    const std::pair<teaching::ClipSteps, const char*> refused[] = {
        { read ({ ClipPart {} }), "no notes" },
        { read ({ scattered }), "grid" },
        { read ({ test::lineOf (1, 0.25, 4.0, upThroughTheChord) }), "two bars" },
        { teaching::readClip (damaged, "half", {}), "damaged" },
        { teaching::readClip (juce::MemoryBlock ("MThd not really", 15), "text", {}), "damaged" },
        { read ({ test::lineOf (4, 0.25, 4.0, upThroughTheChord) }, { 3, -1, 5 }), "no part 3" },
    };
    for (const auto& [steps, why] : refused)
    {
        EXPECT_FALSE (steps.ok()) << why;
        EXPECT_TRUE (steps.error.containsIgnoreCase (why)) << steps.error;
    }

    ArpAudioProcessor p;
    juce::MemoryBlock before, after;
    p.getStateInformation (before);
    for (const auto& [steps, why] : refused)
        EXPECT_FALSE (p.getTeaching().teach (steps, true).ok());
    p.getStateInformation (after);
    EXPECT_EQ (before, after);
    EXPECT_FALSE (p.getUndoManager().canUndo());
}

//==============================================================================
class Taught : public testing::Test
{
protected:
    juce::TemporaryFile scratch;
    juce::File folder, clip;

    void SetUp() override
    {
        folder = scratch.getFile();
        ASSERT_TRUE (folder.createDirectory());
        PresetLibrary::setDocumentsFolderOverride (folder);
        clip = folder.getChildFile ("Up the chord.mid");
        const auto bytes = test::midiFileOf ({ test::lineOf (8, 0.25, 4.0, [] (int i) { return i % 16 == 15 ? -1 : upThroughTheChord (i); }),
                                               test::chordsOf (8, 4.0, cAndAm) });
        ASSERT_TRUE (clip.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    void TearDown() override { folder.deleteRecursively(); }

    static juce::MemoryBlock stateOf (ArpAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }
};

TEST_F (Taught, TeachingIsOneUndoStepAndTravelsWithProjectsAndPresetsBitForBit)
{
    ArpAudioProcessor p;
    const auto untaught = stateOf (p);
    const auto outcome = p.getTeaching().teach (clip, true);
    ASSERT_TRUE (outcome.ok()) << outcome.error;
    EXPECT_EQ (outcome.notes.joinIntoString ("; "), "Capacity raised from 5 to 50; Octaves raised to 2 to cover the clip; "
                                                    "Breath set to 0.5 so that the clip's rests play");
    EXPECT_EQ (Teaching::markText (p.getSettings().getTaught()), "Taught: Up the chord, 128 steps");
    EXPECT_EQ (p.getEngine().taught().getFit().weights, p.getSettings().getTaught().fit.weights);

    // A project brings it back bit for bit.
    const auto taught = stateOf (p);
    ArpAudioProcessor q;
    q.setStateInformation (taught.getData(), static_cast<int> (taught.getSize()));
    EXPECT_EQ (stateOf (q), taught);
    EXPECT_EQ (q.getEngine().taught().getFit().weights, p.getSettings().getTaught().fit.weights);

    // Undo takes back the teaching and what it set; redo brings the same fit.
    const auto fit = p.getSettings().getTaught().fit.weights;
    p.getHistory().undo();
    EXPECT_FALSE (p.getSettings().getTaught().isTaught());
    EXPECT_EQ (p.getSettings().getMirrors().hiddenSize, 5);
    EXPECT_EQ (stateOf (p), untaught);
    p.getHistory().redo();
    EXPECT_EQ (p.getEngine().taught().getFit().weights, fit);
    EXPECT_EQ (p.getSettings().getMirrors().hiddenSize, 50);

    p.getTeaching().forget();
    EXPECT_FALSE (p.getEngine().taught().isActive());
    p.getHistory().undo();
    EXPECT_EQ (p.getEngine().taught().getFit().weights, fit);

    // So does a preset; a document that taught nothing forgets it.
    const auto preset = folder.getChildFile ("taught.fxp");
    ASSERT_TRUE (p.getPresets().savePreset (preset).wasOk());
    ArpAudioProcessor r;
    ASSERT_TRUE (r.getPresets().loadPresetFile (preset).wasOk());
    EXPECT_EQ (r.getSettings().getTaught().fit.weights, p.getSettings().getTaught().fit.weights);
    r.setStateInformation (untaught.getData(), static_cast<int> (untaught.getSize()));
    EXPECT_FALSE (r.getSettings().getTaught().isTaught());
    EXPECT_FALSE (r.getEngine().taught().isActive());

    // A Reseed and a new Capacity fit the same clip again to the network
    // that plays now.
    p.getSettings().reseed (777);
    EXPECT_TRUE (p.getEngine().taught().isActive());
    EXPECT_NE (p.getEngine().taught().getFit().weights, fit);
    p.getSettings().setHiddenSize (20);
    p.getSettings().refitTaughtIfStale();
    EXPECT_EQ (p.getEngine().taught().getFit().hiddenUnits, 20);
}

TEST_F (Taught, DamagedTaughtPartsOfADocumentNeverCrashAndKeepWhatCanBeKept)
{
    ArpAudioProcessor p;
    ASSERT_TRUE (p.getTeaching().teach (clip, true).ok());
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (stateOf (p).getData()));
    const auto fitText = text.fromFirstOccurrenceOf ("fit=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    const auto stepsText = text.fromFirstOccurrenceOf ("steps=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);

    auto restored = [] (const juce::String& document)
    {
        ArpAudioProcessor q;
        q.setStateInformation (document.toRawUTF8(), static_cast<int> (document.getNumBytesAsUTF8()) + 1);
        return q.getSettings().getTaught();
    };

    // A damaged fit is made again from the clip; damaged steps teach nothing.
    EXPECT_TRUE (restored (text.replace (fitText, fitText.substring (0, 40))).isTaught());
    EXPECT_TRUE (restored (text.replace (fitText, "AAAA")).isTaught());
    EXPECT_FALSE (restored (text.replace (stepsText, stepsText + " 7")).isTaught());
    EXPECT_FALSE (restored (text.replace (stepsText, "6 9 6 0")).isTaught());
    EXPECT_FALSE (restored (text.replace ("stepsPerBar=\"16\"", "stepsPerBar=\"99\"")).isTaught());
}

TEST_F (Taught, ATaughtReadoutTakesOverBetweenBlocksWithNothingAllocatedOnTheAudioThread)
{
    ArpAudioProcessor p;
    p.getSettings().setHiddenSize (50);
    p.getSettings().setOctaveRange (2);
    render::SimulatedPlayHead playHead;
    p.setPlayHead (&playHead);
    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    std::size_t allocations = 0;
    std::vector<int> pitches;

    for (int block = 0; block < 3000; ++block)
    {
        midi.clear();
        if (block == 0)
            for (auto note : { 48, 52, 55, 58 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);
        if (block == 300)
        {
            ASSERT_TRUE (p.getTeaching().teach (clip, false).ok());
        }

        playHead.ppqPosition = block * 512.0 / 48000.0 * 2.0;
        {
            test::ScopedAllocationCounter counter;
            p.processBlock (audio, midi);
            allocations += counter.count();
        }
        for (const auto metadata : midi)
            if (block >= 400 && metadata.getMessage().isNoteOn())
                pitches.push_back (metadata.getMessage().getNoteNumber());
    }
    p.setPlayHead (nullptr);

    // Taught up through a chord of three, it goes up through the four held.
    const int slots[] = { 48, 52, 55, 58, 60, 64, 67, 70 };
    int up = 0;
    for (size_t i = 1; i < pitches.size(); ++i)
    {
        const auto a = std::find (std::begin (slots), std::end (slots), pitches[i - 1]) - slots;
        const auto b = std::find (std::begin (slots), std::end (slots), pitches[i]) - slots;
        up += b == (a + 1) % 8 ? 1 : 0;
    }
    EXPECT_GT (pitches.size(), 200u);
    EXPECT_GT (up, static_cast<int> (pitches.size() * 3 / 4));
    EXPECT_EQ (allocations, 0u);
}

} // namespace
} // namespace mur
