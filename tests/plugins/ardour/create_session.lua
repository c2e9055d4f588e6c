-- ardour7-lua create_session.lua SESSION_DIR NAME URI
-- A session with one MIDI track playing the instrument (LV2), on the JACK
-- server that is running: lists the plug-in's control inputs, sets two of
-- them, records a take from the MIDI source connected to the track to get a
-- region, replaces its notes with key 69 held from beat 1 to beat 7 (0.5 s
-- to 3.5 s at 120 beats a minute), and saves the session.
local dir, name, uri = arg[1], arg[2], arg[3]
assert(AudioEngine:set_backend("JACK", "", ""), "no JACK back end")
assert(create_session(dir, name, 48000), "cannot create the session")

local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
  ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, ARDOUR.LuaAPI.new_plugin_info(uri, ARDOUR.PluginType.LV2),
  nil, nil, 1, "Vorsan", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
local track = nil
for t in tracks:iter() do track = t end
local proc = track:nth_plugin(0)
assert(not proc:isnil(), "the plug-in did not load")
local plugin = proc:to_insert():plugin(0)
for i = 0, plugin:parameter_count() - 1 do
  if plugin:parameter_is_input(i) and plugin:parameter_is_control(i) then
    print("control: " .. plugin:parameter_label(i))
  end
end

-- Brass on (control 4), master volume 100 (control 19).
assert(ARDOUR.LuaAPI.set_processor_param(proc, 4, 1))
assert(ARDOUR.LuaAPI.set_processor_param(proc, 19, 100))

-- Ardour connects the track and the master bus itself, from its own
-- threads, just after the track is made. The JACK client library does not
-- expect requests from two threads at once: a connection asked for
-- meanwhile can reach the server garbled, and the server then drops Ardour.
-- So the take waits until Ardour's own connections are there, and a moment.
local waited = 0
while not (track:output():nth(0):connected() and Session:master_out():output():nth(0):connected()) and waited < 200 do
  ARDOUR.LuaAPI.usleep(100000)
  waited = waited + 1
end
ARDOUR.LuaAPI.usleep(1000000)

-- A take of five seconds from the sequencer gives the track a region.
assert(track:input():midi(0):connect("vorsan-keys:out") == 0, "cannot connect the MIDI source")
track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
Session:maybe_enable_record(false)
Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(5000000)
Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(1000000)
track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
track:input():disconnect_all(nil)

local region = nil
for r in track:playlist():region_list():iter() do region = r end
assert(region, "the take made no region")
local model = region:to_midiregion():model()
local edit = model:new_note_diff_command("notes")
for n in ARDOUR.LuaAPI.note_list(model):iter() do edit:remove(n) end
edit:add(ARDOUR.LuaAPI.new_noteptr(0, Temporal.Beats(1, 0), Temporal.Beats(6, 0), 69, 100))
model:apply_command(Session, edit)
Session:locations():session_range_location():set(Temporal.timepos_t(0), Temporal.timepos_t(48000 * 6))
print("region: " .. tostring(region:position()) .. " " .. tostring(region:length()))

Session:save_state("", false, false, false, false, false)
close_session()
print("saved")
