// xmlread_expat.cpp -- ReadXmlStream over expat.
#include "platform/xml/xmlread.h"

#include <expat.h>

#include <exception>
#include <memory>

namespace {

// What the callbacks share while expat runs.
struct Stream : XmlPlace {
    XML_Parser parser = nullptr;
    XmlHandler* handler = nullptr;
    int depth = 0;                 // elements open
    std::string why;               // set when a callback stopped the parse
    std::exception_ptr thrown;     // what the handler threw, to be thrown again past expat's C
    // Once stopped, expat may still make a call or two (the end of an empty
    // element); the handler is not given them.
    bool stopped = false;

    long Line() const override { return static_cast<long>(XML_GetCurrentLineNumber(parser)); }

    void Stop(const std::string& reason)
    {
        if (why.empty())
            why = "line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " + reason;
        stopped = true;
        XML_StopParser(parser, XML_FALSE);
    }

    // An exception must not unwind through expat: it is kept, and the parse stopped.
    void Caught()
    {
        thrown = std::current_exception();
        stopped = true;
        XML_StopParser(parser, XML_FALSE);
    }
};

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** attributes)
{
    Stream& stream = *static_cast<Stream*>(data);
    if (stream.stopped)
        return;
    if (stream.depth >= XmlMaxDepth) {
        stream.Stop("elements nested more than " + std::to_string(XmlMaxDepth) + " deep");
        return;
    }
    ++stream.depth;
    XmlTag tag;
    tag.name = name;
    tag.attributes = attributes;
    tag.place = &stream;
    try {
        stream.handler->Start(tag);
    } catch (...) {
        stream.Caught();
    }
}

void XMLCALL EndElement(void* data, const XML_Char*)
{
    Stream& stream = *static_cast<Stream*>(data);
    if (stream.stopped)
        return;
    --stream.depth;
    try {
        stream.handler->End();
    } catch (...) {
        stream.Caught();
    }
}

void XMLCALL Characters(void* data, const XML_Char* text, int length)
{
    Stream& stream = *static_cast<Stream*>(data);
    if (stream.stopped || stream.depth == 0)
        return;
    try {
        stream.handler->Text(text, static_cast<std::size_t>(length));
    } catch (...) {
        stream.Caught();
    }
}

// Any entity declaration ends the read: a map never has one, and nested
// entities are how a few bytes of XML expand to gigabytes.
void XMLCALL EntityDeclared(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                            const XML_Char*, const XML_Char*, const XML_Char*)
{
    static_cast<Stream*>(data)->Stop("entity declarations are not allowed");
}

// The parser's words for what went wrong, with its line.
std::string ParserError(XML_Parser parser)
{
    return "line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
           XML_ErrorString(XML_GetErrorCode(parser));
}

} // namespace

bool ReadXmlStream(XmlSource& source, XmlHandler& handler, std::string& why)
{
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate("UTF-8"), XML_ParserFree);
    if (!parser) {
        why = "out of memory";
        return false;
    }
    Stream stream;
    stream.parser = parser.get();
    stream.handler = &handler;
    XML_SetUserData(parser.get(), &stream);
    XML_SetElementHandler(parser.get(), StartElement, EndElement);
    XML_SetCharacterDataHandler(parser.get(), Characters);
    XML_SetEntityDeclHandler(parser.get(), EntityDeclared);
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    // Pieces of 256 KB, read straight into expat's own buffer.
    const int piece = 256 * 1024;
    for (;;) {
        void* buffer = XML_GetBuffer(parser.get(), piece);
        if (!buffer) {
            why = "out of memory";
            return false;
        }
        std::size_t got = 0;
        if (!source.Read(static_cast<char*>(buffer), piece, got, why))
            return false;
        if (XML_ParseBuffer(parser.get(), static_cast<int>(got), got == 0) != XML_STATUS_OK) {
            if (stream.thrown)
                std::rethrow_exception(stream.thrown);
            why = !stream.why.empty() ? stream.why : ParserError(parser.get());
            return false;
        }
        if (got == 0)
            return true;
    }
}
