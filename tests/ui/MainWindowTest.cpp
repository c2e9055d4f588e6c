// The editor and its main window without a display: sizing for the display's
// width, the children's places, the 50 ms poll (values, lamp, no echo) and
// what gets repainted when nothing changes.

#include "PanelTestSupport.h"
#include "ui/PluginEditor.h"

#include <gtest/gtest.h>

#include <iterator>

namespace
{
    // Builds the processor, a scratch data folder and the editor in that order. The editor
    // therefore starts on the scratch folder's data.
    struct Editor : testing::Test
    {
        Editor()
        {
            editor.setVisible (true);
        }

        ~Editor() override
        {
            // Removing the cached image deletes any spy installed by spyOnRepaints before the
            // window goes.
            window().setCachedComponentImage (nullptr);
        }

        MainWindow& window() { return *editor.mainWindow; }
        MainSection& panel() { return *window().mainSection; }

        // The returned spy is owned by the window. It stays valid until the cache is replaced or
        // the fixture's destructor clears it.
        uitest::RepaintSpy& spyOnRepaints()
        {
            auto* spy = new uitest::RepaintSpy();
            window().setCachedComponentImage (spy);   // owned by the window
            // Drops repaints recorded while the spy was being installed.
            spy->areas.clear();
            return *spy;
        }

        VorsanTembrolinAudioProcessor processor;
        uitest::ScratchDataFolder dataFolder { processor };
        VorsanTembrolinAudioProcessorEditor editor { processor };
    };

    // Renders audio until the modulation value is on the wanted side of 0.
    bool renderUntilModulation (VorsanTembrolinAudioProcessor& processor, bool positive)
    {
        // The check comes before rendering, so it returns true without rendering when the value is
        // already on the wanted side. After 2000 blocks it gives up and returns false.
        for (int block = 0; block < 2000; ++block)
        {
            // Zero counts as not positive, so exactly one side holds for any value.
            if ((processor.getModulationValue() > 0.0f) == positive)
                return true;
            uitest::renderBlock (processor, {});
        }
        return false;
    }

    juce::Rectangle<int> boundsOf (juce::Component& panel, const char* id)
    {
        // findChildWithID searches only direct children, so the bounds are in the panel's
        // coordinates.
        return panel.findChildWithID (id)->getBounds();
    }
}

TEST (EditorSize, FollowsTheWidthOfTheDisplaysUserArea)
{
    VorsanTembrolinAudioProcessor processor;
    uitest::ScratchDataFolder dataFolder (processor);
    VorsanTembrolinAudioProcessorEditor editor (processor);

    struct Case { int width; int editorWidth, editorHeight; float scale; };
    // A width of 1340 or more keeps 1340 by 700 at scale 1. A narrower width scales both sides by
    // width/1340, with the height truncated: 1024 times 700 / 1340 is 534.9, giving 534, and 800
    // gives 417.9, giving 417. A zero or negative width falls back to full size.
    const Case cases[] = {
        { 1340, 1340, 700, 1.0f },
        { 2560, 1340, 700, 1.0f },                  // never enlarged
        { 1339, 1339, 699, 1339.0f / 1340.0f },
        { 1024, 1024, 534, 1024.0f / 1340.0f },
        {  800,  800, 417, 800.0f / 1340.0f },
        {    0, 1340, 700, 1.0f },                  // a display the framework cannot describe
        {   -1, 1340, 700, 1.0f },
    };

    for (const auto& c : cases)
    {
        editor.fitToUserAreaWidth (c.width);
        const auto transform = editor.mainWindow->getTransform();

        EXPECT_EQ (editor.getWidth(), c.editorWidth) << c.width;
        EXPECT_EQ (editor.getHeight(), c.editorHeight) << c.width;
        // The main window keeps its own 1340 by 700 bounds. Only its transform shrinks it into the
        // editor.
        EXPECT_EQ (editor.mainWindow->getBounds(), juce::Rectangle<int> (0, 0, 1340, 700)) << c.width;
        EXPECT_FLOAT_EQ (transform.mat00, c.scale) << c.width;
        EXPECT_FLOAT_EQ (transform.mat11, c.scale) << c.width;
        // A pure scale: no shear and no translation, so the window stays at the editor's origin.
        EXPECT_EQ (transform.mat01, 0.0f);
        EXPECT_EQ (transform.mat02, 0.0f);
        EXPECT_EQ (transform.mat12, 0.0f);
        // isTransformed is false exactly when the scale is 1.
        EXPECT_EQ (editor.mainWindow->isTransformed(), c.scale != 1.0f) << c.width;
    }
}

