#include "TeachFit.h"

#include "NoteSelection.h"

#include <Eigen/Dense>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace mur
{
namespace
{
// The network's path through a clip, step by step, hearing the clip's own
// previous choice at each one.
struct Followed
{
    int hiddenUnits = 0;
    std::vector<std::vector<float>> states;   // the live units after each step
    std::vector<std::array<float, numOutputs>> drawn; // the drawn readout's outputs
    std::vector<TaughtReadout::Memory> memory; // what the readout remembers before each step
    std::vector<int> targets;                 // the move each step made
};

std::int64_t asChoice (const TaughtStep& step) noexcept { return step.slot >= 0 ? step.slot : step.slots; }

Followed follow (const NeuralEngine& network, const TaughtClip& clip, const TeachSettings& settings, int warmUpSteps)
{
    NeuralEngine net = network;
    Followed f;
    f.hiddenUnits = net.getActiveHiddenSize();
    std::array<float, numInputs> input {};
    const auto count = clip.steps.size();

    auto stepAt = [&] (size_t i, std::int64_t previous)
    {
        NetworkInputValues values;
        values.numHeld = clip.steps[i].slots;
        values.previousChoice = previous;
        values.feedbackScale = settings.feedbackScale;
        values.breathGain = settings.restEnabled ? 0.5f : 0.0f;
        values.controlInput0 = settings.controlInput0;
        values.controlInput1 = settings.controlInput1;
        values.accentValue = settings.accents.empty() ? 0.0f : settings.accents[i % settings.accents.size()];
        buildNetworkInput (input.data(), values);
        return net.step (input.data());
    };

    // One pass first, so the network starts the clip the way it would be
    // after playing it for a while rather than from silence.
    std::int64_t previous = 0;
    for (size_t i = 0; i < std::min (count, static_cast<size_t> (std::max (0, warmUpSteps))); ++i)
    {
        stepAt (i, previous);
        previous = asChoice (clip.steps[i]);
    }

    TaughtReadout::Memory memory;
    for (size_t i = 0; i < count; ++i)
    {
        const auto& out = stepAt (i, previous);
        const auto& state = net.getState();
        f.states.emplace_back (state.begin(), state.begin() + f.hiddenUnits);
        auto& drawn = f.drawn.emplace_back();
        std::copy (out.begin(), out.begin() + numOutputs, drawn.begin());
        f.memory.push_back (memory);
        f.targets.push_back (moves::classOfStep (clip.steps[i], memory.lastSlot));
        memory.played (asChoice (clip.steps[i]), clip.steps[i].slots);
        previous = asChoice (clip.steps[i]);
    }

    return f;
}

// The index of the step's own choice among the candidates of
// `reachableMoves`: 0 the rest, s + 1 slot s.
int candidateOf (const TaughtStep& step) noexcept { return step.slot >= 0 ? step.slot + 1 : 0; }

// Scores (rows: the clip's first steps, columns: classes) into the
// log-likelihood of those steps' choices at a temperature and floor.
double logLikelihood (const Eigen::MatrixXd& scores, const TaughtClip& clip, const Followed& f,
                      const std::array<int, moves::count>& indexOfMove, float scale, float floor)
{
    const auto k = static_cast<int> (scores.cols());
    std::array<float, moves::count> z {};
    std::array<int, numOutputs> reachable {};
    std::array<float, numOutputs> p {};
    double total = 0.0;

    for (Eigen::Index r = 0; r < scores.rows(); ++r)
    {
        const auto i = static_cast<size_t> (r);
        for (int c = 0; c < k; ++c)
            z[static_cast<size_t> (c)] = static_cast<float> (scores (r, c));
        const auto count = TaughtReadout::reachableMoves (clip.steps[i].slots, f.memory[i].lastSlot, reachable.data());
        TaughtReadout::candidateProbabilities (z.data(), k, indexOfMove.data(), scale, floor, reachable.data(), count, p.data());
        total += std::log (std::max (1.0e-12, static_cast<double> (p[static_cast<size_t> (std::min (candidateOf (clip.steps[i]), count - 1))])));
    }

    return total;
}

struct Calibration
{
    float scale = 1.0f, floor = 0.04f;
    double logLikelihood = -1.0e300;
};

// The temperature and floor that make held-out scores most likely. The
// floor never drops below 4 %, so that a network taught a clip that never
// varies still plays something else now and then.
Calibration calibrate (const Eigen::MatrixXd& scores, const TaughtClip& clip, const Followed& f,
                       const std::array<int, moves::count>& indexOfMove)
{
    Calibration best;
    for (const auto floor : { 0.04f, 0.08f, 0.16f })
        for (int s = 0; s <= 16; ++s)
        {
            const auto scale = 0.5f * std::pow (2.0f, static_cast<float> (s) * 0.375f);
            const auto ll = logLikelihood (scores, clip, f, indexOfMove, scale, floor);
            if (ll > best.logLikelihood)
                best = { scale, floor, ll };
        }
    return best;
}

Eigen::MatrixXd solveRidge (const Eigen::MatrixXd& gram, const Eigen::MatrixXd& xty, double lambda)
{
    Eigen::MatrixXd a = gram;
    a.diagonal().array() += lambda;
    return a.ldlt().solve (xty);
}
} // namespace

namespace
{
// The fit to the clip's first `t` steps, from the network's path through it.
TaughtReadout::Fit fitFollowed (const Followed& f, const TaughtClip& clip, const TeachSettings& settings, int t)
{
    TaughtReadout::Fit fit;
    for (int i = 0; i < t; ++i)
        fit.classes.push_back (f.targets[static_cast<size_t> (i)]);
    std::sort (fit.classes.begin(), fit.classes.end());
    fit.classes.erase (std::unique (fit.classes.begin(), fit.classes.end()), fit.classes.end());

    std::array<int, moves::count> indexOfMove {};
    indexOfMove.fill (-1);
    const auto k = static_cast<int> (fit.classes.size());
    for (int c = 0; c < k; ++c)
        indexOfMove[static_cast<size_t> (fit.classes[static_cast<size_t> (c)])] = c;

    fit.hiddenUnits = f.hiddenUnits;
    fit.stepsPerBar = clip.stepsPerBar;
    fit.referenceRandom = std::max (1.0f, settings.random);
    const auto width = TaughtReadout::featureCountFor (fit.hiddenUnits, k, fit.stepsPerBar);

    Eigen::MatrixXd x (t, width), y = Eigen::MatrixXd::Zero (t, k);
    std::vector<float> row (static_cast<size_t> (width));
    for (int i = 0; i < t; ++i)
    {
        const auto& m = f.memory[static_cast<size_t> (i)];
        const auto& step = clip.steps[static_cast<size_t> (i)];
        TaughtReadout::features (f.states[static_cast<size_t> (i)].data(), fit.hiddenUnits, fit.hiddenUnits, indexOfMove.data(), k, m, step.slots,
                                 step.step, fit.stepsPerBar, row.data());
        for (int j = 0; j < width; ++j)
            x (i, j) = row[static_cast<size_t> (j)];
        y (i, indexOfMove[static_cast<size_t> (f.targets[static_cast<size_t> (i)])]) = 1.0;
    }

    const Eigen::MatrixXd gram = x.transpose() * x;
    const Eigen::MatrixXd xty = x.transpose() * y;

    // Cross-validation over contiguous quarters of the clip: each quarter is
    // predicted from the rest, for every ridge; the best ridge, and the
    // temperature that fits its held-out predictions, are kept.
    const auto folds = t >= 16 ? 4 : 1;
    double bestLambda = 1.0;
    Calibration best;

    if (folds > 1)
    {
        for (const auto lambda : { 0.01, 0.1, 1.0, 10.0 })
        {
            Eigen::MatrixXd heldOut (t, k);
            for (int fold = 0; fold < folds; ++fold)
            {
                const auto from = fold * t / folds, to = (fold + 1) * t / folds;
                const auto part = x.middleRows (from, to - from);
                const Eigen::MatrixXd w = solveRidge (gram - part.transpose() * part,
                                                      xty - part.transpose() * y.middleRows (from, to - from), lambda);
                heldOut.middleRows (from, to - from) = part * w;
            }

            const auto c = calibrate (heldOut, clip, f, indexOfMove);
            if (c.logLikelihood > best.logLikelihood)
            {
                best = c;
                bestLambda = lambda;
            }
        }
    }

    const Eigen::MatrixXd w = solveRidge (gram, xty, bestLambda);
    fit.scale = best.scale;
    fit.floor = best.floor;
    fit.weights.resize (static_cast<size_t> (k * width));
    for (int c = 0; c < k; ++c)
        for (int j = 0; j < width; ++j)
            fit.weights[static_cast<size_t> (c * width + j)] = static_cast<float> (w (j, c));

    return fit;
}
} // namespace

TaughtReadout::Fit fitTaughtReadout (const NeuralEngine& network, const TaughtClip& clip, const TeachSettings& settings, int fitSteps)
{
    const auto total = static_cast<int> (clip.steps.size());
    const auto t = fitSteps < 0 ? total : std::min (fitSteps, total);
    if (t < 1 || clip.stepsPerBar < 1 || clip.stepsPerBar > TaughtReadout::maxStepsPerBar)
        return {};

    return fitFollowed (follow (network, clip, settings, t), clip, settings, t);
}

//==============================================================================
namespace
{
// Markov models over moves, each order backing off to the one below: counts
// of what followed a context, smoothed towards the lower order's guess.
class MovesMarkov
{
public:
    MovesMarkov (int markovOrder, bool withBarPlace) : order (markovOrder), barPlace (withBarPlace) {}

    void learn (const TaughtReadout::Memory& m, int stepInBar, int move)
    {
        ++unigram[static_cast<size_t> (move)];
        ++unigramTotal;
        for (int o = 1; o <= depth(); ++o)
        {
            auto& counts = contexts[key (m, stepInBar, o)];
            ++counts[static_cast<size_t> (move)];
            ++counts.back();
        }
    }

    double probability (const TaughtReadout::Memory& m, int stepInBar, int move) const
    {
        auto p = (unigram[static_cast<size_t> (move)] + 0.5) / (unigramTotal + 0.5 * moves::count);
        for (int o = 1; o <= depth(); ++o)
            if (const auto found = contexts.find (key (m, stepInBar, o)); found != contexts.end())
                p = (found->second[static_cast<size_t> (move)] + p) / (found->second.back() + 1.0);
        return p;
    }

private:
    using Counts = std::array<double, moves::count + 1>; // the last place holds the total

    int depth() const noexcept { return order + (barPlace ? 1 : 0); }

    // Level o uses the last move, then the one before, then the place in the bar.
    static std::array<int, 4> key (const TaughtReadout::Memory& m, int stepInBar, int level)
    {
        return { level, m.lastMove, level >= 2 ? m.moveBefore : -2, level >= 3 ? stepInBar : -2 };
    }

    int order;
    bool barPlace;
    std::array<double, moves::count> unigram {};
    double unigramTotal = 0.0;
    std::map<std::array<int, 4>, Counts> contexts;
};

// Adds one scored step's probabilities over its candidates to a model's tally.
void tally (ClipScore::Model& model, const std::vector<double>& p, int truth)
{
    double sum = 0.0;
    for (auto v : p)
        sum += v;
    const auto mine = p[static_cast<size_t> (truth)] / std::max (sum, 1.0e-300);
    model.bitsPerStep += -std::log2 (std::max (mine, 1.0e-12));
    if (std::max_element (p.begin(), p.end()) - p.begin() == truth)
        model.top1 += 1.0;
}
} // namespace

ClipScore scoreClip (const NeuralEngine& network, const TaughtClip& clip, const TeachSettings& settings)
{
    ClipScore score;
    const auto total = static_cast<int> (clip.steps.size());
    score.fitSteps = total * 3 / 4;
    score.scoredSteps = total - score.fitSteps;
    score.taughtProbability.assign (static_cast<size_t> (total), 0.0f);
    if (score.fitSteps < 1 || score.scoredSteps < 1)
        return score;

    if (clip.stepsPerBar < 1 || clip.stepsPerBar > TaughtReadout::maxStepsPerBar)
        return score;

    // One path through the clip serves the fit and the scores.
    const auto f = follow (network, clip, settings, score.fitSteps);
    const auto fit = fitFollowed (f, clip, settings, score.fitSteps);
    TaughtReadout taught;
    taught.setFit (fit);

    MovesMarkov markov1 (1, false), markov2 (2, false), markov2Bar (2, true);
    for (int i = 0; i < score.fitSteps; ++i)
        for (auto* m : { &markov1, &markov2, &markov2Bar })
            m->learn (f.memory[static_cast<size_t> (i)], clip.steps[static_cast<size_t> (i)].step,
                      f.targets[static_cast<size_t> (i)]);

    // The drawn readout gets its own best temperature on the fitted part,
    // so that it is judged at its best, not at whatever Random is set to.
    std::array<float, numOutputs> gains;
    gains.fill (0.5f);
    if (! settings.restEnabled)
        gains[0] = 0.0f;

    auto drawnProbabilities = [&] (int i, float random, float* p)
    {
        SelectionInputs selection;
        selection.noteGains = gains.data();
        selection.softmaxGain = random;
        const auto previous = i > 0 ? asChoice (clip.steps[static_cast<size_t> (i - 1)]) : 0;
        computeNoteProbabilities (f.drawn[static_cast<size_t> (i)].data(), p, clip.steps[static_cast<size_t> (i)].slots,
                                  previous, selection);
    };

    float drawnRandom = 1.0f;
    double bestDrawn = -1.0e300;
    for (int s = 0; s <= 24; ++s)
    {
        const auto random = 0.05f * std::pow (2.0f, static_cast<float> (s) * 0.5f);
        double ll = 0.0;
        std::array<float, numOutputs> p {};
        for (int i = 0; i < score.fitSteps; ++i)
        {
            drawnProbabilities (i, random, p.data());
            ll += std::log (std::max (1.0e-12, static_cast<double> (p[static_cast<size_t> (candidateOf (clip.steps[static_cast<size_t> (i)]))])));
        }
        if (ll > bestDrawn)
        {
            bestDrawn = ll;
            drawnRandom = random;
        }
    }

    std::array<float, numOutputs> outputs {}, p {};
    std::array<int, numOutputs> reachable {};
    for (int i = score.fitSteps; i < total; ++i)
    {
        const auto& step = clip.steps[static_cast<size_t> (i)];
        const auto& memory = f.memory[static_cast<size_t> (i)];
        const auto count = TaughtReadout::reachableMoves (step.slots, memory.lastSlot, reachable.data());
        const auto truth = candidateOf (step);
        std::vector<double> candidates (static_cast<size_t> (count));

        // The taught readout as it plays: its outputs through the same
        // selection, at the Random value it was fitted for.
        taught.setMemory (memory);
        taught.apply (f.states[static_cast<size_t> (i)].data(), f.hiddenUnits, step.slots, step.step, outputs.data());
        SelectionInputs selection;
        selection.noteGains = gains.data();
        selection.softmaxGain = fit.referenceRandom;
        computeNoteProbabilities (outputs.data(), p.data(), step.slots, -1, selection);
        for (int c = 0; c < count; ++c)
            candidates[static_cast<size_t> (c)] = p[static_cast<size_t> (c)];
        tally (score.taught, candidates, truth);
        score.taughtProbability[static_cast<size_t> (i)] = static_cast<float> (candidates[static_cast<size_t> (truth)]);

        drawnProbabilities (i, drawnRandom, p.data());
        for (int c = 0; c < count; ++c)
            candidates[static_cast<size_t> (c)] = p[static_cast<size_t> (c)];
        tally (score.drawn, candidates, truth);

        for (auto [model, markov] : { std::pair { &score.markov1, &markov1 }, std::pair { &score.markov2, &markov2 },
                                      std::pair { &score.markov2Bar, &markov2Bar } })
        {
            for (int c = 0; c < count; ++c)
                candidates[static_cast<size_t> (c)] = c == 0 && ! settings.restEnabled
                                                          ? 0.0
                                                          : markov->probability (memory, step.step, reachable[static_cast<size_t> (c)]);
            tally (*model, candidates, truth);
        }
    }

    for (auto* model : { &score.taught, &score.drawn, &score.markov1, &score.markov2, &score.markov2Bar })
    {
        model->bitsPerStep /= score.scoredSteps;
        model->top1 /= score.scoredSteps;
    }

    return score;
}

} // namespace mur
