#pragma once

#include "core/JackLibrary.h"
#include "core/JackMidiQueue.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The MIDI half of the stand-alone application's JACK client: one input
// port, "midi_in", on a client it is given, so that keyboards routed through
// a JACK server (or PipeWire's JACK) play the instrument.
//
// While watching, the port is connected to every physical MIDI source: those
// there when watching starts and those that appear later (a keyboard plugged
// in), as the server announces them. A connection the player removes stays
// removed.
//
// JACK's process thread reads the port's events into the queue (read). When
// a source goes away (unplugged, or disconnected), the notes held on the
// port are released there: a note-off queued for each, as if the keys had
// come up. The port merges its sources, so all of its held notes are
// released, also those of another keyboard still connected.
//
// The server's notifications only wake a thread of this class, which does
// the connecting; nothing calls the server from inside its callbacks.
class JackMidiInput
{
public:
    // Registers the port on `client`, which is not active yet, and asks for
    // the notifications it needs; isValid says whether that worked.
    JackMidiInput (const JackLibrary& jack, jack_client_t* client, JackMidiQueue& queue);
    ~JackMidiInput();

    bool isValid() const { return valid; }

    // Once the client is active: connects the physical sources and watches
    // the server for new and lost ones until stopWatching.
    void startWatching();
    void stopWatching();

    // JACK's process thread: queues the events of this cycle.
    void read (jack_nframes_t numFrames);

    // While no process cycle runs (the client deactivated, or the server
    // gone): releases the notes held on the port.
    void releaseHeldNotes() { queue.releaseHeldNotes(); }

private:
    static void portRegistered (jack_port_id_t portId, int registered, void* self);
    static void portsConnected (jack_port_id_t, jack_port_id_t, int, void* self);

    void connectIfPhysicalSource (jack_port_id_t portId);
    void noteLostSources();
    void watch();

    const JackLibrary& jack;
    jack_client_t* const client;
    JackMidiQueue& queue;
    jack_port_t* port = nullptr;
    bool valid = false;
    std::atomic<bool> releaseRequested { false };

    // The watching thread and what the notifications hand it.
    std::thread watcher;
    std::mutex watchMutex;
    std::condition_variable watchWake;
    std::vector<jack_port_id_t> registeredPorts;  // guarded by watchMutex
    bool connectionsChanged = false;              // guarded by watchMutex
    bool stopRequested = false;                   // guarded by watchMutex
    std::vector<std::string> sources;             // the watching thread only: the port's connections

    JackMidiInput (const JackMidiInput&) = delete;
    JackMidiInput& operator= (const JackMidiInput&) = delete;
};
