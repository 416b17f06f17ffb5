#include "NeuralActivityPCAPlot.h"

#include <cmath>

namespace mur::views
{
namespace
{
constexpr double nanosecondsPerSecond = 1.0e9;
constexpr float trailSeconds = 1.8f;

float secondsBetween (std::int64_t from, std::int64_t to) noexcept
{
    return static_cast<float> (static_cast<double> (to - from) / nanosecondsPerSecond);
}

// Exponential ease-out: 1 - 2^(-10u), clamped to 0 ... 1.
float expo (float u) noexcept
{
    if (u <= 0.0f)
        return 0.0f;
    if (u >= 1.0f)
        return 1.0f;
    return 1.0f - std::pow (2.0f, -10.0f * u);
}
} // namespace

NeuralActivityPCAPlot::NeuralActivityPCAPlot()
    : VisualisationWindow ("Neural Activity PCA Plot", new PCAComponent()),
      component (*static_cast<PCAComponent*> (getContentComponent()))
{
    setVisible (true);
}

void NeuralActivityPCAPlot::pushState (const std::vector<float>& values) { component.pushState (values); }
void NeuralActivityPCAPlot::setCurrentSlot (int slot) { component.setCurrentSlot (slot); }
void NeuralActivityPCAPlot::setStepDuration (float seconds) { component.setStepDuration (seconds); }
void NeuralActivityPCAPlot::setNoteColours (const std::vector<juce::Colour>& colours) { component.setNoteColours (colours); }
void NeuralActivityPCAPlot::setBackgroundTint (juce::Colour colour, float level, float strength) { component.setBackgroundTint (colour, level, strength); }
void NeuralActivityPCAPlot::reset() { component.reset(); }

//==============================================================================
using PCAComponent = NeuralActivityPCAPlot::PCAComponent;

PCAComponent::PCAComponent()
{
    setOpaque (true);
    axes.mean.assign (512, 0.0f);
    axes.first.assign (512, 0.0f);
    axes.second.assign (512, 0.0f);
}

PCAComponent::~PCAComponent() { stopFrames(); }

void PCAComponent::setStepDuration (float seconds) noexcept
{
    stepDuration = seconds > 0.02f ? seconds : 0.02f;
    if (! markerMoving)
        markerDuration = stepDuration;
}

void PCAComponent::setNoteColours (const std::vector<juce::Colour>& colours)
{
    noteColours = colours;
    repaintWhole();
}

void PCAComponent::setBackgroundTint (juce::Colour colour, float level, float strength)
{
    // The wash lies under the whole view: while the view animates, it is
    // taken up by the frames that draw the whole of it (at most twelve a
    // second), not by one of its own on every change.
    if (tint.set (colour, level, strength))
    {
        tintPending = true;
        if (! framesRunning())
            repaintWhole();
    }
}

void PCAComponent::clearHistory()
{
    sampleStates.clear();
    sampleTimes.clear();
    sampleSlots.clear();
    sampleColours.clear();
    points.clear();
    pointSlots.clear();
    pointColours.clear();
    pointTimes.clear();
    ripples.clear();
    markerMoving = false;
}

void PCAComponent::reset()
{
    clearHistory();
    trail.clear();
    rangeKnown = false;
    ++pointsRevision;
    repaintWhole();
}

void PCAComponent::pushState (const std::vector<float>& values)
{
    if (values.empty())
        return;

    if (static_cast<std::int64_t> (values.size()) != dimension)
    {
        clearHistory();
        dimension = static_cast<std::int64_t> (values.size());
        axes.mean.assign (values.size(), 0.0f);
        axes.first.assign (values.size(), 0.0f);
        axes.second.assign (values.size(), 0.0f);
    }

    const auto hadPoint = ! points.empty();
    const auto oldPoint = hadPoint ? points.back() : Point {};
    const auto now = clock.now();

    sampleStates.push_back (values);
    sampleTimes.push_back (now);
    sampleSlots.push_back (currentSlot);
    sampleColours.push_back (currentSlot >= 0 && static_cast<size_t> (currentSlot) < noteColours.size()
                                 ? noteColours[static_cast<size_t> (currentSlot)]
                                 : juce::Colours::grey);
    while (static_cast<int> (sampleStates.size()) > maxSamples)
    {
        sampleStates.pop_front();
        sampleTimes.pop_front();
        sampleSlots.pop_front();
        sampleColours.pop_front();
    }

    if (sampleStates.size() > 2)
        runPca();

    if (! points.empty())
    {
        const auto newPoint = points.back();
        if (! (hadPoint && newPoint == oldPoint))
        {
            ripples.push_back ({ newPoint, pointColours.back(), now, std::max (7.2f * stepDuration, 0.15f) });
            while (static_cast<int> (ripples.size()) > maxPoints)
                ripples.pop_front();

            markerFrom = hadPoint ? oldPoint : newPoint;
            markerTo = newPoint;
            markerStart = now;
            markerDuration = 0.5f * stepDuration;
            markerMoving = true;
        }
    }

    repaintWhole();
    if (! framesRunning() && isAnimating())
        startFrames();
}

void PCAComponent::runPca()
{
    ++pointsRevision;
    axes.compute (sampleStates, static_cast<size_t> (dimension));

    points.clear();
    pointSlots.clear();
    pointColours.clear();
    pointTimes.clear();
    for (size_t i = 0; i < sampleStates.size(); ++i)
    {
        const auto [a, b] = axes.project (sampleStates[i]);
        points.push_back ({ a, b });
        pointSlots.push_back (sampleSlots[i]);
        pointColours.push_back (sampleColours[i]);
        pointTimes.push_back (sampleTimes[i]);
    }

    while (static_cast<int> (points.size()) > maxPoints)
    {
        points.pop_front();
        pointSlots.pop_front();
        pointColours.pop_front();
        pointTimes.pop_front();
    }
}

bool PCAComponent::isAnimating() const
{
    if (markerMoving || rangeMoving || ! trail.empty())
        return true;

    const auto now = clock.now();
    return std::any_of (ripples.begin(), ripples.end(), [now] (const Ripple& r) { return secondsBetween (r.start, now) < r.duration; });
}

void PCAComponent::frame()
{
    // The whole picture eight times a second (the trail's fade and the range
    // follow at that pace, as do new steps); on the frames between, only
    // what moves fast: the marker where it was and where it is, and the
    // ripples. Once everything has come to rest the frames stop until the
    // next step.
    const auto now = clock.now();
    const auto sinceWhole = secondsBetween (lastWholePaint, now);
    if (rangeMoving || sinceWhole >= 0.125f || (tintPending && sinceWhole >= 1.0f / 12.0f) || ! isAnimating())
    {
        repaintWhole();
    }
    else
    {
        repaint (markerPainted);
        repaint (markerArea (markerAt (now)));
        const auto s = static_cast<float> (getWidth()) / 234.0f;
        for (const auto& ripple : ripples)
            if (secondsBetween (ripple.start, now) < ripple.duration)
                repaint (juce::Rectangle<float> (28.0f * s, 28.0f * s).withCentre (toPixels (ripple.centre)).getSmallestIntegerContainer().expanded (1));
    }

    if (! isAnimating())
        stopFrames();
}

void PCAComponent::repaintWhole()
{
    wholeRequested = true;
    repaint();
}

juce::Point<float> PCAComponent::toPixels (Point p) const noexcept
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto rx = std::max (rangeShown.xMax - rangeShown.xMin, 1.0e-6f);
    const auto ry = std::max (rangeShown.yMax - rangeShown.yMin, 1.0e-6f);
    return { (p.x - rangeShown.xMin) / rx * w, (p.y - rangeShown.yMin) / ry * h };
}

