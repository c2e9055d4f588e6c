// The front panel without a display: its controls against the catalogue,
// what a drag, a click, a reset and the name plate do, the poll's Update, and
// the mirroring of incoming MIDI on the keyboard.

#include "PanelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using uitest::leftButton;
using uitest::mouseEvent;

namespace
{
    // Each test gets a fresh processor and a panel built on it; the processor is declared first,
    // so it is constructed before the panel and destroyed after it.
    struct Panel : testing::Test
    {
        // Looks a child up by its component ID and expects it to be a fader; a missing ID or a
        // child of another type is reported with the ID in the failure message.
        ImgVerticalSlider& fader (const char* id)
        {
            auto* slider = dynamic_cast<ImgVerticalSlider*> (panel.findChildWithID (id));
            EXPECT_NE (slider, nullptr) << id;
            return *slider;
        }

        // Same lookup as fader, for the two-frame switches.
        ImgToggleButton& switchFor (const char* id)
        {
            auto* button = dynamic_cast<ImgToggleButton*> (panel.findChildWithID (id));
            EXPECT_NE (button, nullptr) << id;
            return *button;
        }

        VorsanTembrolinAudioProcessor processor;
        MainSection panel { processor };
    };

    // Turns the catalogue's raw default into the 0..1 scale that getValue reports, using the row's
    // maximum.
    float normalisedDefault (int row)
    {
        return normalisedFromRaw (FxParams[row].defaultValue, FxParams[row].maxValue);
    }

    // Reads the processor's normalised value back as raw steps of the row's maximum, so a test can
    // compare it with the catalogue's integer default.
    int rawValue (const VorsanTembrolinAudioProcessor& processor, int row)
    {
        return rawFromNormalised (processor.params[row]->maxValue, processor.params[row]->getValue());
    }
}

TEST_F (Panel, EveryControlSitsInItsSlotAndCarriesItsCatalogueIdentifier)
{
    struct Slot { const char* id; juce::Rectangle<int> bounds; };
    // All faders are 37 by 104 at y 232; neighbours within a group sit about 52 pixels apart.
    const Slot faders[] = {
        { "flt_atk", {   87, 232, 37, 104 } }, { "flt_dcy", {  139, 232, 37, 104 } },
        { "flt_rng", {  191, 232, 37, 104 } }, { "flt_res", {  243, 232, 37, 104 } },
        { "brs_vol", {  348, 232, 37, 104 } }, { "seq_low", {  452, 232, 37, 104 } },
        { "seq_mid", {  504, 232, 37, 104 } }, { "seq_hig", {  555, 232, 37, 104 } },
        { "sln_crs", {  747, 232, 37, 104 } }, { "sln_sus", {  799, 232, 37, 104 } },
        { "sln_vol", {  851, 232, 37, 104 } }, { "mod_dln", {  955, 232, 37, 104 } },
        { "mod_rat", { 1007, 232, 37, 104 } }, { "mod_dep", { 1059, 232, 37, 104 } },
        { "com_mst", { 1215, 232, 37, 104 } },
    };
    const Slot switches[] = {
        { "brs_tog", {  288, 223, 52, 86 } }, { "sft_f16", {  618, 223, 52, 86 } },
        { "sft_f08", {  670, 223, 52, 86 } }, { "mod_dst", { 1104, 223, 52, 86 } },
        { "com_trs", {  649, 309, 42, 27 } },
    };

    // Children in the order they were added: faders, switches, lamp, keyboard.
    ASSERT_EQ (panel.getNumChildComponents(), 22);
    // Walks the children in the order they were added: 15 faders (0 to 14), 5 switches (15 to 19),
    // then the lamp (20) and the keyboard (21), 22 in all.
    int index = 0;

    for (const auto& slot : faders)
    {
        auto* child = panel.getChildComponent (index++);
        ASSERT_NE (dynamic_cast<ImgVerticalSlider*> (child), nullptr) << slot.id;
        EXPECT_EQ (child->getComponentID(), slot.id);
        EXPECT_EQ (child->getBounds(), slot.bounds) << slot.id;
        // Every fader's row runs from 0 to 127, and its knob travels 66 pixels; the drag and reset
        // tests below rely on both numbers.
        EXPECT_EQ (FxParams[MainSection::getIntParamIdFromTextId (slot.id)].maxValue, 127) << slot.id;
        EXPECT_EQ (fader (slot.id).knobTravel, 66) << slot.id;
    }

    for (const auto& slot : switches)
    {
        auto* child = panel.getChildComponent (index++);
        auto* button = dynamic_cast<ImgToggleButton*> (child);
        ASSERT_NE (button, nullptr) << slot.id;
        EXPECT_EQ (child->getComponentID(), slot.id);
        EXPECT_EQ (child->getBounds(), slot.bounds) << slot.id;
        EXPECT_TRUE (button->latching) << slot.id;
        // The picture fills the slot: one frame is exactly the switch's size.
        EXPECT_EQ (button->frameWidth, slot.bounds.getWidth()) << slot.id;
        EXPECT_EQ (button->frameHeight, slot.bounds.getHeight()) << slot.id;
        // Every switch's row has a maximum of 1, so it has only the two states off and on.
        EXPECT_EQ (FxParams[MainSection::getIntParamIdFromTextId (slot.id)].maxValue, 1) << slot.id;
    }

    EXPECT_EQ (panel.getChildComponent (index++), panel.modLamp.get());
    EXPECT_EQ (panel.modLamp->getBounds(), juce::Rectangle<int> (1104, 223, 52, 45));
    EXPECT_EQ (panel.getChildComponent (index++), panel.keyboard.get());
    EXPECT_EQ (panel.keyboard->getBounds(), juce::Rectangle<int> (77, 431, 1189, 254));
    // The keyboard shows notes 48 to 96.
    EXPECT_EQ (panel.keyboard->getRangeStart(), 48);
    EXPECT_EQ (panel.keyboard->getRangeEnd(), 96);

    // Every catalogue row but the tuning has exactly one control.
    for (int row = 0; row < NumFxParams; ++row)
    {
        int found = 0;
        for (auto* child : panel.getChildren())
            found += child->getComponentID() == FxParams[row].id ? 1 : 0;
        // A count of zero or of two fails for any other row; row 20 is the only row with no
        // control.
        EXPECT_EQ (found, row == 20 ? 0 : 1) << FxParams[row].id;
    }
}

