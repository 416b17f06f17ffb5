#pragma once

#include <juce_core/juce_core.h>

namespace mur
{

// The Standalone's MIDI output, remembered by the musician's choice rather
// than by what happened to be connected: a port chosen once stays chosen
// while it is unplugged (or its virtual cable is not running yet) and is
// opened again when it appears. Choosing no output forgets it.
struct MidiOutputMemory
{
    juce::String name, identifier;

    bool remembers() const noexcept { return identifier.isNotEmpty() || name.isNotEmpty(); }

    // The port to open now: the remembered one if it is available (found by
    // identifier, else by name), otherwise none.
    template <typename DeviceInfos>
    juce::String toOpen (const DeviceInfos& available) const
    {
        for (const auto& device : available)
            if (identifier.isNotEmpty() && device.identifier == identifier)
                return device.identifier;
        for (const auto& device : available)
            if (name.isNotEmpty() && device.name == name)
                return device.identifier;
        return {};
    }

    // The device manager's output changed: a port that is open is the
    // choice; none while the remembered port is available means the
    // musician chose none; none while it is missing changes nothing.
    template <typename DeviceInfo, typename DeviceInfos>
    void follow (const DeviceInfo& open, const DeviceInfos& available)
    {
        if (open.identifier.isNotEmpty())
        {
            name = open.name;
            identifier = open.identifier;
        }
        else if (toOpen (available).isNotEmpty())
        {
            name.clear();
            identifier.clear();
        }
    }
};

} // namespace mur
