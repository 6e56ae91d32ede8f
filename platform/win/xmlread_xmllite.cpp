// xmlread_xmllite.cpp -- ReadXmlStream over XmlLite, the XML reader Windows ships.
//
// mingw-w64 has xmllite.h but no import library for it, so xmllite.dll is
// loaded when the first document is read.  A DTD is refused outright
// (DtdProcessing_Prohibit), which keeps out every entity expansion.
#include "platform/xml/xmlread.h"

#include <windows.h>
#include <xmllite.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The document's start, looked at before XmlLite sees it.
constexpr std::size_t StartBytes = 4096 + 16;

// The bytes of the document as the IStream XmlLite reads from: its start,
// already read, then the rest from the source.  Only Read is ever called;
// the rest say so.
class SourceStream : public IStream {
public:
    SourceStream(XmlSource& source, const std::string& start) : source_(source), start_(start) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(ISequentialStream) || iid == __uuidof(IStream)) {
            *out = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The stream lives on the reader's stack and outlives the reader.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG wanted, ULONG* got) override
    {
        std::size_t n = 0;
        if (at_ < start_.size()) {
            n = start_.size() - at_ < wanted ? start_.size() - at_ : wanted;
            std::memcpy(buffer, start_.data() + at_, n);
            at_ += n;
        } else if (!source_.Read(static_cast<char*>(buffer), wanted, n, why)) {
            return E_FAIL;
        }
        if (got)
            *got = static_cast<ULONG>(n);
        return n < wanted ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

    std::string why;   // the source's words when it could not be read

private:
    XmlSource& source_;
    const std::string& start_;
    std::size_t at_ = 0;
};

using CreateXmlReaderCall = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

CreateXmlReaderCall CreateReaderCall()
{
    static const CreateXmlReaderCall call = [] {
        HMODULE library = LoadLibraryA("xmllite.dll");
        return library ? reinterpret_cast<CreateXmlReaderCall>(
                             reinterpret_cast<void*>(GetProcAddress(library, "CreateXmlReader")))
                       : nullptr;
    }();
    return call;
}

// `text` as UTF-8 into `out`, whose room is kept from one element to the next.
void Utf8(const WCHAR* text, UINT length, std::string& out)
{
    out.clear();
    if (length == 0)
        return;
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(bytes));
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), &out[0], bytes, nullptr, nullptr);
}

void Name(IXmlReader* reader, std::string& out)
{
    const WCHAR* name = nullptr;
    UINT length = 0;
    reader->GetQualifiedName(&name, &length);
    Utf8(name, length, out);
}

void Value(IXmlReader* reader, std::string& out)
{
    const WCHAR* value = nullptr;
    UINT length = 0;
    reader->GetValue(&value, &length);
    Utf8(value, length, out);
}

std::string LinePrefix(IXmlReader* reader)
{
    UINT line = 0;
    reader->GetLineNumber(&line);
    return "line " + std::to_string(line) + ": ";
}

// XmlLite's error as words.  A DTD, which maps never hold, is refused
// before the reader sees it, so that the message says so.
std::string ErrorWords(HRESULT error)
{
    char text[64];
    std::snprintf(text, sizeof text, "not well-formed XML (XmlLite error 0x%08lX)", static_cast<unsigned long>(error));
    return text;
}

bool HasDoctype(const char* data, std::size_t size)
{
    static const char doctype[] = "<!DOCTYPE";
    for (std::size_t i = 0; i + sizeof doctype - 1 <= size && i < 4096; ++i)
        if (std::memcmp(data + i, doctype, sizeof doctype - 1) == 0)
            return true;
    return false;
}


// The reader, released however the read ends.
struct ReaderOwner {
    IXmlReader* reader = nullptr;
    ~ReaderOwner()
    {
        if (reader)
            reader->Release();
    }
};

// Where the reader stands.
class ReaderPlace : public XmlPlace {
public:
    explicit ReaderPlace(IXmlReader* reader) : reader_(reader) {}
    long Line() const override
    {
        UINT line = 0;
        reader_->GetLineNumber(&line);
        return static_cast<long>(line);
    }

private:
    IXmlReader* reader_;
};

