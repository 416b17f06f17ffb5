#include "TeachingClips.h"

#include "engine/NetworkShaping.h"
#include "engine/TeachFit.h"
#include "engine/WholeStep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace mur
{
namespace
{
NeuralEngine networkAt (int capacity, std::uint32_t seed)
{
    NeuralEngine engine (numInputs, maxHiddenUnits, numOutputs, 12345);
    applyConstructionSequence (engine);
    if (seed != 12345)
    {
        engine.reseed (seed);
        engine.initialiseWeights();
    }
    engine.setActiveHiddenSize (capacity);
    return engine;
}

bool hasRests (const TaughtClip& clip)
{
    return std::any_of (clip.steps.begin(), clip.steps.end(), [] (const auto& s) { return s.slot < 0; });
}

TeachSettings settingsFor (const TaughtClip& clip)
{
    TeachSettings settings;
    settings.restEnabled = hasRests (clip);
    return settings;
}

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    return v.size() % 2 == 1 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

using Histogram = std::map<int, double>;

double jensenShannonBits (Histogram a, Histogram b)
{
    double ta = 0.0, tb = 0.0;
    for (auto& [k, v] : a)
        ta += v;
    for (auto& [k, v] : b)
        tb += v;
    for (auto& [k, v] : a)
        b.try_emplace (k, 0.0);
    for (auto& [k, v] : b)
        a.try_emplace (k, 0.0);

    double js = 0.0;
    for (auto& [k, v] : a)
    {
        const auto p = v / ta, q = b[k] / tb, m = 0.5 * (p + q);
        if (p > 0.0)
            js += 0.5 * p * std::log2 (p / m);
        if (q > 0.0)
            js += 0.5 * q * std::log2 (q / m);
    }
    return js;
}

struct Style
{
    Histogram positions, moveShares;
};

Style styleOf (const std::vector<TaughtStep>& steps)
{
    Style style;
    TaughtReadout::Memory memory;
    for (const auto& s : steps)
    {
        style.positions[s.slot] += 1.0;
        style.moveShares[moves::classOfStep (s, memory.lastSlot)] += 1.0;
        memory.played (s.slot >= 0 ? s.slot : s.slots, s.slots);
    }
    return style;
}

// Plays a taught network as the step tick does, over `slotsAt` slots per step.
std::vector<TaughtStep> play (NeuralEngine engine, const TaughtClip& clip, int steps, std::function<int (int)> slotsAt,
                              float random = 1000.0f)
{
    NoteChooser chooser;
    StepWorkspace workspace;
    std::array<float, numOutputs> gains;
    gains.fill (0.5f);
    if (! hasRests (clip))
        gains[0] = 0.0f;

    SelectionInputs selection;
    selection.noteGains = gains.data();
    selection.softmaxGain = random;

    std::vector<TaughtStep> played;
    for (int i = 0; i < steps; ++i)
    {
        NetworkInputValues values;
        values.numHeld = slotsAt (i);
        values.breathGain = gains[0];
        values.stepInBar = i % clip.stepsPerBar;
        const auto choice = runNetworkStep (engine, chooser, workspace, values, selection, 12345);
        played.push_back ({ i / clip.stepsPerBar, i % clip.stepsPerBar, values.numHeld,
                            choice >= 0 && choice < values.numHeld ? static_cast<int> (choice) : -1 });
    }
    return played;
}
} // namespace

TEST (Teaching, TheTaughtReadoutPredictsHeldOutStepsAsWellAsOrderTwoMarkovOnAFreshNetworkAndAfterAReseed)
{
    for (const auto seed : { 12345u, 4242u })
    {
        std::vector<double> taught, drawn, markov2, markov2Bar;
        for (const auto& clip : test::teachingClips())
        {
            const auto score = scoreClip (networkAt (50, seed), clip, settingsFor (clip));
            taught.push_back (score.taught.bitsPerStep);
            drawn.push_back (score.drawn.bitsPerStep);
            markov2.push_back (score.markov2.bitsPerStep);
            markov2Bar.push_back (score.markov2Bar.bitsPerStep);
            std::printf ("seed %u %-16s taught %.2f (top-1 %.2f) drawn %.2f order-1 %.2f order-2 %.2f with bar %.2f\n", seed,
                         clip.name.c_str(), score.taught.bitsPerStep, score.taught.top1, score.drawn.bitsPerStep,
                         score.markov1.bitsPerStep, score.markov2.bitsPerStep, score.markov2Bar.bitsPerStep);
        }
        std::printf ("seed %u medians: taught %.3f drawn %.3f order-2 %.3f with bar %.3f\n", seed, median (taught), median (drawn),
                     median (markov2), median (markov2Bar));
        EXPECT_LE (median (taught), median (markov2)) << seed;
        EXPECT_LE (median (taught), median (drawn) - 1.0) << seed;
    }
}

TEST (Teaching, ATaughtNetworkCarriesTheClipsStyleToANewProgressionAndAcrossChordSizes)
{
    for (const auto& clip : test::teachingClips())
    {
        auto engine = networkAt (50, 12345);
        ASSERT_TRUE (engine.taught().setFit (fitTaughtReadout (engine, clip, settingsFor (clip))));

        // The same chord sizes as the clip, in another order and for longer.
        const auto played = play (engine, clip, 1024, [&] (int i) { return clip.steps[static_cast<size_t> ((i * 7 / 3) % clip.steps.size())].slots; });
        const auto a = styleOf (clip.steps), b = styleOf (played);
        const auto positions = jensenShannonBits (a.positions, b.positions), shares = jensenShannonBits (a.moveShares, b.moveShares);
        std::printf ("%-16s positions %.3f moves %.3f bits\n", clip.name.c_str(), positions, shares);
        EXPECT_LT (positions, 0.05) << clip.name;
        EXPECT_LT (shares, 0.08) << clip.name;
    }

    // Up through three notes, played over four, eight and two; up through
    // four, played over three: still up.
    for (const auto& [taughtSlots, slots] : { std::pair { 3, 4 }, { 3, 8 }, { 3, 2 }, { 4, 3 } })
    {
        const auto up = test::composeClip ("up", 16, 8, [n = taughtSlots] (int) { return n; }, [] (int i, int n, auto&) { return i % n; });
        auto engine = networkAt (50, 12345);
        ASSERT_TRUE (engine.taught().setFit (fitTaughtReadout (engine, up, settingsFor (up))));
        const auto played = play (engine, up, 400, [n = slots] (int) { return n; });
        int upward = 0;
        for (size_t i = 1; i < played.size(); ++i)
            upward += played[i].slot == (played[i - 1].slot + 1) % slots ? 1 : 0;
        EXPECT_GT (upward, 340) << taughtSlots << " over " << slots;
    }
}

TEST (Teaching, AClipThatNeverVariesStillLeavesRoomAndRandomMovesIt)
{
    const auto up = test::teachingClips().front();
    auto engine = networkAt (50, 12345);
    ASSERT_TRUE (engine.taught().setFit (fitTaughtReadout (engine, up, settingsFor (up))));

    auto offPattern = [&] (float random)
    {
        const auto played = play (engine, up, 2000, [] (int) { return 6; }, random);
        int off = 0;
        for (size_t i = 1; i < played.size(); ++i)
            off += played[i].slot != (played[i - 1].slot + 1) % 6 ? 1 : 0;
        return off;
    };

    const auto atTeaching = offPattern (1000.0f), calmer = offPattern (2000.0f), wilder = offPattern (300.0f);
    std::printf ("off the pattern in 2000 steps: Random 300: %d, 1000: %d, 2000: %d\n", wilder, atTeaching, calmer);
    EXPECT_GT (atTeaching, 20);
    EXPECT_LT (atTeaching, 400);
    EXPECT_LT (calmer, atTeaching);
    EXPECT_GT (wilder, atTeaching);
}

TEST (Teaching, AFitOfTheWrongShapeIsRefusedAndChangesNothing)
{
    TaughtReadout readout;
    const auto clip = test::teachingClips()[2];
    auto fit = fitTaughtReadout (networkAt (50, 12345), clip, settingsFor (clip));
    ASSERT_TRUE (readout.setFit (fit));
    const auto kept = readout.getFit();
    EXPECT_EQ (kept.weights, fit.weights);

    for (auto damage : std::vector<std::function<void (TaughtReadout::Fit&)>> {
             [] (auto& f) { f.weights.pop_back(); },
             [] (auto& f) { f.classes.push_back (moves::count); },
             [] (auto& f) { f.stepsPerBar = 0; },
             [] (auto& f) { f.weights[3] = std::nanf (""); },
             [] (auto& f) { f.classes.clear(); } })
    {
        auto bad = fit;
        damage (bad);
        EXPECT_FALSE (readout.setFit (bad));
        EXPECT_EQ (readout.getFit().weights, kept.weights);
    }
}

} // namespace mur
