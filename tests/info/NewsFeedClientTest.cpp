// The news client: its record "memory.bin", the start counter, and whole
// checks against two servers of the test's own on 127.0.0.1. Without a
// display a fade shows or hides the news at once.

#include "info/NewsFeedClient.h"
#include "info/NewsRequest.h"
#include "InfoTestHelpers.h"
#include "LoopbackServer.h"
#include "../ui/UiTestHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <memory>
#include <optional>

namespace
{
    using infotest::Record;

    // The system and language suffix; the check test expects it only in the maker's request, never
    // in the brand's.
    const juce::String query = "&osnm=Linux&lang=en";

    // Where the client keeps its record, inside a fresh folder.
    struct RecordFolder
    {
        juce::File record() const { return temporary.folder.getChildFile ("memory.bin"); }
        juce::String path() const { return temporary.path(); }
        int numberOfEntries() const
        {
            return temporary.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
        }

        infotest::TemporaryFolder temporary;
    };

    // Both addresses default to a port that refuses, so a check the constructor starts fails
    // quickly without reaching any server.
    std::unique_ptr<NewsFeedClient> makeClient (const RecordFolder& folder,
                                                const std::string& brand = newstest::LoopbackServer::addressFor (
                                                    newstest::LoopbackServer::refusedPort()),
                                                const std::string& maker = newstest::LoopbackServer::addressFor (
                                                    newstest::LoopbackServer::refusedPort()))
    {
        auto client = std::make_unique<NewsFeedClient> (folder.path(), query, juce::String (brand), juce::String (maker));
        // 800 by 64 is the size the shown news view is expected to fill, at (0, 0) inside the
        // client.
        client->setBounds (40, 0, 800, 64);
        return client;
    }

    // The in-memory words in record order: failed requests, starts since news, licence flag. Later
    // tests compare this against the file saved on destruction.
    Record wordsOf (const NewsFeedClient& client)
    {
        return { client.failedRequests.load(), client.startsSinceNews.load(), client.eulaShown };
    }

    Record savedRecord (const RecordFolder& folder)
    {
        // Starts at -1 so that a failed read matches no expected record, since every expected word
        // is zero or more.
        Record words { -1, -1, -1 };
        EXPECT_TRUE (infotest::readRecord (folder.record(), words)) << "a 12-byte record";
        return words;
    }

    // Results reach the client through messages, so the loop must run while the thread finishes.
    bool checkEnds (NewsFeedClient& client)
    {
        return uitest::runMessageLoopUntil ([&] { return ! client.isThreadRunning(); });
    }

    bool newsShows (NewsFeedClient& client)
    {
        return uitest::runMessageLoopUntil ([&] { return client.newsView->isVisible(); });
    }
}

