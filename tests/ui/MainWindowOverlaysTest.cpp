// The main window's overlays and help commands without a display: what the
// header strip, the front panel and the edit panel ask for reaches the
// browser, the news strip, the about screen and the parameters; the licence
// shows on the first start only. Fade-ins animate the overlay's opacity here
// too; fade-outs hide at once.

#include "PanelTestSupport.h"
#include "ui/MainWindow.h"
#include "../info/LoopbackServer.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace
{
    using infotest::Record;

    // Builds a loopback address on LoopbackServer::refusedPort(). It is the default for both news
    // addresses in open(); tests that want news pass a running LoopbackServer's newsAddress()
    // instead.
    std::string refusedAddress()
    {
        return newstest::LoopbackServer::addressFor (newstest::LoopbackServer::refusedPort());
    }

    // Each test builds its own window by calling open(). window stays null until then, so
    // browser() and shownOverlays() are only usable after open().
    struct Overlays : testing::Test
    {
        // A window whose news strip asks these servers (by default, ports
        // where nobody listens).
        void open (const std::string& brand = refusedAddress(), const std::string& maker = refusedAddress())
        {
            // The new window is built before the assignment destroys any previous one. Tests that
            // need the old window gone first, such as the licence test reading the saved record,
            // call window.reset() before open().
            window = std::make_unique<MainWindow> (processor, juce::String (brand), juce::String (maker));
            window->setVisible (true);
        }

        SimpleHtmlBrowser& browser() { return *window->htmlBrowser; }

        // Everything that a help command or a request could have shown.
        juce::StringArray shownOverlays() const
        {
            // Names are added in this fixed order whatever order the overlays were opened in.
            // Tests therefore compare against a StringArray in this order, for example {browser,
            // about, edit, news} after edit, about and manual were requested.
            juce::StringArray shown;
            if (window->htmlBrowser->isVisible()) shown.add ("browser");
            if (window->aboutScreen.isVisible())  shown.add ("about");
            if (window->editPanel->isVisible())   shown.add ("edit");
            if (window->innerDialog.isVisible())  shown.add ("dialog");
            if (window->newsFeed->newsView->isVisible()) shown.add ("news");
            // A news request still in flight counts as well. An empty result therefore also means
            // no check thread is running, not only that nothing is visible.
            if (window->newsFeed->isThreadRunning())     shown.add ("news check");
            return shown;
        }

        VorsanTembrolinAudioProcessor processor;
        // dataFolder is initialised from processor. Members are built in declaration order, so
        // processor must stay declared above it.
        uitest::ScratchDataFolder dataFolder { processor };
        // Declared last, so it is destroyed first. The window goes before the data folder and the
        // processor it was built on.
        std::unique_ptr<MainWindow> window;
    };
}

TEST_F (Overlays, HelpCommandsOpenTheirDocumentFromItsTopWithoutHistory)
{
    open();
    struct Case { int command; const char* document; };
    // Command 2 opens the manual and 0 the licence. Asking for the manual again after the licence
    // checks that the history is replaced, not appended: after the third step it holds exactly
    // {manual.htm}.
    const Case cases[] = { { 2, "manual.htm" }, { 0, "eula.htm" }, { 2, "manual.htm" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.command);
        // Each command runs after the caret is moved away. A caret position of 0 afterwards
        // therefore proves the document was reloaded from its top, not just left open.
        browser().view->editor->moveCaretToEnd (false);   // as if read to the end

        window->topSection->onHelpCommand (c.command);

        EXPECT_EQ (browser().history, juce::StringArray (c.document));
        // With a single history entry, the browser offers no way back.
        EXPECT_FALSE (browser().backButton->isVisible());
        EXPECT_EQ (browser().view->editor->getText(), infotest::documentText (c.document));
        EXPECT_EQ (browser().view->editor->getCaretPosition(), 0);
        EXPECT_EQ (shownOverlays(), juce::StringArray ("browser"));
    }
}

