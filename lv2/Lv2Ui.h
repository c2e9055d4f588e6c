#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/ui/ui.h>

#include <memory>

#include "lv2/Lv2EventLoop.h"
#include "lv2/Lv2Plugin.h"

// The plug-in's window inside an LV2 host: the processor's own editor in
// the X11 window the host gives as parent, on the plug-in instance the host
// hands over (instance access).
//
// Every change the window makes to a parameter is written to its control
// port through the host (write_function), so that the host shows and
// records it; where the host offers touch notifications, a change gesture
// (a fader drag, a click) is announced as the control being grabbed and
// released. Values that reach the processor from the ports, on the audio
// thread, are not written back: the window shows them through its own poll.
class Lv2Ui : private juce::AudioProcessorListener
{
public:
    // Null when the host offers no parent window or no instance access, or
    // when the instance already has a window open.
    static Lv2Ui* create (LV2UI_Write_Function write, LV2UI_Controller controller,
                          LV2UI_Widget* widget, const LV2_Feature* const* features);
    ~Lv2Ui() override;

    // The host's idle call: runs the window's pending messages (timers,
    // repaints, mouse). Returns 0: the window stays open.
    int idle();

private:
    Lv2Ui (Lv2Plugin& plugin, LV2UI_Write_Function write, LV2UI_Controller controller,
           void* parentWindow, const LV2UI_Resize* resize, const LV2UI_Touch* touch);

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // Whether a change on the calling thread came from the window (or from
    // anything else on the message thread) rather than from a port.
    static bool changeIsTheWindows();
    void touch (int index, bool grabbed);

    // First: the host's thread is the message thread before the editor exists.
    lv2events::HostDrivenLoop loop;
    Lv2Plugin& plugin;
    const LV2UI_Write_Function write;
    const LV2UI_Controller controller;
    const LV2UI_Touch* const touchFeature;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE (Lv2Ui)
};
