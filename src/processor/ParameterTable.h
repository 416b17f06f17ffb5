#pragma once

#include "ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <vector>

namespace mur
{

class Settings;

// One host parameter as the processor uses it, made from its row (see
// ParameterRows.h): a family's row gives one of these per member.
struct ParameterSpec
{
    juce::String id, name;
    ParameterKind kind = ParameterKind::real;
    float start = 0.0f, end = 1.0f, defaultValue = 0.0f, skew = 1.0f;

    // Takes a value the parameter reports (from the host, the tree or a state
    // load) into the processor: its mirror and whatever it drives, through
    // its setter or, for a plain value, into its mirror. The index is the one
    // within a family ("noteGain3" is 3), else 0.
    void (*apply) (Settings&, const ParameterSpec&, double value) = nullptr;
    int familyIndex = 0;
    int position = 0;
    bool plain = false;

    void set (Settings& settings, double value) const { apply (settings, *this, value); }

    // In the state document: the attribute (named like the ID), its place in
    // the written order, the value the document holds, and what a document
    // without the attribute (or with a non-number) gives; NaN keeps the
    // current value.
    Stored stored = Stored::apart;
    int documentPlace = -1;
    double (*current) (const Settings&, const ParameterSpec&) = nullptr;
    double whenMissing = 0.0;

    double valueIn (const Settings& settings) const { return current (settings, *this); }

    bool isWholeNumber() const noexcept { return kind != ParameterKind::real && kind != ParameterKind::meta; }
};

// Every parameter in host order.
const std::array<ParameterSpec, ids::numParameters>& parameterTable();

// Host positions of the rows the state document holds as root attributes,
// in the order they are written.
const std::vector<int>& documentOrder();

// The host position of an ID, or -1. Allocation-free, for the audio thread.
int parameterIndexOf (const juce::String& id) noexcept;

} // namespace mur
