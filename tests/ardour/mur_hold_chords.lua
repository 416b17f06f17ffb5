ardour {
	["type"]    = "dsp",
	name        = "MUR Test Chords",
	category    = "Utility",
	license     = "MIT",
	author      = "MUR",
	description = [[Holds A minor, F, C and G for two bars each at 120 BPM from the session's start (the chords of mur-render's demo), on MIDI channel 2 at velocity 90; "Release" lets every key go earlier.]]
}

local chords = { { 57, 60, 64, 69 }, { 53, 57, 60, 65 }, { 48, 52, 55, 60 }, { 55, 59, 62, 67 } }

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } }
end

function dsp_params ()
	return { { ["type"] = "input", name = "Release (seconds)", min = 0, max = 1000, default = 1000 } }
end

-- Which chord sounds at a sample (0 for none), with the keys let go at `release`.
local function chord_at (sample, length, release)
	if sample < 0 or sample >= release then return 0 end
	local k = math.floor (sample / length) + 1
	if k > #chords then return 0 end
	return k
end

local held = 0 -- the chord whose keys are down (0: none)

function dsp_run (_, _, n_samples)
	local cnt = 1
	local function change (offset, now)
		if now == held then return end
		if held > 0 then for _, n in ipairs (chords[held]) do midiout[cnt] = { time = offset, data = { 0x81, n, 0 } }; cnt = cnt + 1 end end
		if now > 0 then for _, n in ipairs (chords[now]) do midiout[cnt] = { time = offset, data = { 0x91, n, 90 } }; cnt = cnt + 1 end end
		held = now
	end

	-- Stopped, every key goes up.
	if not Session:transport_rolling () then
		change (1, 0)
		return
	end

	local rate = Session:nominal_sample_rate ()
	local length = 4 * rate
	local release = math.floor (CtrlPorts:array ()[1] * rate)
	local start = Session:transport_sample ()
	-- The chord of this cycle's start (after a locate too), then every bar
	-- line of a new chord and the release inside it.
	change (1, chord_at (start, length, release))
	local points = { release }
	for b = (math.floor (start / length) + 1) * length, start + n_samples - 1, length do points[#points + 1] = b end
	table.sort (points)
	for _, p in ipairs (points) do
		if p > start and p < start + n_samples then change (p - start + 1, chord_at (p, length, release)) end
	end
end
