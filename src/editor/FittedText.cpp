#include "FittedText.h"

#include "resources/EditorResources.h"

namespace mur
{
namespace
{
constexpr float heightStep = 0.25f;

float widthOf (const juce::String& line, float height)
{
    return uiFont (height).getStringWidthFloat (line);
}

// Lines of `height` stacked around the centre fit the circle when every
// line's outer corners lie inside it.
bool linesFit (const juce::StringArray& lines, float height, float radius)
{
    const auto top = -0.5f * height * static_cast<float> (lines.size());
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto farY = std::max (std::abs (top + static_cast<float> (i) * height), std::abs (top + static_cast<float> (i + 1) * height));
        const auto halfWidth = 0.5f * widthOf (lines[i], height);
        if (halfWidth * halfWidth + farY * farY > radius * radius)
            return false;
    }
    return true;
}

// The two lines a text breaks into at the space that keeps the longer one shortest.
juce::StringArray twoLines (const juce::String& text, float height)
{
    juce::StringArray best;
    auto bestWidth = std::numeric_limits<float>::max();
    for (int i = text.indexOfChar (' '); i > 0; i = text.indexOfChar (i + 1, ' '))
    {
        const juce::StringArray lines { text.substring (0, i).trimEnd(), text.substring (i + 1).trimStart() };
        if (const auto w = std::max (widthOf (lines[0], height), widthOf (lines[1], height)); w < bestWidth)
        {
            bestWidth = w;
            best = lines;
        }
    }
    return best;
}
} // namespace

FittedText FittedText::inCircle (const juce::String& text, float radius, float preferredHeight, float smallestHeight)
{
    for (auto height = preferredHeight; height >= smallestHeight - 1.0e-3f; height -= heightStep)
    {
        if (const juce::StringArray one { text }; linesFit (one, height, radius))
            return { one, height, true };
        if (const auto two = twoLines (text, height); two.size() == 2 && linesFit (two, height, radius))
            return { two, height, true };
    }
    return { juce::StringArray { text }, smallestHeight, false };
}

FittedText FittedText::inBox (const juce::String& text, float width, float boxHeight, float preferredHeight, float smallestHeight)
{
    for (auto height = std::min (preferredHeight, boxHeight); height >= smallestHeight - 1.0e-3f; height -= heightStep)
        if (widthOf (text, height) <= width)
            return { juce::StringArray { text }, height, true };
    return { juce::StringArray { text }, smallestHeight, false };
}

void FittedText::draw (juce::Graphics& g, juce::Point<float> centre) const
{
    g.setFont (uiFont (height));
    const auto top = centre.y - 0.5f * height * static_cast<float> (lines.size());
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto width = widthOf (lines[i], height) + 2.0f;
        g.drawText (lines[i], juce::Rectangle<float> (centre.x - 0.5f * width, top + static_cast<float> (i) * height, width, height),
                    juce::Justification::centred, false);
    }
}

} // namespace mur