TEST (EditorSize, WithoutADisplayTheEditorIsBuiltFullSizeAndResizableWithoutCorner)
{
    // This test is only meaningful without a primary display, when the editor cannot measure a
    // user area.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        GTEST_SKIP() << "a display is present";

    VorsanTembrolinAudioProcessor processor;
    uitest::ScratchDataFolder dataFolder (processor);
    // Goes through createEditor, the path a host uses, not a direct constructor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    ASSERT_NE (dynamic_cast<VorsanTembrolinAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1340, 700));
    EXPECT_TRUE (editor->isResizable());
    // A single child means the main window alone, with no resizer corner.
    EXPECT_EQ (editor->getNumChildComponents(), 1);   // the main window, no resizer corner
}

TEST_F (Editor, AScaledWindowStillFindsEachControlUnderTheMouse)
{
    editor.fitToUserAreaWidth (800);
    const float scale = 800.0f / 1340.0f;

    for (const char* id : { "flt_atk", "brs_tog", "com_trs", "com_mst" })
    {
        // Panel coordinates times the scale give editor coordinates. This works because the main
        // window and the front panel both sit at 0, 0.
        const auto centre = boundsOf (panel(), id).getCentre().toFloat() * scale;
        // getComponentAt descends to the deepest child under the point, so the hit must be the
        // control itself.
        auto* hit = editor.getComponentAt (centre.roundToInt());
        ASSERT_NE (hit, nullptr) << id;
        EXPECT_EQ (hit->getComponentID(), id);
    }
}

TEST_F (Editor, ChildrenLieInTheirOrderAndPlaces)
{
    auto& w = window();
    struct Child { const char* name; juce::Component* component; juce::Rectangle<int> bounds; bool visible; };
    // Listed from the back-most child to the front-most: the browser, last, is painted above
    // everything else.
    const Child children[] = {
        { "front panel",   w.mainSection.get(), { 0, 0, 1340, 1013 }, true },
        { "dialog",        &w.innerDialog,      { 0, 0, 600, 210 },   false },
        { "header strip",  w.topSection.get(),  { 0, 0, 1340, 158 },  true },
        { "news strip",    w.newsFeed.get(),    { 40, 0, 800, 64 },   true },
        { "cables mask",   w.cablesMask.get(),  { 0, 685, 1340, 15 }, true },
        { "edit panel",    w.editPanel.get(),   { 0, 0, 1340, 700 },  false },
        { "about screen",  &w.aboutScreen,      { 0, 0, 1340, 700 },  false },
        { "browser",       w.htmlBrowser.get(), { 0, 0, 1340, 700 },  false },
    };

    // An equal count also rules out extra children beyond those listed.
    ASSERT_EQ (w.getNumChildComponents(), (int) std::size (children));

    for (int i = 0; i < (int) std::size (children); ++i)
    {
        const auto& child = children[i];
        SCOPED_TRACE (child.name);
        EXPECT_EQ (w.getChildComponent (i), child.component);
        EXPECT_EQ (child.component->getBounds(), child.bounds);
        EXPECT_EQ (child.component->isVisible(), child.visible);
    }

    EXPECT_EQ (w.cablesMask->frameHeight, 15);
    EXPECT_FALSE (w.newsFeed->newsView->isVisible()) << "no news yet";
    EXPECT_EQ (w.editPanel->sliders.size(), 1);
    EXPECT_EQ (w.editPanel->sliders[0]->getComponentID(), "edt_tgl");
    // The dialog laid out with its button inset.
    EXPECT_EQ (w.innerDialog.cancelButton->getBounds(), juce::Rectangle<int> (150, 160, 120, 40));
    // Each button is 120 wide. The cancel button spans 150 to 270 and OK spans 330 to 450, leaving
    // 150 px on both sides of the 600 px dialog.
    EXPECT_EQ (w.innerDialog.okButton->getBounds(), juce::Rectangle<int> (330, 160, 120, 40));
}