TEST_F (Panel, IdentifiersFindTheirRowsExactly)
{
    // Every catalogue ID must map back to its own row.
    for (int row = 0; row < NumFxParams; ++row)
        EXPECT_EQ (MainSection::getIntParamIdFromTextId (FxParams[row].id), row);

    // Matching is exact: an empty string, a different case, a trailing space or a bare prefix all
    // give -1.
    for (const char* unknown : { "", "FLT_ATK", "flt_atk ", "flt", "nope" })
        EXPECT_EQ (MainSection::getIntParamIdFromTextId (unknown), -1) << unknown;
}

TEST_F (Panel, DraggingAFaderSetsItsParameterAloneAndTheBubbleReadsTheReadout)
{
    uitest::ParameterChangeCounter changes (processor);
    const auto before = uitest::parameterValues (processor);
    auto& master = fader ("com_mst");
    // Puts the master fader at the top without notifying anyone, so the drag starts from a known
    // value of 1.0.
    panel.Update ("com_mst", 1.0f);

    // Half the knob's travel down: from the top to the middle.
    master.mouseDown (mouseEvent (master, { 18.0f, 20.0f }, leftButton()));
    master.mouseDrag (mouseEvent (master, { 18.0f, 40.0f }, leftButton()));
    master.mouseDrag (mouseEvent (master, { 18.0f, 53.0f }, leftButton()));

    EXPECT_NEAR (processor.params[19]->getValue(), 0.5f, 1.0e-6f);
    // The readout for a normalised 0.5 on this row is "50 %".
    EXPECT_EQ (processor.getParameterReadout (19), "50 %");
    ASSERT_NE (master.getCurrentPopupDisplay(), nullptr);
    // The value bubble is parented to the panel, not to the fader.
    EXPECT_EQ (master.getCurrentPopupDisplay()->getParentComponent(), &panel);
    // The bubble shows the fader's text, which is the processor's readout.
    EXPECT_EQ (master.getTextFromValue (master.getValue()), "50 %");

    master.mouseUp (mouseEvent (master, { 18.0f, 53.0f }, {}));

    const auto after = uitest::parameterValues (processor);
    // Only row 19 may move. Every notification recorded during the drag must name row 19, and
    // there must be at least one.
    for (int row = 0; row < NumFxParams; ++row)
        if (row != 19)
            EXPECT_EQ (after[(size_t) row], before[(size_t) row]) << FxParams[row].id;
    EXPECT_FALSE (changes.changed.isEmpty());
    for (int index : changes.changed)
        EXPECT_EQ (index, 19);
}

