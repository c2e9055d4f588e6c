// The appender must leave an editor exactly as inserting the same pieces
// one by one would: the same text, every character in the same place, the
// same pixels, the caret at the end and the view where it was. So must the
// HTML view, which renders through it, for any markup.

#include "info/StyledTextAppender.h"
#include "info/KvoHtmlTextEdit.h"
#include "info/NewsFeedClient.h"
#include "info/SimpleHtmlBrowser.h"
#include "../ui/UiTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace
{
    struct Piece
    {
        juce::String text;
        float size;
        int style;
        juce::uint32 colour;
    };

    std::unique_ptr<juce::TextEditor> makeEditor (bool readOnly)
    {
        auto editor = std::make_unique<juce::TextEditor>();
        editor->setMultiLine (true, true);
        editor->setReadOnly (readOnly);
        editor->setLineSpacing (1.1f);
        editor->setIndents (5, 20);
        editor->setBounds (0, 0, 300, 400);
        return editor;
    }

    void setLook (juce::TextEditor& editor, const Piece& piece)
    {
        editor.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), piece.size, piece.style));
        editor.setColour (juce::TextEditor::textColourId, juce::Colour (piece.colour));
    }

    // Each piece at the end, empty ones too: inserting nothing lays the
    // text out again, in the font current then.
    void insertOneByOne (juce::TextEditor& editor, const std::vector<Piece>& pieces)
    {
        for (const auto& piece : pieces)
        {
            setLook (editor, piece);
            editor.moveCaretToEnd();
            editor.insertTextAtCaret (piece.text);
        }
    }

    void append (juce::TextEditor& editor, const std::vector<Piece>& pieces)
    {
        StyledTextAppender appender (editor);
        for (const auto& piece : pieces)
        {
            setLook (editor, piece);
            appender.append (piece.text);
        }
    }

    constexpr juce::uint32 white = 0xFFFFFFFF, red = 0xFFFF4040, green = 0xFF40FF40;
    constexpr int plain = 0, bold = 1, underlined = 4;

    // Runs that look alike side by side, a word across runs of two looks,
    // runs of spaces, a carriage return followed by a line feed in another
    // piece (both stay), line breaks, words longer than a line, characters
    // beyond ASCII, empty pieces, and a new font at the end.
    const std::vector<Piece> document {
        { "Heading", 28, bold, white },
        { "\n", 15, plain, white },
        { "one ", 15, plain, white },
        { "two  ", 15, plain, white },
        { "  three", 15, plain, white },
        { "", 15, bold, red },
        { "rou", 15, plain, red },
        { "nd", 15, bold, red },
        { "trip", 15, plain, green },
        { " a\r", 15, underlined, green },
        { "\n  - item", 15, underlined, green },
        { "\n", 15, plain, white },
        { "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz", 15, plain, white },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ", 15, bold, white },
        { juce::String::fromUTF8 (" \xc3\xa9t\xc3\xa9 \xe2\x82\xac"), 15, plain, red },
        { "\r", 15, plain, red },
        { "end", 15, plain, red },
        // An empty piece in a new font at the end: the editor gives the
        // first line the height of the font current when it lays the text
        // out, which it last did for that piece.
        { "", 40, plain, white },
    };

    juce::Viewport& viewportOf (juce::TextEditor& editor)
    {
        for (auto* child : editor.getChildren())
            if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
                return *viewport;
        throw std::logic_error ("the editor has no viewport");
    }

    int differentPixels (const juce::Image& expected, const juce::Image& actual)
    {
        if (expected.getBounds() != actual.getBounds())
            return expected.getWidth() * expected.getHeight();

        const juce::Image::BitmapData a (expected, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (actual, juce::Image::BitmapData::readOnly);
        int count = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                count += std::memcmp (a.getPixelPointer (x, y), b.getPixelPointer (x, y), (size_t) a.pixelStride) != 0 ? 1 : 0;
        return count;
    }

    void expectSameEditors (juce::TextEditor& expected, juce::TextEditor& actual)
    {
        ASSERT_EQ (actual.getText(), expected.getText());
        ASSERT_EQ (actual.getTotalNumChars(), expected.getTotalNumChars());
        EXPECT_EQ (actual.getTextHeight(), expected.getTextHeight());
        EXPECT_EQ (actual.getTextWidth(), expected.getTextWidth());
        EXPECT_EQ (actual.getCaretPosition(), expected.getCaretPosition());

        for (int i = 0; i < expected.getTotalNumChars(); ++i)
            ASSERT_EQ (actual.getTextBounds ({ i, i + 1 }).getBounds(), expected.getTextBounds ({ i, i + 1 }).getBounds())
                << "character " << i;

        EXPECT_EQ (differentPixels (uitest::render (expected), uitest::render (actual)), 0);
    }
}

