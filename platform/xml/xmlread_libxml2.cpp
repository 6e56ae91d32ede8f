// xmlread_libxml2.cpp -- ReadXmlStream over libxml2's push parser.
//
// The parser is driven through its first SAX interface, which hands over an
// element's qualified name and its attributes as name, value pairs ending in
// a null, as XmlTag wants them; it reads a big map in about half the time
// expat did.  libxml2 keeps the line as it parses, so asking for it costs
// nothing; an element's line is where its start tag ends (Tiled writes each
// on one line).  It is told to substitute no entities, load no DTD and use
// no network; an entity declaration stops the read.
#include "platform/xml/xmlread.h"

#include <libxml/SAX2.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the callbacks share while libxml2 runs.
struct Stream : XmlPlace {
    xmlParserCtxtPtr parser = nullptr;
    XmlHandler* handler = nullptr;
    int depth = 0;                 // elements open
    bool rootSeen = false;
    std::string why;               // set when a callback or an error stopped the parse
    std::exception_ptr thrown;     // what the handler threw, to be thrown again past libxml2's C
    // Once stopped, libxml2 may still make a call (the end of an empty
    // element); the handler is not given it.
    bool stopped = false;
    // An element's attributes, when a value had to be spelled out again.
    std::vector<std::string> values;
    std::vector<const char*> attributes;

    long Line() const override { return xmlSAX2GetLineNumber(parser); }

    void Stop(const std::string& reason)
    {
        Refuse(Line(), reason);
        xmlStopParser(parser);
    }
    // Where libxml2 cannot be stopped (while it reports an error, it may
    // still use what stopping frees), it is left to stop itself or to end
    // the piece it was given, unheard.
    void Refuse(long line, const std::string& reason)
    {
        if (why.empty())
            why = "line " + std::to_string(line) + ": " + reason;
        stopped = true;
    }

    // An exception must not unwind through libxml2: it is kept, and the parse stopped.
    void Caught()
    {
        thrown = std::current_exception();
        stopped = true;
        xmlStopParser(parser);
    }
};

// libxml2 substitutes no entities, and so hands an "&amp;" or "&#38;" in
// an attribute's value over as "&#38;", the spelling a tree it built would
// write back (every other reference it resolves).  Every "&" in such a value
// begins one; the values that hold any are copied with each made "&" again.
const char* const* Attributes(Stream& stream, const xmlChar** given)
{
    static const char* const none[] = { nullptr };
    const char* const* attributes = given ? reinterpret_cast<const char* const*>(given) : none;
    std::size_t count = 0;
    bool spelled = false;
    for (; attributes[count]; count += 2)
        spelled = spelled || std::strchr(attributes[count + 1], '&');
    if (!spelled)
        return attributes;
    stream.attributes.assign(attributes, attributes + count + 1);   // the null too
    stream.values.resize(count);
    for (std::size_t i = 1; i < count; i += 2) {
        if (!std::strchr(attributes[i], '&'))
            continue;
        std::string& value = stream.values[i];
        value = attributes[i];
        for (std::size_t at = value.find("&#38;"); at != std::string::npos; at = value.find("&#38;", at + 1))
            value.replace(at, 5, "&");
        stream.attributes[i] = value.c_str();
    }
    return stream.attributes.data();
}

void StartElement(void* data, const xmlChar* name, const xmlChar** attributes)
{
    Stream& stream = *static_cast<Stream*>(data);
    if (stream.stopped)
        return;
    if (stream.depth >= XmlMaxDepth) {
        stream.Stop("elements nested more than " + std::to_string(XmlMaxDepth) + " deep");
        return;
    }
    ++stream.depth;
    stream.rootSeen = true;
    try {
        XmlTag tag;
        tag.name = reinterpret_cast<const char*>(name);
        tag.attributes = Attributes(stream, attributes);
        tag.place = &stream;
        stream.handler->Start(tag);
    } catch (...) {
        stream.Caught();
    }
}

void EndElement(void* data, const xmlChar*)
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

