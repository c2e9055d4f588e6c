// The dialogs and the about screen in a window on the (virtual) display:
// keys and clicks go through the window as from the user, and fades of what
// is on screen animate.

#include "info/InnerDialog.h"
#include "info/KvoAboutScreen.h"
#include "info/KvoDialogWindow.h"
#include "UiTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    struct InWindow : testing::Test
    {
        void SetUp() override
        {
            if (! uitest::hasDisplay())
                GTEST_SKIP() << "no display";

            // Sized like the plugin window; each test adds its component to window before calling
            // show (), which puts window on the display.
            window.setBounds (0, 0, 1340, 700);
        }

        // Releases the on-screen window after each test, before the fixture's members are
        // destroyed.
        void TearDown() override { screen.reset(); }

        void show() { screen = std::make_unique<uitest::OnScreen> (window); }

        juce::Component window;
        std::unique_ptr<uitest::OnScreen> screen;
    };
}

TEST_F (InWindow, MessageBoxClosesOnEscapeAndLeavesTheKeyUnused)
{
    KvoDialogWindow box;
    int results = 0;
    box.onResult = [&] (bool) { ++results; };
    window.addChildComponent (box);
    show();
    // Waiting for the animator lets the opening fade finish, so the box has keyboard focus before
    // Escape is sent.
    box.Open (KvoDialogWindow::messageBox, "Note", "Escape closes me");
    uitest::waitForAnimatorIdle();
    ASSERT_TRUE (box.hasKeyboardFocus (true));

    bool used = true;
    // pressKey returns whether the key was used: Escape must close the box yet come back unused,
    // and onResult must never be called (results stays 0).
    const auto fade = uitest::measureFade ([&] { used = screen->pressKey (juce::KeyPress (juce::KeyPress::escapeKey)); },
                                           uitest::fadeOutStandIn (window), false);
    EXPECT_FALSE (used);
    EXPECT_FALSE (box.isVisible());
    EXPECT_EQ (results, 0);
    EXPECT_TRUE (fade.allows (150.0)) << fade;
}

TEST_F (InWindow, MessageBoxOpensAndClosesWithShortFades)
{
    KvoDialogWindow box;
    bool accepted = false;
    box.onResult = [&] (bool ok) { accepted = ok; };
    window.addChildComponent (box);
    show();

    const auto in = uitest::measureFade ([&] { box.Open (KvoDialogWindow::messageBox, "Note", "x"); },
                                         [&] { return &box; }, true);
    EXPECT_TRUE (in.allows (150.0)) << in;

    // A click on OK, through the window.
    const auto ok = box.okButton->getBounds().getCentre() + box.getPosition();
    const auto out = uitest::measureFade ([&] { screen->click (ok); }, uitest::fadeOutStandIn (window), false);
    EXPECT_TRUE (accepted);
    EXPECT_FALSE (box.isVisible());
    EXPECT_TRUE (out.allows (150.0)) << out;
}

TEST_F (InWindow, MessageBoxIsDraggedByItsTitleBarNotByItsButton)
{
    KvoDialogWindow box;
    window.addChildComponent (box);
    show();
    box.Open (KvoDialogWindow::messageBox, "Note", "x");
    uitest::waitForAnimatorIdle();
    const auto start = box.getPosition();
    // The press lands 200 px right of and 15 px below the box's top left corner, and the box must
    // move by exactly the drag's offset.
    screen->drag (start + juce::Point<int> (200, 15), { -100, 40 });
    EXPECT_EQ (box.getPosition(), start + juce::Point<int> (-100, 40));

    // A press on OK does not move the box (it closes it).
    const auto moved = box.getPosition();
    // Same conversion as for a click: the button's centre plus the box's position, which is now
    // the moved one.
    screen->drag (moved + box.okButton->getBounds().getCentre(), { 50, 50 });
    EXPECT_EQ (box.getPosition(), moved);
}

TEST_F (InWindow, QuestionDialogEscapeEndsWithZero)
{
    InnerDialog dialog;
    dialog.layOut (600, 210, 150);
    window.addChildComponent (dialog);
    show();

    // -1 means the modal callback has not run yet; any result from the callback is 0 or above.
    int result = -1;
    dialog.enterModalState (true, juce::ModalCallbackFunction::create ([&] (int r) { result = r; }));
    // Focus reaches the modal dialog through the message loop, so it is polled rather than checked
    // at once.
    ASSERT_TRUE (uitest::runMessageLoopUntil ([&] { return dialog.hasKeyboardFocus (true); }));

    bool used = true;
    const auto fade = uitest::measureFade ([&] { used = screen->pressKey (juce::KeyPress (juce::KeyPress::escapeKey)); },
                                           uitest::fadeOutStandIn (window), false);
    // The modal result is delivered through the message loop, so it is awaited before it is
    // compared.
    EXPECT_TRUE (uitest::runMessageLoopUntil ([&] { return result >= 0; }));
    EXPECT_EQ (result, 0);
    EXPECT_FALSE (used);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_TRUE (fade.allows (150.0)) << fade;
}

TEST_F (InWindow, AboutScreenClosesOnAClickOnItsText)
{
    KvoAboutScreen about;
    about.setBounds (0, 0, 1340, 700);
    window.addChildComponent (about);
    show();
    about.showScreen();
    uitest::waitForAnimatorIdle();
    ASSERT_TRUE (about.isVisible());

    const auto onText = about.lblVersionInfo->getBounds().getCentre();
    // Proves the point hits the label itself and not a component above it, so the click really
    // lands on the text.
    ASSERT_EQ (window.getComponentAt (onText), about.lblVersionInfo.get());

    const auto fade = uitest::measureFade ([&] { screen->click (onText); }, uitest::fadeOutStandIn (window), false);
    EXPECT_FALSE (about.isVisible());
    EXPECT_TRUE (fade.allows (250.0)) << fade;

    // And on the picture.
    about.showScreen();
    // Shown again and left to finish fading in before the second click.
    uitest::waitForAnimatorIdle();
    screen->click ({ 200, 200 });
    EXPECT_FALSE (about.isVisible());
}
