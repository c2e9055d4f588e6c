/*
 * A minimal LV2 host for the tests: it opens the built library and takes its first descriptor,
 * then instantiates the plug-in with a URID map as its only feature. It connects its own arrays as
 * the control, audio and MIDI ports. Each run() writes a fresh MIDI sequence before processing a
 * block. The saved state is decoded back into raw values by catalogue id, so tests can compare
 * sounds as plain maps. A Host must be constructed successfully (ready()) before run, saveState or
 * restoreState are called.
 */
#pragma once

// A small LV2 host of the tests' own: loads the built plug-in library as any
// host does (dlopen, lv2_descriptor), gives it a URID map, ports of its own
// (the 21 controls, two outputs, a MIDI input) and the state extension, and
// reads the sound the plug-in holds from the state it saves.

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <dlfcn.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/FxParams.h"
#include "core/SavedState.h"
#include "lv2/Lv2Ports.h"

namespace lv2test
{
    // The library, opened once for all tests (hosts keep it open too).
    inline void* library()
    {
        // RTLD_NOW resolves every symbol at load, so a library with an unresolved symbol gives a
        // null handle here rather than failing mid-test; that null leaves every Host not ready.
        static void* const handle = dlopen (VORSAN_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
        return handle;
    }

    // Maps URIs to numbers, the same number for the same URI.
    struct UridMap
    {
        LV2_URID map (const char* uri)
        {
            // emplace keeps an existing entry, so a repeated URI gets its first number back; a new
            // one gets the count before insertion plus one, so numbering starts at 1 and never
            // hands out 0.
            auto [at, added] = ids.emplace (uri, (LV2_URID) ids.size() + 1);
            return at->second;
        }

        std::map<std::string, LV2_URID> ids;
        // The C callback casts its handle back to this object, so a copy of a UridMap would still
        // call into the original.
        LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle self, const char* uri)
                                     { return static_cast<UridMap*> (self)->map (uri); } };
    };

    // A note for a block: its sample position and the MIDI bytes.
    struct MidiEvent
    {
        // Offset within the block the event is passed with; writeMidi drops events at or past that
        // block's length.
        int64_t frame;
        std::vector<uint8_t> bytes;
    };

    class Host
    {
    public:
        explicit Host (double sampleRate = 48000.0)
        {
            using DescriptorFunction = const LV2_Descriptor* (*) (uint32_t);
            // A failed dlopen or a missing symbol leaves descriptor null, and ready() then reports
            // false.
            auto* entry = library() != nullptr ? (DescriptorFunction) dlsym (library(), "lv2_descriptor") : nullptr;
            descriptor = entry != nullptr ? entry (0) : nullptr;
            if (descriptor == nullptr)
                return;

            // The ports hold the catalogue defaults before the first run, the case in which a
            // restored sound must be kept.
            for (int row = 0; row < NumFxParams; ++row)
                controls[(size_t) row] = (float) FxParams[row].defaultValue;

            // The feature list is null-terminated, as LV2 requires.
            const LV2_Feature* features[] = { &mapFeature, nullptr };
            instance = descriptor->instantiate (descriptor, sampleRate, "", features);
            if (instance == nullptr)
                return;

            // The output buffers hold 8192 samples, so run must not be asked for more.
            descriptor->connect_port (instance, lv2ports::audioOutLeft, left.data());
            descriptor->connect_port (instance, lv2ports::audioOutRight, right.data());
            descriptor->connect_port (instance, lv2ports::midiIn, midi.data());
            for (int row = 0; row < NumFxParams; ++row)
                descriptor->connect_port (instance, lv2ports::portForRow (row), &controls[(size_t) row]);
            descriptor->activate (instance);
            // Puts an empty, well-formed sequence in the MIDI port before any run.
            writeMidi ({}, 0);
        }

        ~Host()
        {
            // Only a successful instantiate is paired with deactivate and cleanup; descriptor is
            // non-null whenever instance is.
            if (instance != nullptr)
            {
                descriptor->deactivate (instance);
                descriptor->cleanup (instance);
            }
        }

        bool ready() const { return instance != nullptr; }
        LV2_Handle handle() const { return instance; }
        const LV2_Descriptor& plugin() const { return *descriptor; }

        // id must be a catalogue id.
        float& control (const char* id) { return controls[(size_t) row (id)]; }

        static int row (const char* id)
        {
            for (int r = 0; r < NumFxParams; ++r)
                if (std::string (FxParams[r].id) == id)
                    return r;
            return -1;
        }

        // One block with these MIDI events; the left output is returned.
        std::vector<float> run (int samples, const std::vector<MidiEvent>& events = {})
        {
            // The sequence is rewritten each block, so events sound only in the block they are
            // given to.
            writeMidi (events, samples);
            descriptor->run (instance, (uint32_t) samples);
            // The right channel is written by the plug-in but not returned.
            return std::vector<float> (left.begin(), left.begin() + samples);
        }

        // The sound the plug-in saves: the state extension's entries, by key.
        struct Entry
        {
            std::string value;
            LV2_URID type;
            uint32_t flags;
        };

        std::map<LV2_URID, Entry> saveState()
        {
            std::map<LV2_URID, Entry> saved;
            // The callback stores each entry by key; a key stored twice keeps the later value.
            const auto* state = stateInterface();
            if (state != nullptr)
                state->save (instance, [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                                           uint32_t type, uint32_t flags) -> LV2_State_Status
                             {
                                 (*static_cast<std::map<LV2_URID, Entry>*> (handle))[key] =
                                     { std::string (static_cast<const char*> (value), size), type, flags };
                                 return LV2_STATE_SUCCESS;
                             },
                             &saved, 0, nullptr);
            return saved;
        }

        LV2_State_Status restoreState (const std::map<LV2_URID, Entry>& entries)
        {
            const auto* state = stateInterface();
            // The const_cast only passes the map through the void* handle; the callback reads it
            // and never writes.
            return state->restore (instance, [] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                                                 uint32_t* flags) -> const void*
                                   {
                                       const auto& all = *static_cast<const std::map<LV2_URID, Entry>*> (handle);
                                       const auto found = all.find (key);
                                       // A key with no entry answers null, the case the tests
                                       // expect to come back as no property.
                                       if (found == all.end())
                                           return nullptr;
                                       *size = found->second.value.size();
                                       *type = found->second.type;
                                       *flags = found->second.flags;
                                       // The pointer points into the map's string, so entries must
                                       // stay alive during the call; the size counts any stored
                                       // closing zero.
                                       return found->second.value.data();
                                   },
                                   const_cast<std::map<LV2_URID, Entry>*> (&entries), 0, nullptr);
        }

        // The raw values of the sound the plug-in holds now, by catalogue
        // id, read from the document it saves; empty when there is none.
        std::map<std::string, int> sound()
        {
            const auto saved = saveState();
            // The key is mapped through the same map the plug-in was given, so its number matches
            // the plug-in's.
            const auto found = saved.find (urids.map (lv2ports::stateKey));
            if (found == saved.end())
                return {};
            juce::MemoryBlock document;
            // c_str() ends at the first zero, which drops the closing zero the entry is stored
            // with.
            if (! document.fromBase64Encoding (juce::String (found->second.value.c_str())))
                return {};
            // A document that does not parse gives an empty map. Each PARAM's ValueMidi is read as
            // an integer, 0 when it is absent.
            const auto preset = parseSavedState (document.getData(), (int) document.getSize());
            std::map<std::string, int> values;
            if (preset != nullptr)
                for (auto* param : preset->getChildWithTagNameIterator ("PARAM"))
                    values[param->getStringAttribute ("ID").toStdString()] = param->getIntAttribute ("ValueMidi");
            return values;
        }

        // The state entry holding a sound document made of these raw values.
        Entry stateEntryFor (const std::map<std::string, int>& values)
        {
            juce::XmlElement preset ("PRESET");
            preset.createNewChildElement ("PROGRAM");
            for (const auto& [id, raw] : values)
            {
                auto* param = preset.createNewChildElement ("PARAM");
                param->setAttribute ("ID", juce::String (id));
                param->setAttribute ("ValueMidi", raw);
            }
            juce::MemoryBlock document;
            // Wrapped in the framework's binary form for XML, then base-64, the form sound()
            // decodes.
            juce::AudioProcessor::copyXmlToBinary (preset, document);
            const auto text = document.toBase64Encoding();
            // The +1 keeps the closing zero, matching the entries the plug-in saves.
            return { std::string (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1), urids.map (LV2_ATOM__String),
                     LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE };
        }

        UridMap urids;

    private:
        const LV2_State_Interface* stateInterface() const
        {
            return static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
        }

        void writeMidi (const std::vector<MidiEvent>& events, int samples)
        {
            LV2_Atom_Forge forge;
            // The forge needs the URID map to number the sequence and event types.
            lv2_atom_forge_init (&forge, &urids.feature);
            // Size in bytes: 1024 words of 8 bytes each.
            lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (midi.data()), midi.size() * sizeof (midi[0]));
            LV2_Atom_Forge_Frame frame;
            // Unit 0 means the events carry frame time stamps.
            lv2_atom_forge_sequence_head (&forge, &frame, 0);
            for (const auto& event : events)
            {
                // With samples at 0 nothing is filtered; the constructor's call passes no events
                // anyway.
                if (event.frame >= samples && samples > 0)
                    continue;
                lv2_atom_forge_frame_time (&forge, event.frame);
                lv2_atom_forge_atom (&forge, (uint32_t) event.bytes.size(), urids.map (LV2_MIDI__MidiEvent));
                lv2_atom_forge_write (&forge, event.bytes.data(), (uint32_t) event.bytes.size());
            }
            // Closing the frame writes the sequence's final size into its header.
            lv2_atom_forge_pop (&forge, &frame);
        }

        const LV2_Descriptor* descriptor = nullptr;
        LV2_Handle instance = nullptr;
        // urids is declared earlier in the class, so it is constructed before this points at its
        // feature.
        LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
        std::array<float, NumFxParams> controls {};
        std::array<float, 8192> left {}, right {};
        // 64-bit elements give the 8-byte alignment atoms need.
        std::array<uint64_t, 1024> midi {};   // 8 KiB, aligned for atoms
    };
}
