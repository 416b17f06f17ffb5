#pragma once

#include "AccentGains.h"
#include "ArpTypes.h"
#include "Guarded.h"
#include "ParameterIds.h"
#include "ParameterMirrors.h"
#include "PhraseLock.h"
#include "Playback.h"
#include "engine/TeachFit.h"

#include <atomic>
#include <vector>

namespace mur
{

class ParameterBridge;
class SharedEngine;
struct ParameterSpec;

// What the musician has set: the parameters' mirrors, the note gains, the
// accent pattern (`beatPulseGains`, all 64 steps), the network seed, the XY
// pad's checkpoints and the Inertia/Echo link. The editor, the host (through
// the parameter table) and state loads all change them through these setters;
// playback reads them.
class Settings
{
public:
    // `playback` is only told of changes, never called while this is built.
    Settings (ParameterBridge& bridge, SharedEngine& engine, Playback& playback);

    // Each setter stores its mirror, forwards the value and writes it back
    // into the parameter tree when the tree holds another value (so the host
    // and the undo history see editor edits). Values outside a parameter's
    // range end at its nearest limit; non-finite values are ignored.
    void setLeakRate (float);
    void setRecurrenceScale (float);
    void setFeedbackScale (float);
    void setNoiseAmount (float);
    void setHiddenSize (int);
    void setActivationGain (float);
    void setBiasGain (float);
    void setSoftmaxGain (float);
    void setRepeatGain (float);
    void setNeighborGain (float);
    void setGatePercentage (double);
    void setHoldMode (bool);
    void setBeatRate (int);
    // Any parameter by host position, as the host would set it: through its
    // setter, or for a plain value (one with no setter of its own) into its
    // mirror, clamped to its range and whole where its row says.
    void set (int position, double value);
    // Plain values, named for their callers.
    void setOctaveRange (int octaves) { set (ids::pos::octaveRange, octaves); }
    void setSwing (float percent) { set (ids::pos::swing, percent); }
    void setAccentDynamics (float percent) { set (ids::pos::accentDynamics, percent); }
    void setFixedVelocity (int velocity) { set (ids::pos::fixedVelocity, velocity); }
    void setPhraseLock (bool shouldLock) { set (ids::pos::phraseLock, shouldLock ? 1.0 : 0.0); }
    void setLockBars (int choiceIndex) { set (ids::pos::lockBars, choiceIndex); }
    // The phrase Lock keeps, crossing between the audio thread and saves and loads.
    PhraseExchange lockedPhrase;
    void setControlInput (int index, float);
    void setBypassNoteGains (bool);
    void setDarkPaletteBias (float);
    void setLightPaletteBias (float);
    void setNoteGain (int index, float);
    void resetNoteGains();

    // The accent pattern.
    void setPulseTimeShift (float);
    void setPulseGain (float);
    void setNumSteps (int);
    void setStartStep (int);
    void setBeatPulseGain (int stepIndex, float gain);
    float getBeatPulseGain (int stepIndex) const noexcept;
    void ensureBeatPulseGainCount (int count);
    int getNumAccentGains() const noexcept { return beatPulseGains.size(); }

    // Draws a new seed and a new network from it (the editor's Reseed). The
    // coefficients, the active size and all parameters stay as they are.
    void reseed();
    void reseed (std::int32_t seed);

    // What the network was taught (a clip's steps and the readout fitted to
    // them), or nothing. Taught and forgotten through a load, so the readout
    // takes over at the start of a block; never on the audio thread.
    struct Taught
    {
        TaughtClip clip;             // no steps: nothing taught
        TaughtReadout::Fit fit;
        bool isTaught() const noexcept { return ! clip.steps.empty(); }
    };
    Taught getTaught() const { return taught.get(); }
    bool isTaught() const noexcept { return taughtUnits.get() != 0; }
    // Counts every change of what was taught.
    std::uint32_t getTaughtGeneration() const noexcept { return taughtGeneration.get(); }
    // Fits the newest network (at the current Capacity and settings) to the
    // clip; false, changing nothing, when the clip gives no fit.
    bool teach (const TaughtClip& clip);
    // Takes a stored fit as it is (refitting only when it does not suit the
    // network), or forgets what was taught when `t` holds nothing.
    void setTaught (const Taught& t);
    void forgetTaught() { setTaught ({}); }
    // The same, inside a load that is building its network.
    void setTaught (const Taught& t, NeuralEngine& network);
    // Fits again when Capacity moved away from what the fit reads (message thread).
    void refitTaughtIfStale();
    // What the network hears while it follows a clip, from the settings now.
    TeachSettings teachSettings() const;

    // The XY pad's remembered positions and the Inertia/Echo link.
    std::vector<XYCheckpoint> getXYCheckpoints() const { return xyCheckpoints.get(); }
    void setXYCheckpoints (std::vector<XYCheckpoint> checkpoints) { xyCheckpoints.set (std::move (checkpoints)); }
    bool getLinkLeakRecurrence() const noexcept { return linkLeakRecurrence; }
    void setLinkLeakRecurrence (bool shouldLink) { linkLeakRecurrence = shouldLink; }

    const ParameterMirrors& getMirrors() const noexcept { return mirrors; }
    float getNoteGain (int index) const noexcept;
    bool getBypassNoteGains() const noexcept { return bypassNoteGains; }
    std::int32_t getArpSeed() const noexcept { return arpSeed; }

    // Asks an open editor to recompute its palette colours; the message
    // thread takes the request.
    void notifyColorsNeedUpdate() noexcept { coloursNeedUpdate.store (true, std::memory_order_release); }
    bool takeColoursChanged() noexcept { return coloursNeedUpdate.exchange (false, std::memory_order_acq_rel); }

    PlaybackInputs playbackInputs() noexcept { return { mirrors, noteGains, beatPulseGains, arpSeed, lockedPhrase }; }

private:
    friend struct ParameterAccess;
    friend class StateDocument;

    void storePlain (const ParameterSpec& spec, double value);
    bool storeInRange (Relaxed<float>& mirror, int parameterIndex, float value) noexcept;
    bool storeAndWriteBack (Relaxed<float>& mirror, int parameterIndex, float value);
    void setDynamics (Relaxed<float>& mirror, int parameterIndex, float value);
    void setPaletteBias (Relaxed<float>& mirror, int parameterIndex, float value);
    void setAccentGainFromHost (int step, float value) noexcept;
    void setNoteGainFromParameter (int index, float value) noexcept;
    void resetAccentGains();
    void resetAccentParametersFrom (int count);

    ParameterBridge& bridge;
    SharedEngine& engine;
    Playback& playback;

    ParameterMirrors mirrors;
    NoteGains noteGains {};
    Relaxed<bool> bypassNoteGains = false;
    Relaxed<std::int32_t> arpSeed = defaultArpSeed;
    AccentGains beatPulseGains;

    // A host may restore its project on a thread of its own while the editor
    // reads these.
    Guarded<std::vector<XYCheckpoint>> xyCheckpoints;
    Guarded<Taught> taught;
    Relaxed<int> taughtUnits = 0; // the live units the taught fit reads; 0 when nothing is taught
    Relaxed<std::uint32_t> taughtGeneration = 0;
    void keepTaught (Taught t);
    Relaxed<bool> linkLeakRecurrence = false;

    std::atomic<bool> coloursNeedUpdate { false };

    JUCE_DECLARE_NON_COPYABLE (Settings)
};

} // namespace mur