juce::Rectangle<int> PCAComponent::markerArea (Point p) const noexcept
{
    const auto s = static_cast<float> (getWidth()) / 234.0f;
    return juce::Rectangle<float> (27.0f * s, 27.0f * s).withCentre (toPixels (p)).getSmallestIntegerContainer().expanded (1);
}

void PCAComponent::easeRange (std::int64_t now, float width, float height)
{
    Range data { points.empty() ? ripples.front().centre.x : points.front().x, 0.0f,
                 points.empty() ? ripples.front().centre.y : points.front().y, 0.0f };
    data.xMax = data.xMin;
    data.yMax = data.yMin;
    auto include = [&data] (Point p)
    {
        data.xMin = std::min (data.xMin, p.x);
        data.xMax = std::max (data.xMax, p.x);
        data.yMin = std::min (data.yMin, p.y);
        data.yMax = std::max (data.yMax, p.y);
    };
    for (const auto& p : points)
        include (p);
    for (const auto& r : ripples)
        include (r.centre);
    if (markerMoving)
    {
        include (markerFrom);
        include (markerTo);
    }

    const auto spanX = data.xMax - data.xMin, spanY = data.yMax - data.yMin;
    const auto mx = std::max (0.1f * spanX, 0.1f);
    auto my = std::max (0.1f * spanY, 0.1f);
    if (height > 0.0f && spanY > 1.0e-6f)
        my += 15.0f * spanY / height;
    juce::ignoreUnused (width);
    const Range target { data.xMin - mx, data.xMax + mx, data.yMin - my, data.yMax + my };

    if (! rangeKnown)
    {
        rangeTo = rangeShown = target;
        rangeKnown = true;
    }
    else if (std::abs (target.xMin - rangeTo.xMin) > 1.0e-6f || std::abs (target.xMax - rangeTo.xMax) > 1.0e-6f
             || std::abs (target.yMin - rangeTo.yMin) > 1.0e-6f || std::abs (target.yMax - rangeTo.yMax) > 1.0e-6f)
    {
        rangeFrom = rangeShown;
        rangeTo = target;
        rangeStart = now;
        rangeMoving = true;
    }

    if (rangeMoving && 0.5f * stepDuration > 0.001f)
    {
        const auto t = std::min (secondsBetween (rangeStart, now) / (0.5f * stepDuration), 1.0f);
        const auto f = easeInOutCubic (t);
        rangeShown = { rangeFrom.xMin + (rangeTo.xMin - rangeFrom.xMin) * f, rangeFrom.xMax + (rangeTo.xMax - rangeFrom.xMax) * f,
                       rangeFrom.yMin + (rangeTo.yMin - rangeFrom.yMin) * f, rangeFrom.yMax + (rangeTo.yMax - rangeFrom.yMax) * f };
        if (t >= 1.0f)
            rangeMoving = false;
    }
}

