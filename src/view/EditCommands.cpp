// The map window's editing commands over the document's: the window's view
// and the settings give the arguments, and the map's views are redrawn as
// each command has always redrawn them.
#include "view/EditCommands.h"

#include <strings.h>

#include <cmath>
#include <optional>

#include "document/BrushCommands.h"
#include "document/Map.h"
#include "document/Selection.h"
#include "geometry/MapObject.h"
#include "platform/Config.h"
#include "platform/Platform.h"
#include "platform/Services.h"
#include "texture/MapWadLookup.h"
#include "texture/TextureLibrary.h"
#include "texture/TextureWindow.h"
#include "view/ClickPick.h"
#include "view/Grid.h"
#include "view/MapView.h"
#include "view/MapWindow.h"
#include "view/RenderModes.h"
#include "view/ToolCommands.h"

namespace {

// A 3D view looks this far along its line of sight for room for a new solid.
constexpr float kFreePlaceReach = 8192.0f;
// Pastes of one copy since it was made (the Mapper scheme): each lands one
// more grid step off the original.
int32_t gPastesOfCopy = 0;

bool IsTwoD(const MapView& view) { return view.kind != ViewKind::ThreeD && !ProjectsInPerspective(view.renderMode); }

// The middle of a 2D view, at the depth the map's other 2D views show: of
// the one used last whose line of sight crosses this one's, else the
// camera's own.
Vec3 TwoDViewMiddle(const MapView& view) {
    Vec3 right, down, forward;
    ViewAxesOf(view, right, down, forward);
    Vec3 centre = view.position;
    const MapView* across = nullptr;
    for (const MapView* other = FirstView(*view.map); other; other = other->next) {
        if (other == &view || !IsTwoD(*other) || other->lastUsed == 0) continue;
        Vec3 r, d, f;
        ViewAxesOf(*other, r, d, f);
        if (std::fabs(Dot(f, forward)) > 0.5f) continue;  // the same depth axis: it cannot tell
        if (!across || other->lastUsed > across->lastUsed) across = other;
    }
    if (across) {
        const Vec3 toOther{across->position.x - centre.x, across->position.y - centre.y, across->position.z - centre.z};
        const float depth = Dot(toOther, forward);
        centre = {centre.x + depth * forward.x, centre.y + depth * forward.y, centre.z + depth * forward.z};
    }
    return centre;
}

// The first place along a perspective view's line of sight where the new
// solid, on the grid, overlaps nothing and leaves the camera outside it;
// the view's target when there is none within reach.
Vec3 FirstFreePlaceAhead(const MapView& view, int32_t primitiveType) {
    Vec3 right, down, forward;
    ViewAxesOf(view, right, down, forward);
    // Small steps along the line, each box on the grid tried once.
    constexpr float kStep = 4.0f;
    Vec3 tried{NAN, NAN, NAN};
    for (float t = kStep; t <= kFreePlaceReach; t += kStep) {
        const Vec3 centre{view.position.x + t * forward.x, view.position.y + t * forward.y,
                          view.position.z + t * forward.z};
        Vec3 mins, maxs;
        if (!PrimitiveBoxOnGrid(primitiveType, centre, GridStep(), mins, maxs)) break;
        if (mins.x == tried.x && mins.y == tried.y && mins.z == tried.z) continue;
        tried = mins;
        const Vec3& eye = view.position;
        const bool aroundCamera = eye.x >= mins.x - 1.0f && eye.x <= maxs.x + 1.0f && eye.y >= mins.y - 1.0f &&
                                  eye.y <= maxs.y + 1.0f && eye.z >= mins.z - 1.0f && eye.z <= maxs.z + 1.0f;
        if (!aroundCamera && BoxIsFree(*view.map, mins, maxs)) return centre;
    }
    return view.target;
}

// The texture Apply Texture hands out for the browser's pick (the default
// texture when nothing is picked, so that no face is ever left without one).
// The browser holds thumbnails, shrunk to its cells and stored upside down
// for its blit; a face gets the map's own texture of that name instead, as
// the views and the preview show it after the map is saved and opened again.
// A name the map's textures and WADs do not hold keeps the browser's record.
Texture* TextureToApply(const Map& map) {
    TextureWindow& browser = GlobalTextureWindow();
    Texture* picked = browser.selected ? browser.selected : browser.library.FindTexture(kDefaultTextureName);
    if (!picked) return nullptr;
    TextureLibrary& textures = GlobalTextureLibrary();
    Texture* fallback = textures.FindTexture(kDefaultTextureName);
    if (strcasecmp(picked->name, kDefaultTextureName) == 0) return fallback ? fallback : picked;
    // The face takes the browser's spelling of the name, with the pixels the
    // map already shows for it.
    Texture* own = textures.Spelling(textures.FindTexture(picked->name), picked->name);
    if (!own) own = textures.LoadWadTexture(FindMapWads(map.wadName, map.name).paths, picked->name);
    // A name the map's WADs do not give (a placeholder) keeps the browser's record.
    return own && own != fallback && !own->placeholder ? own : picked;
}

MapTextClipboard gMapText;
// The system clipboard's sequence number just after the editor's last copy;
// none before the first, when whatever the clipboard holds is newer.
std::optional<uint64_t> gOwnCopy;

// After the editor's own copy: the selection's text goes to the system
// clipboard, and its sequence number, whether or not there was text to put
// there, marks the editor's copies as the newest.
void PublishCopy(Map& map, Scope scope) {
    if (!gMapText.copy || scope == Scope::Faces) return;
    std::string text;
    const Result result = gMapText.copy(map, scope, text);
    if (!text.empty()) platform::SetClipboardText(text);
    gOwnCopy = platform::ClipboardSequence();
    ShowErrors(result);
}

// Pastes the system clipboard's text when it is newer than the editor's own
// copy; false when the editor's copies are to be pasted instead.
bool PasteClipboardText(MapView& view, const Vec3* target) {
    if (!gMapText.paste || view.scope == Scope::Faces) return false;
    if (gOwnCopy && *gOwnCopy == platform::ClipboardSequence()) return false;
    const std::string text = platform::GetClipboardText();
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return false;
    const Result result = gMapText.paste(*view.map, text, target);
    RedrawViews(*view.map);
    ShowErrors(result);
    return true;
}

}  // namespace

