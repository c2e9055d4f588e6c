/*
 * Tests KeyboardCustom, a horizontal MIDI keyboard drawn from key pictures: its default geometry,
 * how a picture is cut into released and pressed frames, where white and black keys land, how held
 * notes look, which area a note change repaints, and how wheel events and out-of-range notes are
 * handled. keyPicture builds synthetic pictures laid out like the embedded ones, with a distinct
 * colour per picture and frame, so one sampled pixel tells which key and which frame was drawn.
 * The PanelKeyboard fixture sets the 48 to 96 range on 1189 × 254 pixels; useTestPictures swaps in
 * the synthetic pictures, and the last test checks the embedded ones.
 */
#include "ui/KeyboardCustom.h"
#include "PanelTestSupport.h"
#include "BinaryData.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    constexpr int keyHeight = 254;
    constexpr juce::uint32 seamColour = 0xFFFF00FF;    // the row between the frames: never shown
    constexpr juce::uint32 bottomColour = 0xFF00FFFF;  // the pressed white frame's last row

    // Each picture pair (12 semitones, then the top key) gets its own colours.
    juce::uint32 releasedColour (int picture) { return 0xFF000040u | (juce::uint32) ((picture + 1) * 16) << 16; }
    // Released frames carry blue 0x40 and red (picture + 1) × 16, pressed frames blue 0x80 and
    // green (picture + 1) × 16, so pictures 0 to 12 (16 to 208) all differ; the shift binds
    // tighter than |, so no brackets are needed.
    juce::uint32 pressedColour (int picture)  { return 0xFF000080u | (juce::uint32) ((picture + 1) * 16) << 8; }

    bool isBlackSemitone (int semitone) { return juce::MidiMessage::isMidiNoteBlack (semitone); }

    // A key picture laid out like the real ones: released frame, one seam row,
    // pressed frame.
    juce::Image keyPicture (int picture)
    {
        // Black pictures have 27 × 157 frames; white ones, including picture 12 for the top key,
        // have 41 × 254 frames.
        const bool black = picture < 12 && isBlackSemitone (picture);
        const int width = black ? 27 : 41;
        const int frame = black ? 157 : 254;
        juce::Image image (juce::Image::RGB, width, 2 * frame, true);
        juce::Graphics g (image);
        g.setColour (juce::Colour (releasedColour (picture)));
        g.fillRect (0, 0, width, frame);
        g.setColour (juce::Colour (seamColour));
        // The seam is row frame, and the pressed frame fills the frame - 1 rows after it, so the
        // image is exactly 2 × frame rows tall.
        g.fillRect (0, frame, width, 1);
        g.setColour (juce::Colour (pressedColour (picture)));
        g.fillRect (0, frame + 1, width, frame - 1);

        if (! black)
        {
            g.setColour (juce::Colour (bottomColour));
            // The white pressed frame's last row gets its own colour, so a test can see whether
            // that row reaches the key's bottom.
            g.fillRect (0, 2 * frame - 1, width, 1);
        }

        return image;
    }

    struct ParentRecordingWheel : juce::Component
    {
        // Records the last wheel event, so a test can tell whether the keyboard passed it up.
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w) override
        {
            ++wheelMoves;
            position = e.position;
            deltaY = w.deltaY;
        }

        int wheelMoves = 0;
        juce::Point<float> position;
        float deltaY = 0.0f;
    };

    // The panel's keyboard: notes 48 to 96 in 1189 x 254 pixels.
    struct PanelKeyboard : testing::Test
    {
        PanelKeyboard()
        {
            // 1189 pixels are 29 white keys of 41 pixels each.
            keyboard.setBounds (0, 0, 1189, keyHeight);
            keyboard.setKeyRange (48, 96);
            keyboard.setScrollButtonsVisible (false);
        }

        void useTestPictures()
        {
            for (int i = 0; i < 13; ++i)
            {
                const bool black = i < 12 && isBlackSemitone (i);
                // Index 12 holds the top key's picture; each entry is the released and pressed
                // pair that cutFrames returns.
                keyboard.keyPictures[(size_t) i] = KeyboardCustom::cutFrames (keyPicture (i), black ? 27 : 41,
                                                                              black ? 157 : 254);
            }
        }

        juce::uint32 at (const juce::Image& image, int x, int y) { return uitest::pixel (image, x, y); }

        // Declared before keyboard, so it is constructed first and destroyed last, as the keyboard
        // is built on it.
        juce::MidiKeyboardState state;
        KeyboardCustom keyboard { state, juce::MidiKeyboardComponent::horizontalKeyboard };
    };

    // The white notes from 48 to 96, left to right.
    std::vector<int> whiteNotes()
    {
        std::vector<int> notes;

        for (int n = 48; n <= 96; ++n)
            if (! juce::MidiMessage::isMidiNoteBlack (n))
                notes.push_back (n);

        return notes;
    }

    bool sameColour (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }
}

