// xmlread_xmllite.cpp -- ReadXml over XmlLite, the XML reader Windows ships.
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

// The bytes of the document as the IStream XmlLite reads from.  Only Read
// is ever called; the rest say so.
class MemoryStream : public IStream {
public:
    MemoryStream(const char* data, std::size_t size) : data_(data), left_(size) {}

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
        const ULONG n = left_ < wanted ? static_cast<ULONG>(left_) : wanted;
        std::memcpy(buffer, data_, n);
        data_ += n;
        left_ -= n;
        if (got)
            *got = n;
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

private:
    const char* data_;
    std::size_t left_;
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

std::string Utf8(const WCHAR* text, UINT length)
{
    if (length == 0)
        return std::string();
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), &out[0], bytes, nullptr, nullptr);
    return out;
}

std::string Name(IXmlReader* reader)
{
    const WCHAR* name = nullptr;
    UINT length = 0;
    reader->GetQualifiedName(&name, &length);
    return Utf8(name, length);
}

std::string Value(IXmlReader* reader)
{
    const WCHAR* value = nullptr;
    UINT length = 0;
    reader->GetValue(&value, &length);
    return Utf8(value, length);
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

} // namespace

bool ReadXml(const char* data, std::size_t size, XmlElement& root, std::string& why)
{
    root = XmlElement();
    if (HasDoctype(data, size)) {
        why = "a DTD is not allowed here (its entities can make a small file huge)";
        return false;
    }
    const CreateXmlReaderCall create = CreateReaderCall();
    if (!create) {
        why = "xmllite.dll cannot be loaded";
        return false;
    }
    IXmlReader* reader = nullptr;
    if (FAILED(create(__uuidof(IXmlReader), reinterpret_cast<void**>(&reader), nullptr)) || !reader) {
        why = "XmlLite cannot start";
        return false;
    }
    MemoryStream stream(data, size);
    reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
    reader->SetProperty(XmlReaderProperty_MaxElementDepth, XmlMaxDepth);
    HRESULT status = reader->SetInput(&stream);

    std::vector<XmlElement*> open;   // the elements not yet closed, outermost first
    bool rootSeen = false;
    XmlNodeType type = XmlNodeType_None;
    try {
        while (SUCCEEDED(status) && (status = reader->Read(&type)) == S_OK) {
            if (type == XmlNodeType_Element) {
                if (open.size() >= static_cast<std::size_t>(XmlMaxDepth)) {
                    why = LinePrefix(reader) + "elements nested more than " + std::to_string(XmlMaxDepth) + " deep";
                    break;
                }
                XmlElement* element = &root;
                if (!open.empty()) {
                    open.back()->children.emplace_back();
                    element = &open.back()->children.back();
                } else if (rootSeen) {
                    why = LinePrefix(reader) + "a second root element";
                    break;
                }
                rootSeen = true;
                element->name = Name(reader);
                UINT line = 0;
                reader->GetLineNumber(&line);
                element->line = static_cast<long>(line);
                const bool empty = reader->IsEmptyElement();
                for (HRESULT a = reader->MoveToFirstAttribute(); a == S_OK; a = reader->MoveToNextAttribute())
                    if (!reader->IsDefault())
                        element->attributes.emplace_back(Name(reader), Value(reader));
                reader->MoveToElement();
                if (!empty)
                    open.push_back(element);
            } else if (type == XmlNodeType_EndElement) {
                if (!open.empty())
                    open.pop_back();
            } else if (type == XmlNodeType_Text || type == XmlNodeType_CDATA || type == XmlNodeType_Whitespace) {
                if (!open.empty())
                    open.back()->text += Value(reader);
            } else if (type == XmlNodeType_DocumentType) {
                why = LinePrefix(reader) + "a DTD is not allowed";
                break;
            }
        }
        if (why.empty() && FAILED(status))
            why = LinePrefix(reader) + ErrorWords(status);
        if (why.empty() && !rootSeen)
            why = "line 1: no element found";
    } catch (const std::bad_alloc&) {
        why = "out of memory";
    }
    reader->Release();
    if (!why.empty()) {
        root = XmlElement();
        return false;
    }
    return true;
}
