// What a frame shows: the map's objects, entities, face centres, object
// centres and selected vertices for the view's scope and render mode, and
// the leak trail over them. The filled modes show the selection too, drawn
// over their finished fills: selected solids outlined, selected faces
// tinted, point entities and selected vertices as markers. The points a
// frame projects are kept in the view's frame records (FrameRecords.h), for
// picking; the map is only read.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "document/Entity.h"
#include "document/EntityBox.h"
#include "document/Map.h"
#include "document/PointFile.h"
#include "geometry/MapObject.h"
#include "platform/Services.h"
#include "texture/TextureLibrary.h"
#include "view/EntityBoxes.h"
#include "view/Grid.h"
#include "view/GridLines.h"
#include "view/LeakTrailView.h"
#include "view/MapView.h"
#include "view/SelectionColours.h"
#include "view/ToolShapes.h"
#include "view/raster/FillList.h"
#include "view/raster/RasterizerInternal.h"

namespace {

// One face polygon at a time is built here, and one filled frame at a time
// recorded: frames are walked on one thread (their fills are drawn on
// several).
ProjectedVertex gScratchPolygon[raster::kPolygonCapacity];
raster::FillList gFrameFills;
// The records of a solid drawn outside a frame's walk of the map's list
// (drawObject), which no pick reads.
FrameRecords gLooseRecords;
// A frame's selected solids in list order with their slots, while the
// selection waits to be drawn over the rest.
std::vector<std::pair<const MapObject*, int32_t>> gSelectedSlots;

// What a filled frame draws once its fills are finished, gathered while the
// map is walked (the fills of other solids would cover anything drawn
// sooner): the slots of the selected solids, the selected faces by slot and
// face, and the markers of point entities and selected vertices.
struct OverlayMarker {
    ProjectedVertex record;
    uint8_t colour;  // of the editor palette
    bool overAll;    // shown through what lies in front (the selection)
};
struct FilledOverlay {
    std::vector<int32_t> solids;
    std::vector<std::pair<int32_t, int32_t>> faces;
    std::vector<OverlayMarker> markers;
    void clear() {
        solids.clear();
        faces.clear();
        markers.clear();
    }
};
FilledOverlay gOverlay;

// Copies the projected corners of a face into the scratch polygon, with the
// face's texture coordinates when asked and present. -1 for a face that
// cannot be drawn: too many corners or an index outside the object.
int32_t BuildFacePolygon(const MapObject* object, const ProjectedVertex* projected, const Face& face,
                         bool withTexCoords) {
    const int32_t count = face.vertexCount;
    if (count <= 0 || count > raster::kPolygonCapacity || !face.indices) return -1;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = face.indices[i];
        if (index < 0 || index >= object->vertexCount) return -1;
        ProjectedVertex& corner = gScratchPolygon[i];
        corner = projected[index];
        if (withTexCoords && face.texCoords) {
            corner.s = face.texCoords[2 * i];
            corner.t = face.texCoords[2 * i + 1];
        }
    }
    return count;
}

void DrawFaceOutline(const MapObject* object, const ProjectedVertex* projected, const Face& face,
                     const RasterTarget& target, uint8_t colour) {
    const int32_t count = BuildFacePolygon(object, projected, face, false);
    if (count > 0) drawPolygon(target, gScratchPolygon, count, colour, nullptr);
}

// Whether a filled frame fills the face: not one with every corner beyond
// the same side of the frustum, nor one turned away.
bool FaceIsFilled(const MapObject* object, const ProjectedVertex* projected, const Face& face, const MapView* view) {
    const int32_t count = face.vertexCount;
    if (count <= 0 || count > raster::kPolygonCapacity || !face.indices) return false;
    uint8_t common = 0xFF;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = face.indices[i];
        if (index < 0 || index >= object->vertexCount) return false;
        common &= projected[index].outcode;
    }
    if (common != 0) return false;
    // Back faces: the first corner seen from the camera, unrounded.
    const Vertex& first = object->vertices[face.indices[0]];
    const Vec3 toCorner{first.x - view->position.x, first.y - view->position.y, first.z - view->position.z};
    return Dot(toCorner, face.normal) < 0.0f;
}

void DrawFaceFilled(const MapObject* object, const ProjectedVertex* projected, const Face& face, const MapView* view,
                    const RasterTarget& target) {
    // The corners are copied only for a face that is filled.
    if (!FaceIsFilled(object, projected, face, view)) return;
    const int32_t count = face.vertexCount;
    if (BuildFacePolygon(object, projected, face, true) == count)
        drawPolygon(target, gScratchPolygon, count, 0, face.texture);
}