Vec3 MiddleOfTwoDView(const MapView& view) { return TwoDViewMiddle(view); }

Texture* TextureWindowTexture(const Map& map) { return TextureToApply(map); }

MapTextClipboard SetMapTextClipboard(const MapTextClipboard& functions) {
    const MapTextClipboard previous = gMapText;
    gMapText = functions;
    return previous;
}

void ForgetOwnClipboardCopy() { gOwnCopy.reset(); }

void HideSelected(MapView& view) {
    if (!view.map) return;
    HideSelected(*view.map, view.scope);
    RedrawViews(*view.map);
}

void HideUnselected(MapView& view) {
    if (!view.map) return;
    HideUnselected(*view.map, view.scope);
    RedrawViews(*view.map);
}

void ShowAll(MapView& view) {
    if (!view.map) return;
    ShowAll(*view.map, view.scope);
    RedrawViews(*view.map);
}

void MoveSelection(MapView& view, float right, float in, float up) {
    if (!view.map) return;
    Map& map = *view.map;
    // Whole steps of the grid only: each product is rounded, halfway cases
    // to even.
    const float step = GridStep();
    const float dRight = RoundToInteger(right * step);
    const float dIn = RoundToInteger(in * step);
    const float dUp = RoundToInteger(up * step);
    const Vec3 delta = WorldOffset(view.kind, dRight, dIn, dUp);
    // Corners and faces move only as far as every brush stays a convex
    // solid; a refused move changes nothing and says why.
    const bool vertices = view.scope == Scope::Brushes && map.vertexSelection;
    const bool faces = view.scope == Scope::Faces && map.faceSelection;
    if (vertices || faces) {
        if (delta.x == 0.0f && delta.y == 0.0f && delta.z == 0.0f) return;
        ShowEditResult(view, vertices ? MoveSelectedVertices(map, delta) : MoveSelectedFaces(map, delta));
        return;
    }
    if (MoveSelection(map, view.scope, delta)) RedrawViews(map);
}

