-- MUR in Ardour, headless: ardour7-lua mur_session.lua COMMAND VST3-FOLDER SESSION-FOLDER [ARGS]
--
-- A MIDI track "keys" holds chords (the MUR Test Chords DSP) into MUR; a MIDI
-- log after MUR keeps what MUR sends with its session sample; a second track
-- "rec" records MUR's output. Everything the test reads is printed:
--   event SAMPLE STATUS DATA1 DATA2     what left MUR, in order
--   note TAKE BEATS:TICKS PITCH VELOCITY LENGTH CHANNEL   what "rec" recorded
-- Commands:
--   play                       roll the demo's eight bars and record them
--   automate INDEX FROM TO AT  the same with a lane on MUR's parameter INDEX:
--                              FROM (normalised) until AT seconds, TO after
--   create                     only make the session (a test may change it)
--   reopen                     open, record, save, close, open, record again
--   transport                  in a made session with a loop range: round the
--                              loop twice, then a locate back to 0
--   deactivate FROM TO RELEASE deactivate MUR from FROM to TO seconds, the
--                              keys let go at RELEASE seconds
io.stdout:setvbuf ("no")

local command, vst3, folder = arg[1], arg[2], arg[3]
local name = "mur"
local rate = 48000

ARDOUR.config ():set_hide_dummy_backend (false)
ARDOUR.config ():set_plugin_path_vst3 (vst3)
local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
assert (backend, "no Dummy backend")
backend:set_driver ("50x Speed")

local function fail (why)
	print ("error " .. why)
	os.exit (1)
end

local function route (n)
	local r = Session:route_by_name (n)
	if r:isnil () then fail ("no track " .. n) end
	return r:to_track ()
end

local function plugin (track, n)
	for i = 0, 8 do
		local p = track:nth_plugin (i)
		if p:isnil () then break end
		if p:display_name () == n then return p end
	end
	fail ("no plug-in " .. n)
end

local function make ()
	if not create_session (folder, name, rate) then fail ("cannot create the session") end
	-- Listing the plug-ins reads the scanner's index of the VST3 folder.
	ARDOUR.LuaAPI.list_plugins ()
	local function track (n)
		local midi = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1)
		local list = Session:new_midi_track (midi, midi, false, ARDOUR.PluginInfo (), nil, nil, 1, n,
		                                     ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
		return list:front ()
	end
	local keys, rec = track ("keys"), track ("rec")
	for index, proc in ipairs ({ ARDOUR.LuaAPI.new_luaproc (Session, "MUR Test Chords"),
	                             ARDOUR.LuaAPI.new_plugin (Session, "MUR", ARDOUR.PluginType.VST3, ""),
	                             ARDOUR.LuaAPI.new_luaproc (Session, "MUR Test MIDI Log") }) do
		if proc:isnil () then fail ("a plug-in is missing (" .. index .. ")") end
		keys:add_processor_by_index (proc, index - 1, nil, true)
	end
	-- "rec" takes exactly what leaves "keys".
	rec:input ():disconnect_all (nil)
	keys:output ():disconnect_all (nil)
	rec:input ():connect (rec:input ():midi (0), keys:output ():midi (0):name (), nil)
	Session:save_state ("", false, false, false, false, false)
end

local function open ()
	if not load_session (folder, name) then fail ("cannot open the session") end
end

local function wait (seconds)
	ARDOUR.LuaAPI.usleep (math.floor (seconds * 1000000))
end

-- Rolls from `from` seconds until `done (seconds)` says so, recording on
-- "rec" when asked.
local function roll (from, record, done)
	local rec = route ("rec")
	rec:rec_enable_control ():set_value (record and 1 or 0, PBD.GroupControlDisposition.NoGroup)
	if record then Session:maybe_enable_record (false) else Session:disable_record (false, false) end
	Session:request_locate (math.floor (from * rate), false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
	wait (0.2)
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	local started = os.time ()
	while os.time () - started < 60 do
		if Session:transport_rolling () and done (Session:transport_sample () / rate) then break end
		wait (0.0005)
	end
	print (string.format ("stop %d", Session:transport_sample ()))
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	wait (0.3)
	Session:disable_record (false, false)
end

local function until_seconds (seconds)
	return function (now) return now >= seconds end
end

local function print_log ()
	local log = plugin (route ("keys"), "MUR Test MIDI Log"):to_insert ():plugin (0):to_luaproc ():shmem ():to_int (0):array ()
	for i = 0, log[1] - 1 do
		local at = 2 + 4 * i
		print (string.format ("event %d %d %d %d", log[at], log[at + 1], log[at + 2], log[at + 3]))
	end
	log[1] = 0
end

local printed = {} -- regions of earlier takes, by name

local function print_take (take)
	for region in route ("rec"):playlist ():region_list ():iter () do
		if printed[region:name ()] then goto next end
		printed[region:name ()] = true
		local midi = region:to_midiregion ()
		for note in ARDOUR.LuaAPI.note_list (midi:model ()):iter () do
			print (string.format ("note %s %s %d %d %s %d", take, note:time ():str (), note:note (), note:velocity (),
			                      note:length ():str (), note:channel () + 1))
		end
		::next::
	end
end

if command == "play" then
	make ()
	roll (0, true, until_seconds (16.5))
	print_log ()
	print_take ("1")
elseif command == "automate" then
	make ()
	local index, from, to, at = tonumber (arg[4]), tonumber (arg[5]), tonumber (arg[6]), tonumber (arg[7])
	local mur = plugin (route ("keys"), "MUR")
	local al, cl, pd = ARDOUR.LuaAPI.plugin_automation (mur, index)
	if al:isnil () then fail ("no automation for parameter " .. index) end
	print (string.format ("range %g %g", pd.lower, pd.upper))
	-- A step, as a lane drawn for a switch: the value holds until the next point.
	cl:set_interpolation (Evoral.InterpolationStyle.Discrete)
	cl:add (Temporal.timepos_t (0), from, false, true)
	cl:add (Temporal.timepos_t (math.floor (at * rate)), to, false, true)
	mur:to_insert ():to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, index), false)
		:set_automation_state (ARDOUR.AutoState.Play)
	roll (0, true, until_seconds (16.5))
	print_log ()
	print_take ("1")
