// xmltree.cpp -- what both XML backends share: attribute look-up, the
// document in memory as a source, and the tree built over the stream.
#include "platform/xml/xmlread.h"

#include <cstring>
#include <new>

// Feeds a document held in memory to the parser and turns the parser's calls into nested elements.
// ReadXml joins the two: ReadXmlStream pulls bytes from the memory source and calls the handler,
// which forwards to the builder. The builder's stack of open elements decides where each new
// element or piece of text goes.
bool XmlMemorySource::Read(char* buffer, std::size_t most, std::size_t& got, std::string&)
{
    got = left_ < most ? left_ : most;
    std::memcpy(buffer, data_, got);
    data_ += got;
    left_ -= got;
    return true;
}

void XmlTreeBuilder::Start(const XmlTag& tag)
{
    XmlElement* element = &root_;
    if (open_.empty()) {
        root_ = XmlElement();
    } else {
        // Growing this vector may move its elements, but those are closed siblings by now; open_
        // points only to the parent and its ancestors, which live elsewhere.
        open_.back()->children.emplace_back();
        element = &open_.back()->children.back();
    }
    element->name = tag.name;
    element->line = tag.Line();
    // Sized once: a tileset may have thousands of small elements.
    std::size_t count = 0;
    // Names and values alternate up to a null, so id, 7, x, 3, null counts 2.
    while (tag.attributes && tag.attributes[2 * count])
        ++count;
    element->attributes.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        element->attributes.emplace_back(tag.attributes[2 * i], tag.attributes[2 * i + 1]);
    open_.push_back(element);
}

void XmlTreeBuilder::Text(const char* text, std::size_t length)
{
    if (!open_.empty())
        open_.back()->text.append(text, length);
}

void XmlTreeBuilder::End()
{
    if (!open_.empty())
        open_.pop_back();
}

namespace {

// The whole document as one tree.
class WholeTree : public XmlHandler {
public:
    explicit WholeTree(XmlTreeBuilder& builder) : builder_(builder) {}
    void Start(const XmlTag& tag) override { builder_.Start(tag); }
    void Text(const char* text, std::size_t length) override { builder_.Text(text, length); }
    void End() override { builder_.End(); }

private:
    XmlTreeBuilder& builder_;
};

} // namespace

bool ReadXml(const char* data, std::size_t size, XmlElement& root, std::string& why)
{
    root = XmlElement();
    try {
        XmlTreeBuilder builder;
        WholeTree handler(builder);
        XmlMemorySource source(data, size);
        if (!ReadXmlStream(source, handler, why))
            return false;
        // Moved out only after a complete read, so a failure leaves root empty, not half filled.
        root = std::move(builder.Tree());
    } catch (const std::bad_alloc&) {
        why = "out of memory";
        return false;
    }
    return true;
}
