// xmlread_test.cpp -- the XML reader as a stream (platform/xml/xmlread.h):
// libxml2 on Linux, XmlLite under Wine.  A map is fed to it in pieces, so
// what goes wrong past the first piece must still be told at its line.
#include "platform/xml/xmlread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Writes down what the stream hands over, one line each: "<name a=1 @line",
// "text", ">".  With `throwAt` it throws at the element starting on that line.
class Recorder : public XmlHandler {
public:
    std::vector<std::string> events;
    long throwAt = -1;

    void Start(const XmlTag& tag) override
    {
        if (tag.Line() == throwAt)
            throw std::runtime_error("stopped at " + std::string(tag.name));
        std::string e = "<" + std::string(tag.name);
        for (const char* const* a = tag.attributes; a[0]; a += 2)
            e += " " + std::string(a[0]) + "=" + a[1];
        events.push_back(e + " @" + std::to_string(tag.Line()));
    }
    void Text(const char* text, std::size_t length) override
    {
        if (events.empty() || events.back().compare(0, 5, "text:") != 0)
            events.push_back("text:");
        events.back().append(text, length);
    }
    void End() override { events.push_back(">"); }
};

// A document of `lines` small elements inside a root, one a line: the
// element on line n (from 2) is <e n="n"/>, so that it is far past the
// reader's first piece of a few hundred kilobytes.
std::string LongDocument(int lines)
{
    std::string text = "<root>\n";
    for (int n = 2; n < lines + 2; ++n)
        text += " <e n=\"" + std::to_string(n) + "\" padding=\"" + std::string(40, 'x') + "\"/>\n";
    return text;
}

bool Read(const std::string& text, Recorder& recorder, std::string& why)
{
    XmlMemorySource source(text.data(), text.size());
    return ReadXmlStream(source, recorder, why);
}

} // namespace

TEST(XmlStream, HandsOverElementsAttributesTextAndLines)
{
    Recorder recorder;
    std::string why;
    ASSERT_TRUE(Read("<?xml version=\"1.0\"?>\n<map a=\"1\" b=\"two\">\n <p>x &amp; <![CDATA[y]]></p>\n"
                     " <q c=\"&amp;&#38;&lt;&#x26;#38;&quot;&#233;\"/>\n</map>\n",
                     recorder, why))
        << why;
    const std::vector<std::string> expected = { "<map a=1 b=two @2", "text:\n ", "<p @3",   "text:x & y",
                                                ">",                 "text:\n ", "<q c=&&<&#38;\"\xC3\xA9 @4",
                                                ">",                 "text:\n",  ">" };
    EXPECT_EQ(recorder.events, expected);
}

// A fault far into a document read in pieces is told at its own line.
TEST(XmlStream, FaultsPastTheFirstPieceKeepTheirLines)
{
    const std::string body = LongDocument(20000);   // lines 2 to 20001, about 1.3 MB
    struct Row {
        const char* name;
        std::string text;
        const char* line;   // how the reason starts
    };
    const Row rows[] = {
        { "mismatched end tag", body + "</rot>\n", "line 20002: " },
        { "cut short in a tag", body + " <e n=\"20002\"", "line 20002: " },
        { "a second root", body + "</root>\n<root/>\n", "line 20003: " },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Recorder recorder;
        std::string why;
        EXPECT_FALSE(Read(row.text, recorder, why));
        EXPECT_EQ(why.compare(0, std::string(row.line).size(), row.line), 0) << why;
        EXPECT_GE(recorder.events.size(), 20000u * 2) << "the elements before the fault were handed over";
    }
}

// A document cut short before its first element is not read as one with
// something after its end.
TEST(XmlStream, ADocumentWithoutAnElementSaysSo)
{
    Recorder recorder;
    std::string why;
    EXPECT_FALSE(Read("<?xml version=\"1.0\"?>\n", recorder, why));
    EXPECT_EQ(why.compare(0, 5, "line "), 0) << why;
    EXPECT_NE(why.find(": no element found"), std::string::npos) << why;
}

// A map saved by an editor that starts UTF-8 with a byte order mark.
TEST(XmlStream, AByteOrderMarkIsNotPartOfTheDocument)
{
    Recorder recorder;
    std::string why;
    ASSERT_TRUE(Read("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map a=\"\xC3\xA9\"/>\n", recorder, why)) << why;
    const std::vector<std::string> expected = { "<map a=\xC3\xA9 @2", ">" };
    EXPECT_EQ(recorder.events, expected);
}

// A handler stops the read by throwing; nothing more is handed over, and
// the exception comes out as it was thrown.
TEST(XmlStream, AHandlerThatThrowsStopsTheRead)
{
    Recorder recorder;
    recorder.throwAt = 15000;
    std::string why;
    try {
        Read(LongDocument(20000) + "</root>\n", recorder, why);
        ADD_FAILURE() << "the exception did not come out";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "stopped at e");
    }
    std::string last;
    for (const std::string& e : recorder.events)
        if (e[0] == '<')
            last = e;
    EXPECT_NE(last.find("n=14999"), std::string::npos) << last;
    EXPECT_NE(recorder.events.back().compare(0, 2, "<e"), 0) << "nothing of the element it threw at";
}

TEST(XmlStream, RefusesDeepNestingAndEntities)
{
    std::string deep;
    for (int i = 0; i < XmlMaxDepth + 1; ++i)
        deep += "<a>";
    Recorder recorder;
    std::string why;
    EXPECT_FALSE(Read(deep, recorder, why));
    EXPECT_EQ(why.compare(0, 8, "line 1: "), 0) << why;   // XmlLite words it as its own error
    EXPECT_EQ(recorder.events.size(), static_cast<size_t>(XmlMaxDepth)) << "the elements up to the limit";
    EXPECT_FALSE(Read("<!DOCTYPE m [<!ENTITY a \"aaaa\">]>\n<m>&a;</m>", recorder, why));
}

// What a source cannot read is the read's reason.
TEST(XmlStream, ASourceThatFailsEndsTheRead)
{
    class Failing : public XmlSource {
    public:
        bool Read(char* buffer, std::size_t most, std::size_t& got, std::string& why) override
        {
            if (given) {
                why = "read error";
                return false;
            }
            given = true;
            const std::string start = "<map>\n <a/>\n";
            got = start.size() < most ? start.size() : most;
            start.copy(buffer, got);
            return true;
        }
        bool given = false;
    } source;
    Recorder recorder;
    std::string why;
    EXPECT_FALSE(ReadXmlStream(source, recorder, why));
    EXPECT_EQ(why, "read error");
}

TEST(XmlTree, ElementsKeepTheirLines)
{
    XmlElement root;
    std::string why;
    const std::string text = "<map>\n <layer name=\"a\">\n  <data>1,2</data>\n </layer>\n</map>\n";
    ASSERT_TRUE(ReadXml(text.data(), text.size(), root, why)) << why;
    ASSERT_EQ(root.children.size(), 1u);
    const XmlElement& layer = root.children[0];
    EXPECT_EQ(layer.line, 2);
    ASSERT_NE(layer.Attribute("name"), nullptr);
    EXPECT_EQ(*layer.Attribute("name"), "a");
    ASSERT_EQ(layer.children.size(), 1u);
    EXPECT_EQ(layer.children[0].line, 3);
    EXPECT_EQ(layer.children[0].text, "1,2");
}
