// What a frame shows: the map's objects, entities, face centres, object
// centres and selected vertices for the view's scope and render mode, and
// the leak trail over them.
#include <cstring>

#include "document/Entity.h"
#include "document/Map.h"
#include "document/PointFile.h"
#include "geometry/MapObject.h"
#include "platform/Services.h"
#include "view/FillList.h"
#include "view/LeakTrailView.h"
#include "view/MapView.h"
#include "view/RasterizerInternal.h"

namespace {

// One face polygon at a time is built here, and one filled frame at a time
// recorded: frames are walked on one thread (their fills are drawn on
// several).
ProjectedVertex gScratchPolygon[raster::kPolygonCapacity];
raster::FillList gFrameFills;

// Copies the projected corners of a face into the scratch polygon, with the
// face's texture coordinates when asked and present. -1 for a face that
// cannot be drawn: too many corners or an index outside the object.
int32_t BuildFacePolygon(const MapObject* object, const Face& face, bool withTexCoords) {
    const int32_t count = face.vertexCount;
    if (count <= 0 || count > raster::kPolygonCapacity || !face.indices) return -1;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = face.indices[i];
        if (index < 0 || index >= object->vertexCount) return -1;
        ProjectedVertex& corner = gScratchPolygon[i];
        corner = object->projected[index];
        if (withTexCoords && face.texCoords) {
            corner.s = face.texCoords[2 * i];
            corner.t = face.texCoords[2 * i + 1];
        }
    }
    return count;
}

void DrawFaceOutline(const MapObject* object, const Face& face, const RasterTarget& target, uint8_t colour) {
    const int32_t count = BuildFacePolygon(object, face, false);
    if (count > 0) drawPolygon(target, gScratchPolygon, count, colour, nullptr);
}

void DrawFaceFilled(const MapObject* object, const Face& face, const MapView* view, const RasterTarget& target) {
    // The corners are copied only for a face that is filled: one with every
    // corner beyond the same side of the frustum, or turned away, is not.
    const int32_t count = face.vertexCount;
    if (count <= 0 || count > raster::kPolygonCapacity || !face.indices) return;
    uint8_t common = 0xFF;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = face.indices[i];
        if (index < 0 || index >= object->vertexCount) return;
        common &= object->projected[index].outcode;
    }
    if (common != 0) return;
    // Back faces: the first corner seen from the camera, unrounded.
    const Vertex& first = object->vertices[face.indices[0]];
    const Vec3 toCorner{first.x - view->position.x, first.y - view->position.y, first.z - view->position.z};
    if (!(Dot(toCorner, face.normal) < 0.0f)) return;
    if (BuildFacePolygon(object, face, true) == count) drawPolygon(target, gScratchPolygon, count, 0, face.texture);
}

// One object as the view shows it, into `target` (the view's frame, or the
// fill list a frame records).
void DrawObjectInto(MapObject* object, MapView* view, const RasterTarget& target, uint8_t colour) {
    if (!object || !view) return;
    // An object without vertices has nothing to project and is skipped.
    if (object->vertexCount <= 0 || !object->vertices || !object->projected) return;
    uint8_t common = 0xFF;
    for (int32_t i = 0; i < object->vertexCount; ++i) {
        ViewTransform(view, object->vertices[i], object->projected[i]);
        common &= object->projected[i].outcode;
    }
    // With every vertex beyond one side of the frustum (or the window) each
    // face and each edge would be rejected by its own outcodes: the whole
    // object is, at once. Its records and markers are still computed.
    const bool visible = common == 0;
    const bool filled = FillsFaces(view->renderMode);
    const bool facesScope = view->scope == Scope::Faces;
    if (object->faces) {
        if (visible) {
            for (int32_t f = 0; f < object->faceCount; ++f) {
                const Face& face = object->faces[f];
                if (filled) DrawFaceFilled(object, face, view, target);
                else if (!facesScope) DrawFaceOutline(object, face, target, colour);
            }
        }
        if (facesScope) {
            // Outlines are drawn only outside the filled modes (without a
            // texture drawPolygon fills nothing there).
            const bool outlines = visible && !filled;
            for (int32_t f = 0; f < object->faceCount; ++f) {
                Face& face = object->faces[f];
                if (outlines && !face.selected) DrawFaceOutline(object, face, target, colour);
                ViewTransform(view, face.centre, face.centreProjected);
                drawMarker(target, face.centreProjected, 3);
            }
            // Selected outlines go over the unselected ones they share edges with.
            for (int32_t f = 0; outlines && f < object->faceCount; ++f) {
                const Face& face = object->faces[f];
                if (face.selected) DrawFaceOutline(object, face, target, 2);
            }
        }
    }
    if (view->scope == Scope::Brushes && !filled) {
        ViewTransform(view, object->centre, object->centreProjected);
        drawMarker(target, object->centreProjected, 6);
    }
}

