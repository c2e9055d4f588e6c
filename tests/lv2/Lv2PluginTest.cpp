// The LV2 plug-in as a host drives it (loaded from the built library): its
// control ports reach the sound, a sound restored from saved state is kept
// while the ports stay put, the state is saved under the key and in the form
// the framework's wrapper used, and the entry points feed the processor as
// the processor alone is fed.

#include "Lv2TestHost.h"

#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using lv2test::Host;

namespace
{
    std::map<std::string, int> catalogueSound()
    {
        std::map<std::string, int> values;
        for (const auto& row : FxParams)
            values[row.id] = row.defaultValue;
        return values;
    }

    bool silent (const std::vector<float>& samples)
    {
        for (float s : samples)
            if (s != 0.0f)
                return false;
        return true;
    }

    const lv2test::MidiEvent noteOn69 { 0, { 0x90, 69, 100 } };
}

TEST (Lv2Plugin, LoadsAndKeepsTheCatalogueSoundWhileThePortsHoldTheirDefaults)
{
    Host host;
    ASSERT_TRUE (host.ready()) << VORSAN_LV2_BINARY;
    for (int block = 0; block < 3; ++block)
        host.run (256);
    EXPECT_EQ (host.sound(), catalogueSound());
}

TEST (Lv2Plugin, AMovedPortReachesTheSound)
{
    struct Case
    {
        const char* id;
        float port;
        int raw;   // what the sound then holds
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { "com_mst", 0.0f, 0 },     { "com_mst", 127.0f, 127 },
        { "sln_sus", 63.6f, 64 },   { "sln_sus", 63.4f, 63 },    // whole numbers, the nearest
        { "flt_res", 500.0f, 127 }, { "flt_res", -3.0f, 0 },     // within the range
        { "brs_tog", 0.3f, 1 },     { "brs_tog", 0.0f, 0 },      // a switch is on above 0
        { "brs_tog", 1.0f, 1 },     { "brs_tog", nan, 1 },       // no value: nothing changes
        { "edt_tgl", 70.0f, 70 },
    };

    Host host;
    ASSERT_TRUE (host.ready());
    auto expected = catalogueSound();
    for (const auto& c : cases)
    {
        host.control (c.id) = c.port;
        host.run (64);
        expected[c.id] = c.raw;
        EXPECT_EQ (host.sound(), expected) << c.id << " at " << c.port;
    }
}

TEST (Lv2Plugin, ARestoredSoundStaysUntilAPortMoves)
{
    // A session saved before the plug-in had ports restores only its state;
    // the host's ports still hold their defaults.
    Host host;
    ASSERT_TRUE (host.ready());
    host.run (64);
    auto restored = catalogueSound();
    restored["flt_atk"] = 10;
    restored["brs_tog"] = 1;
    ASSERT_EQ (host.restoreState ({ { host.urids.map (lv2ports::stateKey), host.stateEntryFor (restored) } }),
               LV2_STATE_SUCCESS);
    for (int block = 0; block < 3; ++block)
        host.run (64);
    EXPECT_EQ (host.sound(), restored);

    // Moved by the host, a port takes over.
    host.control ("flt_atk") = 30.0f;
    host.run (64);
    restored["flt_atk"] = 30;
    EXPECT_EQ (host.sound(), restored);
}

TEST (Lv2Plugin, SavesTheSoundUnderTheFrameworksKeyAndRestoresIt)
{
    Host saving;
    ASSERT_TRUE (saving.ready());
    saving.control ("mod_dep") = 90.0f;
    saving.control ("sft_f16") = 1.0f;
    saving.run (64);
    const auto saved = saving.saveState();

    // One entry: the document in the framework's base-64 form, a string
    // with its closing zero, portable, under <URI>:StateString.
    ASSERT_EQ (saved.size(), 1u);
    const auto& [key, entry] = *saved.begin();
    EXPECT_EQ (key, saving.urids.map ("https://www.vorsan.example/plugins/VorsanTembrolin:StateString"));
    EXPECT_EQ (entry.type, saving.urids.map (LV2_ATOM__String));
    EXPECT_EQ (entry.flags, (uint32_t) (LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE));
    ASSERT_FALSE (entry.value.empty());
    EXPECT_EQ (entry.value.back(), '\0');
    juce::MemoryBlock document;
    EXPECT_TRUE (document.fromBase64Encoding (juce::String (entry.value.c_str())));

    // Restored into another instance (the hosts' map numbers differ).
    Host restoring;
    ASSERT_TRUE (restoring.ready());
    auto copy = entry;
    copy.type = restoring.urids.map (LV2_ATOM__String);
    EXPECT_EQ (restoring.restoreState ({ { restoring.urids.map (lv2ports::stateKey), copy } }), LV2_STATE_SUCCESS);
    EXPECT_EQ (restoring.sound(), saving.sound());
}

