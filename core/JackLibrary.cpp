/*
 * Loads libjack.so.0 on the first call to `get` and fills every function pointer from it by name.
 * If any one is missing, the handle is closed and `get` returns null for the rest of the process.
 * `takeNames` turns a name list allocated by the server into strings and gives the list back to
 * the server with jack_free.
 */
#include "core/JackLibrary.h"

#include <dlfcn.h>

namespace
{
    template <typename Function>
    bool find (void* handle, Function& function, const char* name)
    {
        // Sets `function` to null when the name is missing, and returns whether it was found.
        function = reinterpret_cast<Function> (dlsym (handle, name));
        return function != nullptr;
    }
}

const JackLibrary* JackLibrary::get()
{
    // A function-local static is initialised once, even when several threads call `get` first at
    // the same time.
    static const JackLibrary* const library = []() -> const JackLibrary*
    {
        // RTLD_LOCAL keeps libjack's symbols out of the global namespace; RTLD_LAZY resolves its
        // functions on first call.
        void* handle = dlopen ("libjack.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (handle == nullptr)
            return nullptr;

        // The pointers live in a static, and the handle is never closed after success, so they
        // stay valid for the whole process.
        static JackLibrary loaded;
        if (loaded.load (handle))
            return &loaded;

        dlclose (handle);
        return nullptr;
    }();
    return library;
}

bool JackLibrary::load (void* handle)
{
    // The && chain stops at the first missing name and leaves the later pointers null; `get` then
    // throws the whole object away.
    return find (handle, clientOpen, "jack_client_open") && find (handle, clientClose, "jack_client_close")
        && find (handle, activate, "jack_activate") && find (handle, deactivate, "jack_deactivate")
        && find (handle, getSampleRate, "jack_get_sample_rate") && find (handle, getBufferSize, "jack_get_buffer_size")
        && find (handle, portRegister, "jack_port_register") && find (handle, portName, "jack_port_name")
        && find (handle, portGetBuffer, "jack_port_get_buffer")
        && find (handle, portGetLatencyRange, "jack_port_get_latency_range")
        && find (handle, setProcessCallback, "jack_set_process_callback")
        && find (handle, setXRunCallback, "jack_set_xrun_callback")
        && find (handle, onInfoShutdown, "jack_on_info_shutdown")
        && find (handle, setPortRegistrationCallback, "jack_set_port_registration_callback")
        && find (handle, setPortConnectCallback, "jack_set_port_connect_callback")
        && find (handle, midiGetEventCount, "jack_midi_get_event_count")
        && find (handle, midiEventGet, "jack_midi_event_get") && find (handle, getPorts, "jack_get_ports")
        && find (handle, portById, "jack_port_by_id") && find (handle, portFlags, "jack_port_flags")
        && find (handle, portType, "jack_port_type") && find (handle, portConnectedTo, "jack_port_connected_to")
        && find (handle, portGetConnections, "jack_port_get_connections")
        && find (handle, connect, "jack_connect") && find (handle, free, "jack_free");
}

std::vector<std::string> JackLibrary::takeNames (const char** names) const
{
    std::vector<std::string> result;
    if (names != nullptr)
    {
        for (const char** name = names; *name != nullptr; ++name)
            result.emplace_back (*name);
        // Inside this member, `free` is the jack_free pointer, not the C library's free; a null
        // list gives an empty vector.
        free (names);
    }
    return result;
}