TEST_F (Panel, ClickingASwitchFlipsItsParameterAlone)
{
    struct Case { const char* id; int row; };
    // Covers one switch from each of three groups, with the catalogue row that each one drives.
    for (const Case c : { Case { "brs_tog", 4 }, Case { "sft_f08", 10 }, Case { "com_trs", 18 } })
    {
        const auto before = uitest::parameterValues (processor);
        auto& button = switchFor (c.id);
        // The switch's previous state is taken from the processor. Update then sets the button to
        // the same state, so the click flips from a state both sides agree on.
        const bool wasOn = before[(size_t) c.row] > 0.0f;
        panel.Update (c.id, before[(size_t) c.row]);

        button.mouseDown (mouseEvent (button, { 10.0f, 10.0f }, leftButton()));
        button.mouseUp (mouseEvent (button, { 10.0f, 10.0f }, {}));

        const auto after = uitest::parameterValues (processor);
        // A latching switch flips between 0 and 1 on a single down-and-up.
        EXPECT_EQ (after[(size_t) c.row], wasOn ? 0.0f : 1.0f) << c.id;
        for (int row = 0; row < NumFxParams; ++row)
            if (row != c.row)
                EXPECT_EQ (after[(size_t) row], before[(size_t) row]) << c.id << " moved " << FxParams[row].id;
    }
}

TEST_F (Panel, UpdateMovesControlsWithoutTellingAnyone)
{
    uitest::ParameterChangeCounter changes (processor);
    const auto before = uitest::parameterValues (processor);

    panel.Update ("flt_atk", 0.25f);
    EXPECT_EQ (fader ("flt_atk").getValue(), 0.25);

    struct Case { float value; bool on; };
    // Any value above zero shows as on; zero and negative values show as off, so 0.01 lights the
    // switch and -1.0 does not.
    for (const Case c : { Case { 0.01f, true }, Case { 0.0f, false }, Case { 1.0f, true }, Case { -1.0f, false } })
    {
        panel.Update ("brs_tog", c.value);
        EXPECT_EQ (switchFor ("brs_tog").getToggleState(), c.on) << c.value;
    }

    // No such control: the tuning has none, and a made-up name none either.
    panel.Update ("edt_tgl", 0.5f);
    panel.Update ("nope", 0.5f);

    // Runs the loop so that any notification posted asynchronously by Update would be caught by
    // the counter.
    uitest::runMessageLoop (50);   // asynchronous notifications would arrive here
    EXPECT_TRUE (changes.changed.isEmpty());
    EXPECT_EQ (uitest::parameterValues (processor), before);
}

TEST_F (Panel, DoubleClickOrAltClickResetsAFaderToItsDefault)
{
    struct Case { const char* id; int row; int knobY; bool altClick; };
    // knobY counts pixels down from the top of the 66-pixel travel. The rate default, raw 80 of
    // 127, sits at 24; the master default sits at the top (0); the resonance default sits at the
    // bottom (66). The alt-click cases repeat the rate fader and add resonance.
    const Case cases[] = {
        { "mod_rat", 15, 24, false },
        { "com_mst", 19,  0, false },
        { "mod_rat", 15, 24, true },
        { "flt_res",  3, 66, true },
    };

    for (const auto& c : cases)
    {
        auto& slider = fader (c.id);
        // Away from the default first, on screen and in the processor.
        const float away = FxParams[c.row].defaultValue == 0 ? 1.0f : 0.0f;
        // The processor is set first and the screen is then synced to it, so the fader and the
        // parameter start out equal.
        processor.params[c.row]->setValueNotifyingHost (away);
        panel.Update (c.id, away);

        if (c.altClick)
        {
            // The button press carries alt and the left button; the release carries only alt.
            slider.mouseDown (mouseEvent (slider, { 18.0f, 50.0f }, juce::ModifierKeys (juce::ModifierKeys::altModifier
                                                                                       | juce::ModifierKeys::leftButtonModifier)));
            slider.mouseUp (mouseEvent (slider, { 18.0f, 50.0f }, juce::ModifierKeys (juce::ModifierKeys::altModifier)));
        }
        else
        {
            slider.mouseDoubleClick (mouseEvent (slider, { 18.0f, 50.0f }, leftButton()));
        }

        EXPECT_EQ (slider.getKnobY(), c.knobY) << c.id;
        // The reset reaches the processor only after some message-loop turns, so the test polls.
        // On a timeout it prints the raw value the parameter was left at.
        EXPECT_TRUE (uitest::runMessageLoopUntil ([&] { return rawValue (processor, c.row) == FxParams[c.row].defaultValue; }))
            << c.id << " stays at raw " << rawValue (processor, c.row);
        // Also checks the exact normalised value, not just its raw rounding.
        EXPECT_FLOAT_EQ (processor.params[c.row]->getValue(), normalisedDefault (c.row)) << c.id;
    }
}

