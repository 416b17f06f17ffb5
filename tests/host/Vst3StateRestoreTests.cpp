#include "BuiltVst3.h"
#include "StateRestore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// A restored project is visible to the host the moment the restore returns,
// whichever thread the host restores it on.
namespace mur
{
namespace
{

TEST (Vst3StateRestore, ValuesAreBackWhenTheCallReturnsOnTheHostsMessageThread)
{
    auto instance = host::loadBuiltVst3();
    ASSERT_NE (instance, nullptr);

    for (const juce::int64 seed : { 1, 22, 333 })
        restore::validatorRound (*instance, seed, [&] (const juce::MemoryBlock& state)
        {
            return restore::restoreAndReadOnThisThread (*instance, state);
        });
}

TEST (Vst3StateRestore, ValuesAreBackWhenTheCallReturnsOnAWorkerThread)
{
    auto instance = host::loadBuiltVst3();
    ASSERT_NE (instance, nullptr);

    for (const juce::int64 seed : { 4, 55, 666 })
        restore::validatorRound (*instance, seed, [&] (const juce::MemoryBlock& state)
        {
            std::vector<float> values;
            std::atomic<bool> done { false };

            // The host's own wrapper locks its message thread for a restore; the
            // worker keeps that lock until it has read every value, so no
            // message loop runs in between.
            std::thread worker ([&]
            {
                const juce::MessageManagerLock lock;
                instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
                values = restore::readAll (*instance);
                done = true;
            });

            while (! done)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

            worker.join();
            return values;
        });
}

TEST (Vst3StateRestore, ValuesAreBackWhenTheCallReturnsOnTheThreadThatProcesses)
{
    // A host that processes blocks and restores on one thread of its own
    // (the plug-in's message thread is another), before and after a
    // deactivation: the restore once waited for the message thread there.
    auto instance = host::loadBuiltVst3();
    ASSERT_NE (instance, nullptr);
    auto* rate = instance->getParameters()[ids::pos::beatRate];
    auto* hold = instance->getParameters()[ids::pos::holdMode];
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;

    for (int round = 0; round < 3; ++round)
    {
        if (round > 0)
        {
            instance->releaseResources();
            instance->prepareToPlay (round == 2 ? 96000.0 : 48000.0, 512);
        }
        rate->setValueNotifyingHost (0.0f);
        hold->setValueNotifyingHost (1.0f);
        for (int i = 0; i < 8; ++i)
            instance->processBlock (audio, midi);
        ASSERT_EQ (rate->getValue(), 0.0f);

        instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        EXPECT_EQ (rate->getCurrentValueAsText(), "1/16") << "round " << round;
        EXPECT_EQ (hold->getValue(), 0.0f) << "round " << round;
    }
}

} // namespace
} // namespace mur
