// Quake .MAP export: the world entity with its pairs and brushes, then every
// entity with its pairs and brushes; each face written as three whole-number
// points of its plane (ExportPlanes.h).
#include "quake/MapExport.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/Entity.h"
#include "document/FileReplacement.h"
#include "document/Map.h"
#include "geometry/FaceTextureAxes.h"
#include "geometry/MapObject.h"
#include "quake/BrushPolygons.h"
#include "quake/ExportPlanes.h"
#include "quake/ExportReadBack.h"
#include "quake/MapLineReader.h"
#include "quake/TextureAxes.h"
#include "texture/TextureLibrary.h"

namespace {

// A texture name as the one field a plane line gives it: the reader ends the
// name at a blank, the line at a line end and the brush at a line holding a
// "}", so each such character becomes '_'. `replaced` counts them.
void AppendTextureNameField(std::string& out, const char* name, int32_t& replaced) {
    for (const char* c = name; *c; ++c) {
        if (!IsFieldSpace(*c) && *c != '}') {
            out += *c;
            continue;
        }
        out += '_';
        ++replaced;
    }
}

// "%d", without the cost of a format string: a plane line is mostly numbers.
void AppendInt(std::string& out, int value) {
    char digits[16];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end.ptr);
}

// The shortest text that reads back as the same float.
void AppendShortest(std::string& out, float value) {
    char digits[32];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end.ptr);
}

// An offset or a rotation: a whole number as "%d" writes it (as every
// integer map gives them), any other as the shortest text that reads back as
// the same float, so that a fraction is not cut.
void AppendAlignmentNumber(std::string& out, float value) {
    if (!std::isfinite(value) || (value == std::trunc(value) && std::fabs(value) < 2147483648.0f))
        AppendInt(out, TruncateToInt(value));
    else AppendShortest(out, value);
}

// A scale: "%f" (six decimals, as always) when that reads back as the same
// float, else the shortest text that does.
void AppendScale(std::string& out, float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    float back = 0.0f;
    const char* p = text;
    if (!std::isfinite(value) || (ScanFloat(p, back) && std::memcmp(&back, &value, sizeof value) == 0)) out += text;
    else AppendShortest(out, value);
}

// " [ x y z offset ]": an axis as the shortest text that reads back as the
// same floats, its offset as an offset.
void AppendAxis(std::string& out, const Vec3& axis, float offset) {
    out += " [ ";
    for (float value : {axis.x, axis.y, axis.z}) {
        AppendShortest(out, value);
        out += ' ';
    }
    AppendAlignmentNumber(out, offset);
    out += " ]";
}

// The axes a face is written with in the valve form: its own, or for a
// projected face those of the axis plane its normal picks, as long as they
// give the plane written a texture. A long thin face whose first corners a
// save's snap moved off the plane of the others can pick another axis plane
// than the plane written; its projection's axes would then show that plane
// only a streak, which the standard form cannot give back either (its
// offsets, turn and scales would be lost). Such a face is written with the
// axes of the plane written, which hold the numbers, as a plain line would
// come back on that plane.
TextureAlignment AxesThatReadBack(const TextureAlignment& alignment, const Vec3& normal, const ExportedPlane& line) {
    const TextureAlignment own = WithOwnAxes(alignment, normal);
    if (alignment.hasAxes) return own;
    Vec3 written;
    float dist = 0.0f;
    PlaneFromPoints(line.points[0], line.points[1], line.points[2], written, dist);
    if (TextureAxis(written) == kNoAxis || TextureAxis(written) == TextureAxis(normal) ||
        AxesTextureThePlane(own, written, dist))
        return own;
    return WithOwnAxes(alignment, written);
}