TEST_F (PanelKeyboard, StartsWithItsOwnGeometry)
{
    juce::MidiKeyboardState freshState;
    KeyboardCustom fresh (freshState, juce::MidiKeyboardComponent::horizontalKeyboard);

    // A fresh keyboard has range 36 to 84 and octaves of 7 × 41 = 287 pixels; mask 0xFFFF takes
    // all 16 channels.
    EXPECT_EQ (fresh.rangeStart, 36);
    EXPECT_EQ (fresh.rangeEnd, 84);
    EXPECT_EQ (fresh.getRangeStart(), 36);
    EXPECT_EQ (fresh.getRangeEnd(), 84);
    EXPECT_EQ (fresh.getKeyWidth(), 41.0f);
    EXPECT_EQ (fresh.octaveWidth, 287);
    EXPECT_EQ (fresh.blackKeyWidth, 27.0f);
    EXPECT_EQ (fresh.midiInChannelMask, 0xFFFF);
    EXPECT_TRUE (fresh.keysDrawnDown.none());
    EXPECT_FALSE (fresh.getWantsKeyboardFocus());

    // White semitones hold their index among the seven white keys, black ones the pixel offset of
    // their left edge within the octave.
    const float offsets[] = { 0, 23, 1, 75, 2, 3, 146, 4, 192, 5, 238, 6 };
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (fresh.keyOffsets[(size_t) i], offsets[i]) << i;

    // 27 / 41 and 157 / 254: the black picture's width and height over the white one's.
    EXPECT_NEAR (fresh.getBlackNoteWidthProportion(), 0.6585366f, 1e-6f);
    EXPECT_NEAR (fresh.getBlackNoteLengthProportion(), 0.6181102f, 1e-6f);
    // Seven white keys and five black ones, each with a released and a pressed frame.
    EXPECT_EQ (fresh.whiteKeyImages.size(), 14);
    EXPECT_EQ (fresh.blackKeyImages.size(), 10);
}

TEST_F (PanelKeyboard, KeyRangeGoesToTheFrameworkToo)
{
    EXPECT_EQ (keyboard.rangeStart, 48);
    EXPECT_EQ (keyboard.rangeEnd, 96);
    EXPECT_EQ (keyboard.getRangeStart(), 48);
    EXPECT_EQ (keyboard.getRangeEnd(), 96);
    EXPECT_EQ (keyboard.getLowestVisibleKey(), 48);
}

TEST_F (PanelKeyboard, CutsPressedFramesOneRowShorter)
{
    // The pressed frame starts after the seam row and is one row shorter, so its last row is the
    // bottom colour.
    const auto white = KeyboardCustom::cutFrames (keyPicture (0), 41, 254);
    EXPECT_EQ (white.first.getBounds(), juce::Rectangle<int> (0, 0, 41, 254));
    EXPECT_EQ (white.second.getBounds(), juce::Rectangle<int> (0, 0, 41, 253));
    EXPECT_EQ (white.first.getPixelAt (20, 253).getARGB(), releasedColour (0));
    EXPECT_EQ (white.second.getPixelAt (20, 0).getARGB(), pressedColour (0));
    EXPECT_EQ (white.second.getPixelAt (20, 252).getARGB(), bottomColour);

    const auto black = KeyboardCustom::cutFrames (keyPicture (1), 27, 157);
    EXPECT_EQ (black.first.getBounds(), juce::Rectangle<int> (0, 0, 27, 157));
    EXPECT_EQ (black.second.getBounds(), juce::Rectangle<int> (0, 0, 27, 156));
    EXPECT_EQ (black.second.getPixelAt (13, 0).getARGB(), pressedColour (1));
}

