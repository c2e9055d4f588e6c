#include "lv2/Lv2Plugin.h"

#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>

#include "lv2/Lv2Features.h"

namespace
{
    // The processor renders blocks of any length; this is only what it is
    // told to expect.
    constexpr int nominalBlockSize = 4096;
}

Lv2Plugin* Lv2Plugin::create (double sampleRate, const LV2_Feature* const* features)
{
    const auto* map = static_cast<const LV2_URID_Map*> (lv2ports::featureData (features, LV2_URID__map));

    if (map == nullptr || map->map == nullptr)
        return nullptr;

    return new Lv2Plugin (sampleRate, *map);
}

Lv2Plugin::Lv2Plugin (double sampleRate, const LV2_URID_Map& map)
    : midiEventType (map.map (map.handle, LV2_MIDI__MidiEvent)),
      atomStringType (map.map (map.handle, LV2_ATOM__String)),
      stateKey (map.map (map.handle, lv2ports::stateKey))
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    processor = std::make_unique<VorsanTembrolinAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    // As hosts see it: no audio input, a stereo output.
    processor->setPlayConfigDetails (0, 2, sampleRate, nominalBlockSize);
    processor->prepareToPlay (sampleRate, nominalBlockSize);

    // All the room the MIDI of one run may take, so that run does not allocate.
    midi.ensureSize ((size_t) midiCapacity);
}

void Lv2Plugin::connectPort (uint32_t port, void* data)
{
    switch (port)
    {
        case lv2ports::audioOutLeft:  outputs[0] = static_cast<float*> (data); break;
        case lv2ports::audioOutRight: outputs[1] = static_cast<float*> (data); break;
        case lv2ports::midiIn:        midiInput = static_cast<const LV2_Atom_Sequence*> (data); break;
        default:
            if (const int row = lv2ports::rowForPort (port); row >= 0)
                controls[(size_t) row] = static_cast<const float*> (data);
            break;
    }
}

void Lv2Plugin::run (uint32_t sampleCount)
{
    applyControlPorts();

    takeMidi (sampleCount);

    if (outputs[0] == nullptr || outputs[1] == nullptr)
        return;

    float* const channels[] = { outputs[0], outputs[1] };
    audio.setDataToReferTo (channels, 2, (int) sampleCount);
    processor->processBlock (audio, midi);
}

void Lv2Plugin::applyControlPorts()
{
    const auto now = juce::Time::getMillisecondCounter();

    for (int row = 0; row < NumFxParams; ++row)
    {
        const float* port = controls[(size_t) row];
        if (port == nullptr)
            continue;

        auto& parameter = *processor->params[row];
        const int maxValue = FxParams[row].maxValue;
        const int raw = portSync.valueToApply (row, lv2ports::rawFromPortValue (*port, maxValue),
                                               rawFromNormalised (maxValue, parameter.getValue()), now);
        // The value goes straight to the parameter, which hands it to the
        // engine without a lock; nobody is told, since the host already
        // knows and the window follows on its poll.
        if (raw >= 0)
            parameter.setValue (normalisedFromRaw (raw, maxValue));
    }
}

void Lv2Plugin::takeMidi (uint32_t sampleCount)
{
    midi.clear();

    if (midiInput == nullptr)
        return;

    // Events of this block only, in order; only short messages can be
    // notes, so nothing longer is taken. Past the room kept for them, the
    // rest of a block's events are dropped rather than allocated for.
    constexpr int eventHeaderBytes = (int) (sizeof (juce::int32) + sizeof (juce::uint16));
    const int lastPosition = juce::jmax (0, (int) sampleCount - 1);

    LV2_ATOM_SEQUENCE_FOREACH (midiInput, event)
    {
        const auto size = (int) event->body.size;

        if (event->body.type != midiEventType || size < 1 || size > 3)
            continue;
        if (midi.data.size() + eventHeaderBytes + size > midiCapacity)
            break;

        const int position = (int) juce::jlimit ((int64_t) 0, (int64_t) lastPosition, event->time.frames);
        midi.addEvent (static_cast<const juce::uint8*> (LV2_ATOM_BODY_CONST (&event->body)), size, position);
    }
}

void Lv2Plugin::windowWrotePort (int row, int raw)
{
    portSync.windowWrote (row, raw, juce::Time::getMillisecondCounter());
}

LV2_State_Status Lv2Plugin::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    juce::MemoryBlock document;
    processor->getStateInformation (document);
    const auto text = document.toBase64Encoding();

    return store (handle, stateKey, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, atomStringType,
                  LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2Plugin::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const auto* data = static_cast<const char*> (retrieve (handle, stateKey, &size, &type, &flags));

    if (data == nullptr)
        return LV2_STATE_ERR_NO_PROPERTY;
    if (type != atomStringType)
        return LV2_STATE_ERR_BAD_TYPE;

    // The framework's base-64 form is plain ASCII, up to a closing zero byte
    // that a host may or may not count. Anything else is not a saved sound
    // (and is never handed to the framework's UTF-8 reading).
    size_t length = 0;
    while (length < size && data[length] != 0)
        if ((unsigned char) data[length++] >= 0x80)
            return LV2_STATE_ERR_UNKNOWN;

    juce::MemoryBlock document;
    if (! document.fromBase64Encoding (juce::String (data, length)))
        return LV2_STATE_ERR_UNKNOWN;

    processor->setStateInformation (document.getData(), (int) document.getSize());
    return LV2_STATE_SUCCESS;
}