PCAComponent::Point PCAComponent::markerAt (std::int64_t now) const noexcept
{
    if (! markerMoving || markerDuration <= 0.001f)
        return markerTo;

    const auto t = std::min (secondsBetween (markerStart, now) / markerDuration, 1.0f);
    const auto f = easeInOutCubic (t);
    return { markerFrom.x + (markerTo.x - markerFrom.x) * f, markerFrom.y + (markerTo.y - markerFrom.y) * f };
}

PCAComponent::Point PCAComponent::markerPosition (std::int64_t now)
{
    if (! markerMoving || markerDuration <= 0.001f)
        return markerTo;

    const auto position = markerAt (now);
    if (secondsBetween (markerStart, now) >= markerDuration)
        markerMoving = false;
    trail.push_back ({ position, now });
    return position;
}

void PCAComponent::computeColourField (juce::Rectangle<float> bounds)
{
    fieldDots.clear();
    const auto x0 = bounds.getX(), y0 = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const auto s = w / 234.0f;
    if (points.empty() || ! (s > 0.0f))
        return;

    const auto rx = std::max (rangeTo.xMax - rangeTo.xMin, 1.0e-6f), ry = std::max (rangeTo.yMax - rangeTo.yMin, 1.0e-6f);
    const auto spacing = 14.0f * s;
    const auto columns = std::max (3, static_cast<int> (w / spacing));
    const auto rows = std::max (3, static_cast<int> (h / spacing));
    const auto spread = std::pow (std::max (0.18f * std::hypot (rx, ry), 0.1f), 2.0f);

    for (int row = 0; row < rows; ++row)
    {
        for (int column = 0; column < columns; ++column)
        {
            const auto px = x0 + (static_cast<float> (column) + 0.5f) * w / static_cast<float> (columns);
            const auto py = y0 + (static_cast<float> (row) + 0.5f) * h / static_cast<float> (rows);
            const Point at { rangeTo.xMin + (px - x0) / w * rx, rangeTo.yMin + (py - y0) / h * ry };

            float total = 0.0f, r = 0.0f, gr = 0.0f, b = 0.0f;
            for (size_t i = 0; i < points.size(); ++i)
            {
                const auto dx = points[i].x - at.x, dy = points[i].y - at.y;
                const auto weight = 1.0f / ((dx * dx + dy * dy) / spread + 1.0e-8f);
                total += weight;
                r += weight * pointColours[i].getFloatRed();
                gr += weight * pointColours[i].getFloatGreen();
                b += weight * pointColours[i].getFloatBlue();
            }

            if (total > 0.0f && std::isfinite (total))
                fieldDots.push_back ({ { px, py }, juce::Colour::fromFloatRGBA (r / total, gr / total, b / total, 0.35f) });
        }
    }
}

