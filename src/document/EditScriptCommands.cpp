// The commands of edit scripts, as one table. Selections replace the
// selection; editing commands act on the selected solids and point entities
// together and make one undo step each; a command with nothing to act on is
// refused, leaving the map as it was.
#include <strings.h>

#include <cctype>
#include <cstring>

#include "document/BrushCommands.h"
#include "document/Clipboard.h"
#include "document/EditCommands.h"
#include "document/EditScript.h"
#include "document/Entity.h"
#include "document/EntityEdits.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "document/Selection.h"
#include "document/SelectionTransforms.h"
#include "document/TextureLock.h"
#include "geometry/MapObject.h"
#include "texture/MapWadLookup.h"
#include "texture/TextureLibrary.h"

namespace {

using Arguments = std::vector<std::string>;

constexpr const char* kNothingSelected = "nothing is selected";
// The cube primitive's edge.
constexpr float kCubeEdge = 128.0f;

// Reads arguments [first, first + count) as numbers into `values`; the
// message for the first that is none.
std::string ReadNumbers(const Arguments& arguments, size_t first, size_t count, float* values) {
    for (size_t i = 0; i < count; ++i)
        if (!ParseScriptNumber(arguments[first + i], values[i]))
            return "\"" + arguments[first + i] + "\" is not a number";
    return {};
}

bool HasSelection(const Map& map) { return map.objectSelection != nullptr || map.entitySelection != nullptr; }

// What editing commands do in scripts: the command in the solids' scope and
// in the entities', as one undo step.
template <typename Command>
void InBothScopes(Map& map, Command command) {
    EditScope edit(map);
    command(Scope::Brushes);
    command(Scope::Entities);
}

bool AnyEntityOfClass(const Map& map, const char* className) {
    for (const Entity* entity = map.entities; entity; entity = entity->next)
        if (strcasecmp(entity->classname, className) == 0) return true;
    return false;
}

// ---- selections ------------------------------------------------------------

std::string SelectAllCommand(EditSession& session, const Arguments&) {
    if (SelectAll(session.map) == 0) return "the map has no solid or point entity that is not hidden";
    return {};
}

std::string SelectNoneCommand(EditSession& session, const Arguments&) {
    ClearSelection(session.map);
    return {};
}

std::string SelectClassCommand(EditSession& session, const Arguments& arguments) {
    const char* name = arguments[0].c_str();
    if (SelectEntitiesOfClass(session.map, name) > 0) return {};
    // Brush entities have no place of their own: their solids are what moves.
    if (AnyEntityOfClass(session.map, name))
        return "no point entity of class \"" + arguments[0] + "\" is shown (`select brushes-of " + arguments[0] +
               "` selects the solids of brush entities)";
    return "no point entity of class \"" + arguments[0] + "\" is shown";
}

std::string SelectBrushesOfCommand(EditSession& session, const Arguments& arguments) {
    if (SelectBrushesOf(session.map, arguments[0].c_str()) > 0) return {};
    return "no solid of \"" + arguments[0] + "\" is shown";
}

std::string SelectBoxCommand(EditSession& session, const Arguments& arguments) {
    float v[6];
    if (std::string error = ReadNumbers(arguments, 0, 6, v); !error.empty()) return error;
    if (SelectInBox(session.map, {v[0], v[1], v[2]}, {v[3], v[4], v[5]}) == 0)
        return "no solid or point entity that is shown lies wholly inside the box";
    return {};
}

// ---- editing ---------------------------------------------------------------

std::string MoveCommand(EditSession& session, const Arguments& arguments) {
    float d[3];
    if (std::string error = ReadNumbers(arguments, 0, 3, d); !error.empty()) return error;
    if (!HasSelection(session.map)) return kNothingSelected;
    InBothScopes(session.map, [&](Scope scope) { MoveSelection(session.map, scope, Vec3{d[0], d[1], d[2]}); });
    return {};
}

std::string RotateCommand(EditSession& session, const Arguments& arguments) {
    const std::string& name = arguments[0];
    Axis axis = Axis::X;
    if (strcasecmp(name.c_str(), "x") == 0) axis = Axis::X;
    else if (strcasecmp(name.c_str(), "y") == 0) axis = Axis::Y;
    else if (strcasecmp(name.c_str(), "z") == 0) axis = Axis::Z;
    else return "\"" + name + "\" is no axis: x, y or z";
    float degrees = 0.0f;
    if (std::string error = ReadNumbers(arguments, 1, 1, &degrees); !error.empty()) return error;
    if (!HasSelection(session.map)) return kNothingSelected;
    TurnSelection(session.map, axis, degrees, SelectionBoundsCentre(session.map));
    return {};
}

std::string ScaleCommand(EditSession& session, const Arguments& arguments) {
    float factor = 0.0f;
    if (std::string error = ReadNumbers(arguments, 0, 1, &factor); !error.empty()) return error;
    // Zero would flatten the solids, a negative factor turn them inside out.
    if (!(factor > 0.0f)) return "the scale factor must be greater than 0";
    if (!HasSelection(session.map)) return kNothingSelected;
    ScaleSelectionAbout(session.map, factor, SelectionBoundsCentre(session.map));
    return {};
}

std::string DeleteCommand(EditSession& session, const Arguments&) {
    if (!HasSelection(session.map)) return kNothingSelected;
    InBothScopes(session.map, [&](Scope scope) { DeleteSelection(session.map, scope); });
    return {};
}

std::string CopyCommand(EditSession& session, const Arguments&) {
    if (!HasSelection(session.map)) return kNothingSelected;
    CopySelection(session.map, Scope::Brushes, session.clipboard);
    CopySelection(session.map, Scope::Entities, session.clipboard);
    return {};
}

std::string PasteCommand(EditSession& session, const Arguments&) {
    if (!session.clipboard.objects && !session.clipboard.entities) return "the clipboard is empty";
    InBothScopes(session.map, [&](Scope scope) { PasteAbsolute(session.map, scope, session.clipboard); });
    return {};
}

std::string CubeCommand(EditSession& session, const Arguments& arguments) {
    float v[4];
    if (std::string error = ReadNumbers(arguments, 0, 4, v); !error.empty()) return error;
    if (!(v[3] > 0.0f)) return "the cube's SIZE must be greater than 0";
    Map& map = session.map;
    EditScope edit(map);
    MapObject* cube = NewPrimitive(map, kPrimitiveCube, PrimitivePlacement{});
    // The primitive is centred on the origin: scaled there, then moved.
    const Vec3 origin;
    cube->ScaleInView(ViewKind::ThreeD, v[3] / kCubeEdge, &origin);
    cube->Move(v[0], v[1], v[2]);
    ClearSelection(map);
    map.SelectObject(cube);
    return {};
}

std::string TextureCommand(EditSession& session, const Arguments& arguments) {
    const std::string& name = arguments[0];
    Map& map = session.map;
    if (name.empty()) return "the texture needs a name";
    if (!map.objectSelection) return "no solid is selected";
    // From the first WAD of the map's list that holds the name.
    const MapWads wads = FindMapWads(map.wadName, map.name);
    Texture* texture = GlobalTextureLibrary().LoadWadTexture(wads.paths, name.c_str());
    if (!texture || texture->placeholder) {
        if (!map.wadName[0]) return "the map names no WAD to take the texture \"" + name + "\" from";
        if (wads.listed > 1)
            return "no WAD of the map's " + std::string(map.wadName) + " has the texture \"" + name + "\"";
        return "the map's WAD " + std::string(map.wadName) + " has no texture \"" + name + "\"";
    }
    ApplyTexture(map, Scope::Brushes, texture);
    return {};
}

std::string HideCommand(EditSession& session, const Arguments&) {
    if (!HasSelection(session.map)) return kNothingSelected;
    InBothScopes(session.map, [&](Scope scope) { HideSelected(session.map, scope); });
    return {};
}

std::string ShowAllCommand(EditSession& session, const Arguments&) {
    InBothScopes(session.map, [&](Scope scope) { ShowAll(session.map, scope); });
    return {};
}

std::string LockCommand(EditSession&, const Arguments& arguments) {
    const char* state = arguments[0].c_str();
    if (strcasecmp(state, "on") == 0) SetTextureLock(true);
    else if (strcasecmp(state, "off") == 0) SetTextureLock(false);
    else return "\"" + arguments[0] + "\" is neither on nor off";
    return {};
}

// The document's one-line reasons begin as sentences; a script's messages
// go on after "SCRIPT:LINE: " and begin in lower case.
std::string AsScriptMessage(std::string message) {
    if (message.size() > 1 && std::isupper(static_cast<unsigned char>(message[0])) &&
        !std::isupper(static_cast<unsigned char>(message[1])))
        message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    return message;
}

// ---- brush tools ---------------------------------------------------------------

// "" when the tool changed the map, else its reason, as a script says it.
std::string ToolOutcome(const BrushEditResult& result) {
    if (result.changed) return {};
    std::string message = AsScriptMessage(result.refusal);
    // The tools' reasons are sentences; a script's message has no full stop.
    if (!message.empty() && message.back() == '.') message.pop_back();
    return message.empty() ? "nothing changed" : message;
}

std::string GridCommand(EditSession& session, const Arguments& arguments) {
    float step = 0.0f;
    if (std::string error = ReadNumbers(arguments, 0, 1, &step); !error.empty()) return error;
    if (!(step >= 1.0f && step <= 256.0f)) return "the grid must be 1 to 256 units";
    session.grid = step;
    return {};
}

std::string DrawCommand(EditSession& session, const Arguments& arguments) {
    float v[6];
    if (std::string error = ReadNumbers(arguments, 0, 6, v); !error.empty()) return error;
    return ToolOutcome(DrawBoxBrush(session.map, {v[0], v[1], v[2]}, {v[3], v[4], v[5]}, nullptr));
}

std::string ClipCommand(EditSession& session, const Arguments& arguments) {
    float v[9];
    if (std::string error = ReadNumbers(arguments, 0, 9, v); !error.empty()) return error;
    ClipSide side = ClipSide::Front;
    if (arguments.size() > 9) {
        const char* name = arguments[9].c_str();
        if (strcasecmp(name, "front") == 0) side = ClipSide::Front;
        else if (strcasecmp(name, "back") == 0) side = ClipSide::Back;
        else if (strcasecmp(name, "both") == 0) side = ClipSide::Both;
        else return "\"" + arguments[9] + "\" is no side: front, back or both";
    }
    CutPlane plane;
    if (!CutPlaneThrough({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]}, plane))
        return "the three points lie on one line";
    return ToolOutcome(ClipSelection(session.map, plane, side, nullptr));
}