// A point entity's marker, into `target`.
void DrawEntityInto(Entity* entity, MapView* view, const RasterTarget& target, uint8_t colour) {
    if (!entity || !view) return;
    if (FillsFaces(view->renderMode)) return;
    if (entity->noOrigin || entity->brushEntity) return;
    ViewTransform(view, entity->origin, entity->projected);
    drawMarker(target, entity->projected, colour);
}

}  // namespace

void drawObject(MapObject* object, MapView* view, uint8_t colour) {
    if (view) DrawObjectInto(object, view, view->rasterTarget(), colour);
}

void drawEntity(Entity* entity, MapView* view, uint8_t colour) {
    if (view) DrawEntityInto(entity, view, view->rasterTarget(), colour);
}

namespace {

// Everything the view's scope shows, into its frame. The filled modes
// record their fills while the map is walked; the frame threads draw (and
// first clear, when asked) them band by band meanwhile.
void DrawMapIntoFrame(MapView* view, bool clear) {
    if (!view) return;
    Map* map = view->map;
    RasterTarget target = view->rasterTarget();
    if (FillsFaces(view->renderMode) && target.frame && target.depth) {
        target.fills = &gFrameFills;
        gFrameFills.begin(target, clear);
    } else if (clear && target.frame) {
        std::memset(target.frame, 0, static_cast<size_t>(target.width) * static_cast<size_t>(target.height));
    }
    if (map) {
        switch (view->scope) {
            case Scope::Brushes:
                for (MapObject* object = map->objects; object; object = object->next) {
                    if (object->selected || object->hidden) continue;
                    DrawObjectInto(object, view, target, object->colour);
                    object->lastView = view;
                }
                for (ObjectSelectionNode* node = map->objectSelection; node; node = node->next) {
                    MapObject* object = node->object;
                    if (!object || object->hidden) continue;
                    DrawObjectInto(object, view, target, 2);
                    object->lastView = view;
                }
                if (!FillsFaces(view->renderMode)) {
                    for (VertexSelectionNode* node = map->vertexSelection; node; node = node->next) {
                        if (!node->vertex) continue;
                        ViewTransform(view, *node->vertex, node->projected);
                        drawMarker(target, node->projected, 3);
                    }
                }
                break;
            case Scope::Entities:
                for (MapObject* object = map->objects; object; object = object->next) {
                    if (object->hidden) continue;
                    DrawObjectInto(object, view, target, object->colour);
                    object->lastView = view;
                }
                for (Entity* entity = map->entities; entity; entity = entity->next) {
                    if (entity->hidden || entity->selected) continue;
                    DrawEntityInto(entity, view, target, entity->colour);
                    entity->lastView = view;
                }
                for (EntitySelectionNode* node = map->entitySelection; node; node = node->next) {
                    Entity* entity = node->entity;
                    if (!entity || entity->hidden) continue;
                    DrawEntityInto(entity, view, target, 2);
                    entity->lastView = view;
                }
                break;
            case Scope::Faces:
                for (MapObject* object = map->objects; object; object = object->next) {
                    if (object->hidden) continue;
                    DrawObjectInto(object, view, target, object->colour);
                    object->lastView = view;
                }
                break;
            default: break;
        }
    }
    if (target.fills) target.fills->finish();
    // The leak trail goes over the finished faces, so that it shows through
    // the walls it leads past.
    if (map) DrawLeakTrail(*view, target, CurrentLeakTrail());
    // Key repeats that queued up while this frame was drawn are dropped.
    DiscardPendingKeys();
}

}  // namespace

void drawFrame(MapView* view) { DrawMapIntoFrame(view, false); }

void drawClearedFrame(MapView* view) { DrawMapIntoFrame(view, true); }
