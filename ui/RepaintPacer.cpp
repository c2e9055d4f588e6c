// The framework's X11 window system is declared only on request; painting a
// window as the framework's own repaint tick does needs it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/RepaintPacer.h"

#include "ui/RepaintTickTasks.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>

namespace
{
    // The framework hands its list of displays out read-only; their refresh
    // rates are what its windows' repaint timers follow. This is the one
    // place that writes to it.
    juce::Array<juce::Displays::Display>& displayList()
    {
        return const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays()).displays;
    }
}

std::unique_ptr<RepaintPacer> RepaintPacer::start()
{
    std::unique_ptr<RepaintPacer> pacer (new RepaintPacer());

    pacer->timerHandle = timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (pacer->timerHandle < 0)
        return nullptr;

    constexpr long period = 1000000000L / rateHz;
    itimerspec beat {};
    beat.it_interval.tv_nsec = period;
    beat.it_value.tv_nsec = period;
    if (timerfd_settime (pacer->timerHandle, 0, &beat, nullptr) != 0)
        return nullptr;   // the destructor closes the descriptor

    juce::LinuxEventLoop::registerFdCallback (pacer->timerHandle, [raw = pacer.get()] (int) { raw->tick(); });

    for (auto& display : displayList())
    {
        pacer->displayRates.push_back (display.verticalFrequencyHz);
        display.verticalFrequencyHz = (double) frameworkRateHz;
    }

    return pacer;
}

RepaintPacer::~RepaintPacer()
{
    if (timerHandle < 0)
        return;

    juce::LinuxEventLoop::unregisterFdCallback (timerHandle);
    close (timerHandle);

    // The list may have been read again from the system meanwhile; only a
    // rate this class set is put back.
    auto& displays = displayList();
    for (int i = 0; i < displays.size() && i < (int) displayRates.size(); ++i)
        if (displays.getReference (i).verticalFrequencyHz == std::optional<double> ((double) frameworkRateHz))
            displays.getReference (i).verticalFrequencyHz = displayRates[(size_t) i];
}

void RepaintPacer::tick()
{
    std::uint64_t expirations = 0;
    if (read (timerHandle, &expirations, sizeof (expirations)) != (ssize_t) sizeof (expirations))
        return;   // woken for nothing

    RepaintTickTasks::tickEverywhere();

    // As the framework's tick does: first take in the X server's word that
    // earlier pictures have been shown (until then a window is not painted
    // again), then paint what waits. A task may have closed a window, so
    // the windows are counted again each time.
    auto* windowSystem = juce::XWindowSystem::getInstance();
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
    {
        if (auto* peer = juce::ComponentPeer::getPeer (i))
        {
            windowSystem->processPendingPaintsForWindow ((::Window) peer->getNativeHandle());
            peer->performAnyPendingRepaintsNow();
        }
    }
}
