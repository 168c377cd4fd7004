-- Ardour session script (ardour7-lua) for run.sh: a new 48 kHz session at TW_SESSION with one
-- stereo track, saved; run.sh then places the music on the track (place_file.py).
local folder = os.getenv ("TW_SESSION")
local session = create_session (folder, folder:match ("([^/]+)/*$"), 48000)
assert (session, "create.lua: cannot create the session " .. tostring (folder))
local tracks = session:new_audio_track (2, 2, nil, 1, "Music", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
assert (tracks:size () == 1, "create.lua: no track")
session:save_state ("", false, false, false, false, false)
close_session ()
