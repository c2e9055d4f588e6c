#include "core/JackMidiInput.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>

// The few libjack functions used here, looked up at run time so that neither
// the application nor the plug-ins need libjack to start.
struct JackMidiInput::Library
{
    void* handle = nullptr;

    decltype (&::jack_client_open) clientOpen = nullptr;
    decltype (&::jack_client_close) clientClose = nullptr;
    decltype (&::jack_port_register) portRegister = nullptr;
    decltype (&::jack_port_name) portName = nullptr;
    decltype (&::jack_set_process_callback) setProcessCallback = nullptr;
    decltype (&::jack_set_port_registration_callback) setPortRegistrationCallback = nullptr;
    decltype (&::jack_set_port_connect_callback) setPortConnectCallback = nullptr;
    decltype (&::jack_activate) activate = nullptr;
    decltype (&::jack_port_get_buffer) portGetBuffer = nullptr;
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

    bool load()
    {
        handle = dlopen ("libjack.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (handle == nullptr)
            return false;

        return find (clientOpen, "jack_client_open") && find (clientClose, "jack_client_close")
            && find (portRegister, "jack_port_register") && find (portName, "jack_port_name")
            && find (setProcessCallback, "jack_set_process_callback")
            && find (setPortRegistrationCallback, "jack_set_port_registration_callback")
            && find (setPortConnectCallback, "jack_set_port_connect_callback") && find (activate, "jack_activate")
            && find (portGetBuffer, "jack_port_get_buffer") && find (midiGetEventCount, "jack_midi_get_event_count")
            && find (midiEventGet, "jack_midi_event_get") && find (getPorts, "jack_get_ports")
            && find (portById, "jack_port_by_id") && find (portFlags, "jack_port_flags")
            && find (portType, "jack_port_type") && find (portConnectedTo, "jack_port_connected_to")
            && find (portGetConnections, "jack_port_get_connections")
            && find (connect, "jack_connect") && find (free, "jack_free");
    }

    // A list of port names that the server allocated, as strings.
    std::vector<std::string> takeNames (const char** names) const
    {
        std::vector<std::string> result;
        if (names != nullptr)
        {
            for (const char** name = names; *name != nullptr; ++name)
                result.emplace_back (*name);
            free (names);
        }
        return result;
    }

    ~Library()
    {
        if (handle != nullptr)
            dlclose (handle);
    }

private:
    template <typename Function>
    bool find (Function& function, const char* name)
    {
        function = reinterpret_cast<Function> (dlsym (handle, name));
        return function != nullptr;
    }
};

std::unique_ptr<JackMidiInput> JackMidiInput::open (const char* clientName)
{
    std::unique_ptr<JackMidiInput> input (new JackMidiInput());
    input->library = std::make_unique<Library>();
    auto& jack = *input->library;

    if (! jack.load())
        return nullptr;

    jack_status_t status {};
    auto* client = jack.clientOpen (clientName, JackNoStartServer, &status);
    if (client == nullptr)
        return nullptr;

    input->client = client;
    auto* port = jack.portRegister (client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput | JackPortIsTerminal, 0);
    input->port = port;

    if (port == nullptr
        || jack.setProcessCallback (client, &JackMidiInput::processCallback, input.get()) != 0
        || jack.setPortRegistrationCallback (client, &JackMidiInput::portRegistered, input.get()) != 0
        || jack.setPortConnectCallback (client, &JackMidiInput::portsConnected, input.get()) != 0
        || jack.activate (client) != 0)
        return nullptr;   // the destructor closes the client

    // Every keyboard the server knows plays the instrument, as a musician
    // would expect on starting it; keyboards that appear later are connected
    // by the watching thread.
    input->connectPhysicalSources();
    input->sources = jack.takeNames (jack.portGetConnections (static_cast<jack_port_t*> (port)));
    input->watcher = std::thread ([raw = input.get()] { raw->watch(); });

    return input;
}

JackMidiInput::~JackMidiInput()
{
    {
        const std::lock_guard<std::mutex> lock (watchMutex);
        stopWatching = true;
    }
    watchWake.notify_all();
    if (watcher.joinable())
        watcher.join();

    // Closing waits for a running callback to return.
    if (client != nullptr)
        library->clientClose (static_cast<jack_client_t*> (client));
}

void JackMidiInput::connectPhysicalSources()
{
    auto& jack = *library;
    const auto names = jack.takeNames (jack.getPorts (static_cast<jack_client_t*> (client), nullptr,
                                                      JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput | JackPortIsPhysical));
    for (const auto& name : names)
        jack.connect (static_cast<jack_client_t*> (client), name.c_str(), jack.portName (static_cast<jack_port_t*> (port)));
}

// Only a port that has just appeared is connected here: a source that the
// player disconnected stays disconnected.
void JackMidiInput::connectIfPhysicalSource (std::uint32_t portId)
{
    auto& jack = *library;
    auto* source = jack.portById (static_cast<jack_client_t*> (client), portId);
    if (source == nullptr)
        return;

    const int flags = jack.portFlags (source);
    const char* type = jack.portType (source);
    if ((flags & JackPortIsOutput) == 0 || (flags & JackPortIsPhysical) == 0
        || type == nullptr || std::strcmp (type, JACK_DEFAULT_MIDI_TYPE) != 0)
        return;

    const std::string name = jack.portName (source);
    auto* input = static_cast<jack_port_t*> (port);
    if (! jack.portConnectedTo (input, name.c_str()))
        jack.connect (static_cast<jack_client_t*> (client), name.c_str(), jack.portName (input));
}

void JackMidiInput::noteLostSources()
{
    auto now = library->takeNames (library->portGetConnections (static_cast<jack_port_t*> (port)));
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
        watchWake.wait (lock, [this] { return stopWatching || connectionsChanged || ! registeredPorts.empty(); });
        if (stopWatching)
            return;

        const auto appeared = std::move (registeredPorts);
        registeredPorts.clear();
        connectionsChanged = false;
        lock.unlock();

        for (auto portId : appeared)
            connectIfPhysicalSource (portId);
        noteLostSources();

        lock.lock();
    }
}

