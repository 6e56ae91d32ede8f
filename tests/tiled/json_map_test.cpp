// json_map_test.cpp -- a JSON map read as its text streams by is judged as
// the whole document: the file's syntax first, then the map in its own
// order, whatever order the text gives its members in.
#include "files/tiled/TiledMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A map of one tileset and the layers `layers` (the text of a list), with
// the layers first, as Tiled writes its members in alphabetical order.
std::string MapText(const std::string& layers, const std::string& tileset = "\"tilewidth\":32")
{
    return "{\"height\":4,\n \"layers\":" + layers +
           ",\n \"orientation\":\"orthogonal\",\"tileheight\":32,\n \"tilesets\":[{\"firstgid\":1,\"columns\":2,"
           "\"image\":\"t.png\",\"imagewidth\":64,\"imageheight\":32,\"tilecount\":2,\"tileheight\":32," +
           tileset + "}],\n \"tilewidth\":32,\"type\":\"map\",\"width\":4}";
}

std::string Objects(const std::string& objects, const std::string& more = "")
{
    return "[{\"id\":2,\"name\":\"blocks\",\"objects\":[" + objects + "]" + more + ",\"type\":\"objectgroup\"}]";
}

// A list of `count` cells of gid 1.
std::string Cells(int count)
{
    std::string cells = "1";
    for (int i = 1; i < count; ++i)
        cells += ",1";
    return cells;
}

const std::string Good = "{\"gid\":1,\"id\":1,\"x\":0,\"y\":32,\"width\":32,\"height\":32}";
const std::string Bad = "{\"gid\":\"one\",\"id\":7,\"name\":\"b\"}";

} // namespace

TEST(TiledJsonMap, ProblemsAreToldInTheMapsOrderAndSyntaxFirst)
{
    std::string deep = "1";
    for (int i = 0; i < 70; ++i)
        deep = "[" + deep + "]";
    const std::string cut = MapText(Objects(Good + ",\n" + Good + ",\n" + Good));
    struct Row {
        const char* name;
        std::string text, expected;
    } rows[] = {
        { "cut short in the objects", cut.substr(0, cut.find(Good, cut.find(Good) + 1) + 20),
          "not JSON: [json.exception.parse_error.101] parse error at line 3, column 21: syntax error while parsing "
          "value - unexpected end of input" },
        { "a bad object, then cut short", MapText(Objects(Bad + "," + Good)).substr(0, 120),
          "syntax error while parsing" },
        { "a bad object and a bad tileset after it", MapText(Objects(Bad), "\"tilewidth\":\"wide\""),
          "map.json: tileset: \"tilewidth\" is not a number" },
        { "a bad object", MapText(Objects(Good + "," + Bad)),
          "map.json: layer 2 \"blocks\": object 7 \"b\": \"gid\" is not a number" },
        { "in a group in a group",
          MapText("[{\"id\":1,\"layers\":[{\"id\":3,\"layers\":" + Objects(Bad) +
                  ",\"name\":\"in\",\"type\":\"group\"}],\"name\":\"out\",\"type\":\"group\"}]"),
          "layer 1 \"out\": layer 3 \"in\": layer 2 \"blocks\": object 7 \"b\": \"gid\" is not a number" },
        { "deep in an object", MapText(Objects("{\"id\":1,\"polygon\":" + deep + "}")), "nested more than 64 deep" },
        { "cells before the layer's size",
          MapText("[{\"data\":[1,2,\"x\",0,1,2,1,0,1,2,1,0,1,2,1,0],\"height\":4,\"id\":1,\"name\":\"t\","
                  "\"type\":\"tilelayer\",\"width\":4}]"),
          "layer 1 \"t\": the tile data holds \"x\", not a gid" },
        { "too many cells",
          MapText("[{\"data\":[" + Cells(20) + "],\"height\":4,\"id\":1,\"type\":\"tilelayer\",\"width\":4}]"),
          "layer 1: the tile data holds 20 cells where the layer has 16" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TiledMap map;
        std::string why;
        EXPECT_FALSE(ReadJsonText(row.text.data(), row.text.size(), "map.json", "", map, why));
        EXPECT_NE(why.find(row.expected), std::string::npos) << why;
        EXPECT_TRUE(map.layers.empty() && map.tilesets.empty()) << "nothing half read is handed back";
    }
}

// What a layer's lists hold is kept only where its type, said after them,
// has such a list; of two lists of one name the later counts.
TEST(TiledJsonMap, ListsReadBeforeTheLayersTypeFollowIt)
{
    const std::string text = MapText(
        "[{\"data\":[1,2,1,2,1,2,1,2,1,2,1,2,1,2,1,2],\"height\":4,\"id\":1,\"objects\":[" + Bad +
        "],\"type\":\"tilelayer\",\"width\":4},\n"
        " {\"data\":[\"not\"],\"id\":2,\"objects\":[" + Bad + "],\"objects\":[" + Good + "," + Good +
        "],\"type\":\"objectgroup\"},\n"
        " {\"id\":3,\"layers\":[{\"id\":4,\"type\":\"imagelayer\",\"image\":\"a.png\"}],\"objects\":[" + Good +
        "],\"type\":\"group\"}]");
    TiledMap map;
    std::string why;
    ASSERT_TRUE(ReadJsonText(text.data(), text.size(), "map.json", "", map, why)) << why;
    ASSERT_EQ(map.layers.size(), 3u);
    EXPECT_EQ(map.layers[0].kind, TiledLayer::Tiles);
    ASSERT_EQ(map.layers[0].chunks.size(), 1u);
    EXPECT_EQ(map.layers[0].chunks[0].gids, std::vector<uint32_t>({ 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2 }));
    EXPECT_TRUE(map.layers[0].objects.empty());
    EXPECT_EQ(map.layers[1].kind, TiledLayer::Objects);
    EXPECT_EQ(map.layers[1].objects.size(), 2u);
    EXPECT_TRUE(map.layers[1].chunks.empty());
    EXPECT_EQ(map.layers[2].kind, TiledLayer::Group);
    EXPECT_TRUE(map.layers[2].objects.empty());
    ASSERT_EQ(map.layers[2].layers.size(), 1u);
    EXPECT_EQ(map.layers[2].layers[0].image, "a.png");
    ASSERT_EQ(map.tilesets.size(), 1u);
    EXPECT_EQ(map.tilesets[0].image, "t.png");
}