TEST (StyledTextAppender, LeavesTheEditorAsInsertingPieceByPieceWould)
{
    for (const bool readOnly : { true, false })
    {
        SCOPED_TRACE (readOnly ? "read-only" : "editable");
        auto expected = makeEditor (readOnly);
        auto actual = makeEditor (readOnly);

        insertOneByOne (*expected, document);
        append (*actual, document);
        expectSameEditors (*expected, *actual);

        // Appending again continues the text; its first piece joins the last
        // run when the two look alike (here into a word wider than a line,
        // which only breaks where it would if it is one word).
        const std::vector<Piece> more { { "tail" + juce::String::repeatedString ("tail", 20), 15, plain, red },
                                        { " and more", 15, bold, white } };
        insertOneByOne (*expected, more);
        append (*actual, more);
        expectSameEditors (*expected, *actual);
        EXPECT_TRUE (actual->getText().contains ("\r\n  - item"));
    }
}

TEST (StyledTextAppender, KeepsTheViewWhereItWasAndAnEmptyAppendChangesNothing)
{
    auto editor = makeEditor (true);
    editor->setScrollToShowCursor (false);
    append (*editor, { { juce::String::repeatedString ("a line\n", 100), 15, plain, white } });

    auto* viewport = &viewportOf (*editor);
    viewport->setViewPosition (0, 600);
    ASSERT_EQ (viewport->getViewPositionY(), 600);

    append (*editor, { { "more", 15, bold, red } });
    EXPECT_EQ (viewport->getViewPositionY(), 600);
    EXPECT_TRUE (editor->getText().endsWith ("a line\nmore"));

    const auto text = editor->getText();
    { StyledTextAppender nothing (*editor); nothing.append ({}); }
    EXPECT_EQ (editor->getText(), text);
    EXPECT_EQ (editor->getCaretPosition(), text.length());
    EXPECT_EQ (viewport->getViewPositionY(), 600);
}

namespace
{
    // Every piece of text a view inserts, with the font and colour the editor
    // gives it.
    struct InsertionRecorder : juce::TextEditor::InputFilter
    {
        struct Insertion
        {
            juce::String text;
            juce::Font font;
            juce::Colour colour;
        };

        juce::String filterNewText (juce::TextEditor& editor, const juce::String& text) override
        {
            insertions.push_back ({ text, editor.getFont(), editor.findColour (juce::TextEditor::textColourId) });
            return text;
        }

        std::vector<Insertion> insertions;
    };

    // Renders the markup in `view` and inserts the same pieces one by one
    // into the editor of `reference`, a view set up alike, then expects the
    // two editors to agree. The view's last piece, often empty, goes in in
    // the look the markup leaves: the reference inserts it as nothing in that
    // look, which lays its text out as the editor would.
    void expectRenderedAsPieceByPiece (KvoHtmlTextEdit& view, KvoHtmlTextEdit& reference, const juce::String& html)
    {
        view.clearHtml();
        InsertionRecorder recorder;
        view.editor->setInputFilter (&recorder, false);
        view.appendHtml (html);
        view.editor->setInputFilter (nullptr, false);

        reference.clearHtml();
        auto& editor = *reference.editor;
        editor.setScrollToShowCursor (false);
        recorder.insertions.push_back ({ {}, view.editor->getFont(),
                                         view.editor->findColour (juce::TextEditor::textColourId) });
        for (const auto& insertion : recorder.insertions)
        {
            editor.setFont (insertion.font);
            editor.setColour (juce::TextEditor::textColourId, insertion.colour);
            editor.moveCaretToEnd();
            editor.insertTextAtCaret (insertion.text);
        }
        editor.setScrollToShowCursor (true);

        // Clearing leaves the view scrolled where it was; owners move the
        // caret to the top afterwards.
        viewportOf (editor).setViewPosition (viewportOf (*view.editor).getViewPosition());

        expectSameEditors (editor, *view.editor);
    }