TEST (NewsFeedRecord, IsReadOnlyWhenExactlyTwelveBytesAndAlwaysSavedAsTwelve)
{
    const Record stored { 5, 42, 1 };
    const char junk[13] = { 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9 };

    struct Case { const char* name; const void* bytes; size_t size; Record loaded; };
    // Only an exact 12-byte file is read. Any other size gives the defaults, and the constructor
    // counts this start, so the counter reads 1; a stored 42 becomes 43.
    const Case cases[] = {
        { "missing", nullptr, 0, { 0, 1, 0 } },
        { "11 bytes", junk, 11, { 0, 1, 0 } },
        { "12 bytes", stored.data(), 12, { 5, 43, 1 } },
        { "13 bytes", junk, 13, { 0, 1, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RecordFolder folder;
        if (c.bytes != nullptr)
            infotest::writeRecordBytes (folder.record(), c.bytes, c.size);

        auto client = makeClient (folder);
        EXPECT_EQ (wordsOf (*client), c.loaded);
        // A count well below the threshold starts no check.
        EXPECT_FALSE (client->isThreadRunning());
        client.reset();

        // Destroying the client writes the record, even when the file it found was junk.
        EXPECT_EQ (folder.record().getSize(), 12);
        EXPECT_EQ (savedRecord (folder), c.loaded);
        // Nothing but the record is left in the folder.
        EXPECT_EQ (folder.numberOfEntries(), 1);
    }
}

TEST (NewsFeedRecord, LicenceFlagPersistsAcrossTwoStarts)
{
    RecordFolder folder;

    auto first = makeClient (folder);
    EXPECT_EQ (first->eulaShown, 0);
    first->eulaShown = 1;   // as the window does once it has shown the licence
    first.reset();
    EXPECT_EQ (savedRecord (folder), (Record { 0, 1, 1 }));

    // The counter goes from 1 to 2 across the two starts, and the licence flag comes back as
    // saved.
    auto second = makeClient (folder);
    EXPECT_EQ (second->eulaShown, 1);
    EXPECT_EQ (second->startsSinceNews.load(), 2);
    second.reset();
    EXPECT_EQ (savedRecord (folder), (Record { 0, 2, 1 }));
}

TEST (NewsFeedRecord, MissingFoldersAreCreatedForItWithTheProjectsNewsAddresses)
{
    infotest::TemporaryFolder top;
    // Two folder levels that do not exist yet, ending in a separator as the processor passes paths
    // on; the record must still be written inside them.
    const auto folder = top.path() + "Vorsan" + juce::File::getSeparatorString() + "VorsanTembrolin"
                      + juce::File::getSeparatorString();

    {
        // Without addresses the client takes the project's own news addresses.
        NewsFeedClient client (folder, query);
        EXPECT_EQ (client.brandNewsUrl, WebAddresses::brandNewsUrl);
        EXPECT_EQ (client.makerNewsUrl, WebAddresses::makerNewsUrl);
        client.eulaShown = 1;
    }

    Record words {};
    ASSERT_TRUE (infotest::readRecord (juce::File (folder + "memory.bin"), words));
    EXPECT_EQ (words, (Record { 0, 1, 1 }));
}

TEST (NewsFeedCounter, TheHundredthStartChecksAndAFailureMakesTheNextOneCheckToo)
{
    // A live server that must never be asked: the non-checking case points the brand at it, so any
    // stray request would show at the end.
    newstest::LoopbackServer unused ({ 200, "news" });

    struct Case { Record stored; bool checks; Record after; };
    // The start that brings the count to 100 or more checks. Two refusals add 2 failures (3 to 5),
    // and the counter is left at 100, so the next start checks again; INT_MAX also ends at 100.
    const Case cases[] = {
        { { 3, 98, 1 }, false, { 3, 99, 1 } },
        { { 3, 99, 1 }, true, { 5, 100, 1 } },    // both servers refuse
        { { 3, 100, 1 }, true, { 5, 100, 1 } },   // and so again at the next start
        { { 3, INT_MAX, 1 }, true, { 5, 100, 1 } },   // the count does not wrap round
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored[1]);
        RecordFolder folder;
        infotest::writeRecord (folder.record(), c.stored);

        const auto refused = newstest::LoopbackServer::addressFor (newstest::LoopbackServer::refusedPort());
        auto client = makeClient (folder, c.checks ? refused : unused.newsAddress(), refused);
        // Two quick refusals can end the thread before this line, so a changed failure count also
        // proves that a check began.
        EXPECT_EQ (client->isThreadRunning() || client->failedRequests != c.stored[0], c.checks);
        ASSERT_TRUE (checkEnds (*client));
        EXPECT_FALSE (client->isTimerRunning()) << "nothing to show";
        EXPECT_FALSE (client->newsView->isVisible());
        client.reset();

        EXPECT_EQ (savedRecord (folder), c.after);
    }

    EXPECT_TRUE (unused.requests().empty()) << "the 99th start asks no server";
}

namespace
{
    // A server side of a check: a reply, or a refused connection.
    struct Side
    {
        // An empty optional means no server is started for that side, and the client is given the
        // refused address.
        std::optional<newstest::Reply> reply;
    };

    const Side refused {};
    Side answering (int status, std::string body) { return { newstest::Reply { status, std::move (body) } }; }
}

TEST (NewsFeedCheck, AsksBothServersInOrderAndShowsWhatTheyAnswer)
{
    // Delayed far past the client's time-out, so that side counts as failed.
    newstest::Reply slow { 200, "late news" };
    slow.delayMs = 3000;

    struct Case
    {
        const char* name;
        Side brand, maker;
        int failures;
        std::optional<juce::String> shown;   // none: the news stays hidden
    };

    // The shown text is the brand's part, a line break, then the maker's, with a failed side
    // giving an empty part ("\nword"). A 404, an oversized body or a silent server counts as one
    // failure. Outside the subset, tags are dropped but the text between them stays, and the
    // entity stays undecoded.
    const Case cases[] = {
        { "both answer", answering (200, "one"), answering (200, "two"), 0, juce::String ("one\ntwo") },
        { "only the second answers", refused, answering (200, "word"), 1, juce::String ("\nword") },
        { "neither answers", refused, refused, 2, std::nullopt },
        { "a 404 page is no news", answering (404, "<b>Not Found</b>"), answering (200, "news"), 1,
          juce::String ("\nnews") },
        { "a body over the limit is no news", answering (200, std::string (NewsRequest::maxBodyBytes + 1, 'x')),
          answering (200, "news"), 1, juce::String ("\nnews") },
        { "a server silent past the time-out", Side { slow }, answering (200, "news"), 1, juce::String ("\nnews") },
        { "a body outside the HTML subset",
          answering (200, "<html><body><p>Hello &amp; <script>alert(1)</script>world</p></body></html>"), refused, 1,
          juce::String ("Hello &amp; alert(1)world") },
        { "an empty answer from both", answering (200, ""), answering (204, ""), 0, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::optional<newstest::LoopbackServer> brand, maker;
        if (c.brand.reply)
            brand.emplace (*c.brand.reply);
        if (c.maker.reply)
            maker.emplace (*c.maker.reply);
        const auto refusedAddress = newstest::LoopbackServer::addressFor (newstest::LoopbackServer::refusedPort());

        RecordFolder folder;
        // A stored count of 5 becomes 6 at construction, too few to check, so the explicit
        // checkForNews below is the only check.
        infotest::writeRecord (folder.record(), { 0, 5, 1 });
        auto client = makeClient (folder, brand ? brand->newsAddress() : refusedAddress,
                                  maker ? maker->newsAddress() : refusedAddress);
        ASSERT_FALSE (client->isThreadRunning());

        client->checkForNews();
        ASSERT_TRUE (checkEnds (*client));
        EXPECT_EQ (client->failedRequests.load(), c.failures);

        if (c.shown)
        {
            ASSERT_TRUE (newsShows (*client));
            EXPECT_EQ (client->newsView->editor->getText(), *c.shown);
            // New news is shown from its start: caret at 0 and the view scrolled to the top.
            EXPECT_EQ (client->newsView->editor->getCaretPosition(), 0);
            EXPECT_EQ (infotest::scrolledDown (*client->newsView->editor), 0);
            // Shown news resets the counter to 0.
            EXPECT_EQ (client->startsSinceNews.load(), 0);
        }
        else
        {
            EXPECT_FALSE (client->isTimerRunning());
            // Gives any late fade time to run, so that a hidden view is not just a show still
            // pending.
            uitest::runMessageLoop (100);
            EXPECT_FALSE (client->newsView->isVisible());
            // A failure makes the next start check again; an empty answer
            // leaves the counter alone.
            EXPECT_EQ (client->startsSinceNews.load(), c.failures > 0 ? 100 : 6);
        }

        // Each server was asked once; only the maker hears about the system.
        if (brand)
            EXPECT_EQ (brand->requests(), std::vector<std::string> { "GET /newsfeed.asp?n=3 HTTP/1.1" });
        if (maker)
            EXPECT_EQ (maker->requests(),
                       std::vector<std::string> { "GET /newsfeed.asp?n=3&osnm=Linux&lang=en HTTP/1.1" });

        // Taken before destruction, because destruction saves exactly these values.
        const auto words = wordsOf (*client);
        client.reset();
        EXPECT_EQ (savedRecord (folder), words);
    }
}

TEST (NewsFeedCheck, ShownNewsIsDismissedByAMouseUpAndTheCounterSavedAsZero)
{
    newstest::LoopbackServer brand ({ 200, "<b>New</b> sounds" });
    RecordFolder folder;
    // 150 is past the threshold, so the constructor itself checks; the maker keeps the default
    // refused address.
    infotest::writeRecord (folder.record(), { 0, 150, 1 });

    auto client = makeClient (folder, brand.newsAddress());
    ASSERT_TRUE (checkEnds (*client));
    ASSERT_TRUE (newsShows (*client));
    // The bold tags are rendered, not kept as text.
    EXPECT_EQ (client->newsView->editor->getText(), "New sounds");
    EXPECT_EQ (client->newsView->getBounds(), juce::Rectangle<int> (0, 0, 800, 64));

    // A mouse-up reported on the news editor reaches the client, which hides the news without
    // waiting for the message loop.
    client->mouseUp (uitest::mouseEvent (*client->newsView->editor, { 10.0f, 10.0f }, {}));
    EXPECT_FALSE (client->newsView->isVisible());

    client.reset();
    EXPECT_EQ (savedRecord (folder), (Record { 1, 0, 1 }));   // the maker's server refused
}

TEST (NewsFeedCheck, CheckingAgainWhileACheckRunsStartsNoSecondOne)
{
    newstest::Reply late { 200, "news" };
    // Long enough that the second checkForNews arrives while the first check still waits on the
    // brand.
    late.delayMs = 600;
    newstest::LoopbackServer brand (late);
    newstest::LoopbackServer maker ({ 200, "more" });
    RecordFolder folder;
    auto client = makeClient (folder, brand.newsAddress(), maker.newsAddress());

    client->checkForNews();
    // Only once the brand has the request is the first check surely under way.
    ASSERT_TRUE (uitest::runMessageLoopUntil ([&] { return brand.requests().size() == 1; }));
    client->newsView->appendHtml ("old news");
    client->checkForNews();
    // The news view is emptied at once, even though no new check starts.
    EXPECT_EQ (client->newsView->editor->getText(), "") << "emptied in place";

    ASSERT_TRUE (checkEnds (*client));
    ASSERT_TRUE (newsShows (*client));
    EXPECT_EQ (client->newsView->editor->getText(), "news\nmore");
    // The single request to each server shows that the second call started no check of its own.
    EXPECT_EQ (brand.requests().size(), 1u);
    EXPECT_EQ (maker.requests().size(), 1u);
}

TEST (NewsFeedCheck, ClientGoesWithinHalfASecondWhileAServerTricklesItsBody)
{
    // 200000 bytes in 100-byte pieces every 20 ms would take 40 s to arrive, so the check is still
    // receiving when the client is destroyed.
    newstest::Reply trickle { 200, std::string (200000, 'n') };
    trickle.pieceBytes = 100;
    trickle.pieceIntervalMs = 20;
    newstest::LoopbackServer brand (trickle);
    RecordFolder folder;
    // 99 becomes 100 at construction, so this start checks.
    infotest::writeRecord (folder.record(), { 0, 99, 1 });

    auto client = makeClient (folder, brand.newsAddress());
    ASSERT_TRUE (client->isThreadRunning());
    ASSERT_TRUE (uitest::runMessageLoopUntil ([&] { return brand.requests().size() == 1; }));
    uitest::runMessageLoop (300);
    ASSERT_TRUE (client->isThreadRunning()) << "still receiving";

    const auto start = std::chrono::steady_clock::now();
    client.reset();
    const auto elapsed = std::chrono::steady_clock::now() - start;

    // Past 500 ms the framework would end the thread by force.
    EXPECT_LT (elapsed, std::chrono::milliseconds (NewsFeedClient::stopTimeoutMs));
    // The unfinished check counts as failed, so the next start checks again.
    EXPECT_EQ (savedRecord (folder), (Record { 1, 100, 1 }));
}