TEST_F (PanelKeyboard, TwentyNineWhiteKeysFillTheWidthWithTheTopKeyFromItsOwnPicture)
{
    useTestPictures();
    const auto image = uitest::render (keyboard);
    const auto notes = whiteNotes();
    // Notes 48 to 96 span four octaves plus the top C: 28 white keys, plus one.
    ASSERT_EQ (notes.size(), 29u);

    for (int i = 0; i < 29; ++i)
    {
        // The 29th key, note 96, uses picture 12 instead of its semitone's picture.
        const int picture = i == 28 ? 12 : notes[(size_t) i] % 12;
        // Bottom row, below the black keys: both edge columns of the key.
        EXPECT_EQ (at (image, 41 * i, 253), releasedColour (picture)) << "key " << i;
        EXPECT_EQ (at (image, 41 * i + 40, 253), releasedColour (picture)) << "key " << i;
        EXPECT_EQ (at (image, 41 * i + 20, 0), releasedColour (picture)) << "key " << i;
    }

    // Column 1188 = 28 × 41 + 40 is the top key's last column.
    EXPECT_EQ (at (image, 1188, 0), releasedColour (12));
}

TEST_F (PanelKeyboard, BlackKeysLieOnTopAtTheirOffsets)
{
    useTestPictures();
    const auto image = uitest::render (keyboard);
    const int semitones[] = { 1, 3, 6, 8, 10 };
    const int leftEdges[] = { 23, 75, 146, 192, 238 };
    int blackKeys = 0;

    for (int octave = 0; octave < 4; ++octave)
        for (int k = 0; k < 5; ++k)
        {
            // Black keys repeat every 287 pixels; each is checked at both inner edges, just
            // outside both sides, and at row 157, the first row below it.
            const int x = 287 * octave + leftEdges[k];
            const auto colour = releasedColour (semitones[k]);
            EXPECT_EQ (at (image, x, 0), colour) << x;
            EXPECT_EQ (at (image, x + 26, 156), colour) << x;
            EXPECT_NE (at (image, x - 1, 10), colour) << x;
            EXPECT_NE (at (image, x + 27, 10), colour) << x;
            EXPECT_NE (at (image, x, 157), colour) << x;  // 157 rows tall, white key below
            ++blackKeys;
        }

    EXPECT_EQ (blackKeys, 20);
}

TEST_F (PanelKeyboard, HeldNotesShowTheirPressedFramesOnAnyChannel)
{
    useTestPictures();

    // Three channels show that any channel counts; allNotesOff at the end of each round clears the
    // state for the next one.
    for (int channel : { 1, 7, 16 })
    {
        state.noteOn (channel, 60, 1.0f);  // C, keyboard x 287 to 327
        state.noteOn (channel, 61, 1.0f);  // C#, x 310 to 336
        const auto image = uitest::render (keyboard);

        // Column 290 lies in C but left of C#, which starts at 310, so it shows the white pressed
        // frame.
        EXPECT_EQ (at (image, 290, 0), pressedColour (0)) << channel;
        EXPECT_EQ (at (image, 290, 126), pressedColour (0)) << channel;
        // The 253-row frame is stretched to the full 254 rows: its last row
        // lands on the key's last row, and the seam never shows.
        EXPECT_TRUE (sameColour (image.getPixelAt (290, 253), juce::Colour (bottomColour), 64))
            << image.getPixelAt (290, 253).toDisplayString (false);
        for (int y = 0; y < keyHeight; ++y)
            ASSERT_NE (at (image, 295, y), seamColour) << y;

        // The pressed black frame is drawn at its own 156 rows.
        EXPECT_EQ (at (image, 323, 155), pressedColour (1)) << channel;
        // Row 156 already shows C under C#, so the pressed black frame is not stretched to 157
        // rows.
        EXPECT_EQ (at (image, 323, 156), pressedColour (0)) << channel;

        // The neighbours stay up.
        EXPECT_EQ (at (image, 330, 253), releasedColour (2));
        // Column 330 is D (328 to 368) below C#'s end at 336, and 280 is the B below C (246 to
        // 286).
        EXPECT_EQ (at (image, 280, 253), releasedColour (11));

        state.allNotesOff (channel);
    }
}

