/*
 * Backs the command line's --teach and --score. teachFromOptions hands the options' clip and part
 * choice to the processor's teaching and gathers what it reports. scoreReport builds its own
 * processor from the preset and --set values, reads the clip, scores a copy of the network against
 * reference models and formats the result as text or as one JSON object. Both build their clip
 * choice through choiceFor.
 */
#include "TeachReport.h"

#include "engine/TeachFit.h"
#include "persistence/Teaching.h"
#include "processor/ParameterLayout.h"

namespace mur::render
{
namespace
{
// The rate is read from the processor's settings, so presets and --set values must already be
// applied for it to reflect them, as scoreReport does before calling this.
teaching::ClipChoice choiceFor (const RenderOptions& options, const ArpAudioProcessor& processor)
{
    teaching::ClipChoice choice;
    choice.linePart = options.track;
    choice.chordsPart = options.chordsTrack;
    choice.currentRate = processor.getSettings().getMirrors().rateIndex;
    return choice;
}

// Releasing the object hands it to the returned var, which then owns it.
juce::var modelJson (const ClipScore::Model& m)
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("bitsPerStep", m.bitsPerStep);
    object->setProperty ("top1", m.top1);
    return object.release();
}
} // namespace

bool teachFromOptions (ArpAudioProcessor& processor, const RenderOptions& options, juce::String& error, juce::StringArray& said)
{
    const auto outcome = processor.getTeaching().teach (options.teach, true, choiceFor (options, processor));
    if (! outcome.ok())
    {
        // The teaching's own error is prefixed with the clip's file name, for example "clip.mid: "
        // followed by the message.
        error = options.teach.getFileName() + ": " + outcome.error;
        return false;
    }
    // The mark is read after teaching so it describes the newly taught state; the outcome's notes
    // on what else changed follow it.
    said.add (Teaching::markText (processor.getSettings().getTaught()));
    said.addArray (outcome.notes);
    return true;
}

std::optional<juce::String> scoreReport (const RenderOptions& options, juce::String& error)
{
    ArpAudioProcessor processor;
    if (! applyPresetAndSettings (processor, options, error))
        return std::nullopt;

    const auto steps = teaching::readClip (options.score, choiceFor (options, processor));
    if (! steps.ok())
    {
        error = options.score.getFileName() + ": " + steps.error;
        return std::nullopt;
    }

    // The network as teaching would leave it: Capacity 50, and rests
    // playing when the clip has them.
    auto network = processor.getEngine();
    network.setActiveHiddenSize (Teaching::learningCapacity);
    auto teach = processor.getSettings().teachSettings();
    // Rests are switched on when the settings already have them or the clip contains any, never
    // switched off.
    teach.restEnabled = teach.restEnabled || steps.hasRests;
    const auto score = scoreClip (network, steps.clip, teach);

    // This order must match the labels used for the text report below, which are paired by index.
    const std::pair<const char*, const ClipScore::Model*> models[] = {
        { "taught", &score.taught }, { "drawn", &score.drawn }, { "markov1", &score.markov1 },
        { "markov2", &score.markov2 }, { "markov2Bar", &score.markov2Bar } };

    const auto& clip = steps.clip;
    if (options.json)
    {
        auto object = std::make_unique<juce::DynamicObject>();
        object->setProperty ("clip", juce::String (clip.name));
        object->setProperty ("grid", rateChoices()[steps.rateIndex]);
        object->setProperty ("stepsPerBar", clip.stepsPerBar);
        object->setProperty ("octaves", steps.octaves);
        object->setProperty ("fitSteps", score.fitSteps);
        object->setProperty ("scoredSteps", score.scoredSteps);
        auto results = std::make_unique<juce::DynamicObject>();
        for (const auto& [name, model] : models)
            results->setProperty (name, modelJson (*model));
        object->setProperty ("models", results.release());

        juce::Array<juce::var> list;
        for (size_t i = 0; i < clip.steps.size(); ++i)
        {
            const auto& s = clip.steps[i];
            auto step = std::make_unique<juce::DynamicObject>();
            step->setProperty ("bar", s.bar);
            step->setProperty ("step", s.step);
            step->setProperty ("slots", s.slots);
            step->setProperty ("slot", s.slot);
            // Steps before fitSteps were used for fitting, so only the later ones carry a
            // probability, read at the same index.
            const auto scored = static_cast<int> (i) >= score.fitSteps;
            step->setProperty ("scored", scored);
            if (scored)
                step->setProperty ("p", static_cast<double> (score.taughtProbability[i]));
            list.add (step.release());
        }
        object->setProperty ("steps", list);
        return juce::JSON::toString (juce::var (object.release()), true);
    }

    juce::String text;
    // The bar count is integer division, so 40 steps at 16 per bar prints 2 bars. Parts are
    // 1-based, hence the minus one; a chords part of 0 or less means the chords come from the
    // line.
    text << "clip:       " << juce::String (clip.name) << ", " << static_cast<int> (clip.steps.size()) << " steps in "
         << static_cast<int> (clip.steps.size()) / clip.stepsPerBar << " bars of " << clip.stepsPerBar << " (grid "
         << rateChoices()[steps.rateIndex] << ", " << steps.octaves << (steps.octaves == 1 ? " octave" : " octaves") << ")\n"
         << "parts:      line " << steps.partNames[steps.linePart - 1]
         << (steps.chordsPart > 0 ? ", chords " + steps.partNames[steps.chordsPart - 1] : juce::String (", chords from the line in each bar"))
         << "\n"
         << "fitted on:  the first " << score.fitSteps << " steps; scored on the last " << score.scoredSteps << ", each after the clip's own steps\n"
         << "                 bits/step  top-1\n";
    const char* labels[] = { "taught readout", "drawn readout", "Markov order 1", "Markov order 2", "order 2 + bar" };
    for (size_t i = 0; i < std::size (models); ++i)
        text << "  " << juce::String (labels[i]).paddedRight (' ', 16) << juce::String (models[i].second->bitsPerStep, 2).paddedLeft (' ', 8)
             << juce::String (models[i].second->top1, 2).paddedLeft (' ', 7) << "\n";
    return text;
}

} // namespace mur::render