TEST_F (Editor, ControlsShowTheSoundFromTheStartWithoutEchoingIt)
{
    // The first 20 catalogue rows line up with params indices, so row and parameter index are the
    // same number.
    for (int row = 0; row < 20; ++row)
    {
        auto* child = panel().findChildWithID (FxParams[row].id);
        // Sliders hold normalised values and are compared directly. Buttons are on for any value
        // above 0. A control of any other type is not checked.
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            EXPECT_FLOAT_EQ ((float) slider->getValue(), processor.params[row]->getValue()) << FxParams[row].id;
        else if (auto* button = dynamic_cast<juce::Button*> (child))
            EXPECT_EQ (button->getToggleState(), processor.params[row]->getValue() > 0.0f) << FxParams[row].id;
    }
}

TEST_F (Editor, ARestoredSoundMovesItsControlsOnTheNextPollAndIsNotSentBack)
{
    // A sound with the brass on, the attack at 0 and the master at 100/127.
    juce::MemoryBlock state;
    {
        VorsanTembrolinAudioProcessor other;
        other.params[4]->setValueNotifyingHost (1.0f);
        other.params[0]->setValueNotifyingHost (0.0f);
        other.params[19]->setValueNotifyingHost (normalisedFromRaw (100, 127));
        other.getStateInformation (state);
    }

    processor.setStateInformation (state.getData(), (int) state.getSize());
    const auto restored = uitest::parameterValues (processor);
    // Created after the restore, so the restore's own notifications are not counted.
    uitest::ParameterChangeCounter changes (processor);

    auto& brass = *dynamic_cast<juce::Button*> (panel().findChildWithID ("brs_tog"));
    auto& attack = *dynamic_cast<juce::Slider*> (panel().findChildWithID ("flt_atk"));
    auto& master = *dynamic_cast<juce::Slider*> (panel().findChildWithID ("com_mst"));
    // Still off after the restore: controls only move when the window polls.
    ASSERT_FALSE (brass.getToggleState());

    // The window's look at the processor (every 50 ms on screen).
    window().followProcessor();
    EXPECT_TRUE (brass.getToggleState());
    EXPECT_EQ (attack.getValue(), 0.0);
    EXPECT_FLOAT_EQ ((float) master.getValue(), normalisedFromRaw (100, 127));

    // A second poll and 120 ms of timers must not write or notify anything either.
    window().followProcessor();
    uitest::runMessageLoop (120);
    EXPECT_TRUE (changes.changed.isEmpty());
    EXPECT_EQ (uitest::parameterValues (processor), restored);
}

TEST_F (Editor, TheLampFollowsTheModulationAndIsRedrawnOnlyWhenItTurns)
{
    auto& spy = spyOnRepaints();
    const auto lamp = panel().modLamp->getBounds();

    ASSERT_TRUE (renderUntilModulation (processor, true));
    // Two polls in a row with the same modulation sign give one lamp repaint, because the second
    // poll finds nothing new.
    window().followProcessor();
    window().followProcessor();
    EXPECT_EQ (panel().modLamp->getAlpha(), 1.0f);
    EXPECT_EQ (spy.countWithin (lamp), 1);

    ASSERT_TRUE (renderUntilModulation (processor, false));
    window().followProcessor();
    window().followProcessor();
    EXPECT_EQ (panel().modLamp->getAlpha(), 0.0f);
    // The count is cumulative: the turn on and the turn off.
    EXPECT_EQ (spy.countWithin (lamp), 2);
    EXPECT_EQ (spy.areas.size(), 2);   // nothing else was redrawn
}

TEST_F (Editor, TheLampBlinksAtTheDefaultRateWithNoDepth)
{
    // A raw depth of 0 confirms the default sound has no modulation depth.
    ASSERT_EQ (rawFromNormalised (127, processor.params[16]->getValue()), 0);   // depth

    // Two seconds of audio in poll-sized steps; the default rate is near 4.8 Hz.
    int turnedOn = 0;
    bool wasOn = panel().modLamp->getAlpha() > 0.5f;
    for (int poll = 0; poll < 40; ++poll)
    {
        // 2205 samples is 50 ms at 44.1 kHz, one poll period; 40 of these make the two seconds.
        uitest::renderBlock (processor, {}, 2205);
        window().followProcessor();
        const bool on = panel().modLamp->getAlpha() > 0.5f;
        // Only off-to-on transitions are counted.
        turnedOn += (on && ! wasOn) ? 1 : 0;
        wasOn = on;
    }

    // At about 4.8 Hz, two seconds give about 9.6 turn-ons. The range 7 to 11 allows for the
    // starting phase and for sampling once every 50 ms.
    EXPECT_GE (turnedOn, 7);
    EXPECT_LE (turnedOn, 11);
}