TEST (Lv2Plugin, StateThatIsNotASavedSoundChangesNothing)
{
    Host host;
    ASSERT_TRUE (host.ready());
    const auto key = host.urids.map (lv2ports::stateKey);
    const auto string = host.urids.map (LV2_ATOM__String);

    struct Case
    {
        const char* what;
        std::map<LV2_URID, Host::Entry> entries;
        LV2_State_Status status;
    };
    const Case cases[] = {
        { "no entry", {}, LV2_STATE_ERR_NO_PROPERTY },
        { "another type", { { key, { "12.abc", host.urids.map (LV2_ATOM__Int), 0 } } }, LV2_STATE_ERR_BAD_TYPE },
        { "not base-64", { { key, { "this is no sound", string, 0 } } }, LV2_STATE_ERR_UNKNOWN },
        { "bytes above ASCII", { { key, { "12.\xc3\xa9\xff\xfe", string, 0 } } }, LV2_STATE_ERR_UNKNOWN },
        { "empty", { { key, { "", string, 0 } } }, LV2_STATE_ERR_UNKNOWN },
        { "no zero at the end, and garbage", { { key, { std::string (4096, 'A'), string, 0 } } }, LV2_STATE_ERR_UNKNOWN },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (host.restoreState (c.entries), c.status) << c.what;
        host.run (64);
        EXPECT_EQ (host.sound(), catalogueSound()) << c.what;
    }
}

TEST (Lv2Plugin, PlaysTheSamplesTheProcessorPlays)
{
    // The same notes and the same sound, set through the ports in the
    // plug-in and on the parameters of a processor of the test's own, in
    // blocks of varied lengths: the same samples.
    Host host (48000.0);
    ASSERT_TRUE (host.ready());
    VorsanTembrolinAudioProcessor processor;
    processor.setPlayConfigDetails (0, 2, 48000.0, 4096);
    processor.prepareToPlay (48000.0, 4096);

    const std::pair<const char*, int> sound[] = { { "brs_tog", 1 }, { "flt_res", 50 }, { "mod_dep", 40 }, { "com_mst", 110 } };
    for (const auto& [id, raw] : sound)
    {
        host.control (id) = (float) raw;
        const int row = Host::row (id);
        processor.params[row]->setValueNotifyingHost (normalisedFromRaw (raw, FxParams[row].maxValue));
    }

    const int lengths[] = { 256, 1, 100, 4096, 37, 512 };
    const std::vector<std::vector<lv2test::MidiEvent>> notes = {
        { noteOn69, { 10, { 0x90, 64, 90 } } }, {}, { { 50, { 0x80, 69, 0 } } }, {}, { { 3, { 0x90, 72, 127 } } }, {},
    };
    size_t compared = 0;
    float peak = 0.0f;
    for (int round = 0; round < 4; ++round)
        for (size_t b = 0; b < std::size (lengths); ++b)
        {
            const int n = lengths[b];
            const auto& events = round == 0 ? notes[b] : std::vector<lv2test::MidiEvent> {};
            const auto plugged = host.run (n, events);

            juce::AudioBuffer<float> buffer (2, n);
            juce::MidiBuffer midi;
            for (const auto& e : events)
                midi.addEvent (e.bytes.data(), (int) e.bytes.size(), (int) e.frame);
            processor.processBlock (buffer, midi);

            for (int i = 0; i < n; ++i)
            {
                ASSERT_EQ (plugged[(size_t) i], buffer.getSample (0, i)) << "block " << b << " round " << round << " sample " << i;
                peak = std::max (peak, std::abs (plugged[(size_t) i]));
            }
            compared += (size_t) n;
        }
    EXPECT_GT (peak, 0.01f) << "the notes did not sound";
    EXPECT_GT (compared, 10000u);
}

TEST (Lv2Plugin, AHeldKeyFallsSilentWithTheMasterVolumeAtZero)
{
    Host host;
    ASSERT_TRUE (host.ready());
    host.run (256, { noteOn69 });
    bool sounded = false;
    for (int block = 0; block < 8; ++block)
        sounded = ! silent (host.run (256)) || sounded;
    EXPECT_TRUE (sounded);

    host.control ("com_mst") = 0.0f;
    host.run (256);
    for (int block = 0; block < 8; ++block)
        EXPECT_TRUE (silent (host.run (256))) << block;
}
