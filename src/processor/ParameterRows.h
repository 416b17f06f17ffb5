#pragma once

#include <limits>
#include <string_view>

// Every host parameter, declared once, in host order. Hosts keep automation
// and projects by ID and by position, so rows are only ever appended.
//
// From these rows come the positions (`ids::pos`, `ids::position`), the
// layout the host sees, the mirrors of plain values, the dispatch of every
// change, the state document's attributes (and what an older document
// without one gives), `mur-render --set` and `--list-params`, and the tests'
// lists of parameters. A parameter whose value does more than sit in its
// mirror also has a setter, hooked to its row by ID in ParameterTable.cpp; a
// plain value needs nothing but its row and the code that reads it
// (`ParameterMirrors::real`, `whole`, `on`).
namespace mur
{

enum class ParameterKind
{
    real,   // a float on the 0.0001 grid
    meta,   // a float that tells the host it moves other parameters
    whole,  // an integer
    choice, // one of the rate texts
    toggle, // on or off
    bars    // one of the phrase lengths: 1, 2, 4 or 8 bars
};

// Where the state document keeps a parameter's value.
enum class Stored
{
    apart,            // in a child element of its own (the note and accent gains)
    settings,         // an attribute of the root, in every document
    transport,        // an attribute of the root, in project states but not presets
    appended,         // an attribute added after the network marker flag
    appendedTransport // the same, in project states but not presets
};

// What a document without the attribute leaves: the current value.
inline constexpr double keepCurrent = std::numeric_limits<double>::quiet_NaN();

struct ParameterRow
{
    const char* id;
    const char* name;
    ParameterKind kind;
    float start, end, defaultValue;
    // In the state document: where, the place in the written order, and what
    // a document without the attribute gives (its default unless said).
    Stored stored = Stored::apart;
    int documentPlace = -1;
    double whenMissing = 0.0;
    float skew = 1.0f;
    // A family ("noteGain0" to "noteGain50") is one row of this many.
    int count = 1;
};

namespace rows
{
using K = ParameterKind;
constexpr auto settings = Stored::settings, transport = Stored::transport, appended = Stored::appended,
               appendedTransport = Stored::appendedTransport;

constexpr ParameterRow single (const char* id, const char* name, K kind, float start, float end, float defaultValue, Stored stored,
                               int place, double whenMissing, float skew = 1.0f)
{
    return { id, name, kind, start, end, defaultValue, stored, place, whenMissing, skew, 1 };
}

constexpr ParameterRow single (const char* id, const char* name, K kind, float start, float end, float defaultValue, Stored stored,
                               int place)
{
    return single (id, name, kind, start, end, defaultValue, stored, place, defaultValue);
}
} // namespace rows

// The document's places 0, 9, 11 and 12 are its own attributes (the seed,
// the rate numbering, the preset name and the Inertia/Echo link).
inline constexpr ParameterRow parameterRows[] = {
    // Breath ("noteGain0", default 0) is the rest's gain; the other fifty
    // ("Note Gain 1" to "Note Gain 50", default 0.5) the held-note slots'.
    { "noteGain", "Note Gain ", rows::K::real, 0, 1, 0.5f, Stored::apart, -1, 0.5, 1.0f, 51 },
    // Inertia's mirror starts at the engine's own leak rate 0.1, and a
    // document without it still gets that.
    rows::single ("leakRate", "Inertia", rows::K::real, 0, 1, 1, rows::settings, 1, 0.1),
    rows::single ("recurrenceScale", "Echo", rows::K::real, 0, 20, 1, rows::settings, 2),
    rows::single ("feedbackScale", "Feedback", rows::K::real, 0, 10, 1, rows::settings, 3),
    rows::single ("noiseAmount", "Noise", rows::K::real, 0, 1, 0, rows::settings, 4),
    rows::single ("hiddenSize", "Capacity", rows::K::whole, 2, 50, 5, rows::settings, 5),
    rows::single ("activationGain", "Act Gain", rows::K::real, 0, 5, 1, rows::settings, 6),
    rows::single ("biasGain", "Bias", rows::K::real, 0, 10, 1, rows::settings, 7),
    rows::single ("softmaxGain", "Random", rows::K::real, 0, 2000, 1000, rows::settings, 8, 1000, 0.3f),
    rows::single ("pulseTimeShift", "Start", rows::K::meta, 0, 1, 0, rows::settings, 19),
    rows::single ("pulseGain", "Pulse Gain", rows::K::real, -1, 1, 1, rows::settings, 20),
    rows::single ("repeatGain", "Repetition", rows::K::real, 0, 1, 0.5f, rows::settings, 15),
    rows::single ("neighborGain", "Proximity", rows::K::real, 0, 1, 0, rows::settings, 16),
    // A document without a Length keeps the current one.
    rows::single ("gatePercentage", "Length %", rows::K::real, 0, 100, 50, rows::transport, 22, keepCurrent),
    rows::single ("holdMode", "Hold", rows::K::toggle, 0, 1, 0, rows::transport, 21),
    rows::single ("beatRate", "Rate", rows::K::choice, 0, 12, 5, rows::settings, 10),
    rows::single ("controlInput0", "Control X", rows::K::real, -1, 1, 0, rows::settings, 13),
    rows::single ("controlInput1", "Control Y", rows::K::real, -1, 1, 0, rows::settings, 14),
    // The first appended attributes are read only when present.
    rows::single ("bypassNoteGains", "Bypass Gains", rows::K::toggle, 0, 1, 0, rows::appended, 23, keepCurrent),
    rows::single ("darkPaletteBias", "Dark Bias", rows::K::real, 0, 1, 0.27f, rows::appended, 24, keepCurrent),
    rows::single ("lightPaletteBias", "Light Bias", rows::K::real, 0, 1, 0.2f, rows::appended, 25, keepCurrent),
    rows::single ("numSteps", "Num Steps", rows::K::whole, 2, 64, 16, rows::settings, 17),
    rows::single ("pulseTimeShiftStep", "Start Step", rows::K::whole, 0, 127, 0, rows::settings, 18),
    // The accent pattern's first sixteen steps ("Rate Pulse 1" to 16); the
    // first starts accented (1.0), the others at 0.5.
    { "beatPulseGain", "Rate Pulse ", rows::K::real, 0, 1, 0.5f, Stored::apart, -1, 0.5, 1.0f, 16 },
    // Added later, each after the last, so that no earlier position moved.
    // A document from before one of them plays as it did: one octave,
    // straight, at the keys' velocity, unlocked.
    rows::single ("octaveRange", "Octaves", rows::K::whole, 1, 4, 1, rows::appended, 26),
    rows::single ("swing", "Swing", rows::K::real, 50, 75, 50, rows::appended, 27),
    rows::single ("accentDynamics", "Dynamics", rows::K::real, 0, 100, 0, rows::appended, 28),
    rows::single ("fixedVelocity", "Velocity", rows::K::whole, 0, 127, 0, rows::appended, 29),
    // Phrase lock: a performance, kept with the project, not in presets.
    rows::single ("phraseLock", "Lock", rows::K::toggle, 0, 1, 0, rows::appendedTransport, 30),
    rows::single ("lockBars", "Lock bars", rows::K::bars, 0, 3, 1, rows::appendedTransport, 31),
};

constexpr int parameterCount()
{
    int total = 0;
    for (const auto& row : parameterRows)
        total += row.count;
    return total;
}

// The host position of a single parameter's ID, or of a family's first; a
// name no row has fails to compile where the position is a constant.
constexpr int parameterPosition (std::string_view id)
{
    int position = 0;
    for (const auto& row : parameterRows)
    {
        if (id == row.id)
            return position;
        position += row.count;
    }
    throw "no parameter has this ID";
}

constexpr const ParameterRow& parameterRowOf (std::string_view id)
{
    for (const auto& row : parameterRows)
        if (id == row.id)
            return row;
    throw "no parameter has this ID";
}

} // namespace mur
