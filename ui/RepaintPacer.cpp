// The framework's X11 window system is declared only on request; painting a
// window as the framework's own repaint tick does needs it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/RepaintPacer.h"

#include "ui/RepaintTickTasks.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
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

    double nowMilliseconds() { return juce::Time::getMillisecondCounterHiRes(); }
}

// Installed as a window's cached image, it sees every repaint asked for in
// that window (a child's request travels up to it) and passes each one on
// unchanged. A window's own painting never goes through a cached image, so
// painting is exactly as without it. It outlives the pacer harmlessly.
class RepaintPacer::WindowWatch : public juce::CachedComponentImage
{
public:
    explicit WindowWatch (juce::Component& window) : owner (window) {}

    void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }
    bool invalidateAll() override { return told(); }
    bool invalidate (const juce::Rectangle<int>&) override { return told(); }
    void releaseResources() override {}

private:
    static bool told()
    {
        if (auto* pacer = running())
            pacer->repaintAskedFor();
        return true;
    }

    juce::Component& owner;
};

RepaintPacer*& RepaintPacer::running()
{
    static RepaintPacer* pacer = nullptr;
    return pacer;
}

std::unique_ptr<RepaintPacer> RepaintPacer::start()
{
    std::unique_ptr<RepaintPacer> pacer (new RepaintPacer());

    pacer->timerHandle = timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (pacer->timerHandle < 0)
        return nullptr;

    pacer->lastBeat = pacer->lastAsked = nowMilliseconds();
    if (! pacer->setPace (true, 1000.0 / rateHz))
        return nullptr;   // the destructor closes the descriptor

    juce::LinuxEventLoop::registerFdCallback (pacer->timerHandle, [raw = pacer.get()] (int) { raw->tick(); });

    for (auto& display : displayList())
    {
        pacer->displayRates.push_back (display.verticalFrequencyHz);
        display.verticalFrequencyHz = (double) frameworkRateHz;
    }

    running() = pacer.get();
    RepaintTickTasks::setPacedByApplication (true);
    return pacer;
}

RepaintPacer::~RepaintPacer()
{
    if (running() == this)
    {
        running() = nullptr;
        RepaintTickTasks::setPacedByApplication (false);
    }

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

bool RepaintPacer::setPace (bool beBrisk, double firstBeatMilliseconds)
{
    const auto nanoseconds = [] (double milliseconds)
    {
        const auto total = (std::int64_t) (milliseconds * 1.0e6);
        timespec t {};
        t.tv_sec = (time_t) (total / 1000000000);
        t.tv_nsec = (long) (total % 1000000000);
        return t;
    };

    itimerspec beat {};
    beat.it_interval = nanoseconds (1000.0 / (beBrisk ? rateHz : restingRateHz));
    beat.it_value = nanoseconds (std::max (firstBeatMilliseconds, 0.05));   // zero would stop it
    if (timerfd_settime (timerHandle, 0, &beat, nullptr) != 0)
        return false;

    brisk = beBrisk;
    return true;
}

void RepaintPacer::repaintAskedFor()
{
    // What the beat's own tasks and painting ask for is painted in that beat.
    if (ticking)
        return;

    lastAsked = nowMilliseconds();

    // Resting: the next beat comes one brisk period after the last one, or
    // at once if that has passed.
    if (! brisk)
        setPace (true, lastBeat + 1000.0 / rateHz - lastAsked);
}

void RepaintPacer::watchWindows()
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* peer = juce::ComponentPeer::getPeer (i))
            if (auto& window = peer->getComponent(); window.getCachedComponentImage() == nullptr)
                window.setCachedComponentImage (new WindowWatch (window));
}

void RepaintPacer::tick()
{
    std::uint64_t expirations = 0;
    if (read (timerHandle, &expirations, sizeof (expirations)) != (ssize_t) sizeof (expirations))
        return;   // woken for nothing

    lastBeat = nowMilliseconds();
    ticking = true;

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

    // A window opened since the last beat is watched from now on.
    watchWindows();
    ticking = false;

    if (RepaintTickTasks::takeBriskTicksRequest())
        lastAsked = lastBeat;

    const bool beBrisk = lastBeat - lastAsked < (double) briskHoldMilliseconds;
    if (beBrisk != brisk)
        setPace (beBrisk, 1000.0 / (beBrisk ? rateHz : restingRateHz));
}
