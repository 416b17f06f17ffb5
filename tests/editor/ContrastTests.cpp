#include "EditorFixture.h"
#include "processor/PlaybackHelpers.h"
#include "editor/ArcKnobComponent.h"
#include "editor/CaptureHandle.h"
#include "editor/ControlMappings.h"
#include "editor/CircularTimeComponent.h"
#include "editor/LockControl.h"
#include "editor/PresetBar.h"

#include <map>

// Every value text whole inside its control, and every text of the editor
// readable against what is behind it, read off the picture
// the editor paints at twice its design size: the most common colour of a
// text's area is its background, the pixel that stands out most from it is
// the text's own colour (anti-aliased edges only lower the figure). WCAG's
// 4.5 : 1 is the bar for text.
namespace mur
{
namespace
{

double luminance (juce::Colour c)
{
    const auto channel = [] (juce::uint8 v)
    {
        const auto s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

double contrast (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

double textContrast (const juce::Image& picture, juce::Rectangle<int> area)
{
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[picture.getPixelAt (x, y).getARGB() & 0xfcfcfcfcu];

    const auto background = juce::Colour (std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b) { return a.second < b.second; })->first);
    double best = 1.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = std::max (best, contrast (picture.getPixelAt (x, y), background));
    return best;
}

juce::Component* findChild (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getName() == name)
            return child;
        if (auto* found = findChild (*child, name))
            return found;
    }
    return nullptr;
}

class Contrast : public test::Editor
{
protected:
    juce::Image paint()
    {
        editor->setSize (2156, 1078);
        juce::Image picture (juce::Image::RGB, 2156, 1078, true, juce::SoftwareImageType());
        juce::Graphics g (picture);
        editor->paintEntireComponent (g, true);
        return picture;
    }

    // A text's area in design units, as the picture holds it.
    static juce::Rectangle<int> at (juce::Rectangle<float> design) { return (design * 2.0f).getSmallestIntegerContainer(); }
    juce::Rectangle<int> of (juce::Component& c, juce::Rectangle<float> within = {})
    {
        const auto local = within.isEmpty() ? c.getLocalBounds().toFloat() : within;
        return at (editor->pieces().designRoot.getLocalArea (&c, local));
    }