TEST_F (PanelKeyboard, ANoteChangeRepaintsItsOwnKeyAtOnce)
{
    useTestPictures();
    keyboard.setVisible (true);   // only a visible component asks to be repainted
    // The keyboard takes ownership of the spy, which collects the areas it is asked to repaint;
    // resetting it to nullptr deletes it.
    auto* spy = new uitest::RepaintSpy();
    keyboard.setCachedComponentImage (spy);

    struct Case { int note; bool on; };
    for (const auto& c : { Case { 60, true }, Case { 61, true }, Case { 96, true }, Case { 60, false }, Case { 61, false } })
    {
        SCOPED_TRACE (testing::Message() << c.note << (c.on ? " on" : " off"));
        spy->areas.clear();
        if (c.on)
            state.noteOn (5, c.note, 1.0f);
        else
            state.noteOff (5, c.note, 0.0f);

        // keysDrawnDown follows the state at once, and each change asks for exactly one repaint,
        // of that key's picture bounds.
        EXPECT_EQ (keyboard.keysDrawnDown[(size_t) c.note], c.on);
        ASSERT_EQ (spy->areas.size(), 1);
        EXPECT_EQ (spy->areas[0], keyboard.getKeyPictureBounds (c.note));
    }
    // C's bounds are the whole white key; C#'s are only the 27 × 157 black picture, 23 pixels into
    // the octave.
    EXPECT_EQ (keyboard.getKeyPictureBounds (60), juce::Rectangle<int> (287, 0, 41, keyHeight));
    EXPECT_EQ (keyboard.getKeyPictureBounds (61), juce::Rectangle<int> (287 + 23, 0, 27, 157));

    // A change that the screen already shows repaints nothing, and nothing
    // runs in between: the framework keyboard's 20 Hz look is stopped.
    spy->areas.clear();
    // Note 96 is already held on channel 5, so another channel changes nothing on screen.
    state.noteOn (7, 96, 1.0f);
    uitest::runMessageLoop (120);
    EXPECT_TRUE (spy->areas.isEmpty());
    keyboard.setCachedComponentImage (nullptr);

    // Note 60 is off after the last case, so row 200, below the black keys, shows C released, then
    // pressed once the note comes on again.
    EXPECT_EQ (at (uitest::render (keyboard), 290, 200), releasedColour (0));
    state.noteOn (5, 60, 1.0f);
    EXPECT_EQ (at (uitest::render (keyboard), 290, 200), pressedColour (0));
}

TEST_F (PanelKeyboard, PaintingOneKeysAreaDrawsWhatAFullPaintDrawsThere)
{
    // Pressed and released keys of both colours, and the black keys that
    // overlap a white key's area.
    for (int note : { 60, 61, 64, 70, 96 })
        state.noteOn (1, note, 1.0f);
    const auto full = uitest::render (keyboard);

    for (int note : { 59, 60, 61, 62, 63, 70, 95, 96 })
    {
        SCOPED_TRACE (note);
        const auto area = keyboard.getKeyPictureBounds (note);
        // Fill the key's area with magenta, then repaint clipped to it: any pixel left magenta, or
        // drawn differently, shows that a partial paint differs from a full one.
        auto partial = full.createCopy();
        {
            juce::Graphics g (partial);
            g.setColour (juce::Colours::magenta);
            g.fillRect (area);
            g.reduceClipRegion (area);
            keyboard.paintEntireComponent (g, false);
        }
        for (int y = 0; y < full.getHeight(); y += 3)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ASSERT_EQ (at (partial, x, y), at (full, x, y)) << x << ", " << y;
    }
}

