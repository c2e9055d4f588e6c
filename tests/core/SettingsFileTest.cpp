#include <gtest/gtest.h>

#include <juce_data_structures/juce_data_structures.h>

#include "core/AtomicFileWriter.h"
#include "core/SaveSchedule.h"
#include "core/SettingsFile.h"
#include "tests/core/AtomicWriteVersions.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <random>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
    struct Folder
    {
        Folder() { folder.createDirectory(); }
        ~Folder() { folder.deleteRecursively(); }
        juce::File settings() const { return folder.getChildFile ("VorsanTembrolin.settings"); }
        juce::File folder = juce::File::createTempFile ("vorsan-settings");
    };

    // Values of every kind the stand-alone keeps: the sound, the audio set-up
    // (XML, stored as an element), paths and names with characters XML must
    // escape, numbers, several lines, text beyond ASCII.
    void setTypicalValues (juce::PropertySet& settings)
    {
        juce::MemoryBlock sound ("\x56\x43\x32\x21 any bytes \x00\xff", 18);
        settings.setValue ("filterState", sound.toBase64Encoding());
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "ALSA");
        setup.setAttribute ("audioOutputDeviceName", "Card \"A\" & <B>");
        setup.createNewChildElement ("MIDIINPUT")->setAttribute ("identifier", "24-0");
        settings.setValue ("audioSetup", &setup);
        settings.setValue ("lastStateFile", "/home/me/R&B <live> \"set\" 'one'.state");
        settings.setValue ("windowX", -12);
        settings.setValue ("midiInputsOff", "Keystation 49 MIDI 1\nMidi Through Port-0");
        settings.setValue (juce::String::fromUTF8 ("\xc3\xbcnic\xc3\xb6" "de"), juce::String::fromUTF8 ("\xe2\x82\xac 5"));
    }

    juce::PropertiesFile::Options frameworkOptions()
    {
        juce::PropertiesFile::Options options;
        options.millisecondsBeforeSaving = -1;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        return options;
    }

    ino_t inodeOf (const juce::File& file)
    {
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
    }
}

// Files written by the framework read the same here, and files written here
// read the same in the framework: the format is the framework's.
TEST (SettingsFile, ReadsAndWritesTheFrameworksFormat)
{
    Folder folder;
    juce::StringPairArray written;
    {
        juce::PropertiesFile framework (folder.settings(), frameworkOptions());
        setTypicalValues (framework);
        ASSERT_TRUE (framework.save());
        written = framework.getAllProperties();
    }

    SettingsFile ours (folder.settings());
    ASSERT_EQ (ours.load(), SettingsFile::Loaded::read);
    EXPECT_EQ (ours.getAllProperties(), written);

    ours.setValue ("windowY", 40);
    ASSERT_TRUE (ours.save());
    juce::PropertiesFile framework (folder.settings(), frameworkOptions());
    EXPECT_TRUE (framework.isValidFile());
    EXPECT_EQ (framework.getAllProperties(), ours.getAllProperties());
    EXPECT_EQ (framework.getAllProperties().size(), written.size() + 1);
}

TEST (SettingsFile, AMissingFileOrOneWithAByteOrderMarkIsRead)
{
    Folder folder;
    SettingsFile settings (folder.settings());
    EXPECT_EQ (settings.load(), SettingsFile::Loaded::missing);
    EXPECT_EQ (settings.getAllProperties().size(), 0);

    const char withMark[] = "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"windowX\" val=\"7\"/></PROPERTIES>";
    folder.settings().replaceWithData (withMark, sizeof (withMark) - 1);
    EXPECT_EQ (settings.load(), SettingsFile::Loaded::read);
    EXPECT_EQ (settings.getIntValue ("windowX"), 7);
}

