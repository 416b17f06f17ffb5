#include "WholeStep.h"

namespace mur
{

std::int64_t runNetworkStep (NeuralEngine& engine, NoteChooser& chooser, StepWorkspace& workspace,
                             NetworkInputValues inputValues, const SelectionInputs& settings,
                             std::int32_t arpSeed) noexcept
{
    inputValues.previousChoice = chooser.previousChoice;
    buildNetworkInput (workspace.input.data(), inputValues);

    const auto* output = engine.step (workspace.input.data()).data();
    auto& taught = engine.taught();

    if (taught.isActive())
    {
        taught.apply (engine.getState().data(), engine.getActiveHiddenSize(), inputValues.numHeld, inputValues.stepInBar,
                      workspace.taughtOutputs.data());
        output = workspace.taughtOutputs.data();
    }

    computeNoteProbabilities (output, workspace.probabilities.data(), inputValues.numHeld, chooser.previousChoice, settings);

    const auto choice = chooser.chooseNextSlot (workspace.probabilities.data(), inputValues.numHeld,
                                                isRestEnabled (settings.noteGains[0]), arpSeed);
    taught.played (choice, inputValues.numHeld);
    return choice;
}

} // namespace mur