void JackMidiInput::portRegistered (std::uint32_t portId, int registered, void* self)
{
    auto& input = *static_cast<JackMidiInput*> (self);
    {
        const std::lock_guard<std::mutex> lock (input.watchMutex);
        if (registered != 0)
            input.registeredPorts.push_back (portId);
        else
            input.connectionsChanged = true;
    }
    input.watchWake.notify_one();
}

void JackMidiInput::portsConnected (std::uint32_t, std::uint32_t, int, void* self)
{
    auto& input = *static_cast<JackMidiInput*> (self);
    {
        const std::lock_guard<std::mutex> lock (input.watchMutex);
        input.connectionsChanged = true;
    }
    input.watchWake.notify_one();
}

int JackMidiInput::processCallback (std::uint32_t numFrames, void* self)
{
    auto& input = *static_cast<JackMidiInput*> (self);

    if (input.releaseRequested.exchange (false))
        input.held.releaseAll ([&input] (int channel, int note)
        {
            const std::uint8_t noteOff[3] = { (std::uint8_t) (0x80 | channel), (std::uint8_t) note, 64 };
            input.enqueue (noteOff, 3);
        });

    auto& jack = *input.library;
    void* buffer = jack.portGetBuffer (static_cast<jack_port_t*> (input.port), numFrames);
    const std::uint32_t count = jack.midiGetEventCount (buffer);

    for (std::uint32_t i = 0; i < count; ++i)
    {
        jack_midi_event_t event {};
        if (jack.midiEventGet (&event, buffer, i) == 0)
            input.push (event.buffer, (int) event.size);
    }
    return 0;
}

void JackMidiInput::push (const std::uint8_t* bytes, int size)
{
    if (enqueue (bytes, size))
        held.update (bytes, size);
}

bool JackMidiInput::enqueue (const std::uint8_t* bytes, int size)
{
    if (size <= 0 || size > 3 || bytes[0] == 0xf0)
        return false;

    const auto scope = fifo.write (1);
    if (scope.blockSize1 + scope.blockSize2 == 0)
        return false;   // full

    auto& slot = queue[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    for (int i = 0; i < size; ++i)
        slot.bytes[i] = bytes[i];
    slot.size = (std::uint8_t) size;
    return true;
}
