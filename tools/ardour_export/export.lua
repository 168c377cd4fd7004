-- Ardour session script (ardour7-lua) for run.sh: sets the buffer size, inserts the plug-in on
-- the session's track, sets its values, and exports the session's range again and again.
-- Everything comes from the environment run.sh sets:
--   TW_SESSION     the session folder (its state file has the folder's name)
--   TW_FORMAT      VST3 or LV2
--   TW_SETTINGS    a file of "ID VALUE" lines in the plug-in's parameter order (knobs 0..1, toggles 0/1)
--   TW_BUFFER      the buffer size
--   TW_REPEATS     how many exports
--   TW_LENGTH      the range to export, in samples from 0
--   TW_OUT         the folder for the exports, named <name>-b<buffer>-r<repeat>.wav
--   TW_NAME        the exports' name
--   TW_EXPORT_PRESET  the uuid of the export preset (32-bit float WAV at the session's rate)

local function env (name)
	local value = os.getenv (name)
	assert (value and value ~= "", "export.lua: " .. name .. " is not set")
	return value
end

-- The buffer size is set before the session starts the engine, and never changed: Ardour 7.3
-- frees an export's port buffers wrongly once the buffer size has changed, and aborts.
local buffer = env ("TW_BUFFER")
assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "export.lua: no Dummy backend")
AudioEngine:set_buffer_size (tonumber (buffer))

local folder = env ("TW_SESSION")
local session = load_session (folder, folder:match ("([^/]+)/*$"))
assert (session, "export.lua: cannot load the session " .. folder)
assert (session:get_block_size () == tonumber (buffer), "export.lua: the engine did not take buffer " .. buffer)

local kind = env ("TW_FORMAT") == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
local settings = {}
for line in io.lines (env ("TW_SETTINGS")) do
	local id, value = line:match ("^(%S+)%s+(%S+)$")
	if id then settings[#settings + 1] = { id = id, value = tonumber (value) } end
end

local track = session:get_tracks ():table ()[1]:to_track ()
local processor = ARDOUR.LuaAPI.new_plugin (session, "Tidewell", kind, "")
assert (not processor:isnil (), "export.lua: Ardour does not know the plug-in")
assert (track:add_processor_by_index (processor, 0, nil, true) == 0, "export.lua: cannot insert the plug-in")

-- VST3 parameters are numbered in the plug-in's order; LV2 properties are named by their URI,
-- which ends in the parameter's ID.
local automatable = processor:to_automatable ()
local set = 0
for parameter in automatable:all_automatable_params ():iter () do
	local control = automatable:automation_control (parameter, false)
	if not control:isnil () then
		local value
		if kind == ARDOUR.PluginType.VST3 then
			local setting = settings[parameter:id () + 1]
			value = setting and setting.value
		else
			for _, setting in ipairs (settings) do
				if control:name () == "property-" .. os.getenv ("TW_LV2_URI") .. ":" .. setting.id then value = setting.value end
			end
		end
		if value then
			control:set_value (value, PBD.GroupControlDisposition.NoGroup)
			set = set + 1
		end
	end
end
print (string.format ("export.lua: %s, %d of %d values set", env ("TW_FORMAT"), set, #settings))

-- The engine runs the plug-in while the transport stands still: two seconds let the values
-- reach it and any ramp from the old values end before the first export.
sleep (2)

-- A new export object for every take (one does not export twice), none of them destroyed:
-- Ardour 7.3 now and then corrupts its heap when it destroys one (in ExportProfileManager's
-- destructor, on the Lua collector's pass), so they stay referenced and the script ends
-- without closing the session. The exports are complete by then.
local exports = {}
for take = 1, tonumber (env ("TW_REPEATS")) do
	local export = session:simple_export ()
	exports[take] = export
	export:set_name (string.format ("%s-b%s-r%d", env ("TW_NAME"), buffer, take))
	export:set_folder (env ("TW_OUT"))
	export:set_range (0, tonumber (env ("TW_LENGTH")))
	export:set_preset (env ("TW_EXPORT_PRESET"))
	assert (export:run_export (), "export.lua: the export failed")
	print (string.format ("export.lua: exported at buffer %s, take %d", buffer, take))
end

print ("export.lua: done")
os.exit (0)
