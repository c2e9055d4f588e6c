-- ardour7-lua reload_session.lua SESSION_DIR NAME
-- Loads the saved session and prints the two controls set before saving
-- and the notes of the track's region.
local dir, name = arg[1], arg[2]
assert(AudioEngine:set_backend("JACK", "", ""), "no JACK back end")
assert(load_session(dir, name), "cannot load the session")
local track = nil
for r in Session:get_routes():iter() do
  if not r:to_track():isnil() then track = r:to_track() end
end
local proc = track:nth_plugin(0)
assert(not proc:isnil(), "the plug-in did not load")
print("value: brs_tog " .. tostring(ARDOUR.LuaAPI.get_processor_param(proc, 4)))
print("value: com_mst " .. tostring(ARDOUR.LuaAPI.get_processor_param(proc, 19)))
for r in track:playlist():region_list():iter() do
  for n in ARDOUR.LuaAPI.note_list(r:to_midiregion():model()):iter() do
    print("note: " .. n:note() .. " at " .. tostring(n:time()) .. " for " .. tostring(n:length()))
  end
end
close_session()