void PCAComponent::paintColourField (juce::Graphics& g, juce::Rectangle<float> bounds, bool changed)
{
    const auto s = bounds.getWidth() / 234.0f;
    const auto diameter = 2.0f * s;
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // A dot a couple of pixels wide is one small square, drawn directly
    // (the field lies over most of the view, and copying a picture of it
    // would blend every pixel of the view); larger ones, round, come from a
    // picture drawn once per step.
    if (diameter * pixelScale <= 3.0f)
    {
        for (const auto& dot : fieldDots)
        {
            const auto area = juce::Rectangle<float> (diameter, diameter).withCentre (dot.centre);
            if (g.clipRegionIntersects (area.getSmallestIntegerContainer()))
            {
                g.setColour (dot.colour);
                g.fillRect (area);
            }
        }
        return;
    }

    if (colourField.prepare (g, bounds, changed))
    {
        juce::Image::BitmapData pixels (colourField.getImage(), juce::Image::BitmapData::readWrite);
        const auto scale = colourField.getScale();
        for (const auto& dot : fieldDots)
            blendDot (pixels, (dot.centre - bounds.getPosition()) * scale, diameter * scale, dot.colour);
    }
    colourField.paintOnto (g);
}

void PCAComponent::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    // The screen under the neuron path's wash is one solid colour. A frame
    // that draws only what moves keeps the wash the rest of the view shows.
    if (std::exchange (wholeRequested, false))
    {
        paintedTint = tint.paintedColour();
        tintPending = false;
        lastWholePaint = clock.now();
    }
    g.fillAll (paintedTint.isTransparent() ? screenColour : screenColour.overlaidWith (paintedTint));

    if (points.empty() && ripples.empty())
        return;

    const auto w = bounds.getWidth(), h = bounds.getHeight();
    const auto s = w / 234.0f;
    const auto now = clock.now();

    easeRange (now, w, h);

    // The colour field: each dot takes the points' colours weighted by
    // inverse squared distance, faintly, so the map shows which notes live
    // where. It changes with the points and the range they settle to, so it
    // is drawn once per step and kept.
    const auto fieldKey = std::make_tuple (pointsRevision, rangeTo.xMin, rangeTo.xMax, rangeTo.yMin, rangeTo.yMax, bounds);
    const auto fieldChanged = fieldKey != colourFieldKey;
    if (fieldChanged)
        computeColourField (bounds);
    colourFieldKey = fieldKey;
    paintColourField (g, bounds, fieldChanged);

    const auto marker = markerPosition (now);

    while (! trail.empty() && secondsBetween (trail.front().time, now) > trailSeconds)
        trail.pop_front();
    // Where the marker eases in and out, successive entries lie close to
    // each other: a ring within a few units of the last one drawn (in place
    // and size) is not drawn again, which keeps a long trail cheap.
    juce::Point<float> lastCentre { -1.0e9f, -1.0e9f };
    float lastDiameter = -1.0f;
    for (const auto& entry : trail)
    {
        const auto a = std::min (secondsBetween (entry.time, now) / trailSeconds, 1.0f);
        const auto alpha = 0.32f * (1.0f - a);
        const auto diameter = (1.0f - 0.85f * a) * 25.0f * s;
        const auto centre = toPixels (entry.position);
        if (alpha > 0.01f && diameter > 1.0f
            && (centre.getDistanceFrom (lastCentre) >= 4.0f * s || std::abs (diameter - lastDiameter) >= 4.0f * s))
        {
            sprites.ring (g, centre, diameter, 1.2f * s, juce::Colours::white.withAlpha (alpha));
            lastCentre = centre;
            lastDiameter = diameter;
        }
    }

    for (size_t i = 0; i < ripples.size(); ++i)
    {
        const auto& ripple = ripples[i];
        const auto age = secondsBetween (ripple.start, now);
        if (age < 0.0f || age >= ripple.duration)
            continue;

        const auto p = age / ripple.duration;
        const auto size = p < 0.12f ? expo (p / 0.12f) : 1.0f - expo ((p - 0.12f) / 0.88f);
        const auto alpha = i + 1 == ripples.size() ? 1.0f
                                                   : 1.0f - std::min (secondsBetween (ripples[i + 1].start, now) / ripple.duration, 1.0f);
        const auto diameter = 28.0f * s * size;
        if (diameter > 0.0f && alpha > 0.0f)
        {
            sprites.disc (g, toPixels (ripple.centre), diameter, ripple.colour.withAlpha (alpha));
        }
    }

    sprites.ring (g, toPixels (marker), 25.0f * s, 1.5f * s, juce::Colours::white.withAlpha (0.9f));
    markerPainted = markerArea (marker);
}

} // namespace mur::views
