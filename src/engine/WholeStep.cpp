#include "WholeStep.h"

namespace mur
{

std::int64_t runNetworkStep (NeuralEngine& engine, NoteChooser& chooser, StepWorkspace& workspace,
                             NetworkInputValues inputValues, const SelectionInputs& settings,
                             std::int32_t arpSeed) noexcept
{
    inputValues.previousChoice = chooser.previousChoice;
    buildNetworkInput (workspace.input.data(), inputValues);

    auto& taught = engine.taught();
    const float* output = nullptr;

    if (taught.isActive())
    {
        engine.advance (workspace.input.data());
        taught.apply (engine.getState().data(), engine.getActiveHiddenSize(), inputValues.numHeld, inputValues.stepInBar,
                      workspace.taughtOutputs.data());
        output = workspace.taughtOutputs.data();
    }
    else
    {
        output = engine.step (workspace.input.data()).data();
    }

    computeNoteProbabilities (output, workspace.probabilities.data(), inputValues.numHeld, chooser.previousChoice, settings);

    const auto choice = chooser.chooseNextSlot (workspace.probabilities.data(), inputValues.numHeld,
                                                isRestEnabled (settings.noteGains[0]), arpSeed);
    taught.played (choice, inputValues.numHeld);
    return choice;
}

} // namespace mur
