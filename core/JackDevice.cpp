/*
 * Supplies a JUCE audio device type named "JACK", whose device is one JACK client with two audio
 * outputs and a MIDI input. `DeviceType` lists the server's other clients through a short-lived
 * scan client, and `createDevice` builds a `Device` that opens its client and registers its ports.
 * `open` activates the client and connects the outputs; after that, JACK's process thread calls
 * `process`, which fills or clears the port buffers, reads MIDI and calls the JUCE callback. The
 * message thread and the process thread share only the atomics `callback`, `running`, `inCycle`
 * and `serverGone`. The message thread waits on `inCycle` before taking away anything a cycle may
 * use. `replaceFrameworkType` puts this type in place of the framework's and reopens the same
 * set-up on it.
 */
#include "core/JackDevice.h"

#include "core/JackLibrary.h"
#include "core/JackMidiInput.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace
{
    constexpr int numOutputs = 2;

    // The part of a port's full name before the colon: its client's name.
    juce::String clientOf (const std::string& portName)
    {
        // For example, "system:playback_1" gives "system"; a name without a colon is returned
        // whole.
        return juce::String::fromUTF8 (portName.c_str()).upToFirstOccurrenceOf (":", false, false);
    }

    // One client: the audio outputs and the MIDI input, opened when the
    // device is made, active between open and close.
    //
    // Threads. The message thread opens, starts, stops and closes. JACK's
    // process thread reads the MIDI input into the queue and then calls the
    // audio callback; it takes no lock and never waits. Whoever stops the
    // callback or closes waits instead, until a cycle that may still use
    // what it takes away has ended (inCycle). The server's notice that it
    // has gone only posts a message to the message thread, which closes.
    class Device final : public juce::AudioIODevice, private juce::AsyncUpdater
    {
    public:
        // On any failure the constructor only sets `lastError`; if the client could not be opened,
        // `client` stays null, so `serverThere` is false and `open` fails.
        Device (const JackLibrary& jackToUse, const juce::String& outputName, const juce::String& inputName)
            : AudioIODevice (outputName.isNotEmpty() ? outputName : inputName, "JACK"),
              jack (jackToUse),
              destination (outputName),
              source (inputName)
        {
            jack_status_t status {};
            // JackNoStartServer means no server is started when none is running; the open then
            // just fails.
            client = jack.clientOpen (JucePlugin_Name, JackNoStartServer, &status);
            if (client == nullptr)
            {
                lastError = "The JACK server is not running";
                return;
            }

            for (int i = 0; i < numOutputs; ++i)
                outputs[(size_t) i] = jack.portRegister (client, ("out_" + std::to_string (i + 1)).c_str(),
                                                         JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            // The MIDI input feeds the queue that `JackMidiQueue::ofStandalone()` returns.
            midi = std::make_unique<JackMidiInput> (jack, client, JackMidiQueue::ofStandalone());

            const bool portsThere = outputs[0] != nullptr && outputs[1] != nullptr && midi->isValid();
            if (! portsThere
                || jack.setProcessCallback (client, &Device::processCallback, this) != 0
                || jack.setXRunCallback (client, &Device::xrunCallback, this) != 0)
            {
                lastError = "Cannot make the JACK client's ports";
                return;
            }
            jack.onInfoShutdown (client, &Device::serverGoneCallback, this);
        }

        ~Device() override
        {
            // `close` stops the callback and deactivates the client before the client itself is
            // closed.
            close();
            // Closing waits for JACK's threads, so no callback runs after it.
            if (client != nullptr)
                jack.clientClose (client);
            // The MIDI input is destroyed only after `clientClose`, so no process cycle can still
            // be reading it.
            midi.reset();
            // Drops any posted server-gone message, so `handleAsyncUpdate` never runs on a
            // destroyed device.
            cancelPendingUpdate();
        }

        juce::StringArray getOutputChannelNames() override { return { "out_1", "out_2" }; }
        juce::StringArray getInputChannelNames() override  { return {}; }

        // Only the server's current rate is offered, as a single value; the list is empty once the
        // server has gone.
        juce::Array<double> getAvailableSampleRates() override
        {
            if (! serverThere())
                return {};
            return { (double) jack.getSampleRate (client) };
        }

        juce::Array<int> getAvailableBufferSizes() override
        {
            if (! serverThere())
                return {};
            return { (int) jack.getBufferSize (client) };
        }

        int getDefaultBufferSize() override           { return getCurrentBufferSizeSamples(); }
        int getCurrentBufferSizeSamples() override    { return serverThere() ? (int) jack.getBufferSize (client) : 0; }
        double getCurrentSampleRate() override        { return serverThere() ? (double) jack.getSampleRate (client) : 0.0; }
        int getCurrentBitDepth() override             { return 32; }

        // The server's rate and period hold; those asked for are ignored.
        juce::String open (const juce::BigInteger&, const juce::BigInteger& outputChannels, double, int) override
        {
            // Opening an open device first closes it, so `open` can be called again with other
            // channels.
            close();
            if (! serverThere())
                return lastError = "The JACK server is not running";

            lastError.clear();
            // Only bits 0 and 1 are kept. For example, the outputs {1, 3} give the mask 0b10, so
            // only out_2 is active.
            activeOutputs = outputChannels.getBitRange (0, numOutputs);
            activeMask = activeOutputs.toInteger();
            // Set before activation, so the very first cycle already reads MIDI.
            running.store (true);
            if (jack.activate (client) != 0)
            {
                running.store (false);
                return lastError = "Cannot activate the JACK client";
            }
            deviceIsOpen = true;

            // Connecting needs an active client, so the outputs are connected only after
            // activation succeeds.
            connectOutputs();
            midi->startWatching();
            return {};
        }

        void close() override
        {
            // Stopping first also waits for a running cycle and tells the old callback
            // `audioDeviceStopped`.
            stop();
            if (! deviceIsOpen)
                return;

            // The order matters: stop watching, stop cycles from reading MIDI, wait for a cycle in
            // progress, and only then touch the queue. A server that has gone is not deactivated.
            midi->stopWatching();
            running.store (false);
            waitForCycleToEnd();
            if (! serverGone.load())
                jack.deactivate (client);

            // No cycle writes into the queue any more: this thread may.
            midi->releaseHeldNotes();
            deviceIsOpen = false;
        }

        void start (juce::AudioIODeviceCallback* newCallback) override
        {
            if (! deviceIsOpen || newCallback == callback.load())
                return;

            // The new callback is prepared before the process thread can see it.
            if (newCallback != nullptr)
                newCallback->audioDeviceAboutToStart (this);

            // After the swap, the wait makes sure no cycle still holds the old callback before it
            // hears `audioDeviceStopped`.
            auto* oldCallback = callback.exchange (newCallback);
            waitForCycleToEnd();

            if (oldCallback != nullptr)
                oldCallback->audioDeviceStopped();
        }

        void stop() override                { start (nullptr); }
        bool isOpen() override              { return deviceIsOpen; }
        bool isPlaying() override           { return callback.load() != nullptr; }
        juce::String getLastError() override { return lastError; }
        int getXRunCount() const noexcept override { return xruns.load (std::memory_order_relaxed); }

        juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
        juce::BigInteger getActiveInputChannels() const override  { return {}; }

        int getOutputLatencyInSamples() override
        {
            if (! serverThere())
                return 0;

            jack_nframes_t latency = 0;
            for (auto* port : outputs)
            {
                jack_latency_range_t range {};
                // For example, playback ranges with maxima 256 and 512 report 512.
                jack.portGetLatencyRange (port, JackPlaybackLatency, &range);
                latency = std::max (latency, range.max);
            }
            return (int) latency;
        }

        int getInputLatencyInSamples() override { return 0; }

        // These are the names `createDevice` got; `getIndexOfDevice` finds the device by them, and
        // `connectOutputs` connects to `destination`.
        const juce::String destination, source;

    private:
        bool serverThere() const { return client != nullptr && ! serverGone.load(); }

        // Each output to the destination's playback port of the same number,
        // as the framework's device connects them.
        void connectOutputs()
        {
            // `index` counts the destination's input ports in the order the server lists them. The
            // nth port gets out_(n+1) when that output is active: with mask 0b10, out_2 goes to
            // the second port and the first port gets nothing. Ports after the second are counted
            // but left unconnected, and a failed connect is ignored.
            int index = 0;
            for (const auto& name : jack.ports (client, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput))
            {
                if (clientOf (name) != destination)
                    continue;
                if (index < numOutputs && (activeMask >> index & 1) != 0)
                    jack.connect (client, jack.portName (outputs[(size_t) index]), name.c_str());
                ++index;
            }
        }

        // Until a process cycle that has started has ended; one takes a
        // period at most.
        void waitForCycleToEnd() const
        {
            // Polls every millisecond instead of blocking, so the process thread never has to
            // signal anything.
            while (inCycle.load())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        static int processCallback (jack_nframes_t numFrames, void* self)
        {
            static_cast<Device*> (self)->process ((int) numFrames);
            // Returning 0 tells JACK to keep the client running.
            return 0;
        }

        void process (int numFrames)
        {
            // Set before the callback pointer is read, so a waiting message thread cannot miss
            // this cycle.
            inCycle.store (true);

            // Every port buffer is fetched each period. Inactive ones are zeroed, and active ones
            // are packed in port order, so with mask 0b10, active[0] is out_2 and numActive is 1.
            std::array<float*, numOutputs> active {};
            int numActive = 0;
            for (int i = 0; i < numOutputs; ++i)
            {
                auto* buffer = static_cast<float*> (jack.portGetBuffer (outputs[(size_t) i], (jack_nframes_t) numFrames));
                if ((activeMask >> i & 1) != 0)
                    active[(size_t) numActive++] = buffer;
                else
                    juce::FloatVectorOperations::clear (buffer, numFrames);
            }

            // The MIDI of this period first, so that its notes sound in it.
            const bool live = running.load();
            // `running` is read once per cycle, so MIDI reading and the callback agree within that
            // cycle.
            auto* audio = live ? callback.load() : nullptr;
            if (live)
                midi->read ((jack_nframes_t) numFrames);

            if (audio != nullptr)
            {
                // An array holding one null pointer is passed with a count of 0, so the callback
                // gets no inputs.
                static const float* const noInputs[1] = { nullptr };
                audio->audioDeviceIOCallbackWithContext (noInputs, 0, active.data(), numActive, numFrames, {});
            }
            else
            {
                // Without a callback, the active outputs are cleared so the server plays silence.
                for (int i = 0; i < numActive; ++i)
                    juce::FloatVectorOperations::clear (active[(size_t) i], numFrames);
            }

            // Cleared last, after the callback has returned; the message thread's waits end here.
            inCycle.store (false);
        }

        static int xrunCallback (void* self)
        {
            static_cast<Device*> (self)->xruns.fetch_add (1, std::memory_order_relaxed);
            return 0;
        }

        // Runs on a JACK thread, so it only sets the flag and posts a message; the message thread
        // does the closing.
        static void serverGoneCallback (jack_status_t, const char*, void* self)
        {
            auto& device = *static_cast<Device*> (self);
            device.serverGone.store (true);
            device.triggerAsyncUpdate();
        }

        void handleAsyncUpdate() override
        {
            // Because `serverGone` is set, `close` skips `deactivate`. `lastError` is set after
            // `close`, so the message stays.
            if (serverGone.load() && deviceIsOpen)
            {
                close();
                lastError = "The JACK server has stopped";
            }
        }

        const JackLibrary& jack;
        jack_client_t* client = nullptr;
        std::array<jack_port_t*, numOutputs> outputs {};
        std::unique_ptr<JackMidiInput> midi;
        juce::BigInteger activeOutputs;
        // Kept next to `activeOutputs` as a plain int, because the process thread reads it every
        // cycle.
        int activeMask = 0;               // the same as bits; written only while no cycle runs
        bool deviceIsOpen = false;
        juce::String lastError;

        std::atomic<juce::AudioIODeviceCallback*> callback { nullptr };
        std::atomic<bool> running { false };   // whether cycles read MIDI and call back
        std::atomic<bool> inCycle { false };
        std::atomic<bool> serverGone { false };
        std::atomic<int> xruns { 0 };

        JUCE_DECLARE_NON_COPYABLE (Device)
    };

    // The devices are the server's other clients, by name, as the
    // framework's type lists them: those with audio inputs as outputs to
    // play into, those with audio outputs as inputs.
    class DeviceType final : public juce::AudioIODeviceType
    {
    public:
        DeviceType() : AudioIODeviceType ("JACK") {}

        // Opens a temporary client named "<name> scan" only for this listing. Without libjack or a
        // running server, both lists stay empty, but the device type still counts as scanned.
        void scanForDevices() override
        {
            scanned = true;
            inputNames.clear();
            outputNames.clear();

            const auto* jack = JackLibrary::get();
            if (jack == nullptr)
                return;

            jack_status_t status {};
            auto* client = jack->clientOpen (JucePlugin_Name " scan", JackNoStartServer, &status);
            if (client == nullptr)
                return;

            // Adds each port's owning client once, skipping this program's own client.
            const auto addClients = [&] (juce::StringArray& names, unsigned long flags)
            {
                for (const auto& port : jack->ports (client, JACK_DEFAULT_AUDIO_TYPE, flags))
                    if (clientOf (port) != JucePlugin_Name)
                        names.addIfNotAlreadyThere (clientOf (port));
            };
            // Clients with audio input ports are the outputs to play into; those with audio output
            // ports are the inputs.
            addClients (outputNames, JackPortIsInput);
            addClients (inputNames, JackPortIsOutput);
            jack->clientClose (client);
        }

        juce::StringArray getDeviceNames (bool wantInputNames) const override
        {
            // The names come from the last scan, so `scanForDevices` must have run before this.
            jassert (scanned);
            return wantInputNames ? inputNames : outputNames;
        }

        int getDefaultDeviceIndex (bool) const override { return 0; }
        bool hasSeparateInputsAndOutputs() const override { return true; }

        int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
        {
            if (auto* ours = dynamic_cast<Device*> (device))
                return asInput ? inputNames.indexOf (ours->source) : outputNames.indexOf (ours->destination);
            return -1;
        }

        juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
        {
            const auto* jack = JackLibrary::get();
            // At least one of the names must come from the last scan; otherwise no device is made.
            // The caller owns the device that is returned.
            if (jack == nullptr || (! outputNames.contains (outputName) && ! inputNames.contains (inputName)))
                return nullptr;
            return new Device (*jack, outputName, inputName);
        }

    private:
        juce::StringArray inputNames, outputNames;
        bool scanned = false;

        JUCE_DECLARE_NON_COPYABLE (DeviceType)
    };
}

void JackDevice::replaceFrameworkType (juce::AudioDeviceManager& devices)
{
    juce::AudioIODeviceType* frameworkType = nullptr;
    for (auto* type : devices.getAvailableDeviceTypes())
        if (type->getTypeName() == "JACK" && dynamic_cast<DeviceType*> (type) == nullptr)
            frameworkType = type;
    if (frameworkType == nullptr)
        return;

    // The framework's client goes before the project's takes its name.
    const bool wasOpen = devices.getCurrentDeviceTypeObject() == frameworkType && devices.getCurrentAudioDevice() != nullptr;
    const auto setup = devices.getAudioDeviceSetup();
    // A state exists when a device was saved or picked by default, and then the reopened device is
    // treated as chosen.
    const bool chosen = devices.createStateXml() != nullptr;   // saved, or picked by default
    if (wasOpen)
        devices.closeAudioDevice();

    devices.removeAudioDeviceType (frameworkType);
    auto type = std::make_unique<DeviceType>();
    // Scanned at once, because `getDeviceNames` asserts that a scan has happened.
    type->scanForDevices();
    devices.addAudioDeviceType (std::move (type));

    if (wasOpen)
    {
        const auto error = devices.setAudioDeviceSetup (setup, chosen);
        if (error.isNotEmpty())
            std::fprintf (stderr, "JACK: %s\n", error.toRawUTF8());
    }
}

bool JackDevice::isPlayingThrough (juce::AudioDeviceManager& devices)
{
    // False for a device of another type, and for one that is no longer open.
    auto* device = dynamic_cast<Device*> (devices.getCurrentAudioDevice());
    return device != nullptr && device->isOpen();
}