// Text, white space and CDATA sections alike.
void Characters(void* data, const xmlChar* text, int length)
{
    Stream& stream = *static_cast<Stream*>(data);
    if (stream.stopped || stream.depth == 0)
        return;
    try {
        stream.handler->Text(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
    } catch (...) {
        stream.Caught();
    }
}

// Any entity declaration ends the read: a map never has one, and nested
// entities are how a few bytes of XML expand to gigabytes.
void EntityDeclared(void* data, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*)
{
    static_cast<Stream*>(data)->Stop("entity declarations are not allowed");
}

void UnparsedEntityDeclared(void* data, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*)
{
    static_cast<Stream*>(data)->Stop("entity declarations are not allowed");
}

// libxml2's words, "Opening and ending tag mismatch: a line 1 and b\n", as
// the rest of a message: on one line, lower case where a sentence starts.
std::string Words(const char* message)
{
    std::string words = message ? message : "not well-formed XML";
    for (char& c : words)
        if (c == '\n')
            c = ' ';
    while (!words.empty() && words.back() == ' ')
        words.pop_back();
    if (words.size() > 1 && words[0] >= 'A' && words[0] <= 'Z' && words[1] >= 'a' && words[1] <= 'z')
        words[0] = static_cast<char>(words[0] - 'A' + 'a');
    return words;
}

// An error (not a warning) ends the read with libxml2's words.
void Reported(void* data, xmlErrorPtr error)
{
    Stream& stream = *static_cast<Stream*>(data);
    if (stream.stopped || error->level == XML_ERR_WARNING)
        return;
    // The errors of the decoding of the input come without a line.
    const long line = error->line > 0 ? error->line : stream.Line();
    if ((error->code == XML_ERR_DOCUMENT_END || error->code == XML_ERR_DOCUMENT_EMPTY) && !stream.rootSeen) {
        stream.Refuse(line, "no element found");
    } else if (error->code == XML_ERR_DOCUMENT_END && stream.depth > 0 && stream.parser->name) {
        // libxml2 says "extra content" of a document cut short too.
        stream.Refuse(line, std::string("the document ends before </") +
                              reinterpret_cast<const char*>(stream.parser->name) + ">");
    } else if (error->code == XML_ERR_TAG_NAME_MISMATCH && error->str1 && error->str2) {
        // libxml2's own words give the line of the start tag, which this
        // way of parsing leaves at 0.
        stream.Refuse(line, std::string("mismatched tag: <") + error->str1 + "> ends with </" + error->str2 + ">");
    } else {
        stream.Refuse(line, Words(error->message));
    }
}

void Unprinted(void*, const char*, ...) {}

// libxml2 prints what goes wrong to the standard error unless told where
// else to send it, in settings of the thread.  During a read they send it
// to Reported, or nowhere (the few messages that come without an error
// raised as well); the caller shows the reason.  Reads may nest (a map's
// tileset file is read while the map is), so each puts back what it found.
class ErrorsToStream {
public:
    explicit ErrorsToStream(Stream& stream)
        : structured_(xmlStructuredError), structuredContext_(xmlStructuredErrorContext),
          generic_(xmlGenericError), genericContext_(xmlGenericErrorContext)
    {
        xmlSetStructuredErrorFunc(&stream, Reported);
        xmlSetGenericErrorFunc(nullptr, Unprinted);
    }
    ~ErrorsToStream()
    {
        xmlSetStructuredErrorFunc(structuredContext_, structured_);
        xmlSetGenericErrorFunc(genericContext_, generic_);
    }
    ErrorsToStream(const ErrorsToStream&) = delete;
    ErrorsToStream& operator=(const ErrorsToStream&) = delete;

private:
    xmlStructuredErrorFunc structured_;
    void* structuredContext_;
    xmlGenericErrorFunc generic_;
    void* genericContext_;
};

xmlSAXHandler Callbacks()
{
    xmlSAXHandler callbacks = {};
    callbacks.initialized = 1;   // the first SAX interface: qualified names, attributes in pairs
    callbacks.startElement = StartElement;
    callbacks.endElement = EndElement;
    callbacks.characters = Characters;
    callbacks.ignorableWhitespace = Characters;
    callbacks.cdataBlock = Characters;
    callbacks.entityDecl = EntityDeclared;
    callbacks.unparsedEntityDecl = UnparsedEntityDeclared;
    return callbacks;
}

// A DTD's declarations are also kept, for expat's sake, in a document
// libxml2 makes of its own and leaves to the caller.
struct ParserFree {
    void operator()(xmlParserCtxtPtr parser) const
    {
        if (parser->myDoc)
            xmlFreeDoc(parser->myDoc);
        xmlFreeParserCtxt(parser);
    }
};

} // namespace

bool ReadXmlStream(XmlSource& source, XmlHandler& handler, std::string& why)
{
    // Once for the process, before the first parser.
    static const bool initialized = (xmlInitParser(), true);
    (void)initialized;

    Stream stream;
    stream.handler = &handler;
    const ErrorsToStream errors(stream);
    xmlSAXHandler callbacks = Callbacks();
    std::unique_ptr<xmlParserCtxt, ParserFree> parser(xmlCreatePushParserCtxt(&callbacks, &stream, nullptr, 0, nullptr));
    if (!parser) {
        why = "out of memory";
        return false;
    }
    stream.parser = parser.get();
    // A map is read as UTF-8 (or UTF-16, by its byte order mark), whatever
    // its declaration says: no other converter is run.
    xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_IGNORE_ENC);

    // Pieces of 256 KB, which libxml2 appends to its own buffer.
    const std::size_t piece = 256 * 1024;
    std::unique_ptr<char[]> buffer(new char[piece]);
    for (;;) {
        std::size_t got = 0;
        if (!source.Read(buffer.get(), piece, got, why))
            return false;
        const int status = xmlParseChunk(parser.get(), buffer.get(), static_cast<int>(got), got == 0);
        if (stream.thrown)
            std::rethrow_exception(stream.thrown);
        if (!stream.why.empty() || !parser->wellFormed || status != XML_ERR_OK) {
            why = !stream.why.empty() ? stream.why : "line " + std::to_string(stream.Line()) + ": not well-formed XML";
            return false;
        }
        if (got == 0)
            return true;
    }
}
