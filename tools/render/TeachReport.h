#pragma once

#include "Renderer.h"

// mur-render's teaching: --score measures how well a clip is learnt, --teach
// teaches it before the render.
namespace mur::render
{

// Teaches the processor the options' clip, as the editor would (Capacity
// raised to 50). Returns false and fills `error` when it cannot be taught;
// `said` receives the mark and what else changed.
bool teachFromOptions (ArpAudioProcessor& processor, const RenderOptions& options, juce::String& error, juce::StringArray& said);

// Fits on the first three quarters of the clip's steps and scores the last
// quarter: the report as text, or as one JSON object. Fills `error` and
// returns nothing when the clip cannot be read.
std::optional<juce::String> scoreReport (const RenderOptions& options, juce::String& error);

} // namespace mur::render