// The element the reader stands on, as a tag: its name and attributes as
// UTF-8 in `strings` (name first), pointed at from `pointers`.
XmlTag TagOf(IXmlReader* reader, const XmlPlace& place, std::vector<std::string>& strings,
             std::vector<const char*>& pointers)
{
    std::size_t used = 1;
    if (strings.empty())
        strings.emplace_back();
    Name(reader, strings[0]);
    for (HRESULT a = reader->MoveToFirstAttribute(); a == S_OK; a = reader->MoveToNextAttribute()) {
        if (reader->IsDefault())
            continue;
        if (strings.size() < used + 2)
            strings.resize(used + 2);
        Name(reader, strings[used]);
        Value(reader, strings[used + 1]);
        used += 2;
    }
    reader->MoveToElement();
    pointers.clear();
    for (std::size_t i = 1; i < used; ++i)
        pointers.push_back(strings[i].c_str());
    pointers.push_back(nullptr);
    XmlTag tag;
    tag.name = strings[0].c_str();
    tag.attributes = pointers.data();
    tag.place = &place;
    return tag;
}

} // namespace

bool ReadXmlStream(XmlSource& source, XmlHandler& handler, std::string& why)
{
    // The start, to look for a DTD in; a source may hand over less than asked.
    std::string start(StartBytes, '\0');
    std::size_t filled = 0, got = 0;
    while (filled < start.size()) {
        if (!source.Read(&start[filled], start.size() - filled, got, why))
            return false;
        if (got == 0)
            break;
        filled += got;
    }
    start.resize(filled);
    if (HasDoctype(start.data(), start.size())) {
        why = "a DTD is not allowed here (its entities can make a small file huge)";
        return false;
    }
    const CreateXmlReaderCall create = CreateReaderCall();
    if (!create) {
        why = "xmllite.dll cannot be loaded";
        return false;
    }
    ReaderOwner owner;
    if (FAILED(create(__uuidof(IXmlReader), reinterpret_cast<void**>(&owner.reader), nullptr)) || !owner.reader) {
        why = "XmlLite cannot start";
        return false;
    }
    IXmlReader* reader = owner.reader;
    SourceStream stream(source, start);
    reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
    reader->SetProperty(XmlReaderProperty_MaxElementDepth, XmlMaxDepth);
    HRESULT status = reader->SetInput(&stream);
    const ReaderPlace place(reader);

    std::vector<std::string> strings;   // kept from one element to the next
    std::vector<const char*> pointers;
    std::string text;
    int depth = 0;                      // elements open
    bool rootSeen = false;
    XmlNodeType type = XmlNodeType_None;
    while (SUCCEEDED(status) && (status = reader->Read(&type)) == S_OK) {
        if (type == XmlNodeType_Element) {
            if (depth >= XmlMaxDepth) {
                why = LinePrefix(reader) + "elements nested more than " + std::to_string(XmlMaxDepth) + " deep";
                return false;
            }
            if (depth == 0 && rootSeen) {
                why = LinePrefix(reader) + "a second root element";
                return false;
            }
            rootSeen = true;
            const bool empty = reader->IsEmptyElement();
            handler.Start(TagOf(reader, place, strings, pointers));
            if (empty)
                handler.End();
            else
                ++depth;
        } else if (type == XmlNodeType_EndElement) {
            if (depth > 0) {
                --depth;
                handler.End();
            }
        } else if (type == XmlNodeType_Text || type == XmlNodeType_CDATA || type == XmlNodeType_Whitespace) {
            if (depth > 0) {
                Value(reader, text);
                handler.Text(text.data(), text.size());
            }
        } else if (type == XmlNodeType_DocumentType) {
            why = LinePrefix(reader) + "a DTD is not allowed";
            return false;
        }
    }
    if (FAILED(status)) {
        why = !stream.why.empty() ? stream.why : LinePrefix(reader) + ErrorWords(status);
        return false;
    }
    if (!rootSeen) {
        why = "line 1: no element found";
        return false;
    }
    return true;
}