// A settings file that the framework's reader cannot take (the first two
// made the application loop for ever before its window opened, so that it
// could not be started again until the hidden file was found and deleted),
// or that is not a settings file at all, is moved aside with its bytes, said
// once on standard error, and the settings start empty. Saving then writes a
// new file and leaves the old one alone.
TEST (SettingsFile, AnUnreadableFileIsMovedAsideWithItsBytesAndTheSettingsStartEmpty)
{
    struct Case { const char* what; std::string bytes; };
    const auto repeated = [] (const char* text, int times)
    {
        std::string result;
        for (int i = 0; i < times; ++i)
            result += text;
        return result;
    };
    const Case cases[] = {
        { "a processing instruction followed by text", "<PROPERTIES><?x y?>text</PROPERTIES>" },
        { "the same, cut short", "<PROPERTIES>\n<?a?>b\n" },
        { "a stray byte that reads as '?' after '<'", "<PROPERTIES><\xbfx?>c</PROPERTIES>" },
        { "nested 100000 deep", "<PROPERTIES>" + repeated ("<a>", 100000) },
        { "an unknown entity named in XML", "<PROPERTIES>x&<a>&#x31;</PROPERTIES>" },
        { "an audio set-up that the framework's parser loops on",
          "<PROPERTIES><VALUE name=\"audioSetup\" val=\" &lt;DEVICESETUP&gt;&lt;?x?&gt;y&lt;/DEVICESETUP&gt;\"/></PROPERTIES>" },
        { "an XML value that the framework's writer crashes on (text, then elements within elements)",
          "<PROPERTIES><VALUE name=\"audioSetup\"><DEVICESETUP>t<MIDIINPUT><X/></MIDIINPUT></DEVICESETUP></VALUE></PROPERTIES>" },
        { "another document", "<?xml version=\"1.0\"?><PRESET><PARAM ID=\"com_mst\" ValueMidi=\"3\"/></PRESET>" },
        { "not XML", "windowX=12\n" },
        { "empty", "" },
        { "UTF-16", std::string ("\xff\xfe<\0P\0/\0>\0", 10) },
        { "larger than a settings file can be", "<PROPERTIES>" + std::string ((size_t) SettingsFile::largestFile, ' ') + "</PROPERTIES>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Folder folder;
        const auto file = folder.settings();
        std::ofstream (file.getFullPathName().toStdString(), std::ios::binary) << c.bytes;
        ASSERT_EQ (file.getSize(), (juce::int64) c.bytes.size());

        SettingsFile settings (file);
        testing::internal::CaptureStderr();
        const auto loaded = settings.load();
        const juce::String said (testing::internal::GetCapturedStderr());

        EXPECT_EQ (loaded, SettingsFile::Loaded::movedAside);
        EXPECT_EQ (settings.getAllProperties().size(), 0);
        EXPECT_FALSE (file.exists());

        const auto aside = settings.getMovedAsideFile();
        EXPECT_TRUE (aside.getFileName().startsWith ("VorsanTembrolin.settings.unreadable-")) << aside.getFullPathName();
        EXPECT_EQ (aside.getParentDirectory(), folder.folder);
        juce::MemoryBlock kept;
        EXPECT_TRUE (aside.loadFileAsData (kept));
        EXPECT_TRUE (kept.matches (c.bytes.data(), c.bytes.size()));

        EXPECT_EQ (said.indexOf ("cannot be read"), said.lastIndexOf ("cannot be read")) << said;
        EXPECT_TRUE (said.contains (aside.getFullPathName())) << said;

        settings.setValue ("windowX", 3);
        ASSERT_TRUE (settings.save());
        SettingsFile again (file);
        EXPECT_EQ (again.load(), SettingsFile::Loaded::read);
        EXPECT_EQ (again.getIntValue ("windowX"), 3);
        juce::MemoryBlock keptStill;
        EXPECT_TRUE (aside.loadFileAsData (keptStill) && keptStill.matches (c.bytes.data(), c.bytes.size()));
    }
}

// The file is replaced only when its text would change: settings read and
// saved unchanged, or saved twice, leave the file (its inode) alone.
TEST (SettingsFile, WritesOnlyWhenTheSettingsDiffer)
{
    Folder folder;
    const auto file = folder.settings();
    {
        SettingsFile settings (file);
        settings.load();
        setTypicalValues (settings);
        ASSERT_TRUE (settings.save());
    }
    const auto first = inodeOf (file);
    ASSERT_NE (first, 0u);

    SettingsFile settings (file);
    ASSERT_EQ (settings.load(), SettingsFile::Loaded::read);
    EXPECT_TRUE (settings.save());
    settings.setValue ("windowX", -12);   // the value it has
    EXPECT_TRUE (settings.save());
    EXPECT_EQ (inodeOf (file), first);

    settings.setValue ("windowX", 5);
    EXPECT_TRUE (settings.save());
    EXPECT_NE (inodeOf (file), first);
    EXPECT_TRUE (file.loadFileAsString().contains ("<VALUE name=\"windowX\" val=\"5\"/>"));
    EXPECT_EQ (folder.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);   // no temporary file left
}

// What a writer killed before its rename left behind goes with the next
// replacement; a temporary file as young as another writer's in progress,
// and files of other names, stay.
TEST (AtomicFileWriter, LeftoversOfKilledWritersGoWithTheNextReplacement)
{
    Folder folder;
    const auto file = folder.settings();
    const auto sibling = [&] (const juce::String& suffix) { return file.getSiblingFile (file.getFileName() + suffix); };
    const auto old = sibling (".saving-Ab12Cd"), young = sibling (".saving-Xy34Zw"),
               other = sibling (".saving-notours"), unreadable = sibling (".unreadable-20261213-080000");
    for (const auto& f : { old, young, other, unreadable })
        ASSERT_TRUE (f.replaceWithText ("left"));
    ASSERT_TRUE (old.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (5)));
    ASSERT_TRUE (other.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (5)));

    ASSERT_EQ (AtomicFileWriter::replace (file, "new", 3), juce::String());

    EXPECT_FALSE (old.exists());
    EXPECT_TRUE (young.exists());
    EXPECT_TRUE (other.exists());
    EXPECT_TRUE (unreadable.exists());
    EXPECT_EQ (file.loadFileAsString(), "new");
}