// ProjectSolid and DrawSolid are inlined into each walk of the map's list:
// a frame calls them for every solid, and two calls per solid cost more than
// what they do for a small one.

// Projects into the solid's slot what a frame of the view shows of it: every
// vertex, and the centres whose markers it draws (the faces' in the Faces
// scope, the solid's own in the Brushes scope of the line modes). False for
// a solid without vertices, which frames skip altogether, markers included.
[[gnu::always_inline]] inline bool ProjectSolid(const MapObject* object, const MapView* view, FrameRecords& records,
                                                int32_t slot) {
    if (object->vertexCount <= 0 || !object->vertices) return false;
    ProjectedVertex* projected = records.makeVertexRoom(slot, object->vertexCount);
    uint8_t common = 0xFF;
    for (int32_t i = 0; i < object->vertexCount; ++i) {
        ViewTransform(view, object->vertices[i], projected[i]);
        common &= projected[i].outcode;
    }
    if (object->faces && object->faceCount >= 0 && view->scope == Scope::Faces) {
        ProjectedVertex* centres = records.makeFaceCentreRoom(slot, object->faceCount);
        for (int32_t f = 0; f < object->faceCount; ++f) ViewTransform(view, object->faces[f].centre, centres[f]);
    }
    FrameRecords::Solid& solid = records.solid(slot);
    solid.commonOutcode = common;
    if (view->scope == Scope::Brushes && !FillsFaces(view->renderMode)) {
        ViewTransform(view, object->centre, solid.centre);
        solid.hasCentre = true;
    }
    return true;
}

// Draws a solid from the records ProjectSolid left in its slot.
[[gnu::always_inline]] inline void DrawSolid(const MapObject* object, const MapView* view, const RasterTarget& target,
                                             uint8_t colour, FrameRecords& records, int32_t slot) {
    const FrameRecords::Solid& solid = records.solid(slot);
    const ProjectedVertex* projected = records.vertexRecords(solid);
    // With every vertex beyond one side of the frustum (or the window) each
    // face and each edge would be rejected by its own outcodes: the whole
    // object is, at once. Its records and markers are still computed.
    const bool visible = solid.commonOutcode == 0;
    const bool filled = FillsFaces(view->renderMode);
    const bool facesScope = view->scope == Scope::Faces;
    if (object->faces) {
        if (visible) {
            for (int32_t f = 0; f < object->faceCount; ++f) {
                const Face& face = object->faces[f];
                if (filled) DrawFaceFilled(object, projected, face, view, target);
                else if (!facesScope) DrawFaceOutline(object, projected, face, target, colour);
            }
        }
        if (facesScope) {
            // Outlines are drawn only outside the filled modes (without a
            // texture drawPolygon fills nothing there).
            const bool outlines = visible && !filled;
            const ProjectedVertex* centres = records.faceCentreRecords(solid);
            for (int32_t f = 0; f < object->faceCount; ++f) {
                const Face& face = object->faces[f];
                if (outlines && !face.selected) DrawFaceOutline(object, projected, face, target, colour);
                drawMarker(target, centres[f], 3);
            }
            // Selected outlines go over the unselected ones they share edges
            // with; a filled frame tints and outlines them once it is finished.
            for (int32_t f = 0; f < object->faceCount; ++f) {
                const Face& face = object->faces[f];
                if (!face.selected) continue;
                if (outlines) DrawFaceOutline(object, projected, face, target, kSelectionColour);
                else if (filled && &records == &view->records) gOverlay.faces.emplace_back(slot, f);
            }
        }
    }
    if (solid.hasCentre) drawMarker(target, solid.centre, 6);
}

// A solid that has no slot of the frame: projected into records no pick reads.
void DrawLooseSolid(const MapObject* object, const MapView* view, const RasterTarget& target, uint8_t colour) {
    gLooseRecords.begin();
    const int32_t slot = gLooseRecords.addSolid(object);
    if (ProjectSolid(object, view, gLooseRecords, slot)) DrawSolid(object, view, target, colour, gLooseRecords, slot);
}