// The alignment numbers after the texture name: "offset offset rotation
// scale scale", or in the valve form "[ axis offset ] [ axis offset ]
// rotation scale scale". A face with axes of its own written in the
// standard form gets the nearest fit, and is counted when that loses a
// shear or a fractional turn. Either turn is made on the face's own plane,
// whose axis plane the editor projects it onto (on the plane written, the
// plane the reader builds the face on, when its corners give it no normal).
void AppendAlignment(std::string& out, const Face& face, const ExportedPlane& line, bool valve,
                     ExportChanges& changes) {
    TextureAlignment alignment = face.alignment;
    Vec3 normal = face.normal;
    float dist = face.dist;
    if (TextureAxis(normal) == kNoAxis) PlaneFromPoints(line.points[0], line.points[1], line.points[2], normal, dist);
    if (valve) {
        alignment = AxesThatReadBack(alignment, normal, line);
        AppendAxis(out, alignment.sAxis, alignment.soffs);
        AppendAxis(out, alignment.tAxis, alignment.toffs);
    } else {
        if (alignment.hasAxes) {
            bool exact = true;
            alignment = NearestProjectedAlignment(alignment, normal, dist, &exact);
            if (!exact) ++changes.facesLostShear;
        }
        for (float value : {alignment.soffs, alignment.toffs}) {
            out += ' ';
            AppendAlignmentNumber(out, value);
        }
    }
    out += ' ';
    AppendAlignmentNumber(out, alignment.rot);
    out += ' ';
    AppendScale(out, alignment.sscale);
    out += ' ';
    AppendScale(out, alignment.tscale);
    out += '\n';
}

// " ( x y z ) ( x y z ) ( x y z ) ", the name and the alignment, each number
// as ExportedPlane says.
void WritePlaneLine(std::string& out, Face& face, const ExportedPlane& line, bool valve, ExportChanges& changes) {
    for (int k = 0; k < 3; ++k) {
        Vertex& point = face.planePoints[k];
        point.x = line.points[k].x;
        point.y = line.points[k].y;
        point.z = line.points[k].z;
    }
    if (line.text) {
        // The numbers as the line gave them, three to a point.
        size_t at = 0;
        for (int k = 0; k < 3; ++k) {
            out += " (";
            for (int c = 0; c < 3; ++c) {
                const size_t end = std::min(line.text->find(' ', at), line.text->size());
                out += ' ';
                out.append(*line.text, at, end - at);
                at = end + 1;
            }
            out += " )";
        }
    } else if (line.whole) {
        int p[9];
        PlaneLineNumbers(line, p);
        for (int k = 0; k < 3; ++k) {
            out += " ( ";
            AppendInt(out, p[3 * k]);
            out += ' ';
            AppendInt(out, p[3 * k + 1]);
            out += ' ';
            AppendInt(out, p[3 * k + 2]);
            out += " )";
        }
    } else {
        for (int k = 0; k < 3; ++k) {
            out += " ( ";
            AppendShortest(out, line.points[k].x);
            out += ' ';
            AppendShortest(out, line.points[k].y);
            out += ' ';
            AppendShortest(out, line.points[k].z);
            out += " )";
        }
    }
    out += ' ';
    const char* name = face.texture ? face.texture->name : kDefaultTextureName;
    if (std::strlen(name) > static_cast<size_t>(kWadTextureNameLimit)) {
        if (changes.longTextureNamesNamed.size() < kNotReadBackShown &&
            std::find(changes.longTextureNamesNamed.begin(), changes.longTextureNamesNamed.end(), name) ==
                changes.longTextureNamesNamed.end())
            changes.longTextureNamesNamed.push_back(name);
        ++changes.longTextureNames;
    }
    AppendTextureNameField(out, name, changes.replacedInTextureNames);
    AppendAlignment(out, face, line, valve, changes);
}

// The points written are stored back into the face's plane points. A brush
// that will not read back whole is noted with its place in the file: the
// entity's number (the world is 0) and the brush's number in the entity.
void WriteBrush(std::string& out, const ExportedBrush& brush, int32_t entity, int32_t& brushNumber, bool valve,
                ExportChanges& changes) {
    if (!brush.written) return;
    if ((!brush.readsBackWhole || !brush.withinTolerance) && changes.notReadBack.size() < kNotReadBackShown)
        changes.notReadBack.push_back({entity, brushNumber, !brush.readsBackWhole, brush.deviation});
    ++brushNumber;
    out += "{\n";
    for (const ExportedPlane& line : brush.planes)
        WritePlaneLine(out, brush.object->faces[line.face], line, valve, changes);
    out += "}\n";
}

