#include "DesignRootComponent.h"

#include "resources/EditorResources.h"

namespace mur
{
namespace
{
// The largest rectangle at the top left whose pixels are all opaque: the
// artwork's resampled edges (its last column and rows) are not.
juce::Rectangle<int> opaqueCorner (const juce::Image& image)
{
    if (image.getFormat() != juce::Image::ARGB)
        return image.getBounds();

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    auto width = pixels.width;
    for (int y = 0; y < pixels.height; ++y)
    {
        auto opaque = 0;
        while (opaque < width && pixels.getPixelPointer (opaque, y)[juce::PixelARGB::indexA] == 255)
            ++opaque;
        // A row that would narrow the corner by more than a tenth starts the bottom edge.
        if (opaque < pixels.width - pixels.width / 10)
            return { 0, 0, width, y };
        width = opaque;
    }
    return { 0, 0, width, pixels.height };
}
// Halved until the last step is less than two to one: one large step skips
// most of the source's pixels, and small captions break up.
juce::Image downscaled (juce::Image image, int width, int height)
{
    width = juce::jmax (1, width);
    height = juce::jmax (1, height);
    while (image.getWidth() >= 2 * width && image.getHeight() >= 2 * height)
        image = image.rescaled (image.getWidth() / 2, image.getHeight() / 2, juce::Graphics::highResamplingQuality);
    return image.rescaled (width, height, juce::Graphics::highResamplingQuality);
}

const juce::Rectangle<float> logoArea { 514.64923f, 493.0f, 48.701492f, 13.0f };
} // namespace

DesignRootComponent::DesignRootComponent()
{
    background = embeddedImage ("background_png");
    backgroundHidden = embeddedImage ("background_hidden_png");
    logo = embeddedImage ("MUR_png");
    setOpaque (false);
}

void DesignRootComponent::setPixelSize (int width, int height)
{
    pixelWidth = juce::jmax (1, width);
    pixelHeight = juce::jmax (1, height);
}

void DesignRootComponent::setPresetBarShown (bool shouldShow)
{
    if (presetBarShown != shouldShow)
    {
        presetBarShown = shouldShow;
        repaint();
    }
}

const juce::Image& DesignRootComponent::scaledBackground()
{
    const auto withBar = presetBarShown || ! backgroundHidden.isValid();
    const auto& source = withBar ? background : backgroundHidden;

    if (source.isValid() && (! scaled.isValid() || scaled.getWidth() != pixelWidth
                             || scaled.getHeight() != pixelHeight || scaledWithBar != withBar))
    {
        scaled = downscaled (source, pixelWidth, pixelHeight);
        const auto logoScale = static_cast<float> (pixelWidth) / static_cast<float> (designWidth);
        scaledLogo = logo.isValid() ? downscaled (logo, juce::roundToInt (logoArea.getWidth() * logoScale),
                                                  juce::roundToInt (logoArea.getHeight() * logoScale))
                                    : juce::Image();
        scaledWithBar = withBar;

        // The opaque part loses its alpha channel; the edges keep theirs.
        parts.clear();
        const auto corner = opaqueCorner (scaled);
        const auto whole = scaled.getBounds();
        auto addPart = [this] (juce::Rectangle<int> area, bool opaque)
        {
            if (! area.isEmpty())
                parts.push_back ({ opaque ? scaled.getClippedImage (area).convertedToFormat (juce::Image::RGB) : scaled.getClippedImage (area),
                                   area.getPosition() });
        };
        addPart (corner, true);
        addPart (whole.withTrimmedTop (corner.getBottom()), false);
        addPart (juce::Rectangle<int> (corner.getRight(), 0, whole.getWidth() - corner.getRight(), corner.getBottom()), false);
    }

    return scaled;
}

void DesignRootComponent::paint (juce::Graphics& g)
{
    if (const auto& image = scaledBackground(); image.isValid())
    {
        // The context is scaled to the window; undo that for the copy so its
        // pixels land one to one.
        const auto toDesign = juce::AffineTransform::scale (static_cast<float> (designWidth) / static_cast<float> (image.getWidth()),
                                                            static_cast<float> (designHeight) / static_cast<float> (image.getHeight()));
        const auto toPixels = toDesign.inverted();

        // Only what the clip holds: JUCE clips an image by building an edge
        // table as tall as the image, which for the whole artwork costs more
        // than the copy of a small repainted area.
        const auto copy = [&] (juce::Rectangle<int> designArea)
        {
            // Runs next to each other overlap by the margin; the edges that
            // are not opaque must not be blended twice there.
            const juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (designArea);
            const auto wanted = designArea.toFloat().transformedBy (toPixels).getSmallestIntegerContainer().expanded (2);
            for (const auto& part : parts)
            {
                const auto area = wanted.getIntersection (part.image.getBounds() + part.at);
                if (! area.isEmpty())
                    g.drawImageTransformed (part.image.getClippedImage (area - part.at),
                                            juce::AffineTransform::translation (area.getPosition().toFloat()).followedBy (toDesign));
            }
        };

        // Areas repainted together can lie far apart (a plot in one panel,
        // a dot in another): the artwork is copied where they are, in runs
        // of tiles, not over the whole box around them.
        const auto clip = g.getClipBounds();
        constexpr int tile = 32;
        for (auto y = clip.getY() - (clip.getY() % tile + tile) % tile; y < clip.getBottom(); y += tile)
        {
            auto runStart = -1;
            for (auto x = clip.getX() - (clip.getX() % tile + tile) % tile;; x += tile)
            {
                const auto hit = x < clip.getRight() && g.clipRegionIntersects ({ x, y, tile, tile });
                if (hit && runStart < 0)
                    runStart = x;
                if (! hit && runStart >= 0)
                {
                    copy (juce::Rectangle<int> (runStart, y, x - runStart, tile).getIntersection (clip));
                    runStart = -1;
                }
                if (x >= clip.getRight())
                    break;
            }
        }
    }
    else
    {
        g.fillAll (juce::Colour::fromString ("141418ff"));
    }

    if (scaledLogo.isValid() && g.clipRegionIntersects (logoArea.getSmallestIntegerContainer()))
        g.drawImage (scaledLogo, logoArea, juce::RectanglePlacement::stretchToFit);
}

} // namespace mur
