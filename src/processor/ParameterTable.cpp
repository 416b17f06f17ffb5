#include "ParameterTable.h"

#include "ParameterBridge.h"
#include "Settings.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace mur
{

// What the table's rows reach inside the processor: the two lists that a
// parameter writes without a write-back, the plain values, and the
// parameters' own values.
struct ParameterAccess
{
    static void noteGain (Settings& p, const ParameterSpec& spec, double value)
    {
        p.setNoteGainFromParameter (spec.familyIndex, static_cast<float> (value));
    }
    static void accentGain (Settings& p, const ParameterSpec& spec, double value)
    {
        p.setAccentGainFromHost (spec.familyIndex, static_cast<float> (value));
    }
    static void plain (Settings& p, const ParameterSpec& spec, double value) { p.storePlain (spec, value); }
    static double raw (const Settings& p, int index) { return p.bridge.rawValue (index); }
};

namespace
{
using Apply = void (*) (Settings&, const ParameterSpec&, double);
using Current = double (*) (const Settings&, const ParameterSpec&);

template <auto member>
double mirror (const Settings& p, const ParameterSpec&) { return static_cast<double> ((p.getMirrors().*member).get()); }

double plainValue (const Settings& p, const ParameterSpec& spec) { return static_cast<double> (p.getMirrors().real (spec.position)); }

// The document holds the palette biases as the parameters hold them, which
// is what a host shows.
double parameterValue (const Settings& p, const ParameterSpec& spec) { return ParameterAccess::raw (p, spec.position); }

int whole (double value) { return juce::roundToInt (value); }
bool on (double value) { return value >= 0.5; }
float real (double value) { return static_cast<float> (value); }

using M = ParameterMirrors;

// The parameters whose value does more than sit in its mirror, and the
// setters that take it there; every other single row is a plain value.
struct Setter
{
    const char* id;
    Apply apply;
    Current current;
};

const Setter setters[] = {
    { "leakRate", [] (Settings& p, const ParameterSpec&, double v) { p.setLeakRate (real (v)); }, mirror<&M::leakRate> },
    { "recurrenceScale", [] (Settings& p, const ParameterSpec&, double v) { p.setRecurrenceScale (real (v)); }, mirror<&M::recurrenceScale> },
    { "feedbackScale", [] (Settings& p, const ParameterSpec&, double v) { p.setFeedbackScale (real (v)); }, mirror<&M::feedbackScale> },
    { "noiseAmount", [] (Settings& p, const ParameterSpec&, double v) { p.setNoiseAmount (real (v)); }, mirror<&M::noiseAmount> },
    { "hiddenSize", [] (Settings& p, const ParameterSpec&, double v) { p.setHiddenSize (whole (v)); }, mirror<&M::hiddenSize> },
    { "activationGain", [] (Settings& p, const ParameterSpec&, double v) { p.setActivationGain (real (v)); }, mirror<&M::activationGain> },
    { "biasGain", [] (Settings& p, const ParameterSpec&, double v) { p.setBiasGain (real (v)); }, mirror<&M::biasGain> },
    { "softmaxGain", [] (Settings& p, const ParameterSpec&, double v) { p.setSoftmaxGain (real (v)); }, mirror<&M::softmaxGain> },
    { "pulseTimeShift", [] (Settings& p, const ParameterSpec&, double v) { p.setPulseTimeShift (real (v)); }, mirror<&M::pulseTimeShift> },
    { "pulseGain", [] (Settings& p, const ParameterSpec&, double v) { p.setPulseGain (real (v)); }, mirror<&M::pulseGain> },
    { "repeatGain", [] (Settings& p, const ParameterSpec&, double v) { p.setRepeatGain (real (v)); }, mirror<&M::repeatGain> },
    { "neighborGain", [] (Settings& p, const ParameterSpec&, double v) { p.setNeighborGain (real (v)); }, mirror<&M::neighborGain> },
    { "gatePercentage", [] (Settings& p, const ParameterSpec&, double v) { p.setGatePercentage (v); }, mirror<&M::gatePercentage> },
    { "holdMode", [] (Settings& p, const ParameterSpec&, double v) { p.setHoldMode (on (v)); }, mirror<&M::holdMode> },
    { "beatRate", [] (Settings& p, const ParameterSpec&, double v) { p.setBeatRate (whole (v)); }, mirror<&M::rateIndex> },
    { "controlInput0", [] (Settings& p, const ParameterSpec&, double v) { p.setControlInput (0, real (v)); }, mirror<&M::controlInput0> },
    { "controlInput1", [] (Settings& p, const ParameterSpec&, double v) { p.setControlInput (1, real (v)); }, mirror<&M::controlInput1> },
    { "bypassNoteGains", [] (Settings& p, const ParameterSpec&, double v) { p.setBypassNoteGains (on (v)); },
      [] (const Settings& p, const ParameterSpec&) { return p.getBypassNoteGains() ? 1.0 : 0.0; } },
    { "darkPaletteBias", [] (Settings& p, const ParameterSpec&, double v) { p.setDarkPaletteBias (real (v)); }, parameterValue },
    { "lightPaletteBias", [] (Settings& p, const ParameterSpec&, double v) { p.setLightPaletteBias (real (v)); }, parameterValue },
    { "numSteps", [] (Settings& p, const ParameterSpec&, double v) { p.setNumSteps (whole (v)); }, mirror<&M::numSteps> },
    { "pulseTimeShiftStep", [] (Settings& p, const ParameterSpec&, double v) { p.setStartStep (whole (v)); }, mirror<&M::pulseTimeShiftStep> },
};

std::array<ParameterSpec, ids::numParameters> makeTable()
{
    std::array<ParameterSpec, ids::numParameters> table;
    int position = 0;

    for (const auto& row : parameterRows)
    {
        for (int i = 0; i < row.count; ++i, ++position)
        {
            auto& spec = table[static_cast<size_t> (position)];
            spec.id = row.id;
            spec.name = row.name;
            spec.kind = row.kind;
            spec.start = row.start;
            spec.end = row.end;
            spec.defaultValue = row.defaultValue;
            spec.skew = row.skew;
            spec.position = position;
            spec.stored = row.stored;
            spec.documentPlace = row.documentPlace;
            spec.whenMissing = row.whenMissing;

            if (row.count > 1)
            {
                // A family: "noteGain0" to "noteGain50", "beatPulseGain1" to
                // "beatPulseGain16". Breath is the rest's gain, 0 at first;
                // the first accent step starts accented.
                const auto notes = position < ids::numNoteGains;
                spec.familyIndex = notes ? i : i + 1;
                spec.id << spec.familyIndex;
                spec.name << spec.familyIndex;
                spec.apply = notes ? ParameterAccess::noteGain : ParameterAccess::accentGain;
                if (notes && i == 0)
                    spec.name = "Breath";
                if (spec.familyIndex == (notes ? 0 : 1))
                    spec.defaultValue = notes ? 0.0f : 1.0f;
                spec.whenMissing = spec.defaultValue;
                continue;
            }

            const auto* setter = std::find_if (std::begin (setters), std::end (setters), [&row] (const Setter& s)
                                               { return std::string_view (s.id) == row.id; });
            spec.plain = setter == std::end (setters);
            spec.apply = spec.plain ? ParameterAccess::plain : setter->apply;
            spec.current = spec.plain ? plainValue : setter->current;
        }
    }

    jassert (position == ids::numParameters);
    return table;
}
} // namespace

const std::array<ParameterSpec, ids::numParameters>& parameterTable()
{
    static const auto table = makeTable();
    return table;
}

const juce::StringArray& ids::all()
{
    static const auto list = []
    {
        juce::StringArray idList;
        for (const auto& spec : parameterTable())
            idList.add (spec.id);
        return idList;
    }();

    return list;
}

const std::vector<int>& documentOrder()
{
    static const auto order = []
    {
        std::vector<int> rows;
        const auto& table = parameterTable();
        for (int i = 0; i < ids::numParameters; ++i)
            if (table[static_cast<size_t> (i)].stored != Stored::apart)
                rows.push_back (i);
        std::sort (rows.begin(), rows.end(), [&table] (int a, int b)
        {
            return table[static_cast<size_t> (a)].documentPlace < table[static_cast<size_t> (b)].documentPlace;
        });
        return rows;
    }();

    return order;
}

const juce::String& ids::at (int position)
{
    return parameterTable()[static_cast<size_t> (position)].id;
}

int parameterIndexOf (const juce::String& id) noexcept
{
    // Positions sorted by ID, made once (the processor's constructor looks
    // every ID up before any audio thread can).
    static const auto byId = []
    {
        std::array<int, ids::numParameters> order {};
        std::iota (order.begin(), order.end(), 0);
        const auto& table = parameterTable();
        std::sort (order.begin(), order.end(), [&table] (int a, int b) { return table[static_cast<size_t> (a)].id < table[static_cast<size_t> (b)].id; });
        return order;
    }();

    const auto& table = parameterTable();
    const auto found = std::lower_bound (byId.begin(), byId.end(), id, [&table] (int index, const juce::String& wanted)
    {
        return table[static_cast<size_t> (index)].id < wanted;
    });

    return found != byId.end() && table[static_cast<size_t> (*found)].id == id ? *found : -1;
}

} // namespace mur
