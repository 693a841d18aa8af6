// Looking up the faces' textures again through the map's WAD list.
#include "document/FaceTextureLookup.h"

#include "document/Map.h"
#include "geometry/MapObject.h"
#include "texture/MapWadLookup.h"
#include "texture/TextureLibrary.h"
#include "texture/TextureNameCache.h"

std::string LookUpFaceTexturesAgain(Map& map) {
    const MapWads wads = FindMapWads(map.wadName, map.name);
    // A map names few textures for its many faces: each name is asked once.
    TextureNameCache textures(wads.paths);
    for (MapObject* object = map.objects; object; object = object->next)
        for (int32_t i = 0; i < object->faceCount; ++i) {
            Face& face = object->faces[i];
            // A face without a texture shows the default one, which has no
            // name of its own to look up.
            if (!face.texture || face.texture->name[0] == '\0') continue;
            Texture* found = textures.Resolve(face.texture->name);
            if (found) face.texture = found;
        }
    return MissingWadsMessage(wads);
}