TEST_F (Overlays, CheckForNewsAsksBothServersAndShowsTheirNews)
{
    // The two servers return different bodies, so the joined text shows both the order in which
    // the news is shown and that both servers were asked.
    newstest::LoopbackServer brand ({ 200, "brand news" });
    newstest::LoopbackServer maker ({ 200, "maker news" });
    open (brand.newsAddress(), maker.newsAddress());
    // open() alone must start no request thread and show no news strip.
    ASSERT_TRUE (shownOverlays().isEmpty()) << "no check on an ordinary start";

    window->topSection->onHelpCommand (1);

    // Pumps the message loop for at most 5000 ms while the background check runs.
    ASSERT_TRUE (uitest::runMessageLoopUntil ([&] { return window->newsFeed->newsView->isVisible(); }, 5000));
    // The brand's news comes first, then the maker's, joined by a newline.
    EXPECT_EQ (window->newsFeed->newsView->editor->getText(), "brand news\nmaker news");
    ASSERT_EQ (maker.requests().size(), 1u);
    // The maker's server hears which system asks, from the processor.
    ASSERT_TRUE (VorsanTembrolinAudioProcessor::makeSystemQuery().startsWith ("&osnm="));
    EXPECT_NE (maker.requests()[0].find ("osnm="), std::string::npos) << maker.requests()[0];
    // Only the maker's request carries the system query; the brand's request has no such key.
    EXPECT_EQ (brand.requests()[0].find ("osnm="), std::string::npos) << brand.requests()[0];
}

TEST_F (Overlays, OtherHelpCommandsDoNothing)
{
    newstest::LoopbackServer brand ({ 200, "news" });
    // Both addresses point at one server, so a request from either side would appear in
    // brand.requests().
    open (brand.newsAddress(), brand.newsAddress());

    // Only 0, 1 and 2 are mapped in the tests above. The neighbours 3 and 4, a large value,
    // negatives and the int extremes must all be ignored.
    for (int command : { 3, 4, 99, -1, -2, INT_MIN, INT_MAX })
    {
        window->topSection->onHelpCommand (command);
        EXPECT_TRUE (shownOverlays().isEmpty()) << command << ": " << shownOverlays().joinIntoString (", ");
    }

    // Runs the loop for 100 ms so that any request started asynchronously would have reached the
    // server before the check.
    uitest::runMessageLoop (100);
    EXPECT_TRUE (brand.requests().empty());
    // An empty history shows that no document was even loaded into the hidden browser.
    EXPECT_TRUE (browser().history.isEmpty());
}

TEST_F (Overlays, TheLicenceShowsOnTheFirstStartOnly)
{
    // With no saved record, the next open() counts as the first start.
    dataFolder.record().deleteFile();

    open();
    EXPECT_EQ (shownOverlays(), juce::StringArray ("browser"));
    EXPECT_EQ (browser().history, juce::StringArray ("eula.htm"));
    EXPECT_EQ (browser().view->editor->getText(), infotest::documentText ("eula.htm"));
    EXPECT_EQ (window->newsFeed->eulaShown, 1);
    // The record is read only after the window is destroyed, because the saved values are checked
    // after reset().
    window.reset();

    Record saved {};
    ASSERT_TRUE (infotest::readRecord (dataFolder.record(), saved));
    // Across the two starts the second field goes from 1 to 2 while the third stays at 1.
    EXPECT_EQ (saved, (Record { 0, 1, 1 }));

    // The next start, on the same data folder.
    open();
    // On the second start the licence stays closed and no document is loaded.
    EXPECT_TRUE (shownOverlays().isEmpty());
    EXPECT_TRUE (browser().history.isEmpty());
    window.reset();

    ASSERT_TRUE (infotest::readRecord (dataFolder.record(), saved));
    EXPECT_EQ (saved, (Record { 0, 2, 1 }));
}

TEST_F (Overlays, EditPanelChangesReachOnlyParametersOfTheCatalogue)
{
    open();
    // The counter is created before the calls, so it records any parameter the panel would touch.
    uitest::ParameterChangeCounter changes (processor);
    const auto before = uitest::parameterValues (processor);

    // Each index is outside the catalogue: negatives, INT_MIN, NumFxParams (one past the last
    // valid index) and INT_MAX. Each one must be dropped, with no write and no notification.
    for (int index : { -1, -20, INT_MIN, NumFxParams, INT_MAX })
        window->editPanel->onParameterChange (index, 0.25f);

    EXPECT_TRUE (changes.changed.isEmpty());
    EXPECT_EQ (uitest::parameterValues (processor), before);

    // The panel's own control, moved by the user, sets Global Tuning.
    window->editPanel->sliders[0]->setValue (100.0, juce::sendNotificationSync);
    // The panel's first slider drives parameter 20 and nothing else.
    EXPECT_EQ (changes.changed, juce::Array<int> (20));
    // The slider works on a 0 to 127 scale, so 100 becomes 100/127, about 0.787, in normalised
    // form.
    EXPECT_FLOAT_EQ (processor.params[20]->getValue(), 100.0f / 127.0f);
}

