#pragma once

#include "NetworkGeometry.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mur
{

// One step of a taught clip: where it lies (bar, and step within the bar),
// how many held-note slots were in use, and what played there (-1 a rest).
struct TaughtStep
{
    int bar = 0;
    int step = 0;
    int slots = 0;
    int slot = -1;

    bool operator== (const TaughtStep&) const = default;
};

struct TaughtClip
{
    std::string name;
    int stepsPerBar = 16;
    std::vector<TaughtStep> steps;

    bool operator== (const TaughtClip&) const = default;
};

// What the taught readout chooses among is not a slot but a move: the rest,
// or how far the next note lies from the last note played, counted through
// the chord and around it (so "up through the chord" is +1 whatever the
// chord's size). Moves run from -24 to +25, one class each after the rest.
namespace moves
{
inline constexpr int rest = 0;
inline constexpr int lowest = -24;
inline constexpr int count = 51;

// The class of going from `lastSlot` (-1: nothing played yet) to `slot`
// among `slots` in use.
int classOf (int slot, int lastSlot, int slots) noexcept;
int classOfStep (const TaughtStep& step, int lastSlot) noexcept;
} // namespace moves

// The readout fitted to a clip. It reads the network's live units, the last
// two moves, the step's place in the bar, where the last note lies in the
// chord's range and a constant, and gives each move a probability; the engine's outputs then carry those as log-probabilities
// scaled so that the Random value at teaching time plays the clip's own
// spread. Storage is sized once, so copying and applying allocate nothing.
class TaughtReadout
{
public:
    static constexpr int maxStepsPerBar = 48;
    static constexpr int placeFeatures = 3;
    static constexpr int maxFeatures = maxHiddenUnits + 2 * (moves::count + 1) + maxStepsPerBar + placeFeatures + 1;

    TaughtReadout();

    bool isActive() const noexcept { return active; }
    void forget() noexcept { active = false; }

    // Copies another readout's fit (not its running memory).
    void copyFitFrom (const TaughtReadout& other) noexcept;
    // What the readout remembers of the steps played: the last note and the
    // last two moves. Fitting follows a clip with the same memory.
    struct Memory
    {
        int lastSlot = -1, lastMove = -1, moveBefore = -1;
        // A slot, `slots` for the rest, -1 nothing (which changes nothing).
        void played (std::int64_t choice, int slots) noexcept;
    };

    // Takes over the running memory.
    void continueFrom (const TaughtReadout& other) noexcept { memory = other.memory; }
    void resetMemory() noexcept { memory = {}; }
    void setMemory (const Memory& m) noexcept { memory = m; }

    // Writes the 51 outputs for the coming step from the live state.
    void apply (const float* state, int liveUnits, int slots, int stepInBar, float* outputs) const noexcept;
    void played (std::int64_t choice, int slots) noexcept { memory.played (choice, slots); }

    //==============================================================================
    // The fit, as the fitting code and the state document see it.
    struct Fit
    {
        std::vector<int> classes;       // move classes in use, ascending
        int hiddenUnits = 0;            // live units the weights read
        int stepsPerBar = 16;
        float scale = 1.0f;             // the fitted inverse temperature
        float floor = 0.04f;            // probability shared evenly by every move that can be played
        float referenceRandom = 1000.0f; // the Random value that plays the clip's spread
        std::vector<float> weights;     // classes x featureCount, row by row
    };

    // Refuses (false, nothing changed) a fit that does not fit the storage.
    bool setFit (const Fit& fit) noexcept;
    Fit getFit() const;

    int featureCount() const noexcept { return featureCountFor (hiddenUnits, numClasses, stepsPerBar); }
    static int featureCountFor (int hiddenUnits, int classes, int stepsPerBar) noexcept
    {
        return hiddenUnits + 2 * (classes + 1) + stepsPerBar + placeFeatures + 1;
    }

    // Writes the features of one moment into `x` (featureCount values):
    // the state's first `hiddenUnits` (those not live count as silent), the last move and the one before as one-hot over the
    // classes in use (with a last place for anything else), the step in the
    // bar, where the last note lies in the chord's range (at its top, at its
    // bottom, how high: so that a line turns at the ends of a wider chord
    // too), and 1.
    static void features (const float* state, int liveUnits, int hiddenUnits, const int* classIndexOfMove, int classes,
                          const Memory& memory, int slots, int stepInBar, int stepsPerBar, float* x) noexcept;

    // The probability of each reachable move (`reachable` lists their
    // classes) from the raw scores of the classes in use: their softmax at
    // `scale`, renormalised over the reachable ones, mixed with `floor`
    // shared evenly, so that no reachable move is ever ruled out.
    static void candidateProbabilities (const float* scores, int classes, const int* classIndexOfMove, float scale,
                                        float floor, const int* reachable, int count, float* out) noexcept;

    // The classes of the rest and of every slot in use from `lastSlot`.
    static int reachableMoves (int slots, int lastSlot, int* out) noexcept;

private:
    bool active = false;
    int numClasses = 0, hiddenUnits = 0, stepsPerBar = 16;
    float scale = 1.0f, floor = 0.04f, referenceRandom = 1000.0f;
    std::array<int, moves::count> classes {};
    std::array<int, moves::count> indexOfMove {}; // move class -> its row, or -1
    std::vector<float> weights;

    Memory memory;
};

} // namespace mur