std::string SubtractCommand(EditSession& session, const Arguments&) {
    return ToolOutcome(SubtractSelection(session.map));
}

std::string MergeCommand(EditSession& session, const Arguments&) { return ToolOutcome(MergeSelection(session.map)); }

std::string HollowCommand(EditSession& session, const Arguments& arguments) {
    float thickness = session.grid;
    if (!arguments.empty()) {
        if (std::string error = ReadNumbers(arguments, 0, 1, &thickness); !error.empty()) return error;
    }
    return ToolOutcome(HollowSelection(session.map, thickness));
}

std::string MoveVertexCommand(EditSession& session, const Arguments& arguments) {
    float v[6];
    if (std::string error = ReadNumbers(arguments, 0, 6, v); !error.empty()) return error;
    return ToolOutcome(MoveVerticesAt(session.map, {{v[0], v[1], v[2]}}, {v[3], v[4], v[5]}));
}

// ---- entities ----------------------------------------------------------------

std::string EntityCommand(EditSession& session, const Arguments& arguments) {
    float v[3];
    if (std::string error = ReadNumbers(arguments, 1, 3, v); !error.empty()) return error;
    std::string error;
    PlacePointEntity(session.map, arguments[0], {v[0], v[1], v[2]}, error);
    return AsScriptMessage(error);
}