    // Markup of random tags and text: every tag of the subset, font
    // attributes with and without quotes, unknown and empty tags, spaces,
    // carriage returns, long words and characters beyond ASCII.
    juce::String tagSoup (juce::Random& random)
    {
        static const char* const tags[] = {
            "<b>", "</b>", "<i>", "</i>", "<u>", "</u>", "<br>", "<li>", "</ul>", "<p>", "<h1>", "<h2>", "<h3>",
            "<h4>", "</h1>", "</h2>", "</h4>", "</font>", "<a href=\"page.htm\">", "<a href=\"https://x.example\">",
            "</a>", "<font size=\"30\">", "<font size=\"9\">", "<font size=20 color=\"#ff0000\">",
            "<font color=#00ff00 face=\"Arial\">", "<font face=Arial size=\"24\">", "<font color=\"#8080ff\">",
            "<font face=\"Verdana\" size=\"40\">", "<font size=\"300\">", "<FONT SIZE=\"30\">", "<>", "<blink>",
        };
        static const char* const texts[] = {
            "a", "b", "c", "word", " ", "   ", "two words", "x y z", "\r", "longer words here ",
            "abcdefghijklmnopqrstuvwxyzabcdefghijklmn", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac",
        };

        juce::String html;
        for (int parts = 1 + random.nextInt (30); --parts >= 0;)
            html << (random.nextBool() ? juce::String (tags[random.nextInt ((int) std::size (tags))])
                                       : juce::String::fromUTF8 (texts[random.nextInt ((int) std::size (texts))]));
        return html;
    }
}

TEST (StyledTextAppender, HtmlViewEndsAsItsPiecesInsertedOneByOneWould)
{
    // The text goes in as "a" in 0.1 px type, "b" in 18 px, "c" in 24 px;
    // the last closing tag sets 18 px again. The editor gives the first
    // line the height of the font current when it lays the text out.
    KvoHtmlTextEdit view, reference;
    for (auto* v : { &view, &reference })
        v->setBounds (0, 0, 1340, 660);
    expectRenderedAsPieceByPiece (view, reference, "<font size=20 color=\"#ff0000\">a</font><font color=#00ff00 "
                                                   "face=\"Arial\">b</font><font face=Arial size=\"24\">c</font>");
}

TEST (StyledTextAppender, RandomMarkupEndsAsItsPiecesInsertedOneByOneWould)
{
    // The view bare, as the document browser sets it up and as the news
    // strip does; each keeps its rendering state from one markup to the next.
    SimpleHtmlBrowser browser, browserReference;
    for (auto* b : { &browser, &browserReference })
        b->setBounds (0, 0, 1340, 700);
    KvoHtmlTextEdit bare, bareReference, news, newsReference;
    for (auto* v : { &bare, &bareReference })
        v->setBounds (0, 0, 1340, 660);
    for (auto* v : { &news, &newsReference })
    {
        NewsFeedClient::setUpNewsView (*v);
        v->setBounds (0, 0, 800, 64);
    }
    const std::pair<KvoHtmlTextEdit*, KvoHtmlTextEdit*> views[] {
        { &bare, &bareReference }, { browser.view.get(), browserReference.view.get() }, { &news, &newsReference } };

    juce::Random random (20261211);
    for (int i = 0; i < 300 && ! HasFailure(); ++i)
    {
        const auto html = tagSoup (random);
        SCOPED_TRACE (html.replace ("\r", "\\r").toStdString());
        expectRenderedAsPieceByPiece (*views[i % 3].first, *views[i % 3].second, html);
    }
}