TEST_F (PanelKeyboard, NotesOutsideTheRangeChangeNothingOnScreen)
{
    useTestPictures();
    // 82 pixels are two white keys' widths past the top key, where out-of-range notes might
    // otherwise appear.
    keyboard.setBounds (0, 0, 1189 + 82, keyHeight);  // room to the right of the top key
    const auto before = uitest::render (keyboard);

    for (int note : { 40, 47, 97, 120 })
        state.noteOn (1, note, 1.0f);

    uitest::runMessageLoop (50);
    EXPECT_TRUE (keyboard.keysDrawnDown.none());

    const auto after = uitest::render (keyboard);
    // Past the top key only the black-note colour is painted.
    const auto background = keyboard.findColour (juce::MidiKeyboardComponent::blackNoteColourId).getARGB();

    for (int y = 0; y < keyHeight; y += 11)
    {
        for (int x = 0; x < after.getWidth(); ++x)
            ASSERT_EQ (at (after, x, y), at (before, x, y)) << x << ", " << y;

        for (int x = 1189; x < after.getWidth(); ++x)
            ASSERT_EQ (at (after, x, y), background) << x << ", " << y;
    }
}

TEST_F (PanelKeyboard, MouseWheelGoesToTheParentAndTheKeyboardStays)
{
    ParentRecordingWheel panel;
    panel.setBounds (0, 0, 1340, 700);
    // The keyboard sits away from the panel's origin, yet the panel gets the keyboard-local
    // position (100, 50) unchanged.
    keyboard.setTopLeftPosition (77, 431);
    panel.addAndMakeVisible (keyboard);

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -0.5f;
    keyboard.mouseWheelMove (uitest::mouseEvent (keyboard, { 100.0f, 50.0f }, {}), wheel);

    EXPECT_EQ (panel.wheelMoves, 1);
    EXPECT_EQ (panel.position, juce::Point<float> (100.0f, 50.0f));
    EXPECT_EQ (panel.deltaY, -0.5f);
    // The wheel doesn't scroll the keyboard: its lowest visible key stays 48.
    EXPECT_EQ (keyboard.getLowestVisibleKey(), 48);
    panel.removeChildComponent (&keyboard);

    // Without a parent the wheel is simply dropped.
    keyboard.mouseWheelMove (uitest::mouseEvent (keyboard, { 100.0f, 50.0f }, {}), wheel);
    EXPECT_EQ (keyboard.getLowestVisibleKey(), 48);
}

// The framework finds the key under the mouse from its key rectangles: they
// must be where the pictures are drawn, black keys included.
TEST_F (PanelKeyboard, KeyRectanglesAreWhereThePicturesAre)
{
    const auto notes = whiteNotes();

    // White key i spans x 41 × i to 41 × i + 41 over the full 254 rows.
    for (size_t i = 0; i < notes.size(); ++i)
        EXPECT_EQ (keyboard.getRectangleForKey (notes[i]),
                   juce::Rectangle<float> (41.0f * (float) i, 0.0f, 41.0f, 254.0f)) << notes[i];

    const int semitones[] = { 1, 3, 6, 8, 10 };
    const float leftEdges[] = { 23, 75, 146, 192, 238 };

    for (int octave = 0; octave < 4; ++octave)
        for (int k = 0; k < 5; ++k)
        {
            const int note = 48 + 12 * octave + semitones[k];
            const auto r = keyboard.getRectangleForKey (note);
            EXPECT_FLOAT_EQ (r.getX(), 287.0f * (float) octave + leftEdges[k]) << note;
            EXPECT_FLOAT_EQ (r.getWidth(), 27.0f) << note;
            // 157 rows, the black picture's height, compared with room for float rounding.
            EXPECT_NEAR (r.getHeight(), 157.0f, 1e-3f) << note;
            EXPECT_EQ (r.getY(), 0.0f);
        }
}