std::string SetCommand(EditSession& session, const Arguments& arguments) {
    return AsScriptMessage(SetKeyOnSelectedEntities(session.map, arguments[0], arguments[1]));
}

std::string UnsetCommand(EditSession& session, const Arguments& arguments) {
    return AsScriptMessage(UnsetKeyOnSelectedEntities(session.map, arguments[0]));
}

std::string TieCommand(EditSession& session, const Arguments& arguments) {
    std::string error;
    TieSelectionToEntity(session.map, arguments[0], error);
    return AsScriptMessage(error);
}

std::string UntieCommand(EditSession& session, const Arguments&) {
    if (MoveSelectionToWorld(session.map) == 0) return "no selected solid belongs to an entity";
    return {};
}

std::string WorldSetCommand(EditSession& session, const Arguments& arguments) {
    return AsScriptMessage(SetKeyValue(session.map, nullptr, arguments[0], arguments[1]));
}

std::string UndoCommand(EditSession& session, const Arguments&) {
    return Undo(session.map) ? std::string() : "there is nothing to undo";
}

std::string RedoCommand(EditSession& session, const Arguments&) {
    return Redo(session.map) ? std::string() : "there is nothing to redo";
}

}  // namespace

const std::vector<ScriptCommandRow>& ScriptCommands() {
    static const std::vector<ScriptCommandRow> rows = {
        {"select all", "", "select every shown solid and point entity", SelectAllCommand},
        {"select none", "", "select nothing", SelectNoneCommand},
        {"select class", "NAME", "select the point entities of class NAME", SelectClassCommand},
        {"select brushes-of", "CLASS", "select the solids CLASS owns (worldspawn: world)", SelectBrushesOfCommand},
        {"select box", "X1 Y1 Z1 X2 Y2 Z2", "select what lies wholly inside the box", SelectBoxCommand},
        {"move", "DX DY DZ", "move the selection", MoveCommand},
        {"rotate", "AXIS DEGREES", "turn the selection about x, y or z", RotateCommand},
        {"scale", "F", "scale the selection about its centre", ScaleCommand},
        {"delete", "", "delete the selection", DeleteCommand},
        {"copy", "", "copy the selection", CopyCommand},
        {"paste", "", "paste where the copies were (Paste Absolute)", PasteCommand},
        {"cube", "X Y Z SIZE", "add a cube centred on X Y Z and select it", CubeCommand},
        {"texture", "NAME", "give the selected solids the WAD's texture NAME", TextureCommand},
        {"entity", "CLASS X Y Z", "add a point entity of CLASS at X Y Z and select it", EntityCommand},
        {"set", "KEY VALUE", "give KEY the VALUE on every selected entity", SetCommand},
        {"unset", "KEY", "remove KEY from every selected entity", UnsetCommand},
        {"tie", "CLASS", "make the selected solids a new CLASS entity and select it", TieCommand},
        {"untie", "", "give the selected solids back to the world", UntieCommand},
        {"world-set", "KEY VALUE", "give the world's KEY the VALUE (wad: the WAD list)", WorldSetCommand},
        {"hide", "", "hide the selection", HideCommand},
        {"show-all", "", "show every solid and entity", ShowAllCommand},
        {"lock", "on|off", "keep textures on their faces as solids move", LockCommand},
        {"grid", "N", "the grid step (1 to 256), hollow's walls without T", GridCommand},
        {"draw", "X1 Y1 Z1 X2 Y2 Z2", "add a box brush between two corners and select it", DrawCommand},
        {"clip", "X1 Y1 Z1 X2 Y2 Z2 X3 Y3 Z3 [front|back|both]",
         "cut the selected brushes by the plane of 3 points; front: where (P2-P1)x(P3-P1) points", ClipCommand},
        {"subtract", "", "carve the selected brushes out of the others", SubtractCommand},
        {"merge", "", "make the selected brushes of one owner their convex hull", MergeCommand},
        {"hollow", "[T]", "make each selected brush walls T thick (the grid's) inside it", HollowCommand},
        {"move-vertex", "X Y Z DX DY DZ", "move the selected brushes' vertex at X Y Z, if they stay convex",
         MoveVertexCommand},
        {"undo", "", "undo the last command", UndoCommand},
        {"redo", "", "redo the command undone last", RedoCommand},
    };
    return rows;
}
