ardour {
	["type"]    = "dsp",
	name        = "MUR Test MIDI Log",
	category    = "Utility",
	license     = "MIT",
	author      = "MUR",
	description = [[Passes MIDI through and keeps every message with its session sample (rolling or not: the notes ended at a stop count too), for a test to read.]]
}

-- Shared memory: [1] the count, then four integers a message: the sample,
-- the status byte and the two data bytes.
local capacity = 16384

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } }
end

function dsp_init (rate)
	self:shmem ():allocate (1 + 4 * capacity)
	self:shmem ():clear ()
end

function dsp_run (_, _, n_samples)
	local log = self:shmem ():to_int (0):array ()
	local start = Session:transport_sample ()
	local out = 1
	for _, event in ipairs (midiin) do
		local data = event.data
		local count = log[1]
		if #data >= 3 and count < capacity then
			local at = 2 + 4 * count
			log[at] = start + event.time - 1
			log[at + 1] = data[1]
			log[at + 2] = data[2]
			log[at + 3] = data[3]
			log[1] = count + 1
		end
		midiout[out] = event
		out = out + 1
	end
end