// The key pictures come from the embedded resources, cut as the keyboard
// draws them.
TEST_F (PanelKeyboard, KeyPicturesAreCutFromTheEmbeddedPictures)
{
    struct Source { int picture; const char* data; int size; bool black; };
    const Source sources[] = {
        { 0, BinaryData::key_C_png, BinaryData::key_C_pngSize, false },
        { 1, BinaryData::key_Cs_png, BinaryData::key_Cs_pngSize, true },
        { 2, BinaryData::key_D_png, BinaryData::key_D_pngSize, false },
        { 3, BinaryData::key_Ds_png, BinaryData::key_Ds_pngSize, true },
        { 4, BinaryData::key_E_png, BinaryData::key_E_pngSize, false },
        { 5, BinaryData::key_F_png, BinaryData::key_F_pngSize, false },
        { 6, BinaryData::key_Fs_png, BinaryData::key_Fs_pngSize, true },
        { 7, BinaryData::key_G_png, BinaryData::key_G_pngSize, false },
        { 8, BinaryData::key_Gs_png, BinaryData::key_Gs_pngSize, true },
        { 9, BinaryData::key_A_png, BinaryData::key_A_pngSize, false },
        { 10, BinaryData::key_As_png, BinaryData::key_As_pngSize, true },
        { 11, BinaryData::key_B_png, BinaryData::key_B_pngSize, false },
        { 12, BinaryData::key_C_last_png, BinaryData::key_C_last_pngSize, false },
    };

    for (const auto& s : sources)
    {
        // Each embedded PNG is decoded and compared with the pair the keyboard cut from it.
        const auto picture = juce::ImageFileFormat::loadFrom (s.data, (size_t) s.size);
        ASSERT_TRUE (picture.isValid()) << s.picture;
        const int width = s.black ? 27 : 41;
        const int frame = s.black ? 157 : 254;
        const auto& pair = keyboard.keyPictures[(size_t) s.picture];

        ASSERT_EQ (pair.first.getBounds(), juce::Rectangle<int> (0, 0, width, frame)) << s.picture;
        ASSERT_EQ (pair.second.getBounds(), juce::Rectangle<int> (0, 0, width, frame - 1)) << s.picture;

        // Rows 0 to frame - 2 are sampled, every third row and every second column; row y of the
        // pressed frame is picture row frame + 1 + y, past the seam.
        for (int y = 0; y < frame - 1; y += 3)
            for (int x = 0; x < width; x += 2)
            {
                ASSERT_EQ (pair.first.getPixelAt (x, y).getARGB(), picture.getPixelAt (x, y).getARGB())
                    << s.picture << " released " << x << ", " << y;
                ASSERT_EQ (pair.second.getPixelAt (x, y).getARGB(), picture.getPixelAt (x, frame + 1 + y).getARGB())
                    << s.picture << " pressed " << x << ", " << y;
            }
    }

    // The white-key list is C D E F G A B, released frames first.
    EXPECT_EQ (keyboard.whiteKeyImages[0].getPixelAt (20, 100), keyboard.keyPictures[0].first.getPixelAt (20, 100));
    // whiteKeyImages holds the seven released frames, then the seven pressed ones, so index 13 is
    // B pressed; blackKeyImages is laid out the same way, index 9 being A# pressed.
    EXPECT_EQ (keyboard.whiteKeyImages[13].getPixelAt (20, 100), keyboard.keyPictures[11].second.getPixelAt (20, 100));
    EXPECT_EQ (keyboard.blackKeyImages[9].getPixelAt (13, 100), keyboard.keyPictures[10].second.getPixelAt (13, 100));
}
