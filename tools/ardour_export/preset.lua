-- Ardour session script (ardour7-lua) for run.sh: inserts the plug-in (TW_FORMAT) on the
-- session's track, loads its preset TW_PRESET as a user does from the plug-in's preset list,
-- and prints what Ardour's controls for the plug-in's parameters then read, one "ID VALUE"
-- line each (VST3 in the plug-in's order, LV2 by the property's ID).
local folder = os.getenv ("TW_SESSION")
local session = load_session (folder, folder:match ("([^/]+)/*$"))
assert (session, "preset.lua: cannot load the session")
local kind = os.getenv ("TW_FORMAT") == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
local track = session:get_tracks ():table ()[1]:to_track ()
local processor = ARDOUR.LuaAPI.new_plugin (session, "Tidewell", kind, "")
assert (not processor:isnil (), "preset.lua: Ardour does not know the plug-in")
track:add_processor_by_index (processor, 0, nil, true)

local plugin = processor:to_insert ():plugin (0)
local preset = plugin:preset_by_label (os.getenv ("TW_PRESET"))
assert (preset, "preset.lua: Ardour does not list the preset " .. os.getenv ("TW_PRESET"))
print ("preset.lua: loading " .. preset.uri)
assert (plugin:load_preset (preset), "preset.lua: the preset did not load")
print ("preset.lua: loaded")
sleep (1) -- the values reach an LV2 plug-in with its next runs

local automatable = processor:to_automatable ()
local prefix = "property-" .. tostring (os.getenv ("TW_LV2_URI")) .. ":"
for parameter in automatable:all_automatable_params ():iter () do
	local control = automatable:automation_control (parameter, false)
	if not control:isnil () then
		local name = control:name ()
		if kind == ARDOUR.PluginType.VST3 then
			print (string.format ("control #%d %.6f", parameter:id (), control:get_value ()))
		elseif name:sub (1, #prefix) == prefix then
			print (string.format ("control %s %.6f", name:sub (#prefix + 1), control:get_value ()))
		end
	end
end
close_session ()
