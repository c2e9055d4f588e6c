// vorsan-lv2-ttl: writes the LV2 bundle's data (manifest.ttl, dsp.ttl for the
// plug-in, ui.ttl for its window) from the parameter catalogue and the port
// layout, without loading the plug-in, so that it also runs in cross builds
// (it is always built for the machine that builds).
//   vorsan-lv2-ttl BUNDLE_DIR BINARY_NAME

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "core/FxParams.h"
#include "lv2/Lv2Ports.h"

namespace
{
    // A Turtle string literal.
    std::string quoted (const std::string& text)
    {
        // Escapes only double quotes and backslashes, each with a backslash, inside one pair of
        // double quotes: a"b becomes "a\"b".
        std::string out = "\"";
        for (const char c : text)
        {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        return out + "\"";
    }

    // Wraps the text in angle brackets as it stands, with no escaping; relative text such as
    // dsp.ttl is resolved by the reader against the file's own location.
    std::string iri (const std::string& text) { return "<" + text + ">"; }

    // Written at the top of each of the three files, so each file parses on its own.
    const char* const prefixes =
        "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
        "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
        "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
        "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
        "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
        "@prefix rdf:  <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
        "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
        "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
        "@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .\n"
        "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
        "\n";

    // Names both the plug-in and its window as living in the same binary, and leaves their details
    // to dsp.ttl and ui.ttl through rdfs:seeAlso; the plug-in's classes here repeat those written
    // in dsp.ttl.
    std::string manifest (const std::string& binary)
    {
        std::ostringstream ttl;
        ttl << prefixes
            << iri (lv2ports::pluginUri) << "\n"
            << "\ta lv2:Plugin , lv2:InstrumentPlugin ;\n"
            << "\tlv2:binary " << iri (binary) << " ;\n"
            << "\trdfs:seeAlso <dsp.ttl> .\n\n"
            << iri (lv2ports::uiUri) << "\n"
            << "\ta ui:X11UI ;\n"
            << "\tlv2:binary " << iri (binary) << " ;\n"
            << "\trdfs:seeAlso <ui.ttl> .\n";
        return ttl.str();
    }

    // Writes the body of one control port for catalogue row `row`, without the enclosing brackets,
    // which plugin() writes around it; the range is always 0 to the row's maxValue with the
    // integer property, and switch rows are also marked toggled.
    void controlPort (std::ostream& ttl, int row)
    {
        const FxParamDef& def = FxParams[row];
        ttl << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
            << "\t\tlv2:index " << lv2ports::portForRow (row) << " ;\n"
            << "\t\tlv2:symbol " << quoted (def.id) << " ;\n"
            << "\t\tlv2:name " << quoted (def.name) << " ;\n"
            << "\t\tlv2:default " << def.defaultValue << " ;\n"
            << "\t\tlv2:minimum 0 ;\n"
            << "\t\tlv2:maximum " << def.maxValue << " ;\n"
            << "\t\tlv2:portProperty lv2:integer" << (lv2ports::isSwitch (row) ? " , lv2:toggled" : "");

        // The scale points for this row are the entries of lv2ports::scalePoints whose id matches,
        // in table order: the first opens the lv2:scalePoint property and each later one joins the
        // same object list after a comma. With two matches the text is " ;" then "lv2:scalePoint [
        // … ] , [ … ]"; with none, the port property line is left open for the newline below.
        bool first = true;
        for (const auto& point : lv2ports::scalePoints)
        {
            if (std::string (point.id) != def.id)
                continue;
            ttl << (first ? " ;\n\t\tlv2:scalePoint [\n" : " , [\n")
                << "\t\t\trdfs:label " << quoted (point.label) << " ;\n"
                << "\t\t\trdf:value " << point.value << "\n\t\t]";
            first = false;
        }
        // No terminator here: the caller follows with either "] , [" for the next port or "] ."
        // after the last one.
        ttl << "\n";
    }

    // Builds the ports as one lv2:port property whose objects are separated by "] , [": the two
    // audio outputs, the MIDI input, then one control port per catalogue row in row order.
    std::string plugin()
    {
        std::ostringstream ttl;
        ttl << prefixes
            << iri (lv2ports::pluginUri) << "\n"
            << "\ta doap:Project , lv2:Plugin , lv2:InstrumentPlugin ;\n"
            << "\tdoap:name \"VorsanTembrolin\" ;\n"
            << "\trdfs:comment \"String-and-brass ensemble keyboard\" ;\n"
            << "\tdoap:maintainer [\n"
            << "\t\ta foaf:Person ;\n"
            << "\t\tfoaf:name \"Vorsan\" ;\n"
            << "\t\tfoaf:homepage <https://www.vorsan.example> ;\n"
            << "\t\tfoaf:mbox <mailto:support@vorsan.example>\n"
            << "\t] ;\n"
            << "\tdoap:release [\n"
            << "\t\tdoap:revision \"1.0.0\"\n"
            << "\t] ;\n"
            << "\tlv2:minorVersion 0 ;\n"
            << "\tlv2:microVersion 0 ;\n"
            << "\tlv2:requiredFeature urid:map ;\n"
            << "\tlv2:optionalFeature lv2:hardRTCapable ;\n"
            << "\tlv2:extensionData state:interface ;\n"
            << "\tui:ui " << iri (lv2ports::uiUri) << " ;\n"
            << "\tlv2:port [\n";

        const char* const outputNames[] = { "Audio Out 1", "Audio Out 2" };
        // Each output's symbol counts from 1 (port 0 gives audio_out_1), and its name is picked
        // from outputNames by the port number.
        for (const uint32_t port : { lv2ports::audioOutLeft, lv2ports::audioOutRight })
            ttl << "\t\ta lv2:OutputPort , lv2:AudioPort ;\n"
                << "\t\tlv2:index " << port << " ;\n"
                << "\t\tlv2:symbol \"audio_out_" << port + 1 << "\" ;\n"
                << "\t\tlv2:name " << quoted (outputNames[port]) << "\n"
                << "\t] , [\n";

        // The MIDI input takes atom sequences of MIDI events and is the control-designated port;
        // its entry ends with no separator, since each control row below writes its own.
        ttl << "\t\ta lv2:InputPort , atom:AtomPort ;\n"
            << "\t\tatom:bufferType atom:Sequence ;\n"
            << "\t\tatom:supports midi:MidiEvent ;\n"
            << "\t\tlv2:designation lv2:control ;\n"
            << "\t\tlv2:index " << lv2ports::midiIn << " ;\n"
            << "\t\tlv2:symbol \"in\" ;\n"
            << "\t\tlv2:name \"In\"\n";

        for (int row = 0; row < NumFxParams; ++row)
        {
            ttl << "\t] , [\n";
            controlPort (ttl, row);
        }
        // Closes the last control port and the plug-in's whole statement.
        ttl << "\t] .\n";
        return ttl.str();
    }

    // Lists the parent window and instance access as required, matching the cases in which
    // Lv2Ui::create returns null, and declares the idle interface through which the host drives
    // the window.
    std::string window()
    {
        std::ostringstream ttl;
        ttl << prefixes
            << iri (lv2ports::uiUri) << "\n"
            << "\tlv2:requiredFeature ui:idleInterface , ui:parent ,\n"
            << "\t\t<http://lv2plug.in/ns/ext/instance-access> ;\n"
            << "\tlv2:optionalFeature ui:resize , ui:touch , ui:noUserResize ;\n"
            << "\tlv2:extensionData ui:idleInterface .\n";
        return ttl.str();
    }

    // Opens in binary mode so the newlines are written unchanged, truncating any earlier file; the
    // stream is checked only after close() so that a failure while flushing also counts.
    bool writeFile (const std::string& path, const std::string& text)
    {
        std::ofstream out (path, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (! out)
            std::cerr << "vorsan-lv2-ttl: cannot write " << path << "\n";
        return static_cast<bool> (out);
    }
}

int main (int argc, char** argv)
{
    // Exit status 2 for a wrong argument count, 1 for a failed write, 0 when all three files are
    // written.
    if (argc != 3)
    {
        std::cerr << "usage: vorsan-lv2-ttl BUNDLE_DIR BINARY_NAME\n";
        return 2;
    }

    const std::string bundle = argv[1], binary = argv[2];
    // The && chain stops at the first file that fails, so later files are not written; the failing
    // one has already been reported on stderr.
    const bool written = writeFile (bundle + "/manifest.ttl", manifest (binary))
                         && writeFile (bundle + "/dsp.ttl", plugin())
                         && writeFile (bundle + "/ui.ttl", window());
    return written ? 0 : 1;
}
