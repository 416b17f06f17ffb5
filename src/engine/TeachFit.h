#pragma once

#include "NeuralEngine.h"
#include "TaughtReadout.h"

#include <vector>

namespace mur
{

// What the network hears while it follows a clip, as it would while playing
// it: the feedback amount, whether rests take part, the XY controls, the
// accent input of each step (repeated when shorter than the clip), and the
// Random value the taught readout is to play the clip's spread at.
struct TeachSettings
{
    float feedbackScale = 1.0f;
    bool restEnabled = true;
    float controlInput0 = 0.0f;
    float controlInput1 = 0.0f;
    std::vector<float> accents;
    float random = 1000.0f;
};

// Fits a readout to the clip's choices on a copy of `network` (left as it
// is), following the clip note by note: the network hears the clip's own
// previous step. Only the first `fitSteps` steps are fitted (all when
// negative). The ridge is chosen by cross-validation on those steps, and so
// is the temperature, with a floor that keeps every move the clip never made
// possible. Returns an empty fit (no classes) for a clip with no steps.
TaughtReadout::Fit fitTaughtReadout (const NeuralEngine& network, const TaughtClip& clip, const TeachSettings& settings,
                                     int fitSteps = -1);

// How well each model predicts the last quarter of a clip after fitting on
// the first three quarters, following the clip note by note.
struct ClipScore
{
    struct Model
    {
        double bitsPerStep = 0.0;
        double top1 = 0.0;
    };

    Model taught, drawn, markov1, markov2, markov2Bar;
    int fitSteps = 0, scoredSteps = 0;
    std::vector<float> taughtProbability; // per step; 0 on steps not scored
};

ClipScore scoreClip (const NeuralEngine& network, const TaughtClip& clip, const TeachSettings& settings);

} // namespace mur
