// New Entity, Tie to Entity and Move to World in a map window: the place
// under the cursor through the inverse of the view's projection, the class
// chooser, and the document's edits with the views drawn again.
#include "view/EntityCommands.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/Entity.h"
#include "document/EntityEdits.h"
#include "document/Map.h"
#include "document/SelectionTransforms.h"
#include "platform/Services.h"
#include "view/Grid.h"
#include "view/MapView.h"
#include "view/MapWindow.h"
#include "view/RenderModes.h"

using platform::ControlKind;
using platform::DialogControl;
using platform::Message;
using platform::MessageType;
using platform::WindowHandle;

namespace {

// Descriptions are cut to one line of about this length in the chooser.
constexpr size_t kChooserDescription = 110;

// The classes placed and tied last, offered first the next time.
std::string gLastPointClass = "light";
std::string gLastSolidClass = "func_door";

// The world directions of the camera's screen axes (right, down the window)
// and of its line of sight: the rows of the view's rotation, which is
// orthogonal, so the inverse of the projection is its transpose.
void CameraAxes(const MapView& view, Vec3& right, Vec3& down, Vec3& ahead) {
    const float cR = view.cosRoll, sR = view.sinRoll, cY = view.cosYaw, sY = view.sinYaw;
    const float cP = view.cosPitch, sP = view.sinPitch;
    right = {cR * cY, sY, sR * cY};
    down = {sR * cP + cR * sY * sP, -cY * sP, -cR * cP + sR * sY * sP};
    ahead = {sR * sP - cR * sY * cP, cY * cP, -cR * sP - sR * sY * cP};
}

Vec3 OnGrid(const Vec3& point) { return {SnapToGrid(point.x), SnapToGrid(point.y), SnapToGrid(point.z)}; }

// The first line of a description, cut short.
std::string OneLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (line.size() > kChooserDescription) {
        size_t cut = line.rfind(' ', kChooserDescription);
        if (cut == std::string::npos || cut < kChooserDescription / 2) cut = kChooserDescription;
        line = line.substr(0, cut) + "...";
    }
    return line;
}

std::vector<platform::ChooserItem> ClassItems(EntityClassKind kind) {
    std::vector<platform::ChooserItem> items;
    for (const EntityClassDefinition& definition : EntityDefinitions().classes()) {
        if (definition.kind != kind || definition.name == "worldspawn") continue;
        items.push_back({definition.name, OneLine(definition.description)});
    }
    std::sort(items.begin(), items.end(),
              [](const platform::ChooserItem& a, const platform::ChooserItem& b) { return a.name < b.name; });
    return items;
}

}  // namespace

