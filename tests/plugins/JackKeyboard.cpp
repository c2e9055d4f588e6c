// jack-keyboard NAME NOTE: a MIDI keyboard plugged into a JACK server while
// the instrument runs. It opens a client NAME whose one port, "out", is a
// physical MIDI source (as a hardware keyboard's port is), and presses NOTE
// a quarter of a second after something connects to it, holding it down.
// SIGTERM or SIGINT ends it without releasing the key: the keyboard pulled
// out while a key is down. Prints "pressed" once the note has gone out.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
    jack_port_t* port = nullptr;
    int note = 69;
    std::atomic<int> connectedFrames { 0 };
    std::atomic<bool> pressed { false };
    volatile std::sig_atomic_t stop = 0;
    jack_nframes_t rate = 48000;

    int process (jack_nframes_t frames, void*)
    {
        void* buffer = jack_port_get_buffer (port, frames);
        jack_midi_clear_buffer (buffer);

        if (jack_port_connected (port) <= 0 || pressed)
            return 0;

        // A moment after the connection, so that the other side is listening.
        if ((connectedFrames += (int) frames) >= (int) rate / 4)
        {
            const jack_midi_data_t noteOn[3] = { 0x90, (jack_midi_data_t) note, 100 };
            if (jack_midi_event_write (buffer, 0, noteOn, 3) == 0)
                pressed = true;
        }
        return 0;
    }

    void onSignal (int) { stop = 1; }
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: jack-keyboard NAME NOTE\n");
        return 2;
    }
    note = std::atoi (argv[2]) & 0x7f;

    jack_client_t* client = jack_client_open (argv[1], JackNoStartServer, nullptr);
    if (client == nullptr)
    {
        std::fprintf (stderr, "jack-keyboard: no JACK server\n");
        return 1;
    }
    rate = jack_get_sample_rate (client);
    port = jack_port_register (client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput | JackPortIsPhysical | JackPortIsTerminal, 0);
    if (port == nullptr || jack_set_process_callback (client, process, nullptr) != 0 || jack_activate (client) != 0)
    {
        std::fprintf (stderr, "jack-keyboard: cannot register its port\n");
        jack_client_close (client);
        return 1;
    }

    std::signal (SIGTERM, onSignal);
    std::signal (SIGINT, onSignal);
    bool said = false;
    while (stop == 0)
    {
        if (pressed && ! said)
        {
            std::printf ("pressed\n");
            std::fflush (stdout);
            said = true;
        }
        usleep (10000);
    }

    jack_client_close (client);
    return 0;
}