elseif command == "create" then
	make ()
elseif command == "reopen" then
	open ()
	roll (0, true, until_seconds (8.5))
	print_log ()
	print_take ("A")
	-- Ardour asks MUR for its state and keeps it in the session file.
	Session:save_state ("", false, false, false, false, false)
	close_session ()
	open ()
	roll (0, true, until_seconds (8.5))
	print_log ()
	print_take ("B")
elseif command == "transport" then
	-- The session "create" made, with a loop range over bars 2 and 3
	-- (4 to 8 s) added to it: round the loop twice, then a locate back to
	-- the start, rolling on for a bar and a half.
	open ()
	local loop = Session:locations ():auto_loop_location ()
	if loop == nil then fail ("no loop range") end
	print (string.format ("loop %d %d", loop:start ():samples (), loop:_end ():samples ()))
	local wraps, previous, located, looping = 0, 4, false, false
	roll (4, false, function (now)
		if not looping then
			Session:request_play_loop (true, false)
			looping = true
		end
		if not located then
			-- Round the loop from its end (not the jump to its start as looping begins).
			if previous > 7 and now < 5 then wraps = wraps + 1 end
			previous = now
			if wraps == 2 and now >= 6 then
				print (string.format ("locate %d", Session:transport_sample ()))
				Session:request_play_loop (false, false)
				Session:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustRoll, ARDOUR.TransportRequestSource.TRS_UI)
				located = true
			end
			return false
		end
		return now >= 3 and now < 4
	end)
	print_log ()
elseif command == "deactivate" then
	make ()
	local from, to, release = tonumber (arg[4]), tonumber (arg[5]), tonumber (arg[6])
	local keys = route ("keys")
	ARDOUR.LuaAPI.set_processor_param (plugin (keys, "MUR Test Chords"), 0, release)
	local mur = plugin (keys, "MUR")
	local state = "before"
	roll (0, true, function (now)
		if state == "before" and now >= from then mur:deactivate (); state = "off"; print (string.format ("deactivated %d", Session:transport_sample ())) end
		if state == "off" and now >= to then mur:activate (); state = "on"; print (string.format ("activated %d", Session:transport_sample ())) end
		return now >= 6
	end)
	print_log ()
	print_take ("1")
else
	fail ("unknown command " .. tostring (command))
end

close_session ()
print ("done")