TEST_F (Panel, EveryUserChangeReachesTheHostAsOneGesture)
{
    const auto leftWithAlt = juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);

    struct Case
    {
        const char* what;
        int row;
        // values is how many value changes the host should see inside the gesture: two for the two
        // drag steps, one for a click or a reset.
        size_t values;
        std::function<void()> act;
    };
    const Case cases[] = {
        { "a drag of the master fader", 19, 2, [&]
          {
              auto& master = fader ("com_mst");
              master.mouseDown (mouseEvent (master, { 18.0f, 20.0f }, leftButton()));
              master.mouseDrag (mouseEvent (master, { 18.0f, 30.0f }, leftButton()));
              master.mouseDrag (mouseEvent (master, { 18.0f, 45.0f }, leftButton()));
              master.mouseUp (mouseEvent (master, { 18.0f, 45.0f }, {}));
          } },
        { "a click on the brass switch", 4, 1, [&]
          {
              auto& brass = switchFor ("brs_tog");
              brass.mouseDown (mouseEvent (brass, { 10.0f, 10.0f }, leftButton()));
              brass.mouseUp (mouseEvent (brass, { 10.0f, 10.0f }, {}));
          } },
        // The reset arrives a moment after the double-click.
        { "a double-click on the rate fader", 15, 1, [&]
          {
              auto& rate = fader ("mod_rat");
              rate.mouseDoubleClick (mouseEvent (rate, { 18.0f, 50.0f }, leftButton()));
              // Waits for raw 80, the rate row's default, because the reset arrives after the
              // double-click returns.
              uitest::runMessageLoopUntil ([&] { return rawValue (processor, 15) == 80; });
          } },
        { "an alt-click on the resonance fader", 3, 1, [&]
          {
              auto& resonance = fader ("flt_res");
              resonance.mouseDown (mouseEvent (resonance, { 18.0f, 50.0f }, leftWithAlt));
              resonance.mouseUp (mouseEvent (resonance, { 18.0f, 50.0f }, juce::ModifierKeys (juce::ModifierKeys::altModifier)));
          } },
    };

    for (const auto& c : cases)
    {
        // Away from where the change takes it (the faders' defaults are below the top).
        processor.params[c.row]->setValueNotifyingHost (1.0f);
        // Syncs the control to the new value, 1.0, so every case starts from the top.
        panel.Update (FxParams[c.row].id, processor.params[c.row]->getValue());

        // The recorder is created after the setup, so the setup's own notification is not counted.
        uitest::HostEventRecorder host (processor);
        c.act();
        // Gives any asynchronous gesture end time to reach the recorder before the check.
        uitest::runMessageLoop (20);
        EXPECT_TRUE (host.isOneGesture (c.row, c.values)) << c.what;
    }

    // The poll moving the controls tells the host nothing.
    uitest::HostEventRecorder host (processor);
    // Update on a fader and on a switch must produce no host events at all.
    panel.Update ("com_mst", 0.2f);
    panel.Update ("brs_tog", 0.0f);
    uitest::runMessageLoop (20);
    EXPECT_TRUE (host.events.empty());
}

TEST_F (Panel, TheNamePlateAsksForTheAboutScreenWithinItsEdgesOnly)
{
    int requests = 0;
    // Counts requests, so each case can check for exactly one or none.
    panel.onAboutRequest = [&] { ++requests; };

    struct Case { float x, y; bool asks; };
    // The plate covers x 104 to 427 and y 173 to 194 inclusive. Fractions are truncated: 427.9
    // counts as 427 and is inside, while 103.9 and 172.9 become 103 and 172 and fall outside.
    const Case cases[] = {
        { 104.0f, 173.0f, true },  { 427.0f, 194.0f, true },   // corners, inclusive
        { 427.9f, 194.9f, true },                              // truncated into the plate
        { 265.0f, 184.0f, true },
        { 428.0f, 173.0f, false }, { 104.0f, 195.0f, false },  // just outside
        { 103.9f, 180.0f, false }, { 200.0f, 172.9f, false },
    };

    for (const auto& c : cases)
    {
        // Reset for each case, so one stray request cannot hide another.
        requests = 0;
        panel.mouseDown (mouseEvent (panel, { c.x, c.y }, leftButton()));
        EXPECT_EQ (requests, c.asks ? 1 : 0) << c.x << ", " << c.y;
    }

    panel.onAboutRequest = nullptr;
    // With no callback set, a click on the plate must not fail.
    panel.mouseDown (mouseEvent (panel, { 200.0f, 180.0f }, leftButton()));   // nobody to ask: nothing happens
}

