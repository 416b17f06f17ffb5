#include "plugin/ArpAudioProcessor.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>

// Every parameter's row, through the state document: whatever a row says is
// kept comes back, and a document from before an appended row gives that row
// its default (or, for the few that say so, leaves the current value).
namespace mur
{
namespace
{

juce::MemoryBlock stateOf (ArpAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// What a host shows of a parameter: its value on its own grid.
juce::String valueAt (ArpAudioProcessor& p, int position) { return p.getParameters()[position]->getCurrentValueAsText(); }

// The document with the attributes of every appended row taken out, as an
// earlier version wrote it; the network block after the text is kept.
juce::MemoryBlock withoutAppendedRows (const juce::MemoryBlock& state)
{
    const auto* bytes = static_cast<const char*> (state.getData());
    const auto textLength = std::strlen (bytes);
    auto root = juce::parseXML (juce::String::fromUTF8 (bytes, static_cast<int> (textLength)));
    for (const auto& spec : parameterTable())
        if (spec.stored == Stored::appended || spec.stored == Stored::appendedTransport)
            root->removeAttribute (spec.id);

    const auto text = root->toString();
    juce::MemoryBlock older (text.toRawUTF8(), text.getNumBytesAsUTF8());
    older.append (bytes + textLength, state.getSize() - textLength);
    return older;
}

TEST (ParameterRows, EveryRowRoundTripsThroughTheDocumentAndOlderDocumentsTakeWhatTheirRowsSay)
{
    for (const auto seed : { 1, 2, 3 })
    {
        juce::Random random (seed);
        ArpAudioProcessor source;
        for (auto* parameter : source.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());
        const auto saved = stateOf (source);

        ArpAudioProcessor copy;
        copy.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        for (const auto& spec : parameterTable())
            EXPECT_EQ (valueAt (copy, spec.position), valueAt (source, spec.position)) << spec.id << ", seed " << seed;
        EXPECT_EQ (stateOf (copy), saved);

        // A fresh processor moved away from every default, then given the
        // document without its appended rows.
        ArpAudioProcessor older;
        for (auto* parameter : older.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());
        juce::StringArray before;
        for (auto* parameter : older.getParameters())
            before.add (parameter->getCurrentValueAsText());
        const auto document = withoutAppendedRows (saved);
        older.setStateInformation (document.getData(), static_cast<int> (document.getSize()));

        for (const auto& spec : parameterTable())
        {
            if (spec.stored != Stored::appended && spec.stored != Stored::appendedTransport)
                continue;
            const auto* parameter = older.getParameterTree().getParameter (spec.id);
            // Older documents play as they did: the row's default.
            const auto missing = spec.defaultValue;
            const auto expected = std::isnan (spec.whenMissing) ? before[spec.position]
                                                                : parameter->getText (parameter->convertTo0to1 (missing), 64);
            EXPECT_EQ (valueAt (older, spec.position), expected) << spec.id << ", seed " << seed;
            if (spec.plain && ! std::isnan (spec.whenMissing))
            {
                EXPECT_EQ (older.getSettings().getMirrors().real (spec.position), missing) << spec.id;
            }
        }
    }
}

} // namespace
} // namespace mur