    void expectReadable (const juce::Image& picture, const juce::String& what, juce::Rectangle<int> area)
    {
        const auto ratio = textContrast (picture, area);
        if (auto* dump = std::getenv ("MUR_CONTRAST_DUMP"))
        {
            juce::File file (juce::String (dump) + "/" + what.replaceCharacter (' ', '_') + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (picture.getClippedImage (area), out);
        }
        EXPECT_GE (ratio, 4.5) << what;
        std::cout << "  contrast " << what << ": " << juce::String (ratio, 1) << " : 1\n";
    }
};

TEST_F (Contrast, EveryTextStandsOutFromWhatIsBehindIt)
{
    auto& designRoot = editor->pieces().designRoot;
    auto& lock = editor->pieces().lock;
    auto& capture = editor->pieces().capture;
    auto picture = paint();

    // The captions of the artwork, the panels' titles first.
    const std::pair<const char*, juce::Rectangle<float>> captions[] = {
        { "ENGINE", { 36, 66, 70, 14 } }, { "RHYTHM", { 316, 66, 70, 14 } }, { "NOTES", { 804, 66, 60, 14 } },
        { "Feedback", { 36, 235, 50, 14 } }, { "Capacity", { 128, 364, 50, 12 } }, { "Inertia", { 84, 478, 34, 12 } },
        { "Echo", { 190, 478, 28, 12 } }, { "Link", { 142, 452, 22, 10 } }, { "Rate", { 351, 147, 24, 10 } },
        { "Length", { 700, 479, 32, 10 } }, { "Swing", { 348, 479, 32, 10 } }, { "Accents", { 664, 163, 38, 10 } },
        { "Random", { 984, 235, 44, 14 } }, { "Repetition", { 817, 364, 54, 12 } }, { "Proximity", { 899, 364, 50, 12 } },
        { "Breath", { 986, 364, 36, 12 } }, { "Reset", { 840, 479, 28, 10 } }, { "Hold", { 986, 479, 24, 10 } },
    };
    for (const auto& [text, area] : captions)
        expectReadable (picture, text, at (area));

    expectReadable (picture, "the preset field's hint", of (editor->pieces().presetBar.getLabel()).reduced (80, 4));
    expectReadable (picture, "Octaves", of (*editor->pieces().control ("Octaves"), { 0, 0, 40, 14 }));
    expectReadable (picture, "the padlock, unlocked", of (lock));
    expectReadable (picture, "the capture handle, empty", of (capture));

    processor->getSettings().setPhraseLock (true);
    {
        render::OfflineHost host (*processor, 48000.0, 512);
        host.run (5 * 96000, 512, { test::on (0, 60), test::on (0, 64), test::off (5 * 96000 - 100, 60), test::off (5 * 96000 - 100, 64) });
    }
    editor->tick();
    ASSERT_EQ (capture.barsReady(), 4);
    editor->pieces().presetBar.saveTo (processor->getPresets().getPresetLibrary().presetsFolder().getChildFile ("Glass"));
    picture = paint();
    expectReadable (picture, "the padlock, gathering", of (lock));
    expectReadable (picture, "the capture handle, 4 bars", of (capture));
    expectReadable (picture, "a preset's name", of (editor->pieces().presetBar.getLabel()).reduced (140, 4));
    lock.show (true, 1, LockControl::Phase::playing);
    expectReadable (paint(), "the padlock, playing", of (lock));

    // The accent settings, over the ring.
    editor->pieces().ring.toggleSettings();
    picture = paint();
    for (auto* name : { "StepsLabel", "ShiftLabel", "PulseGainLabel", "DynamicsLabel", "VelocityLabel" })
    {
        auto* label = dynamic_cast<juce::Label*> (findChild (designRoot, name));
        ASSERT_NE (label, nullptr) << name;
        expectReadable (picture, name, of (*label));
    }
}

// Laid out whole (every word, no ellipsis) and not smaller than seven
// design units, which the smallest window shows five pixels or more tall.
void expectWhole (const FittedText& layout, const juce::String& text, const juce::String& where)
{
    EXPECT_TRUE (layout.fits) << where << ": \"" << text << "\"";
    EXPECT_EQ (layout.lines.joinIntoString (" "), text) << where;
    EXPECT_GE (layout.height, 7.0f) << where << ": \"" << text << "\"";
}

TEST_F (Contrast, EveryValueTextIsShownWholeInsideItsControl)
{
    const auto pieces = editor->pieces();
    auto* swing = dynamic_cast<AnimatedDial*> (pieces.control ("Swing"));
    auto* rate = dynamic_cast<AnimatedDial*> (pieces.control ("Rate"));
    auto* length = dynamic_cast<AnimatedDial*> (pieces.control ("Length"));
    ASSERT_TRUE (swing != nullptr && rate != nullptr && length != nullptr);
    for (int i = 0; i <= 1000; ++i)
    {
        const auto position = static_cast<float> (i) / 1000.0f;
        for (auto* dial : { swing, rate, length })
            expectWhole (dial->hoverTextLayout (dial->valueText (position)), dial->valueText (position), dial->getTitle());
    }
    EXPECT_EQ (swing->valueText (0.0f), "Straight");

    pieces.ring.toggleSettings();
    for (auto* title : { "Dynamics", "Velocity", "Accent steps" })
    {
        auto* knob = dynamic_cast<ArcKnobComponent*> (pieces.control (title));
        ASSERT_NE (knob, nullptr) << title;
        for (int i = 0; i <= 1000; ++i)
        {
            knob->labelText = knob->valueText (static_cast<float> (i) / 1000.0f).upToFirstOccurrenceOf (" steps", false, false);
            expectWhole (knob->labelLayout(), knob->labelText, title);
        }
    }
    EXPECT_EQ (controls::fixedVelocityText (0), "As played");

    for (int bars = 1; bars <= 64; ++bars)
    {
        const auto text = juce::String (bars) + (bars == 1 ? " BAR" : " BARS");
        expectWhole (pieces.capture.textLayout (text), text, "capture");
        expectWhole (pieces.lock.textLayout (text), text, "lock");
    }
    expectWhole (pieces.capture.textLayout ("MIDI"), "MIDI", "capture");
}

} // namespace
} // namespace mur