// The origin marker of a point entity, inside the box its class's size
// gives it outside the filled modes; false when nothing is drawn (and
// nothing projected). A filled frame draws the marker once its fills are
// finished, where nothing nearer covers it, or over everything when `overAll`.
bool DrawEntityInto(const Entity* entity, const MapView* view, const RasterTarget& target, uint8_t colour,
                    ProjectedVertex& record, bool overAll = false) {
    if (entity->noOrigin || entity->brushEntity) return false;
    ViewTransform(view, entity->origin, record);
    if (FillsFaces(view->renderMode)) {
        gOverlay.markers.push_back({record, colour, overAll});
        return true;
    }
    Vec3 low, high;
    if (EntityPickBox(*entity, low, high)) {
        BoxCorners corners;
        ProjectBoxCorners(view, low, high, corners);
        DrawBoxEdges(target, corners, colour);
    }
    drawMarker(target, record, colour);
    return true;
}

// The slot of a selected solid, from the list-ordered slots sorted by solid; -1 when the list does not hold it.
int32_t SelectedSlot(const MapObject* object) {
    const auto found = std::lower_bound(gSelectedSlots.begin(), gSelectedSlots.end(),
                                        std::pair<const MapObject*, int32_t>{object, -1});
    return found != gSelectedSlots.end() && found->first == object ? found->second : -1;
}

void DrawBrushesScope(Map& map, MapView* view, const RasterTarget& target) {
    FrameRecords& records = view->records;
    // Every solid is projected in list order, where picking looks for it;
    // the selected ones are drawn after the rest, in selection order.
    gSelectedSlots.clear();
    for (MapObject* object = map.objects; object; object = object->next) {
        const int32_t slot = records.addSolid(object);
        if (object->hidden || !ProjectSolid(object, view, records, slot)) continue;
        if (object->selected) gSelectedSlots.emplace_back(object, slot);
        else DrawSolid(object, view, target, object->colour, records, slot);
    }
    std::sort(gSelectedSlots.begin(), gSelectedSlots.end());
    const bool filled = FillsFaces(view->renderMode);
    for (ObjectSelectionNode* node = map.objectSelection; node; node = node->next) {
        const MapObject* object = node->object;
        if (!object || object->hidden) continue;
        const int32_t slot = object->selected ? SelectedSlot(object) : -1;
        if (slot >= 0) {
            DrawSolid(object, view, target, kSelectionColour, records, slot);
            // Outlined over the finished fills.
            if (filled) gOverlay.solids.push_back(slot);
        } else {
            DrawLooseSolid(object, view, target, kSelectionColour);
        }
    }
    for (VertexSelectionNode* node = map.vertexSelection; node; node = node->next) {
        if (!node->vertex) continue;
        ProjectedVertex record;
        ViewTransform(view, *node->vertex, record);
        if (filled) gOverlay.markers.push_back({record, 3, true});
        else drawMarker(target, record, 3);
    }
}

void DrawEntitiesScope(Map& map, MapView* view, const RasterTarget& target) {
    FrameRecords& records = view->records;
    // A selected brush entity shows as its solids in the selection's colour
    // (outlined over the shading in the filled modes).
    const bool filled = FillsFaces(view->renderMode);
    for (MapObject* object = map.objects; object; object = object->next) {
        const int32_t slot = records.addSolid(object);
        const bool selected = object->entity && object->entity->selected;
        if (object->hidden || !ProjectSolid(object, view, records, slot)) continue;
        DrawSolid(object, view, target, selected ? kSelectionColour : object->colour, records, slot);
        if (selected && filled) gOverlay.solids.push_back(slot);
    }
    for (Entity* entity = map.entities; entity; entity = entity->next) {
        FrameRecords::EntityOrigin& origin = records.entity(records.addEntity(entity));
        if (entity->hidden) continue;
        if (entity->selected) {
            // Drawn with the selection below; its record is the same point.
            if (!entity->noOrigin && !entity->brushEntity) {
                ViewTransform(view, entity->origin, origin.origin);
                origin.hasOrigin = true;
            }
            continue;
        }
        origin.hasOrigin = DrawEntityInto(entity, view, target, entity->colour, origin.origin);
    }
    for (EntitySelectionNode* node = map.entitySelection; node; node = node->next) {
        const Entity* entity = node->entity;
        if (!entity || entity->hidden) continue;
        ProjectedVertex record;
        DrawEntityInto(entity, view, target, kSelectionColour, record, true);
    }
}

void DrawFacesScope(Map& map, MapView* view, const RasterTarget& target) {
    FrameRecords& records = view->records;
    for (MapObject* object = map.objects; object; object = object->next) {
        const int32_t slot = records.addSolid(object);
        if (!object->hidden && ProjectSolid(object, view, records, slot))
            DrawSolid(object, view, target, object->colour, records, slot);
    }
}

