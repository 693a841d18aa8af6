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
#include "view/ClickPick.h"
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

// Descriptions are cut to about this length in the chooser, which wraps
// them over three lines at most.
constexpr size_t kChooserDescription = 220;

// The classes placed and tied last, offered first the next time.
std::string gLastPointClass = "light";
std::string gLastSolidClass = "func_door";

Vec3 OnGrid(const Vec3& point) { return {SnapToGrid(point.x), SnapToGrid(point.y), SnapToGrid(point.z)}; }

// The first paragraph of a description, cut short at a blank.
std::string FirstParagraph(const std::string& text) {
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
        items.push_back({definition.name, FirstParagraph(definition.description)});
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
    // The camera's rotation is orthogonal: the inverse of the projection
    // steps along its axes in world terms.
    Vec3 right, down, ahead;
    ViewAxesOf(view, right, down, ahead);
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
    // Wide enough for the longest class names and three lines of description.
    desc.width = 360;
    desc.height = 250;
    desc.centred = true;
    desc.owner = MainWindow();
    desc.controls = {
        DialogControl(ControlKind::Text,
                      kind == EntityClassKind::Point ? "Place an entity of the class:"
                                                     : "Make the selected solids an entity of the class:",
                      0, {7, 7, 353, 17}),
        DialogControl(ControlKind::ListChooser, "", kClassChooserId, {7, 20, 353, 222}),
        DialogControl(ControlKind::DefaultButton, "OK", 1, {247, 229, 297, 243}),
        DialogControl(ControlKind::Button, "Cancel", 2, {303, 229, 353, 243}),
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