TEST_F (Overlays, EditPanelChangesReachTheHostAsGestures)
{
    open();
    auto& tuning = *window->editPanel->sliders[0];   // its track spans x 140 to 310

    {
        // A drag along the track: one gesture, however many values.
        uitest::HostEventRecorder host (processor);
        // The x values 200, 230 and 260 all lie on the track, so the press and both drags each
        // move the value.
        tuning.mouseDown (uitest::mouseEvent (tuning, { 200.0f, 17.0f }, uitest::leftButton()));
        tuning.mouseDrag (uitest::mouseEvent (tuning, { 230.0f, 17.0f }, uitest::leftButton()));
        tuning.mouseDrag (uitest::mouseEvent (tuning, { 260.0f, 17.0f }, uitest::leftButton()));
        tuning.mouseUp (uitest::mouseEvent (tuning, { 260.0f, 17.0f }, {}));
        EXPECT_TRUE (host.isOneGesture (20, 2));
    }
    {
        // A double-click reset, and a change made without the mouse.
        uitest::HostEventRecorder host (processor);
        tuning.mouseDoubleClick (uitest::mouseEvent (tuning, { 200.0f, 17.0f }, uitest::leftButton()));
        EXPECT_TRUE (host.isOneGesture (20));
    }
    {
        uitest::HostEventRecorder host (processor);
        // The synchronous notification makes the change go out before setValue returns, so the
        // check right after it sees the gesture.
        tuning.setValue (3.0, juce::sendNotificationSync);
        EXPECT_TRUE (host.isOneGesture (20));
    }
    {
        // The poll writing the value back: nothing.
        uitest::HostEventRecorder host (processor);
        // Writing back the value the slider already holds must not reach the host. If it did,
        // every poll would echo the value back as a change.
        window->followProcessor();
        EXPECT_TRUE (host.events.empty());
    }
}

TEST_F (Overlays, ThePollShowsTheTuningAndItsReadoutInTheEditPanel)
{
    open();
    auto& slider = *window->editPanel->sliders[0];
    uitest::ParameterChangeCounter changes (processor);

    // The parameter is set directly, as the host would set it. The poll must map it onto the 0 to
    // 127 slider: 0.5 times 127 is 63.5, shown as 63.
    struct Case { float normalised; double shown; };
    const Case cases[] = {
        { 100.0f / 127.0f, 100.0 },
        { 0.5f, 63.0 },             // 63.5, truncated
        { 0.0f, 0.0 },
        { 1.0f, 127.0 },
    };

    for (const auto& c : cases)
    {
        processor.params[20]->setValue (c.normalised);
        window->followProcessor();
        EXPECT_EQ (slider.getValue(), c.shown) << c.normalised;
        // The readout is the processor's own text for parameter 20, so panel and processor always
        // show the same string.
        EXPECT_EQ (slider.readout, processor.getParameterReadout (20)) << c.normalised;
        EXPECT_TRUE (slider.readout.endsWith ("Hz")) << slider.readout;
    }

    // Showing the value must not send it back: the counter stays empty across all four polls.
    EXPECT_TRUE (changes.changed.isEmpty()) << "nothing is sent back";
}