// The overlay of a finished filled frame, drawn at once into it.
void DrawFilledOverlay(const MapView* view, RasterTarget target, FrameRecords& records) {
    const FilledOverlay& overlay = gOverlay;
    if (overlay.solids.empty() && overlay.faces.empty() && overlay.markers.empty()) return;
    target.fills = nullptr;
    // Selected faces first, so that the outlines and markers go over their tint.
    if (!overlay.faces.empty()) {
        const uint8_t* tint = SelectionTint(*view);
        for (const auto& [slot, f] : overlay.faces) {
            const FrameRecords::Solid& solid = records.solid(slot);
            const MapObject* object = solid.object;
            const ProjectedVertex* projected = records.vertexRecords(solid);
            const Face& face = object->faces[f];
            if (!FaceIsFilled(object, projected, face, view)) continue;
            const int32_t count = BuildFacePolygon(object, projected, face, false);
            if (count > 0) tintPolygon(target, gScratchPolygon, count, tint);
        }
    }
    const uint8_t selection = SelectionColour(*view);
    auto outline = [&](const MapObject* object, const ProjectedVertex* projected, const Face& face) {
        if (!face.indices) return;
        for (int32_t i = 0; i < face.vertexCount; ++i) {
            const int32_t a = face.indices[i];
            const int32_t b = face.indices[i + 1 < face.vertexCount ? i + 1 : 0];
            if (a < 0 || b < 0 || a >= object->vertexCount || b >= object->vertexCount) return;
            raster::DrawPerspectiveEdge(target, projected[a], projected[b], selection);
        }
    };
    for (const auto& [slot, f] : overlay.faces) {
        const FrameRecords::Solid& solid = records.solid(slot);
        outline(solid.object, records.vertexRecords(solid), solid.object->faces[f]);
    }
    for (int32_t slot : overlay.solids) {
        const FrameRecords::Solid& solid = records.solid(slot);
        if (!solid.object->faces || solid.commonOutcode != 0) continue;
        const ProjectedVertex* projected = records.vertexRecords(solid);
        for (int32_t f = 0; f < solid.object->faceCount; ++f) outline(solid.object, projected, solid.object->faces[f]);
    }
    if (!overlay.markers.empty()) {
        const uint8_t* colours = EditorColoursIn(*view);
        for (const OverlayMarker& marker : overlay.markers) {
            const ProjectedVertex& record = marker.record;
            if (record.outcode != 0) continue;
            if (!marker.overAll) {
                // Shown where nothing nearer was drawn at its centre.
                const int32_t x = raster::TruncToInt(record.screenX);
                const int32_t y = raster::TruncToInt(record.screenY);
                if (x < 0 || y < 0 || x >= target.width || y >= target.height) continue;
                if (record.inverseDepth < target.depth[raster::PixelIndex(target.width, target.height, x, y)]) continue;
            }
            drawMarker(target, record, colours[marker.colour]);
        }
    }
}

}  // namespace

void drawObject(MapObject* object, MapView* view, uint8_t colour) {
    if (object && view) DrawLooseSolid(object, view, view->rasterTarget(), colour);
}

void drawEntity(Entity* entity, MapView* view, uint8_t colour) {
    ProjectedVertex record;
    if (entity && view) DrawEntityInto(entity, view, view->rasterTarget(), colour, record);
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
    // The grid lies under everything; only the line modes draw it.
    if (view->showGrid && !target.fills) DrawGridLines(*view, target, GridStep());
    view->records.begin();
    gOverlay.clear();
    if (map) {
        switch (view->scope) {
            case Scope::Brushes: DrawBrushesScope(*map, view, target); break;
            case Scope::Entities: DrawEntitiesScope(*map, view, target); break;
            case Scope::Faces: DrawFacesScope(*map, view, target); break;
            default: break;
        }
    }
    if (target.fills) {
        target.fills->finish();
        DrawFilledOverlay(view, target, view->records);
    }
    // The brush tools' shapes (the box being drawn, the clip plane) and the
    // leak trail go over the finished faces, so that they show through the
    // walls they lie behind.
    if (map) DrawToolShapes(*view, target);
    if (map) DrawLeakTrail(*view, target, CurrentLeakTrail());
    // Key repeats that queued up while this frame was drawn are dropped.
    DiscardPendingKeys();
}

}  // namespace

void drawFrame(MapView* view) { DrawMapIntoFrame(view, false); }

void drawClearedFrame(MapView* view) { DrawMapIntoFrame(view, true); }
