#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// The stand-alone application on a JACK server (or PipeWire's JACK) plays
// and listens through one client of its own, "VorsanTembrolin": audio
// outputs "out_1" and "out_2", connected to the chosen device's playback
// ports (the physical ones, "system", by default), and a MIDI input
// "midi_in" (JackMidiInput) that feeds JackMidiQueue::ofStandalone(). The
// framework's JACK device carries no MIDI; a second client for it would cost
// a thread woken every period.
//
// Its device type is called "JACK", as the framework's is, so saved
// settings keep working. libjack is loaded at run time: without it, or
// without a running server, the type lists no devices.
//
// When the server goes away, the device stops: the device manager hears of
// it as from any device that stops (its callback's audioDeviceStopped), and
// the notes held on the MIDI input are released.
namespace JackDevice
{
    // Puts the project's type in place of the framework's "JACK" type in
    // `devices`; when a device of the framework's type is open, the same
    // set-up is opened again on the project's type.
    void replaceFrameworkType (juce::AudioDeviceManager& devices);

    // Whether `devices` plays through the project's JACK device now (and so
    // takes keyboards through its MIDI input). Message thread.
    bool isPlayingThrough (juce::AudioDeviceManager& devices);
}
