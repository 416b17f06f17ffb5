#pragma once

#include "engine/TaughtReadout.h"

#include <functional>
#include <random>

// Clips composed step by step for the teaching tests: the patterns a player
// would teach, each over enough bars to fit three quarters and score the rest.
namespace mur::test
{

inline TaughtClip composeClip (std::string name, int stepsPerBar, int bars, std::function<int (int bar)> slotsInBar,
                               std::function<int (int index, int slots, std::mt19937& random)> pattern, unsigned seed = 7)
{
    TaughtClip clip { std::move (name), stepsPerBar, {} };
    std::mt19937 random (seed);
    for (int bar = 0; bar < bars; ++bar)
        for (int step = 0; step < stepsPerBar; ++step)
        {
            const auto slots = slotsInBar (bar);
            clip.steps.push_back ({ bar, step, slots, pattern (bar * stepsPerBar + step, slots, random) });
        }
    return clip;
}

inline std::vector<TaughtClip> teachingClips()
{
    auto fixed = [] (int n) { return [n] (int) { return n; }; };
    std::vector<TaughtClip> clips;

    clips.push_back (composeClip ("up", 16, 16, fixed (6), [] (int i, int n, auto&) { return i % n; }));
    clips.push_back (composeClip ("down", 16, 16, fixed (8), [] (int i, int n, auto&) { return n - 1 - i % n; }));
    clips.push_back (composeClip ("up and down", 16, 16, fixed (6), [] (int i, int, auto&)
                                  {
                                      const int cycle[] = { 0, 1, 2, 3, 4, 5, 4, 3, 2, 1 };
                                      return cycle[i % 10];
                                  }));
    clips.push_back (composeClip ("skips", 16, 16, fixed (6), [last = 0] (int, int n, std::mt19937& r) mutable
                                  {
                                      const int jumps[] = { 1, 1, 1, 2, -3, 1 };
                                      last = ((last + jumps[r() % 6]) % n + n) % n;
                                      return last;
                                  }));
    clips.push_back (composeClip ("rests", 16, 16, fixed (4), [] (int i, int, std::mt19937& r)
                                  {
                                      const int bar[] = { 0, -1, 1, 2, -1, 3, 2, -1, 0, 2, -1, 1, 3, -1, 2, 1 };
                                      const auto v = bar[i % 16];
                                      return (r() % 10 == 0 && v >= 0) ? (v + 1) % 4 : v;
                                  }));
    clips.push_back (composeClip ("passing notes", 16, 16, fixed (8), [] (int i, int, std::mt19937& r)
                                  {
                                      const int phrase[] = { 0, 1, 2, 1, 3, 2, 4, 3, 5, 4, 6, 5, 7, 6, 4, 2 };
                                      return r() % 8 == 0 ? phrase[(i + 1) % 16] : phrase[i % 16];
                                  }));
    clips.push_back (composeClip ("three four", 12, 20, fixed (3), [] (int i, int, auto&)
                                  {
                                      const int bar[] = { 0, 1, 2, 1, 0, 2, 1, 2, 0, 1, 2, -1 };
                                      return bar[i % 12];
                                  }));
    clips.push_back (composeClip ("triplets", 12, 20, fixed (4), [] (int i, int, auto&)
                                  {
                                      const int bar[] = { 0, 1, 2, 1, 2, 3, 2, 3, 0, 3, 2, 1 };
                                      return bar[i % 12];
                                  }));
    clips.push_back (composeClip ("three and four", 16, 16, [] (int bar) { return bar % 2 == 0 ? 6 : 8; },
                                  [] (int i, int n, auto&) { return (i % 16) % n; }));
    return clips;
}

} // namespace mur::test