namespace {

// A turn or scale of selected vertices that would spoil a brush is refused
// with a beep and its reason, as a vertex move is; one of solids, or with
// nothing to turn, just redraws.
void ShowTransformResult(MapView& view, bool vertices, const BrushEditResult& result) {
    if (vertices) ShowEditResult(view, result);
    else RedrawViews(*view.map);
}

bool TransformsVertices(const MapView& view) {
    return view.scope == Scope::Brushes && view.map->vertexSelection != nullptr;
}

}  // namespace

void RotateSelection(MapView& view, float angle) {
    if (!view.map) return;
    const bool vertices = TransformsVertices(view);
    ShowTransformResult(view, vertices, RotateSelection(*view.map, view.scope, view.kind, angle));
}

void ScaleSelection(MapView& view, float factor) {
    if (!view.map) return;
    const bool vertices = TransformsVertices(view);
    ShowTransformResult(view, vertices, ScaleSelection(*view.map, view.scope, view.kind, factor));
}

void ApplyTexture(MapView& view) {
    if (!view.map) return;
    Map& map = *view.map;
    // The texture is looked up (and read from the WAD) only when something takes it.
    if (HasTextureTargets(map, view.scope)) ApplyTexture(map, view.scope, TextureToApply(map));
    else if (view.scope != Scope::Entities) return;
    RedrawViews(map);
}

void NewPrimitive(MapView& view, int32_t primitiveType) {
    if (!view.map) return;
    if (MapperControls()) {
        // On the grid, unturned, where the view shows room for it; the new
        // solid is the selection.
        const Vec3 centre = IsTwoD(view) ? TwoDViewMiddle(view) : FirstFreePlaceAhead(view, primitiveType);
        if (MapObject* object = NewPrimitiveOnGrid(*view.map, primitiveType, centre, GridStep())) {
            SelectOnly(*view.map, object);
            RedrawViews(*view.map);
        }
        return;
    }
    // Placed in front of the camera, turned like the view.
    const PrimitivePlacement placement{view.cosPitch, view.sinPitch, view.cosYaw, view.sinYaw,
                                       view.cosRoll,  view.sinRoll,  view.target};
    if (NewPrimitive(*view.map, primitiveType, placement)) RedrawViews(*view.map);
}

void CopySelection(MapView& view) {
    if (!view.map) return;
    gPastesOfCopy = 0;
    CopySelection(*view.map, view.scope, GlobalClipboard());
    PublishCopy(*view.map, view.scope);
    RedrawViews(*view.map);
}

void PasteAbsolute(MapView& view) {
    if (!view.map) return;
    // Another program's text lands where it says.
    if (PasteClipboardText(view, nullptr)) return;
    if (MapperControls()) {
        // A grid step right and down the last 2D view used (a Top view's
        // when none was), one more for each paste of the same copy.
        const MapView* along = LastUsedView(*view.map, true);
        const ViewKind kind = along ? along->kind : ViewKind::Top;
        const float offset = GridStep() * static_cast<float>(++gPastesOfCopy);
        PasteOffset(*view.map, view.scope, GlobalClipboard(), WorldOffset(kind, offset, 0.0f, -offset));
        RedrawViews(*view.map);
        return;
    }
    PasteAbsolute(*view.map, view.scope, GlobalClipboard());
    RedrawViews(*view.map);
}

void PasteRelative(MapView& view) {
    if (!view.map) return;
    if (PasteClipboardText(view, &view.target)) return;
    PasteRelative(*view.map, view.scope, GlobalClipboard(), view.target);
    RedrawViews(*view.map);
}

void DeleteSelection(MapView& view) {
    if (!view.map) return;
    DeleteSelection(*view.map, view.scope);
    RedrawViews(*view.map);
}