TEST_F (Panel, IncomingNotesShowOnTheKeyboardAndAreNotSentBack)
{
    // Two notes on channels 1 and 5 pass through the processor, which then holds two keys.
    uitest::renderBlock (processor, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),
                                      juce::MidiMessage::noteOn (5, 64, (juce::uint8) 100) });
    ASSERT_EQ (uitest::heldKeys (processor), 2);

    // showIncomingMidi copies the processor's notes into the keyboard state. Calling the timer
    // callback directly updates keysDrawnDown without waiting for the keyboard's own timer.
    panel.showIncomingMidi();
    panel.keyboard->timerCallback();

    EXPECT_TRUE (panel.keyboardState.isNoteOn (1, 60));
    EXPECT_TRUE (panel.keyboardState.isNoteOn (5, 64));
    EXPECT_TRUE (panel.keyboard->keysDrawnDown[60]);
    EXPECT_TRUE (panel.keyboard->keysDrawnDown[64]);
    // A note sent back would be a second key-down in the engine.
    EXPECT_EQ (uitest::heldKeys (processor), 2);

    // A note-on with velocity 0 counts as a release, just like the explicit note-off.
    uitest::renderBlock (processor, { juce::MidiMessage::noteOff (1, 60), juce::MidiMessage::noteOn (5, 64, (juce::uint8) 0) });
    panel.showIncomingMidi();
    panel.keyboard->timerCallback();

    // The mask 0xFFFF covers all 16 channels, so no channel may still hold the note.
    EXPECT_FALSE (panel.keyboardState.isNoteOnForChannels (0xFFFF, 60));
    EXPECT_FALSE (panel.keyboardState.isNoteOnForChannels (0xFFFF, 64));
    EXPECT_FALSE (panel.keyboard->keysDrawnDown[60]);
    EXPECT_EQ (uitest::heldKeys (processor), 0);

    // Nothing but notes: the keyboard stays as it is.
    uitest::renderBlock (processor, { juce::MidiMessage::controllerEvent (1, 7, 20), juce::MidiMessage::pitchWheel (1, 0) });
    panel.showIncomingMidi();
    for (int note = 0; note < 128; ++note)
        EXPECT_FALSE (panel.keyboardState.isNoteOnForChannels (0xFFFF, note)) << note;
}

TEST_F (Panel, KeysPlayedOnScreenReachTheProcessor)
{
    // What the keyboard component does when the mouse presses and releases
    // a key; the engine has it from the next block.
    panel.keyboardState.noteOn (1, 60, 0.2f);
    // The note pressed in the keyboard state is in the engine after the next block, on the
    // oscillator key for note 60.
    uitest::renderBlock (processor, {}, 0);
    EXPECT_EQ (uitest::heldKeys (processor), 1);
    EXPECT_EQ (processor.synth->osc.lastKey, PhaseSyncOsc::keyIndex (60));

    panel.keyboardState.noteOff (1, 60, 0.2f);
    uitest::renderBlock (processor, {}, 0);
    EXPECT_EQ (uitest::heldKeys (processor), 0);
}

TEST_F (Panel, AllNotesOffOnAnyChannelReleasesKeysHeldOnScreen)
{
    // One key is held through the keyboard state and one arrives as MIDI; together they make the
    // engine's two held keys.
    panel.keyboardState.noteOn (1, 50, 1.0f);   // held with the mouse
    uitest::renderBlock (processor, { juce::MidiMessage::noteOn (2, 72, (juce::uint8) 90) });
    panel.showIncomingMidi();
    ASSERT_EQ (uitest::heldKeys (processor), 2);

    // An all-notes-off on channel 2 clears the displayed keys on every channel, including the one
    // held on channel 1.
    uitest::renderBlock (processor, { juce::MidiMessage::allNotesOff (2) });
    panel.showIncomingMidi();
    // An extra block carries the resulting note-off for the mouse-held key into the engine. The
    // held count then drops from 2 to 1.
    uitest::renderBlock (processor, {}, 0);

    EXPECT_FALSE (panel.keyboardState.isNoteOn (1, 50));
    EXPECT_FALSE (panel.keyboardState.isNoteOn (2, 72));
    // The mouse-held key went out as a note-off; the incoming one stays with
    // the engine, which ignores controllers.
    EXPECT_EQ (uitest::heldKeys (processor), 1);
}

