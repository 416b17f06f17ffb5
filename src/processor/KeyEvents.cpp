#include "Playback.h"

// The keys: what a block's note messages and panics do to the held notes
// (presses, releases, the latch), a flood of them, the keys a deactivation
// left stale, and the notes that end when a bypass or a panic comes.
namespace mur
{
namespace
{
// Note-ons and note-offs (a note-on of velocity 0 included) are keys; the
// rest passes through.
bool isNoteMessage (const juce::uint8* data, int size) noexcept
{
    const auto status = size > 0 ? (data[0] & 0xf0) : 0;
    return size >= 3 && (status == 0x80 || status == 0x90);
}

constexpr int allSoundOff = 120, allNotesOff = 123;

// All sound off or all notes off, on any channel: the controller number, or -1.
int panicController (const juce::uint8* data, int size) noexcept
{
    if (size < 3 || (data[0] & 0xf0) != 0xb0)
        return -1;
    return data[1] == allSoundOff || data[1] == allNotesOff ? data[1] : -1;
}

bool isKeyChange (const juce::uint8* data, int size) noexcept
{
    return isNoteMessage (data, size) || panicController (data, size) >= 0;
}

bool isKeyDown (const juce::uint8* data) noexcept { return (data[0] & 0xf0) == 0x90 && data[2] > 0; }

// Key changes a block's event list takes one by one; beyond this (a flood)
// each key keeps only its last press and release.
constexpr int keyChangeRoom = 3072;
} // namespace

bool Playback::addKeyEvents (const juce::MidiBuffer& input, int inputEnd)
{
    // One pass in an ordinary block; a flood takes its key changes back out
    // of the list and keeps only each key's last ones.
    const auto before = blockEvents.size();
    int changes = 0;
    bool keyDownInBlock = false;

    for (const auto metadata : input)
    {
        const auto position = metadata.samplePosition;
        const auto* data = metadata.data;

        if (position < 0 || position >= inputEnd)
            continue;

        if (isKeyChange (data, metadata.numBytes) && ++changes > keyChangeRoom)
        {
            blockEvents.erase (blockEvents.begin() + static_cast<std::ptrdiff_t> (before), blockEvents.end());
            addLastKeyChanges (input, inputEnd);
            return true;
        }

        if (const auto controller = panicController (data, metadata.numBytes); controller >= 0)
        {
            addEvent ({ position, EventKind::panic, 0, controller, 0 });
        }
        else if (! isNoteMessage (data, metadata.numBytes))
        {
            continue;
        }
        else if (isKeyDown (data))
        {
            addEvent ({ position, EventKind::keyDown, data[1] & 0x7f, data[2], 0 });
            keyDownInBlock = true;
        }
        else
        {
            addEvent ({ position, EventKind::keyUp, data[1] & 0x7f, 0, 0 });
        }
    }

    return keyDownInBlock;
}

void Playback::addLastKeyChanges (const juce::MidiBuffer& input, int inputEnd)
{
    // First pass: which message is the last of its kind for each key.
    auto& last = lastKeyChanges;
    last.down.fill (-1);
    last.up.fill (-1);
    last.panic.fill (-1);

    std::int32_t index = 0;
    for (const auto metadata : input)
    {
        const auto* data = metadata.data;
        if (metadata.samplePosition < 0 || metadata.samplePosition >= inputEnd || ! isKeyChange (data, metadata.numBytes))
            continue;

        if (const auto controller = panicController (data, metadata.numBytes); controller >= 0)
            last.panic[controller == allSoundOff ? 0 : 1] = index;
        else
            (isKeyDown (data) ? last.down : last.up)[static_cast<size_t> (data[1] & 0x7f)] = index;
        ++index;
    }

    // Second pass: only those, in the order they came.
    index = 0;
    for (const auto metadata : input)
    {
        const auto position = metadata.samplePosition;
        const auto* data = metadata.data;
        if (position < 0 || position >= inputEnd || ! isKeyChange (data, metadata.numBytes))
            continue;

        const auto note = data[1] & 0x7f;
        if (const auto controller = panicController (data, metadata.numBytes); controller >= 0)
        {
            if (last.panic[controller == allSoundOff ? 0 : 1] == index)
                addEvent ({ position, EventKind::panic, 0, controller, 0 });
        }
        else if (isKeyDown (data))
        {
            if (last.down[static_cast<size_t> (note)] == index)
                addEvent ({ position, EventKind::keyDown, note, data[2], 0 });
        }
        else if (last.up[static_cast<size_t> (note)] == index)
        {
            addEvent ({ position, EventKind::keyUp, note, 0, 0 });
        }
        ++index;
    }
}

void Playback::passThroughOtherMessages (const juce::MidiBuffer& input, int inputEnd, bool notesToo)
{
    // Everything but notes goes out where it came in (in a bypass the notes
    // too). Added last, it follows the notes of its own sample (the buffer
    // keeps equal positions in the order they were added), and however many
    // a host sends (a controller sweep, every MIDI-CC parameter at once) it
    // never crowds a key out of the block's event list.
    for (const auto metadata : input)
    {
        const auto position = metadata.samplePosition;

        if (position >= 0 && position < inputEnd && (notesToo || ! isNoteMessage (metadata.data, metadata.numBytes)))
            outputMidi.addEvent (metadata.data, metadata.numBytes, position);
    }
}

//==============================================================================
void Playback::keyDown (int note, int velocity)
{
    keysDown.set (static_cast<size_t> (note));

    if (! mirrors.holdMode)
    {
        if (heldNotes.contains (note) || ! heldNotes.insert ({ note, velocity }))
            return;

        if (heldNotes.size() == 1)
            startClock();
        return;
    }

    if (relatchPending)
    {
        if (keysDown.count() == 1)
            heldNotes.clear();

        if (heldNotes.insert ({ note, velocity }))
        {
            startClock();
            relatchPending = false;
        }
        return;
    }

    // A second press releases a latched note.
    if (const auto slot = heldNotes.indexOf (note); slot >= 0)
    {
        releaseHeldNote (slot);
        return;
    }

    if (heldNotes.insert ({ note, velocity }) && heldNotes.size() == 1)
        startClock();
}

void Playback::releaseHeldNote (int slot)
{
    heldNotes.removeAt (slot);

    if (heldNotes.isEmpty())
    {
        arpRunning = false;
        relatchPending = false;
    }
}

void Playback::keyUp (int note)
{
    keysDown.reset (static_cast<size_t> (note));

    if (! mirrors.holdMode)
    {
        if (const auto slot = heldNotes.indexOf (note); slot >= 0)
            releaseHeldNote (slot);
        return;
    }

    if (arpRunning && keysDown.none())
        relatchPending = true;
}

void Playback::panic (int controller, int position)
{
    endSoundingNotes (position);

    // All notes off lets go of every key, as their own releases would (a
    // latched chord stays); all sound off also empties the latch.
    if (controller == allSoundOff)
    {
        keysDown.reset();
        heldNotes.clear();
        arpRunning = false;
        relatchPending = false;
        return;
    }

    for (int note = 0; note < 128; ++note)
        if (keysDown.test (static_cast<size_t> (note)))
            keyUp (note);
}

void Playback::forgetStaleKeys()
{
    // Whatever was let go while the host did not call us was never seen:
    // the keys last seen down are forgotten, a latched chord is kept.
    endSoundingNotes (0);
    lastBlockWallClockMs = 0.0;
    keysDown.reset();

    if (! mirrors.holdMode)
    {
        heldNotes.clear();
        arpRunning = false;
        relatchPending = false;
    }
    else if (arpRunning)
    {
        relatchPending = true;
    }
}

void Playback::endSoundingNotes (int position)
{
    // Every arpeggio note and preview that still sounds ends here, once per
    // pitch; the rest markers go with them, so the next step is not held up.
    std::bitset<128> ended;
    for (const auto& entry : pendingNoteOffs)
    {
        if (entry.note < 0 || ended.test (static_cast<size_t> (entry.note)))
            continue;
        ended.set (static_cast<size_t> (entry.note));
        outputMidi.addEvent (arpeggioNoteOff (entry.note), position);
        recorder.noteOff (entry.note, position);
    }
    pendingNoteOffs.clear();

    for (const auto& entry : previewNoteOffs)
        outputMidi.addEvent (arpeggioNoteOff (entry.note), position);
    previewNoteOffs.clear();
}

} // namespace mur