Vec3 NewEntityPoint(const MapView& view, platform::Point cursor) {
    if (ProjectsInPerspective(view.renderMode)) return OnGrid(view.target);
    const float w = static_cast<float>(view.client.right);
    const float h = static_cast<float>(view.client.bottom);
    if (cursor.x < 0 || cursor.y < 0 || cursor.x >= view.client.right || cursor.y >= view.client.bottom)
        cursor = {view.client.right / 2, view.client.bottom / 2};
    // The inverse of screen = (w - 2) * zoom * 0.0025 * camera + centre.
    const float scale = (w - 2.0f) * view.zoom * 0.0025f;
    if (!(std::fabs(scale) > 0.0f) || !std::isfinite(scale)) return OnGrid(view.position);
    const float x = (static_cast<float>(cursor.x) - w * 0.5f) / scale;
    const float y = (static_cast<float>(cursor.y) - h * 0.5f) / scale;
    Vec3 right, down, ahead;
    CameraAxes(view, right, down, ahead);
    // The depth of the selection's centre, or of the camera itself.
    Vec3 reference = view.position;
    Vec3 low, high;
    if (view.map && SelectionBounds(*view.map, low, high))
        reference = {(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
    const Vec3 offset{reference.x - view.position.x, reference.y - view.position.y, reference.z - view.position.z};
    const float z = Dot(offset, ahead);
    const Vec3& p = view.position;
    return OnGrid({p.x + x * right.x + y * down.x + z * ahead.x, p.y + x * right.y + y * down.y + z * ahead.y,
                   p.z + x * right.z + y * down.z + z * ahead.z});
}

std::string ChooseEntityClass(EntityClassKind kind, const std::string& caption, const std::string& offered) {
    using namespace platform;
    const std::vector<ChooserItem> items = ClassItems(kind);
    DialogDesc desc;
    desc.caption = caption;
    desc.width = 300;
    desc.height = 250;
    desc.centred = true;
    desc.owner = MainWindow();
    desc.controls = {
        DialogControl(ControlKind::Text,
                      kind == EntityClassKind::Point ? "Place an entity of the class:"
                                                     : "Make the selected solids an entity of the class:",
                      0, {7, 7, 293, 17}),
        DialogControl(ControlKind::ListChooser, "", kClassChooserId, {7, 20, 293, 222}),
        DialogControl(ControlKind::DefaultButton, "OK", 1, {187, 229, 237, 243}),
        DialogControl(ControlKind::Button, "Cancel", 2, {243, 229, 293, 243}),
    };
    std::string chosen;
    auto proc = [&](WindowHandle dialog, const Message& message) -> int32_t {
        if (message.type == MessageType::InitDialog) {
            SetChooserItems(dialog, kClassChooserId, items);
            int32_t first = -1;
            for (size_t i = 0; i < items.size() && first < 0; ++i)
                if (items[i].name == offered) first = static_cast<int32_t>(i);
            SetControlSelection(dialog, kClassChooserId, first >= 0 ? first : (items.empty() ? -1 : 0));
            FocusControl(dialog, kClassChooserId);
            return 0;
        }
        if (message.type == MessageType::Command && message.param == 1) {
            // The item the filter leaves selected; a name typed that no
            // item holds is a class of its own.
            const int32_t index = GetControlSelection(dialog, kClassChooserId);
            const std::string typed = GetControlText(dialog, kClassChooserId);
            if (index >= 0 && static_cast<size_t>(index) < items.size())
                chosen = items[static_cast<size_t>(index)].name;
            else if (!typed.empty()) chosen = typed;
            else return 0;  // nothing to take: the chooser stays
        }
        return DefaultWindowProc(dialog, message);
    };
    if (RunModalDialog(desc, proc) != 1) return {};
    return chosen;
}

void NewEntityCommand(MapView& view) {
    if (!view.map) return;
    Map& map = *view.map;
    // The place is taken before the chooser opens and the cursor moves.
    const platform::Point cursor = platform::ScreenToClient(view.window, platform::GetCursorPosition());
    const Vec3 point = NewEntityPoint(view, cursor);
    const std::string className = ChooseEntityClass(EntityClassKind::Point, kNewEntityCaption, gLastPointClass);
    if (className.empty()) return;
    std::string error;
    if (!PlacePointEntity(map, className, point, error)) {
        ShowError(error, kNewEntityCaption);
        return;
    }
    gLastPointClass = className;
    // Entities show in the Entities scope: the view the entity was placed
    // from shows it, selected.
    if (view.scope != Scope::Entities) view.applyScope(Scope::Entities);
    RedrawViews(map);
}

void TieToEntityCommand(MapView& view) {
    if (!view.map) return;
    Map& map = *view.map;
    if (!map.objectSelection) {
        ShowError("No solid is selected: select the solids of the new entity first", kTieToEntityCaption);
        return;
    }
    const std::string className = ChooseEntityClass(EntityClassKind::Solid, kTieToEntityCaption, gLastSolidClass);
    if (className.empty()) return;
    std::string error;
    if (!TieSelectionToEntity(map, className, error)) {
        ShowError(error, kTieToEntityCaption);
        return;
    }
    gLastSolidClass = className;
    RedrawViews(map);
}

void MoveToWorldCommand(MapView& view) {
    if (view.map && MoveSelectionToWorld(*view.map) > 0) RedrawViews(*view.map);
}
