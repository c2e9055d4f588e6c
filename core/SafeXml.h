#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// The framework's XML parser trusts its input: some texts make it loop for
// ever, read past the end of its buffer or overflow the stack. Whatever the
// instrument reads without having written it (a saved state, the
// stand-alone's settings file) is checked here first and, when the check
// fails, treated as unreadable.
//
// Whether `text` (length bytes, UTF-8 as the framework writes it, without a
// byte-order mark) can safely be given to the framework's parser: strictly
// UTF-8, no more elements than a document of this program could have, no
// processing instruction after the XML declaration, and no "&" that does
// not begin a whole character reference of the kinds the framework writes.
bool xmlParserCanTake (const char* text, size_t length);

// Parses `text` when xmlParserCanTake allows it; null otherwise or when it
// is not XML.
std::unique_ptr<juce::XmlElement> parseXmlSafely (const char* text, size_t length);
