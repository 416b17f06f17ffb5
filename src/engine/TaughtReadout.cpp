#include "TaughtReadout.h"

#include "PortableMaths.h"

#include <algorithm>

namespace mur
{
namespace moves
{
int classOf (int slot, int lastSlot, int slots) noexcept
{
    if (slot < 0 || slots <= 0)
        return rest;

    int move;
    if (lastSlot < 0)
    {
        // Nothing played yet: counted from just below the chord, so the
        // lowest slot is one step up.
        move = std::min (slot + 1, lowest + count - 1);
    }
    else
    {
        move = ((slot - lastSlot % slots) % slots + slots) % slots;
        if (move > slots / 2)
            move -= slots;
    }

    return std::clamp (move - lowest + 1, 1, count - 1);
}

int classOfStep (const TaughtStep& step, int lastSlot) noexcept
{
    return step.slot < 0 ? rest : classOf (step.slot, lastSlot, step.slots);
}
} // namespace moves

TaughtReadout::TaughtReadout()
    : weights (static_cast<size_t> (moves::count * maxFeatures), 0.0f)
{
    indexOfMove.fill (-1);
}

void TaughtReadout::copyFitFrom (const TaughtReadout& other) noexcept
{
    if (&other == this)
        return;

    active = other.active;
    numClasses = other.numClasses;
    hiddenUnits = other.hiddenUnits;
    stepsPerBar = other.stepsPerBar;
    scale = other.scale;
    floor = other.floor;
    referenceRandom = other.referenceRandom;
    classes = other.classes;
    indexOfMove = other.indexOfMove;
    const auto used = static_cast<size_t> (numClasses * featureCount());
    std::copy (other.weights.begin(), other.weights.begin() + static_cast<std::ptrdiff_t> (used), weights.begin());
}

void TaughtReadout::features (const float* state, int liveUnits, int units, const int* classIndexOfMove, int numClasses,
                              const Memory& memory, int slots, int stepInBar, int barSteps, float* out) noexcept
{
    const auto total = featureCountFor (units, numClasses, barSteps);
    std::fill (out, out + total, 0.0f);
    std::copy (state, state + std::clamp (std::min (liveUnits, units), 0, maxHiddenUnits), out);

    auto oneHot = [&] (int move, int offset)
    {
        if (move >= 0 && move < moves::count)
        {
            const auto index = classIndexOfMove[move];
            out[offset + (index >= 0 ? index : numClasses)] = 1.0f;
        }
    };

    oneHot (memory.lastMove, units);
    oneHot (memory.moveBefore, units + numClasses + 1);
    const auto barPlace = barSteps > 0 ? ((stepInBar % barSteps) + barSteps) % barSteps : 0;
    out[units + 2 * (numClasses + 1) + barPlace] = 1.0f;

    if (memory.lastSlot >= 0 && slots > 1)
    {
        const auto last = std::min (memory.lastSlot, slots - 1);
        auto* place = out + total - 1 - placeFeatures;
        place[0] = last == slots - 1 ? 1.0f : 0.0f;
        place[1] = last == 0 ? 1.0f : 0.0f;
        place[2] = static_cast<float> (last) / static_cast<float> (slots - 1);
    }
    out[total - 1] = 1.0f;
}

void TaughtReadout::candidateProbabilities (const float* scores, int numClasses, const int* classIndexOfMove, float scale,
                                            float floor, const int* reachable, int count, float* out) noexcept
{
    float largest = -3.4028235e38f;
    for (int c = 0; c < numClasses; ++c)
        largest = std::max (largest, scores[c]);

    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const auto index = classIndexOfMove[reachable[i]];
        out[i] = index >= 0 ? maths::exp ((scores[index] - largest) * scale) : 0.0f;
        sum += out[i];
    }

    const auto even = 1.0f / static_cast<float> (std::max (1, count));
    for (int i = 0; i < count; ++i)
        out[i] = sum > 1.0e-30f ? (1.0f - floor) * out[i] / sum + floor * even : even;
}

int TaughtReadout::reachableMoves (int slots, int lastSlot, int* out) noexcept
{
    const auto n = std::clamp (slots, 0, maxSlots);
    out[0] = moves::rest;
    for (int s = 0; s < n; ++s)
        out[s + 1] = moves::classOf (s, lastSlot, n);
    return n + 1;
}