TEST_F (Editor, NothingIsRedrawnWhileNothingChanges)
{
    auto& spy = spyOnRepaints();

    // Both timers run many times: the 50 ms poll and the 1 ms MIDI check.
    uitest::runMessageLoop (300);
    EXPECT_TRUE (spy.areas.isEmpty()) << spy.areas.size() << " repaints, the first "
                                      << spy.areas.getFirst().toString();

    // The poll writing a value a control already shows redraws nothing either.
    for (int row = 0; row < 20; ++row)
        panel().Update (FxParams[row].id, processor.params[row]->getValue());
    EXPECT_TRUE (spy.areas.isEmpty());

    // A change redraws just that control.
    processor.params[5]->setValueNotifyingHost (0.25f);
    window().followProcessor();
    EXPECT_FALSE (spy.areas.isEmpty());
    // Row 5 is the control with ID brs_vol: every recorded area lies inside it.
    EXPECT_EQ (spy.countWithin (boundsOf (panel(), "brs_vol")), spy.areas.size());
}

TEST_F (Editor, ControlsAreRedrawnOnlyWhenTheirPictureChanges)
{
    // Renders once so that every control has a last painted picture to compare against.
    uitest::render (window());   // a control compares with what it last painted
    auto& spy = spyOnRepaints();
    auto& volume = dynamic_cast<ImgVerticalSlider&> (*panel().findChildWithID ("brs_vol"));
    auto& brass = dynamic_cast<ImgToggleButton&> (*panel().findChildWithID ("brs_tog"));
    ASSERT_EQ (volume.getKnobY(), 32);   // 64/127

    // A value that leaves the knob on the same pixel row, and the mouse
    // passing over a switch, which draws no hover state.
    volume.setValue (0.505, juce::dontSendNotification);
    // Entering and leaving hover on the switch must cause no repaint.
    brass.setState (juce::Button::buttonOver);
    brass.setState (juce::Button::buttonNormal);
    EXPECT_TRUE (spy.areas.isEmpty()) << spy.areas.size() << " repaints, the first " << spy.areas.getFirst().toString();

    // The knob a pixel higher, the switch on: each redrawn once, alone.
    volume.setValue (0.52, juce::dontSendNotification);
    ASSERT_EQ (volume.getKnobY(), 31);
    EXPECT_EQ (spy.countWithin (volume.getBounds()), 1);
    brass.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (spy.countWithin (brass.getBounds()), 1);
    // Exactly two repaints: one for the knob and one for the switch.
    EXPECT_EQ (spy.areas.size(), 2);
}

TEST_F (Editor, AnIncomingNoteIsRedrawnOnceAndThenLeftAlone)
{
    // Audio moves the modulation and with it the lamp: let that settle first
    // (the oscillator stays on one side for far longer than these blocks).
    uitest::renderBlock (processor, {});
    window().followProcessor();
    auto& spy = spyOnRepaints();

    // Note 60, velocity 100, channel 1, delivered through the audio path as MIDI input.
    uitest::renderBlock (processor, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });
    // Waits, with the helper's default timeout, until the keyboard has drawn key 60 down.
    EXPECT_TRUE (uitest::runMessageLoopUntil ([&] { return panel().keyboard->keysDrawnDown[60]; }));
    EXPECT_GE (spy.countWithin (panel().keyboard->getBounds()), 1);
    // Every repaint so far lies inside the keyboard.
    EXPECT_EQ (spy.countWithin (panel().keyboard->getBounds()), spy.areas.size());

    spy.areas.clear();
    // After 150 ms more with the note still held, nothing is redrawn again.
    uitest::runMessageLoop (150);
    EXPECT_TRUE (spy.areas.isEmpty());
}
