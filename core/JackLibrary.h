#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>

#include <string>
#include <vector>

// The libjack functions the stand-alone application uses, looked up at run
// time, so that nothing needs libjack to start: without it the application
// plays from ALSA. Loaded once for the process and kept.
struct JackLibrary
{
    // Null when there is no libjack, or one without these functions.
    static const JackLibrary* get();

    decltype (&::jack_client_open) clientOpen = nullptr;
    decltype (&::jack_client_close) clientClose = nullptr;
    decltype (&::jack_activate) activate = nullptr;
    decltype (&::jack_deactivate) deactivate = nullptr;
    decltype (&::jack_get_sample_rate) getSampleRate = nullptr;
    decltype (&::jack_get_buffer_size) getBufferSize = nullptr;
    decltype (&::jack_port_register) portRegister = nullptr;
    decltype (&::jack_port_name) portName = nullptr;
    decltype (&::jack_port_get_buffer) portGetBuffer = nullptr;
    decltype (&::jack_port_get_latency_range) portGetLatencyRange = nullptr;
    decltype (&::jack_set_process_callback) setProcessCallback = nullptr;
    decltype (&::jack_set_xrun_callback) setXRunCallback = nullptr;
    decltype (&::jack_on_info_shutdown) onInfoShutdown = nullptr;
    decltype (&::jack_set_port_registration_callback) setPortRegistrationCallback = nullptr;
    decltype (&::jack_set_port_connect_callback) setPortConnectCallback = nullptr;
    decltype (&::jack_midi_get_event_count) midiGetEventCount = nullptr;
    decltype (&::jack_midi_event_get) midiEventGet = nullptr;
    decltype (&::jack_get_ports) getPorts = nullptr;
    decltype (&::jack_port_by_id) portById = nullptr;
    decltype (&::jack_port_flags) portFlags = nullptr;
    decltype (&::jack_port_type) portType = nullptr;
    decltype (&::jack_port_connected_to) portConnectedTo = nullptr;
    decltype (&::jack_port_get_connections) portGetConnections = nullptr;
    decltype (&::jack_connect) connect = nullptr;
    decltype (&::jack_free) free = nullptr;

    // A list of port names that the server allocated, as strings.
    std::vector<std::string> takeNames (const char** names) const;

    // The names of the ports that match, as jack_get_ports takes them.
    std::vector<std::string> ports (jack_client_t* client, const char* type, unsigned long flags) const
    {
        return takeNames (getPorts (client, nullptr, type, flags));
    }

private:
    bool load (void* handle);
};