// A value or WAD name as a .MAP line can hold it: a double quote would end
// the field and a control character (CR, LF) the line, so they become ' and a
// blank. `replaced` counts the characters changed.
std::string ValueField(const char* text, int32_t& replaced) {
    std::string field = text ? text : "";
    for (char& c : field) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"') {
            c = '\'';
            ++replaced;
        } else if (byte < 0x20 || byte == 0x7F) {
            c = ' ';
            ++replaced;
        }
    }
    return field;
}

// A pair line, or nothing for a pair whose key no pair line can hold (it is
// named in the changes, with its entity).
void AppendPair(std::string& out, const char* key, const char* value, int32_t entity, ExportChanges& changes) {
    if (KeyHoldsBlank(key)) {
        if (changes.pairsLeftOutNamed.size() < kNotReadBackShown)
            changes.pairsLeftOutNamed.push_back("entity " + std::to_string(entity) + ": \"" + key + "\"");
        ++changes.pairsLeftOut;
        return;
    }
    int32_t& replaced = changes.replacedCharacters;
    const std::string keyField = ExportKeyField(key, replaced);
    const std::string valueField = ValueField(value, replaced);
    out += '"';
    out += keyField;
    out += "\" \"";
    out += valueField;
    out += "\"\n";
}

bool IsMapVersionKey(const std::string& key) { return strcasecmp(key.c_str(), "mapversion") == 0; }

}  // namespace

bool MapIsValve(const Map& map) {
    for (const auto& pair : map.worldPairs)
        if (IsMapVersionKey(pair.first) && pair.second == "220") return true;
    for (const MapObject* object = map.objects; object; object = object->next)
        for (int32_t j = 0; j < object->faceCount; ++j)
            if (object->faces[j].alignment.hasAxes) return true;
    return false;
}

bool ParseExportForm(const std::string& text, ExportForm& form) {
    if (text == "standard") form = ExportForm::Standard;
    else if (text == "valve") form = ExportForm::Valve;
    else return false;
    return true;
}

bool KeyHoldsBlank(const char* key) { return key && (std::strchr(key, ' ') || std::strchr(key, '\t')); }

std::string ExportKeyField(const char* key, int32_t& replaced) {
    std::string field = key ? key : "";
    for (char& c : field) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"') {
            c = '\'';
            ++replaced;
        } else if (byte < 0x20 || byte == 0x7F) {
            c = '_';
            ++replaced;
        }
    }
    return field;
}

std::string ExportMapText(Map& map, ExportChanges& changes) { return ExportMapText(map, changes, nullptr); }

