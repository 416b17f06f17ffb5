#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mur::views
{

// An offscreen picture of part of a view, kept at the screen's own pixel
// density so that it lands one to one, and redrawn only when asked.
class PixelLayer
{
public:
    // Prepares the picture for `area` (in the view's units) as `g` shows it:
    // true when it is new or cleared and must be drawn again, in which case
    // it is transparent and `draw` gives a context in the view's units.
    // With an opaque `backdrop` the picture starts filled with it and is
    // kept without an alpha channel, so that it is copied, not blended.
    bool prepare (juce::Graphics& g, juce::Rectangle<float> area, bool forceRedraw, juce::Colour backdrop = {});
    juce::Graphics& draw();

    // Pixel access for drawing without a context.
    juce::Image& getImage() noexcept { return image; }
    float getScale() const noexcept { return scale; }

    // Draws the picture where it belongs, or moved by `offset` (view units).
    void paintOnto (juce::Graphics& g, juce::Point<float> offset = {}) const;

private:
    juce::Image image;
    std::unique_ptr<juce::Graphics> context;
    juce::Rectangle<float> area;
    float scale = 1.0f;
    juce::Colour filledWith;
};

// Adds an antialiased straight line to an ARGB image in its pixels: white at
// `alpha`, about `width` pixels wide (a thin line's coverage spread over the
// pixels it crosses). Much cheaper than filling a line's outline path when
// hundreds are drawn every frame.
void blendWhiteLine (juce::Image::BitmapData& pixels, juce::Point<float> from, juce::Point<float> to, float width, float alpha) noexcept;

// The line of `blendCurve` in one pixel format.
template <typename Pixel, typename HeightAt>
void blendCurveInto (juce::Image::BitmapData& pixels, float fromX, float toX, HeightAt& heightAt, float width, juce::Colour colour) noexcept
{
    const auto source = colour.getPixelARGB();
    const auto first = juce::jmax (0, static_cast<int> (std::floor (fromX)));
    const auto last = juce::jmin (pixels.width - 1, static_cast<int> (std::ceil (toX)) - 1);
    const auto half = width / 2.0f, thinness = juce::jmin (1.0f, width);
    const auto at = [&] (int column) { return heightAt (juce::jlimit (fromX, toX, static_cast<float> (column) + 0.5f)); };

    // The height at each column's centre, and its neighbours' for the slope.
    auto before = at (first - 1), y = at (first);
    for (int column = first; column <= last; ++column)
    {
        const auto after = at (column + 1);
        const auto slope = (after - before) / 2.0f;
        if (std::isfinite (y) && std::isfinite (slope))
        {
            // A steep stretch reaches over more rows; its distance to a pixel
            // is measured across it, not straight up.
            const auto stretch = std::sqrt (1.0f + slope * slope);
            const auto reach = (half + 0.5f) * stretch;
            const auto top = juce::jmax (0, static_cast<int> (std::floor (y - reach)));
            const auto bottom = juce::jmin (pixels.height - 1, static_cast<int> (std::ceil (y + reach)));

            for (int row = top; row <= bottom; ++row)
            {
                const auto coverage = juce::jlimit (0.0f, 1.0f, half + 0.5f - std::abs (y - static_cast<float> (row) - 0.5f) / stretch) * thinness;
                if (coverage > 0.0f)
                    reinterpret_cast<Pixel*> (pixels.getPixelPointer (column, row))
                        ->blend (source, static_cast<juce::uint32> (coverage * 255.0f + 0.5f));
            }
        }
        before = y;
        y = after;
    }
}

// Lays a line that is a function of x (`heightAt` gives its height in
// pixels at a position in pixels) into the image column by column, from
// `fromX` to `toX`: each pixel takes the share of it the line covers,
// estimated from its centre's distance to the line as it runs through that
// column. A fraction of the cost of stroking the line's outline.
template <typename HeightAt>
void blendCurve (juce::Image::BitmapData& pixels, float fromX, float toX, HeightAt&& heightAt, float width, juce::Colour colour) noexcept
{
    if (pixels.pixelFormat == juce::Image::RGB)
        blendCurveInto<juce::PixelRGB> (pixels, fromX, toX, heightAt, width, colour);
    else if (pixels.pixelFormat == juce::Image::ARGB)
        blendCurveInto<juce::PixelARGB> (pixels, fromX, toX, heightAt, width, colour);
}

// Adds an antialiased round dot of `colour` to an ARGB image in its pixels:
// far cheaper than filling an ellipse's path for the hundreds of small dots
// a view lays down at once.
void blendDot (juce::Image::BitmapData& pixels, juce::Point<float> centre, float diameter, juce::Colour colour) noexcept;

} // namespace mur::views
