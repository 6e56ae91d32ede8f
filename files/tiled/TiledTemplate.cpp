// TiledTemplate.cpp -- template instances of a Tiled map: each gets from
// its template file what it does not state itself, as Tiled reads it.
//
// An instance in the file holds only its position, its id and what it
// changes (TiledObject::given); the template holds the rest, and for a tile
// the tileset its gid counts in.  That tileset joins the map's own, marked
// as a template's, and the instance points at it.
#include "files/tiled/TiledMap.h"

#include <map>

namespace {

// A template, read once however many instances name it.
struct Template {
    TiledObject object;
    int64_t tileset = -1;   // index in the map's tilesets, -1 for none
};

// The instance keeps what it states; the template gives the rest.
void Apply(const Template& t, TiledObject& instance)
{
    const TiledObject& from = t.object;
    const unsigned given = instance.given;
    if (!(given & GivenName) && (instance.extras || !from.Name().empty()))
        instance.Extras().name = from.Name();
    if (!(given & GivenSize)) {
        instance.width = from.width;
        instance.height = from.height;
    }
    if (!(given & GivenRotation))
        instance.rotation = from.rotation;
    if (!(given & GivenVisible))
        instance.visible = from.visible;
    if (!(given & GivenShape))
        instance.shape = from.shape;
    if (!(given & GivenGid) && from.hasGid) {
        instance.hasGid = true;
        instance.gid = from.gid;
        instance.tileset = t.tileset;
    }
    // Properties: the instance's own override the template's of that name,
    // its PowerUpType in whichever form either holds it.
    const bool ownPowerUp = instance.hasPowerUp || FindProperty(instance.Properties(), "PowerUpType");
    if (!ownPowerUp) {
        instance.hasPowerUp = from.hasPowerUp;
        instance.powerUp = from.powerUp;
    }
    TiledProperties merged;
    for (const TiledProperty& p : from.Properties())
        if (!(instance.hasPowerUp && p.name == "PowerUpType"))
            merged.push_back(p);
    for (const TiledProperty& own : instance.Properties()) {
        bool replaced = false;
        for (TiledProperty& p : merged)
            if (p.name == own.name) {
                p = own;
                replaced = true;
            }
        if (!replaced)
            merged.push_back(own);
    }
    if (instance.extras || !merged.empty())
        instance.Extras().properties.swap(merged);
}

struct Resolver {
    TiledMap& map;
    const std::string& folder;
    std::map<std::string, Template> read;   // by the path as joined

    bool Layers(std::vector<TiledLayer>& layers, std::string& why)
    {
        for (TiledLayer& layer : layers) {
            if (!Layers(layer.layers, why))
                return false;
            for (TiledObject& object : layer.objects)
                if (!object.TemplateFile().empty() && !Instance(object, why))
                    return false;
        }
        return true;
    }

    bool Instance(TiledObject& object, std::string& why)
    {
        const std::string path = JoinPath(folder, object.TemplateFile());
        auto found = read.find(path);
        if (found == read.end()) {
            Template t;
            TiledTileset tileset;
            bool hasTileset = false;
            if (!ReadTemplateFile(path, t.object, tileset, hasTileset, why))
                return false;
            if (hasTileset) {
                tileset.ofTemplate = true;
                t.tileset = static_cast<int64_t>(map.tilesets.size());
                map.tilesets.push_back(std::move(tileset));
            }
            found = read.emplace(path, std::move(t)).first;
        }
        Apply(found->second, object);
        return true;
    }
};

} // namespace

bool ResolveTemplates(TiledMap& map, const std::string& folder, std::string& why)
{
    Resolver resolver{ map, folder, {} };
    return resolver.Layers(map.layers, why);
}