// "%f" writes a decimal point here even when the process runs in a locale
// with a decimal comma.
std::string ExportMapText(Map& map, ExportChanges& changes, const ExportPart* part, ExportForm form) {
    const ScopedCNumberLocale numbers;
    const bool valve = form == ExportForm::Valve || (form == ExportForm::AsMap && MapIsValve(map));
    const auto writesSolid = [part](const MapObject* object) {
        return !part || part->solids.count(object) > 0 || (object->entity && part->entities.count(object->entity) > 0);
    };
    const auto writesEntity = [&](const Entity* entity) {
        if (!part || part->entities.count(entity) > 0) return true;
        for (const BrushNode* node = entity->brushes; node; node = node->next)
            if (node->object && part->solids.count(node->object) > 0) return true;
        return false;
    };
    // The planes of all brushes are chosen together, so that faces of
    // different brushes on one plane are written the same.
    std::vector<MapObject*> objects;
    for (MapObject* object = map.objects; object; object = object->next)
        if (!object->entity && writesSolid(object)) objects.push_back(object);
    const bool worldBlock = !part || !objects.empty();
    for (Entity* entity = map.entities; entity; entity = entity->next)
        if (writesEntity(entity))
            for (BrushNode* node = entity->brushes; node; node = node->next)
                if (node->object && writesSolid(node->object)) objects.push_back(node->object);
    const std::vector<ExportedBrush> brushes = ChooseExportPlanes(objects, changes.planes);

    std::string out;
    size_t next = 0;
    // Entities are numbered by their place in the text, the world (when written) being 0.
    int32_t entityNumber = worldBlock ? 0 : -1;
    int32_t brushNumber = 0;
    if (worldBlock) {
        out += "{\n";
        out += "\"classname\" \"worldspawn\"\n";
        AppendPair(out, "wad", map.wadName, 0, changes);
        // The valve form says so by "mapversion" "220" (in the place the
        // map had it, else here); the standard form leaves that pair out.
        bool versionWritten = false;
        auto hasVersion = [&map] {
            for (const auto& pair : map.worldPairs)
                if (IsMapVersionKey(pair.first)) return true;
            return false;
        };
        if (valve && (part || !hasVersion())) {
            AppendPair(out, "mapversion", "220", 0, changes);
            versionWritten = true;
        }
        // A part carries solids to another map, which keeps its own world keys.
        if (!part)
            for (const auto& pair : map.worldPairs) {
                if (IsWorldHeaderKey(pair.first.c_str())) continue;
                if (IsMapVersionKey(pair.first) && (valve || pair.second == "220")) {
                    if (valve && !versionWritten) AppendPair(out, pair.first.c_str(), "220", 0, changes);
                    versionWritten = versionWritten || valve;
                    continue;
                }
                AppendPair(out, pair.first.c_str(), pair.second.c_str(), 0, changes);
            }
        for (MapObject* object = map.objects; object; object = object->next)
            if (!object->entity && writesSolid(object))
                WriteBrush(out, brushes[next++], entityNumber, brushNumber, valve, changes);
        out += "}\n";
    }
    for (Entity* entity = map.entities; entity; entity = entity->next) {
        if (!writesEntity(entity)) continue;
        ++entityNumber;
        brushNumber = 0;
        out += "{\n";
        for (int32_t i = 0; i < entity->pairCount; ++i)
            AppendPair(out, entity->keys[i], entity->values[i], entityNumber, changes);
        for (BrushNode* node = entity->brushes; node; node = node->next)
            if (node->object && writesSolid(node->object))
                WriteBrush(out, brushes[next++], entityNumber, brushNumber, valve, changes);
        out += "}\n";
    }
    return out;
}

namespace {

void AppendCount(std::string& text, int32_t count, const char* one, const char* many, const char* rest) {
    if (count <= 0) return;
    char line[256];
    std::snprintf(line, sizeof line, "\n%d %s %s", count, count == 1 ? one : many, rest);
    text += line;
}

// "N brushes will not read back as they are: entity 0 brush 12 (fewer
// faces), entity 3 brush 1 (a corner 1.3 units off), ..." with the places
// noted; empty when every brush will.
std::string NotReadBackText(const ExportChanges& changes) {
    const int32_t count = changes.planes.brushesNotReadBack;
    if (count <= 0) return {};
    std::string text = std::to_string(count) + (count == 1 ? " brush" : " brushes") + " will not read back as " +
                       (count == 1 ? "it is:" : "they are:");
    for (size_t i = 0; i < changes.notReadBack.size(); ++i) {
        const BrushNotReadBack& brush = changes.notReadBack[i];
        text += i == 0 ? " " : ", ";
        text += "entity " + std::to_string(brush.entity) + " brush " + std::to_string(brush.brush);
        if (brush.fewerFaces) {
            text += " (fewer faces)";
        } else {
            char off[64];
            std::snprintf(off, sizeof off, " (a corner %.2f units off)", static_cast<double>(brush.deviation));
            text += off;
        }
    }
    const int64_t unnamed = static_cast<int64_t>(count) - static_cast<int64_t>(changes.notReadBack.size());
    if (unnamed > 0) text += " and " + std::to_string(unnamed) + " more";
    return text +
           ". Their planes as written bound fewer faces, no solid, or corners further from the solid's than the "
           "export allows; they were written all the same.";
}

// "N: a, b and M more", for a list of named things.
std::string NamedList(int32_t count, const std::vector<std::string>& named) {
    std::string text;
    for (size_t i = 0; i < named.size(); ++i) text += (i == 0 ? "" : ", ") + named[i];
    const int64_t unnamed = static_cast<int64_t>(count) - static_cast<int64_t>(named.size());
    if (unnamed > 0) text += " and " + std::to_string(unnamed) + " more";
    return text;
}

}  // namespace

