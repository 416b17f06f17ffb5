#include "Settings.h"

#include "ParameterBridge.h"
#include "SharedEngine.h"

// Teaching the network a clip, forgetting it, and fitting again when the
// network it was fitted on changes (a Reseed, a new Capacity).
namespace mur
{
namespace
{
// The network a fit is made on: the given one, at the coefficients the
// settings hold now (a load takes them only at its hand-over).
NeuralEngine networkToFit (const NeuralEngine& network, const ParameterMirrors& mirrors)
{
    NeuralEngine copy = network;
    applyEngineCoefficients (copy, mirrors);
    return copy;
}
} // namespace

TeachSettings Settings::teachSettings() const
{
    TeachSettings s;
    s.feedbackScale = mirrors.feedbackScale;
    s.restEnabled = isRestEnabled (noteGains[0]);
    s.controlInput0 = mirrors.controlInput0;
    s.controlInput1 = mirrors.controlInput1;
    s.random = mirrors.softmaxGain;

    // The accents as the pattern plays them while running free.
    const auto steps = juce::jmax (1, mirrors.numSteps.get());
    for (int k = 0; k < steps; ++k)
        s.accents.push_back (accentInputFor (beatPulseGains.gainOrFallback (freeRunningAccentStep (k, steps, mirrors.pulseTimeShiftStep)),
                                             mirrors.pulseGain));
    return s;
}

bool Settings::teach (const TaughtClip& clip)
{
    SharedEngine::Load load (engine, mirrors);
    auto& network = load.network();
    auto fit = fitTaughtReadout (networkToFit (network, mirrors), clip, teachSettings());
    if (! network.taught().setFit (fit))
        return false;

    keepTaught ({ clip, std::move (fit) });
    bridge.postChangeNotification();
    return true;
}

void Settings::setTaught (const Taught& t)
{
    SharedEngine::Load load (engine, mirrors);
    setTaught (t, load.network());
    bridge.postChangeNotification();
}

void Settings::setTaught (const Taught& t, NeuralEngine& network)
{
    if (! t.isTaught())
    {
        network.taught().forget();
        keepTaught ({});
        return;
    }

    // A stored fit is kept bit for bit; one that does not suit (damaged, or
    // made for another Capacity) is made again from the clip.
    if (t.fit.hiddenUnits == mirrors.hiddenSize && network.taught().setFit (t.fit))
    {
        keepTaught (t);
        return;
    }

    auto fit = fitTaughtReadout (networkToFit (network, mirrors), t.clip, teachSettings());
    if (network.taught().setFit (fit))
        keepTaught ({ t.clip, std::move (fit) });
    else
        setTaught ({}, network);
}

void Settings::keepTaught (Taught t)
{
    taughtUnits = t.isTaught() ? t.fit.hiddenUnits : 0;
    taught.set (std::move (t));
    taughtGeneration = taughtGeneration.get() + 1;
}

void Settings::refitTaughtIfStale()
{
    // Asked on every tick of the message thread's timer: only the number of
    // units the fit reads is looked at until a fit is due.
    if (const auto units = taughtUnits.get(); units == 0 || units == mirrors.hiddenSize)
        return;
    if (const auto current = taught.get(); current.isTaught())
        setTaught ({ current.clip, {} });
}

} // namespace mur