TEST_F (Overlays, NamePlateAndMenuShowTheSameAboutScreenOnTopFadingInFromTransparent)
{
    open();
    auto& about = window->aboutScreen;
    // Composed once and compared after every request, so each route must fill in the same text.
    const auto text = KvoAboutScreen::composeAboutText();
    // The manual is opened first so that the about screen has to appear above an open browser.
    window->topSection->onHelpCommand (2);   // the manual is open too
    // Waits for the browser's own fade to finish, so the about screen's fade is the only animation
    // that follows.
    uitest::waitForAnimatorIdle();

    struct Case { const char* from; std::function<void()> ask; };
    // Two name-plate clicks at different points and the menu's about item must all lead to the
    // same screen.
    const Case cases[] = {
        { "name plate", [this] { window->mainSection->mouseDown (uitest::mouseEvent (
                                     *window->mainSection, { 265.0f, 184.0f }, uitest::leftButton())); } },
        { "menu", [this] { window->topSection->runHelpItem (TopSection::aboutItem); } },
        { "name plate again", [this] { window->mainSection->mouseDown (uitest::mouseEvent (
                                           *window->mainSection, { 104.0f, 173.0f }, uitest::leftButton())); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.from);
        // The label is overwritten beforehand, so matching the composed text proves that each
        // request rewrites it.
        about.lblVersionInfo->setText ("stale", juce::dontSendNotification);

        c.ask();
        EXPECT_TRUE (about.isVisible());
        EXPECT_EQ (about.getAlpha(), 0.0f) << "from fully transparent";
        EXPECT_EQ (about.lblVersionInfo->getText(), text);
        // The last child is painted on top, so being last means the about screen covers the
        // browser.
        EXPECT_EQ (window->getChildComponent (window->getNumChildComponents() - 1), &about) << "above the browser";

        uitest::waitForAnimatorIdle();
        EXPECT_EQ (about.getAlpha(), 1.0f);

        // A click dismisses it.
        about.mouseDown (uitest::mouseEvent (about, { 10.0f, 10.0f }, uitest::leftButton()));
        // Once it is hidden, the next case starts from a closed screen, so its fade must begin at
        // 0 again.
        EXPECT_FALSE (about.isVisible());
    }

    EXPECT_TRUE (browser().isVisible()) << "the manual is still open beneath";
}

TEST_F (Overlays, EditFadesTheEditPanelIn)
{
    open();
    auto& panel = *window->editPanel;

    // The click is run through measureFade, which watches the panel's opacity over time.
    const auto fade = uitest::measureFade ([this] { window->topSection->editButton->onClick(); },
                                           [&] { return &panel; }, true);
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getAlpha(), 1.0f);
    // The measured fade must fit the panel's own fadeMilliseconds constant.
    EXPECT_TRUE (fade.allows (EditPanel::fadeMilliseconds)) << fade;
    EXPECT_EQ (shownOverlays(), juce::StringArray ("edit"));
}

TEST_F (Overlays, OpenOverlaysAndShownNewsRedrawNothingWhileNothingChanges)
{
    newstest::LoopbackServer brand ({ 200, "news<br>more news" });
    // The maker's address refuses connections, so only the brand's two lines can appear.
    open (brand.newsAddress(), refusedAddress());
    window->topSection->onHelpCommand (1);
    ASSERT_TRUE (uitest::runMessageLoopUntil ([&] { return window->newsFeed->newsView->isVisible(); }, 5000));
    window->topSection->onEditRequest();
    window->topSection->onAboutRequest();
    window->topSection->onHelpCommand (2);
    uitest::waitForAnimatorIdle();
    // Four overlays are open at once, in the fixed order of shownOverlays(), not the order they
    // were requested.
    ASSERT_EQ (shownOverlays(), juce::StringArray ({ "browser", "about", "edit", "news" }));

    auto* spy = new uitest::RepaintSpy();
    // The window owns the spy and deletes it when the cache is replaced.
    window->setCachedComponentImage (spy);   // owned by the window
    // Drops the areas recorded while the spy was being installed.
    spy->areas.clear();

    // The poll (edit panel included) and every other timer run meanwhile.
    uitest::runMessageLoop (400);
    EXPECT_TRUE (spy->areas.isEmpty()) << spy->areas.size() << " repaints, the first "
                                       << spy->areas.getFirst().toString();

    // A new tuning redraws its control, and only that.
    processor.params[20]->setValue (0.25f);
    window->followProcessor();
    const auto control = window->editPanel->sliders[0]->getBounds();
    EXPECT_FALSE (spy->areas.isEmpty());
    // Every recorded area lies within the slider's bounds, so nothing else was redrawn.
    EXPECT_EQ (spy->countWithin (control), spy->areas.size());
    // Replacing the cache deletes the spy before the window is destroyed.
    window->setCachedComponentImage (nullptr);
}