bool ExportIsWhole(const ExportChanges& changes) {
    return changes.pairsLeftOut == 0 && changes.planes.brushesNotReadBack == 0;
}

std::string ExportChangesText(const ExportChanges& changes) {
    std::string text;
    AppendCount(text, changes.planes.brushesLeftOut, "brush", "brushes",
                "with fewer than 4 faces that bound anything left out.");
    AppendCount(text, changes.planes.facesWithoutArea, "face", "faces", "without area left out.");
    AppendCount(text, changes.replacedCharacters, "character", "characters",
                "in keys, values or the WAD name replaced (\" by ', control characters in keys by _, other control "
                "characters by blanks).");
    AppendCount(text, changes.replacedInTextureNames, "character", "characters",
                "in texture names replaced by _ (blanks, line ends and }).");
    AppendCount(text, changes.facesLostShear, "face", "faces",
                "with texture axes lost a shear or a free rotation in the standard form (the nearest turn "
                "by whole degrees and scales was written).");
    if (changes.pairsLeftOut > 0)
        AppendCount(text, changes.pairsLeftOut, "pair", "pairs",
                    ("left out: a key of a Quake map cannot hold a blank (" +
                     NamedList(changes.pairsLeftOut, changes.pairsLeftOutNamed) + ").")
                        .c_str());
    if (!text.empty()) text = "The map was exported with these changes:" + text;
    if (changes.longTextureNames > 0) {
        AppendCount(
            text, changes.longTextureNames, "face has a texture name", "faces have texture names",
            ("longer than 15 characters, which no WAD can hold (" +
             NamedList(static_cast<int32_t>(changes.longTextureNamesNamed.size()), changes.longTextureNamesNamed) +
             ").")
                .c_str());
    }
    const std::string notWhole = NotReadBackText(changes);
    if (!notWhole.empty()) text += (text.empty() ? "" : "\n") + notWhole;
    while (!text.empty() && text[0] == '\n') text.erase(0, 1);
    return text;
}

Result ExportMap(Map* map, const char* path) { return ExportMap(map, path, ExportForm::AsMap); }

Result ExportMap(Map* map, const char* path, ExportForm form) {
    constexpr const char* kCaption = "ExportMap";
    constexpr const char* kFailure = "Couldn't save map";
    if (!map || !path || !*path) return Result::Failure(kFailure, kCaption);
    // Written beside the target and renamed over it, so that a failed write
    // never leaves a partial file in place of the old one. The text is made
    // (and the plane points stored) only once the file could be created.
    FileReplacement replacement;
    if (!replacement.Begin(path, "w")) return Result::Failure(kFailure, kCaption, FileReplacement::LastErrorReason());
    ExportChanges changes;
    const std::string out = ExportMapText(*map, changes, nullptr, form);
    FILE* file = replacement.file();
    if (!replacement.Commit(std::fwrite(out.data(), 1, out.size(), file) == out.size()))
        return Result::Failure(kFailure, kCaption, FileReplacement::LastErrorReason());
    Result result;
    const std::string text = ExportChangesText(changes);
    // What was left out, or will not come back as it is, makes the export
    // not whole; the file holds everything else all the same.
    if (!text.empty() && ExportIsWhole(changes)) result.Note(text, kCaption);
    if (!text.empty() && !ExportIsWhole(changes)) result.Omit(text, kCaption);
    return result;
}