bool TaughtReadout::setFit (const Fit& fit) noexcept
{
    const auto k = static_cast<int> (fit.classes.size());

    if (k < 1 || k > moves::count || fit.hiddenUnits < 0 || fit.hiddenUnits > maxHiddenUnits || fit.stepsPerBar < 1
        || fit.stepsPerBar > maxStepsPerBar || ! (fit.scale >= 0.0f && fit.scale < 1.0e6f) || ! (fit.floor > 0.0f && fit.floor < 1.0f)
        || ! (fit.referenceRandom >= 0.0f && fit.referenceRandom <= 1.0e6f)
        || fit.weights.size() != static_cast<size_t> (k * featureCountFor (fit.hiddenUnits, k, fit.stepsPerBar)))
        return false;

    for (size_t i = 0; i < fit.classes.size(); ++i)
        if (fit.classes[i] < 0 || fit.classes[i] >= moves::count || (i > 0 && fit.classes[i] <= fit.classes[i - 1]))
            return false;

    for (auto w : fit.weights)
        if (! (w > -1.0e6f && w < 1.0e6f))
            return false;

    numClasses = k;
    hiddenUnits = fit.hiddenUnits;
    stepsPerBar = fit.stepsPerBar;
    scale = fit.scale;
    floor = fit.floor;
    referenceRandom = fit.referenceRandom;
    indexOfMove.fill (-1);
    for (int i = 0; i < k; ++i)
    {
        classes[static_cast<size_t> (i)] = fit.classes[static_cast<size_t> (i)];
        indexOfMove[static_cast<size_t> (fit.classes[static_cast<size_t> (i)])] = i;
    }
    std::copy (fit.weights.begin(), fit.weights.end(), weights.begin());
    active = true;
    return true;
}

TaughtReadout::Fit TaughtReadout::getFit() const
{
    Fit fit;
    if (! active)
        return fit;

    fit.classes.assign (classes.begin(), classes.begin() + numClasses);
    fit.hiddenUnits = hiddenUnits;
    fit.stepsPerBar = stepsPerBar;
    fit.scale = scale;
    fit.floor = floor;
    fit.referenceRandom = referenceRandom;
    fit.weights.assign (weights.begin(), weights.begin() + numClasses * featureCount());
    return fit;
}

void TaughtReadout::apply (const float* state, int liveUnits, int slots, int stepInBar, float* outputs) const noexcept
{
    std::array<float, maxFeatures> x;
    features (state, liveUnits, hiddenUnits, indexOfMove.data(), numClasses, memory, slots, stepInBar, stepsPerBar, x.data());

    std::array<float, moves::count> scores {};
    const auto n = featureCount();
    for (int c = 0; c < numClasses; ++c)
    {
        const auto* row = weights.data() + c * n;
        float sum = 0.0f;
        for (int j = 0; j < n; ++j)
            sum += row[j] * x[static_cast<size_t> (j)];
        scores[static_cast<size_t> (c)] = sum;
    }

    std::array<int, numOutputs> reachable {};
    std::array<float, numOutputs> p {};
    const auto count = reachableMoves (slots, memory.lastSlot, reachable.data());
    candidateProbabilities (scores.data(), numClasses, indexOfMove.data(), scale, floor, reachable.data(), count, p.data());

    // Log-probabilities over the Random value they were fitted for: at that
    // value the softmax that follows gives back exactly these probabilities.
    const auto divisor = std::max (1.0f, referenceRandom);
    std::fill (outputs, outputs + numOutputs, 0.0f);
    for (int i = 0; i < count; ++i)
        outputs[i] = maths::log (p[static_cast<size_t> (i)]) / divisor;
}

void TaughtReadout::Memory::played (std::int64_t choice, int slots) noexcept
{
    int move;
    if (choice >= 0 && choice < slots)
    {
        move = moves::classOf (static_cast<int> (choice), lastSlot, slots);
        lastSlot = static_cast<int> (choice);
    }
    else if (choice == slots)
    {
        move = moves::rest;
    }
    else
    {
        return;
    }

    moveBefore = lastMove;
    lastMove = move;
}

} // namespace mur
