#pragma once

#include "MonotoneCurve.h"

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

namespace mur::views
{

// The inner control points of the monotone cubic's piece from ys[k] to
// ys[k + 1], kept within [low, high].
inline std::pair<float, float> monotoneControls (const std::vector<float>& ys, const std::vector<float>& tangents, size_t k, float dx,
                                                 float low, float high)
{
    return { juce::jlimit (low, high, ys[k] + dx * tangents[k] / 3.0f), juce::jlimit (low, high, ys[k + 1] - dx * tangents[k + 1] / 3.0f) };
}

// The monotone cubic through `ys` at x0, x0 + dx, ..., as a path whose
// control points stay within [low, high]; `tangents` is working space.
inline void setMonotoneCurve (juce::Path& path, const std::vector<float>& ys, float x0, float dx, float low, float high,
                              std::vector<float>& tangents)
{
    path.clear();
    if (ys.empty())
        return;

    tangents.resize (ys.size());
    monotoneTangents (ys, dx, tangents);

    path.startNewSubPath (x0, ys[0]);
    for (size_t k = 0; k + 1 < ys.size(); ++k)
    {
        const auto xk = x0 + static_cast<float> (k) * dx;
        const auto [c1, c2] = monotoneControls (ys, tangents, k, dx, low, high);
        path.cubicTo (xk + dx / 3.0f, c1, xk + dx - dx / 3.0f, c2, xk + dx, ys[k + 1]);
    }
}

// The height of that curve at `x`, for drawing it without a path.
inline float monotoneCurveAt (const std::vector<float>& ys, const std::vector<float>& tangents, float x0, float dx, float low, float high,
                              float x)
{
    if (ys.size() < 2 || tangents.size() != ys.size() || ! (dx > 0.0f))
        return ys.empty() ? 0.0f : ys.front();

    const auto k = static_cast<size_t> (juce::jlimit (0.0f, static_cast<float> (ys.size() - 2), std::floor ((x - x0) / dx)));
    const auto t = juce::jlimit (0.0f, 1.0f, (x - x0 - static_cast<float> (k) * dx) / dx), u = 1.0f - t;
    const auto [c1, c2] = monotoneControls (ys, tangents, k, dx, low, high);
    return u * u * u * ys[k] + 3.0f * u * u * t * c1 + 3.0f * u * t * t * c2 + t * t * t * ys[k + 1];
}

} // namespace mur::views