#ifdef VORSAN_ATOMIC_WRITE_LOOP_PATH
// A process killed at any moment while it replaces a file, again and again,
// leaves one of the versions it wrote, whole (and at most a temporary file
// beside it).
TEST (AtomicFileWriter, AProcessKilledAtAnyMomentLeavesOneWholeVersion)
{
    Folder folder;
    const auto file = folder.settings();
    std::vector<std::string> versions;
    for (int v = 0; v < atomicWriteVersions; ++v)
        versions.push_back (atomicWriteVersion (v));
    ASSERT_EQ (AtomicFileWriter::replace (file, versions[0].data(), versions[0].size()), juce::String());

    std::mt19937 random (19);
    std::set<std::string> seen;
    for (int round = 0; round < 40; ++round)
    {
        const std::string path = file.getFullPathName().toStdString();
        char* const arguments[] = { const_cast<char*> (VORSAN_ATOMIC_WRITE_LOOP_PATH), const_cast<char*> (path.c_str()), nullptr };
        pid_t child = 0;
        ASSERT_EQ (posix_spawn (&child, VORSAN_ATOMIC_WRITE_LOOP_PATH, nullptr, nullptr, arguments, environ), 0);
        std::this_thread::sleep_for (std::chrono::microseconds (std::uniform_int_distribution<int> (1000, 150000) (random)));
        ::kill (child, SIGKILL);
        int status = 0;
        ::waitpid (child, &status, 0);
        ASSERT_TRUE (WIFSIGNALED (status)) << "the writer ended by itself with status " << status;

        juce::MemoryBlock content;
        ASSERT_TRUE (file.loadFileAsData (content));
        const std::string text (static_cast<const char*> (content.getData()), content.getSize());
        const bool whole = std::find (versions.begin(), versions.end(), text) != versions.end();
        ASSERT_TRUE (whole) << "round " << round << ": " << text.size() << " bytes that are no version written";
        seen.insert (text.substr (text.size() - 3));

        // Temporary files of killed writers go, as a new start's would not.
        for (const auto& leftover : folder.folder.findChildFiles (juce::File::findFiles, false, "*.saving-*"))
            leftover.deleteFile();
    }
    EXPECT_GE (seen.size(), 2u) << "the kills all came at the same version";
}
#endif

// Polled every quarter of a second through a minute of changes: a drag of a
// control (a change every tenth of a second for seven seconds), single
// changes, and stillness. Every change is written within two seconds, a
// drag is written now and then rather than at every poll, and nothing is
// written while nothing changes.
TEST (SaveSchedule, EveryChangeIsWrittenWithinTwoSecondsAndNothingWhileNothingChanges)
{
    std::vector<double> changeTimes;
    for (double t = 1.0; t < 8.0; t += 0.1)
        changeTimes.push_back (t);
    for (double t : { 10.3, 14.0, 14.6, 15.1, 30.0 })
        changeTimes.push_back (t);

    SaveSchedule schedule (0);
    std::vector<std::pair<double, std::uint64_t>> writes;   // when, and how many changes it held
    for (double now = 0.0; now < 60.0; now += 0.25)
    {
        const auto changes = (std::uint64_t) std::count_if (changeTimes.begin(), changeTimes.end(), [now] (double t) { return t <= now; });
        if (schedule.isDue (now, changes))
        {
            writes.emplace_back (now, changes);
            schedule.wrote (changes);
        }
    }

    for (size_t i = 0; i < changeTimes.size(); ++i)
    {
        const auto written = std::find_if (writes.begin(), writes.end(), [i] (const auto& w) { return w.second > i; });
        ASSERT_NE (written, writes.end()) << "the change at " << changeTimes[i] << " s was never written";
        EXPECT_LE (written->first - changeTimes[i], 2.0) << "the change at " << changeTimes[i] << " s";
    }

    const auto writesDuring = [&writes] (double from, double to)
    {
        return std::count_if (writes.begin(), writes.end(), [=] (const auto& w) { return w.first >= from && w.first < to; });
    };
    EXPECT_LE (writesDuring (1.0, 8.0), 7);     // not at every poll of the drag
    EXPECT_EQ (writesDuring (17.0, 30.0), 0);   // still
    EXPECT_EQ (writesDuring (32.0, 60.0), 0);
    EXPECT_EQ (writes.back().second, changeTimes.size());
}
