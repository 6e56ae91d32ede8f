// xmlread_expat.cpp -- ReadXml over expat.
#include "platform/xml/xmlread.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

namespace {

// What the handlers share while expat runs.
struct TreeBuilder {
    XML_Parser parser = nullptr;
    XmlElement* root = nullptr;
    std::vector<XmlElement*> open;   // the elements not yet closed, outermost first
    std::string why;                 // set when a handler stopped the parse

    void Stop(const std::string& reason)
    {
        if (why.empty())
            why = "line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " + reason;
        XML_StopParser(parser, XML_FALSE);
    }
};

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** attributes)
{
    TreeBuilder& tree = *static_cast<TreeBuilder*>(data);
    if (tree.open.size() >= static_cast<size_t>(XmlMaxDepth)) {
        tree.Stop("elements nested more than " + std::to_string(XmlMaxDepth) + " deep");
        return;
    }
    try {
        XmlElement* element = tree.root;
        if (!tree.open.empty()) {
            tree.open.back()->children.emplace_back();
            element = &tree.open.back()->children.back();
        }
        element->name = name;
        element->line = static_cast<long>(XML_GetCurrentLineNumber(tree.parser));
        // Sized once: a map has hundreds of thousands of small elements.
        int count = 0;
        while (attributes[count])
            count += 2;
        element->attributes.reserve(static_cast<size_t>(count / 2));
        for (int i = 0; i < count; i += 2)
            element->attributes.emplace_back(attributes[i], attributes[i + 1]);
        tree.open.push_back(element);
    } catch (const std::bad_alloc&) {
        tree.Stop("out of memory");
    }
}

void XMLCALL EndElement(void* data, const XML_Char*)
{
    static_cast<TreeBuilder*>(data)->open.pop_back();
}

void XMLCALL Characters(void* data, const XML_Char* text, int length)
{
    TreeBuilder& tree = *static_cast<TreeBuilder*>(data);
    if (tree.open.empty())
        return;
    try {
        tree.open.back()->text.append(text, static_cast<size_t>(length));
    } catch (const std::bad_alloc&) {
        tree.Stop("out of memory");
    }
}

// Any entity declaration ends the read: a map never has one, and nested
// entities are how a few bytes of XML expand to gigabytes.
void XMLCALL EntityDeclared(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                            const XML_Char*, const XML_Char*, const XML_Char*)
{
    static_cast<TreeBuilder*>(data)->Stop("entity declarations are not allowed");
}

} // namespace

bool ReadXml(const char* data, std::size_t size, XmlElement& root, std::string& why)
{
    root = XmlElement();
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate("UTF-8"), XML_ParserFree);
    if (!parser) {
        why = "out of memory";
        return false;
    }
    TreeBuilder tree;
    tree.parser = parser.get();
    tree.root = &root;
    XML_SetUserData(parser.get(), &tree);
    XML_SetElementHandler(parser.get(), StartElement, EndElement);
    XML_SetCharacterDataHandler(parser.get(), Characters);
    XML_SetEntityDeclHandler(parser.get(), EntityDeclared);
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    // expat takes an int length, so a very large document goes in pieces.
    do {
        const size_t piece = std::min<size_t>(size, INT_MAX / 2);
        const bool last = piece == size;
        if (XML_Parse(parser.get(), data, static_cast<int>(piece), last) != XML_STATUS_OK) {
            why = !tree.why.empty() ? tree.why
                                    : "line " + std::to_string(XML_GetCurrentLineNumber(parser.get())) + ": " +
                                          XML_ErrorString(XML_GetErrorCode(parser.get()));
            root = XmlElement();
            return false;
        }
        data += piece;
        size -= piece;
    } while (size > 0);
    return true;
}
