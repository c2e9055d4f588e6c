/*
 * Registers one MIDI input port on the given JACK client and connects it to the server's physical
 * MIDI outputs. Each cycle, read hands the port's events to the queue. JACK's registration and
 * connection callbacks only record what changed under watchMutex and wake the watching thread.
 * That thread connects newly registered physical sources and compares the port's connections with
 * the list it keeps in sources. When a source is missing, it sets releaseRequested, which read
 * consumes on the process thread, so the note-offs come from the queue's writer. stopWatching
 * joins the thread and also runs from the destructor.
 */
#include "core/JackMidiInput.h"

#include <algorithm>
#include <cstring>

JackMidiInput::JackMidiInput (const JackLibrary& jackToUse, jack_client_t* clientToUse, JackMidiQueue& queueToUse)
    : jack (jackToUse), client (clientToUse), queue (queueToUse)
{
    port = jack.portRegister (client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput | JackPortIsTerminal, 0);
    // Short-circuit: when the port could not be registered, no callbacks are set, and valid is
    // false if either callback is refused.
    valid = port != nullptr
         && jack.setPortRegistrationCallback (client, &JackMidiInput::portRegistered, this) == 0
         && jack.setPortConnectCallback (client, &JackMidiInput::portsConnected, this) == 0;
}

JackMidiInput::~JackMidiInput()
{
    stopWatching();
}

void JackMidiInput::startWatching()
{
    // Stops any running watcher first: assigning a new thread to a still joinable std::thread
    // would call std::terminate.
    stopWatching();
    {
        const std::lock_guard<std::mutex> lock (watchMutex);
        // Cleared here, or the new thread would see the old stop request and return at once.
        stopRequested = false;
        registeredPorts.clear();
        connectionsChanged = true;   // the watcher learns the connections made here
    }
    // The watcher is stopped, so this needs no lock. With sources empty, the first pass cannot
    // find a lost source.
    sources.clear();

    // Every keyboard the server knows plays the instrument, as a musician
    // would expect on starting it; keyboards that appear later are connected
    // by the watching thread.
    for (const auto& name : jack.ports (client, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput | JackPortIsPhysical))
        jack.connect (client, name.c_str(), jack.portName (port));

    watcher = std::thread ([this] { watch(); });
}

void JackMidiInput::stopWatching()
{
    {
        const std::lock_guard<std::mutex> lock (watchMutex);
        // Set under the lock, so the watcher cannot check its predicate, miss this and then wait
        // forever.
        stopRequested = true;
    }
    watchWake.notify_all();
    // When no thread was started, or it was already joined, only the flag is set.
    if (watcher.joinable())
        watcher.join();
}

// Only a port that has just appeared is connected here: a source that the
// player disconnected stays disconnected.
void JackMidiInput::connectIfPhysicalSource (jack_port_id_t portId)
{
    // The port may already be gone again by the time the watcher looks; then nothing is connected.
    auto* source = jack.portById (client, portId);
    if (source == nullptr)
        return;

    const int flags = jack.portFlags (source);
    const char* type = jack.portType (source);
    if ((flags & JackPortIsOutput) == 0 || (flags & JackPortIsPhysical) == 0
        || type == nullptr || std::strcmp (type, JACK_DEFAULT_MIDI_TYPE) != 0)
        return;

    const std::string name = jack.portName (source);
    // Skips sources that are already connected, so a port is not connected twice.
    if (! jack.portConnectedTo (port, name.c_str()))
        jack.connect (client, name.c_str(), jack.portName (port));
}

void JackMidiInput::noteLostSources()
{
    // Example: sources {"a","b"}, now {"a"}: "b" is missing, so lost is true. A newly added
    // connection alone never sets it.
    auto now = jack.takeNames (jack.portGetConnections (port));
    const bool lost = std::any_of (sources.begin(), sources.end(), [&now] (const std::string& source)
                                   { return std::find (now.begin(), now.end(), source) == now.end(); });
    sources = std::move (now);

    if (lost)
        releaseRequested = true;
}

void JackMidiInput::watch()
{
    std::unique_lock<std::mutex> lock (watchMutex);

    for (;;)
    {
        // The predicate also covers spurious wake-ups and notifications that arrived before this
        // wait.
        watchWake.wait (lock, [this] { return stopRequested || connectionsChanged || ! registeredPorts.empty(); });
        if (stopRequested)
            return;

        const auto appeared = std::move (registeredPorts);
        // A moved-from vector is only valid with an unspecified content, so it is cleared
        // explicitly.
        registeredPorts.clear();
        connectionsChanged = false;
        // Unlocked while calling the server, so the callbacks, which take watchMutex, are not held
        // up meanwhile.
        lock.unlock();

        for (auto portId : appeared)
            connectIfPhysicalSource (portId);
        // Runs on every wake-up, including ones caused only by a registration.
        noteLostSources();

        lock.lock();
    }
}

void JackMidiInput::portRegistered (jack_port_id_t portId, int registered, void* self)
{
    auto& input = *static_cast<JackMidiInput*> (self);
    {
        const std::lock_guard<std::mutex> lock (input.watchMutex);
        // An unregistered port cannot be connected, but its going may have removed a connection,
        // so the connections are compared again.
        if (registered != 0)
            input.registeredPorts.push_back (portId);
        else
            input.connectionsChanged = true;
    }
    input.watchWake.notify_one();
}

void JackMidiInput::portsConnected (jack_port_id_t, jack_port_id_t, int, void* self)
{
    auto& input = *static_cast<JackMidiInput*> (self);
    {
        const std::lock_guard<std::mutex> lock (input.watchMutex);
        input.connectionsChanged = true;
    }
    input.watchWake.notify_one();
}

void JackMidiInput::read (jack_nframes_t numFrames)
{
    // exchange clears the flag, so each request releases once, and before this cycle's events, so
    // a key pressed in this cycle stays held.
    if (releaseRequested.exchange (false))
        queue.releaseHeldNotes();

    void* buffer = jack.portGetBuffer (port, numFrames);
    const std::uint32_t count = jack.midiGetEventCount (buffer);

    for (std::uint32_t i = 0; i < count; ++i)
    {
        jack_midi_event_t event {};
        // An event that cannot be fetched is skipped.
        if (jack.midiEventGet (&event, buffer, i) == 0)
            queue.push (event.buffer, (int) event.size);
    }
}