TEST_F (Panel, IncomingMidiWakesThePanelAndNothingRunsWhileItIsQuiet)
{
    // Nothing follows MIDI while none comes.
    uitest::runMessageLoop (30);
    // The panel is not following MIDI at the start. Taking the brisk-ticks request clears any left
    // over, so later checks see only fresh requests.
    EXPECT_FALSE (panel.isFollowingMidi());
    RepaintTickTasks::takeBriskTicksRequest();

    // A block with a note wakes the panel through the message loop; while
    // it follows, it asks for brisk ticks.
    uitest::renderBlock (processor, { juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100) });
    // The first note after a quiet spell reaches the keyboard through the message loop, with no
    // direct call.
    EXPECT_TRUE (uitest::runMessageLoopUntil ([&] { return panel.keyboard->keysDrawnDown[67]; }));
    EXPECT_TRUE (panel.keyboardState.isNoteOn (1, 67));
    EXPECT_TRUE (panel.isFollowingMidi());
    EXPECT_TRUE (RepaintTickTasks::takeBriskTicksRequest());

    // While MIDI keeps coming the repaint tick follows it without a wake-up
    // for every block; the first look that finds nothing stops following.
    uitest::renderBlock (processor, { juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100) });
    // While following, a block does not post a wake-up, so after 30 turns note 69 is still not
    // drawn. It only appears on the next explicit follow call.
    uitest::runMessageLoop (30);
    EXPECT_FALSE (panel.keyboard->keysDrawnDown[69]);
    panel.followIncomingMidi();
    EXPECT_TRUE (panel.keyboard->keysDrawnDown[69]);
    EXPECT_TRUE (panel.isFollowingMidi());
    EXPECT_TRUE (RepaintTickTasks::takeBriskTicksRequest());
    // The second call finds nothing new, stops following and makes no brisk-ticks request.
    panel.followIncomingMidi();
    EXPECT_FALSE (panel.isFollowingMidi());
    EXPECT_FALSE (RepaintTickTasks::takeBriskTicksRequest());

    // Quiet again, the next note wakes the panel as the first one did.
    uitest::renderBlock (processor, { juce::MidiMessage::noteOff (1, 67) });
    // Once quiet, a note-off wakes the panel just as the first note-on did.
    EXPECT_TRUE (uitest::runMessageLoopUntil ([&] { return ! panel.keyboard->keysDrawnDown[67]; }));
    EXPECT_TRUE (panel.isFollowingMidi());
}

TEST_F (Panel, KeysShownFromMidiAreLetGoWhenCopiesWereDropped)
{
    // A mouse-held key on channel 1, note 50, sits alongside two MIDI notes, 72 and 60, shown
    // through the queue.
    panel.keyboardState.noteOn (1, 50, 1.0f);   // held with the mouse
    uitest::renderBlock (processor, { juce::MidiMessage::noteOn (2, 72, (juce::uint8) 90),
                                      juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90) });
    panel.showIncomingMidi();
    ASSERT_TRUE (panel.keyboardState.isNoteOn (2, 72));

    // The releases are among the copies that did not fit.
    for (int i = 0; i < MidiDisplayQueue::capacity / 2 + 1; ++i)
        uitest::renderBlock (processor, { juce::MidiMessage::noteOn (3, 80, (juce::uint8) 90),
                                          juce::MidiMessage::noteOff (3, 80) });
    uitest::renderBlock (processor, { juce::MidiMessage::noteOff (2, 72), juce::MidiMessage::noteOff (1, 60) });
    panel.showIncomingMidi();

    // Even without their releases, every key shown from MIDI is let go, including 80.
    EXPECT_FALSE (panel.keyboardState.isNoteOnForChannels (0xFFFF, 72));
    EXPECT_FALSE (panel.keyboardState.isNoteOnForChannels (0xFFFF, 60));
    EXPECT_FALSE (panel.keyboardState.isNoteOnForChannels (0xFFFF, 80));
    // The key held with the mouse stays down, and sounding.
    EXPECT_TRUE (panel.keyboardState.isNoteOn (1, 50));
    EXPECT_TRUE (panel.keyboard->keysDrawnDown[50]);
}
