// Writers of the benchmark input files: the large world made of the shared
// maps' world brushes, and crafted files that once took minutes to read.
#include "BenchInputs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace benchinputs {

namespace {

// ---- the world file --------------------------------------------------------

const char* const kWorldMaps[] = {"e1m1", "e1m2", "e1m3",  "e1m4", "e1m5", "e1m6",
                                  "e1m7", "e1m8", "start", "dm1",  "dm2",  "dm3"};
// Units added to x and y for each further round of WriteWorldMap: round 0 stays in place, round 3
// lies at +384, +384. z is not shifted.
constexpr int32_t kRoundShift = 128;

// The brush blocks of a map's first entity (the world), each as its plane
// lines. The shared maps write every plane point as three integers.
struct PlaneLine {
    long point[9];
    std::string rest;  // texture name and alignment, as written
};
using Brush = std::vector<PlaneLine>;

// Goes line by line and tracks brace depth: 1 is inside an entity, 2 inside a brush. Only the
// first character after blanks is looked at, so a brace has to start its own line. Brushes are
// appended to the vector, and those read before a failure stay in it. A file without a world brush
// counts as a failure too.
bool ReadWorldBrushes(const std::string& path, std::vector<Brush>& brushes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    int depth = 0;
    int entities = 0;
    while (std::getline(in, line)) {
        // The file is opened in binary mode, so a CR survives getline. Left in place, it would end
        // up in PlaneLine::rest and be written out again.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        const char c = line[first];
        if (c == '{') {
            ++depth;
            if (depth == 1) ++entities;
            // Later entities are counted but add nothing. Reaching depth 2 in the first entity
            // pushes a brush, so brushes.back() exists by the time a plane line is stored.
            if (depth == 2 && entities == 1) brushes.emplace_back();
        } else if (c == '}') {
            --depth;
        } else if (c == '(' && depth == 2 && entities == 1) {
            PlaneLine plane;
            const char* p = line.c_str() + first;
            bool ok = true;
            for (int k = 0; k < 3 && ok; ++k) {
                while (*p == ' ' || *p == '(') ++p;
                for (int axis = 0; axis < 3 && ok; ++axis) {
                    char* end = nullptr;
                    // strtol stops at a decimal point. For "( 1.5 0 0 )" it reads 1, then finds no
                    // digits at ".5", and the whole map is refused rather than read with rounded
                    // planes.
                    plane.point[3 * k + axis] = std::strtol(p, &end, 10);
                    ok = end != p;
                    p = end;
                }
                while (*p == ' ') ++p;
                ok = ok && *p == ')';
                ++p;
            }
            if (!ok) return false;
            // Starts right behind the third ")", leading blank included, which is why WriteBrush
            // can append it without a separator.
            plane.rest = p;
            brushes.back().push_back(plane);
        }
    }
    return !brushes.empty();
}

// Appends one brush moved by dx and dy. z and the texture part of the line go out as they were
// read, so the alignment is not adjusted to the move.
void WriteBrush(std::string& out, const Brush& brush, long dx, long dy) {
    char text[160];
    out += "{\n";
    for (const PlaneLine& plane : brush) {
        const long* q = plane.point;
        std::snprintf(text, sizeof text, "( %ld %ld %ld ) ( %ld %ld %ld ) ( %ld %ld %ld )", q[0] + dx, q[1] + dy, q[2],
                      q[3] + dx, q[4] + dy, q[5], q[6] + dx, q[7] + dy, q[8]);
        out += text;
        out += plane.rest;
        out += '\n';
    }
    out += "}\n";
}

// Binary mode and an explicit size keep zero bytes and line ends as they are, so .vsp and WAD data
// pass through here as well as text. A file that cannot be opened gives false, because the write
// leaves the stream failed.
bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(out);
}

// ---- .vsp records ------------------------------------------------------------

struct VspWriter {
    // Grows with each call. Nothing is patched afterwards, so counts must be known before the
    // records they announce, and the calls must follow the order of the file.
    std::string bytes;

    void Int(int32_t value) {
        const uint32_t bits = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
    void Float(float value) {
        int32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        Int(bits);
    }
    void Field(const char* text, size_t size) {
        std::string field(text, std::min(std::strlen(text), size - 1));
        field.resize(size, '\0');
        bytes += field;
    }
    void Header(int32_t entities) {
        Field("", 128);
        Int(0);  // groups
        Int(entities);
    }
    void Entity(const char* classname) {
        Int(1);
        Field("classname", 64);
        Field(classname, 64);
        bytes += static_cast<char>(255);  // colour
        Int(0);                           // hidden
    }
    // A 64-unit cube at (x, y, 0) with untextured faces.
    void Cube(int32_t owner, float x, float y) {
        static const float kCorners[8][3] = {{-32, 32, 32},   {32, 32, 32},   {32, -32, 32}, {-32, -32, 32},
                                             {-32, -32, -32}, {32, -32, -32}, {32, 32, -32}, {-32, 32, -32}};
        static const int32_t kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {3, 2, 5, 4},
                                             {1, 0, 7, 6}, {0, 3, 4, 7}, {2, 1, 6, 5}};
        Int(-1);
        Int(owner);
        Int(8);
        for (const auto& corner : kCorners) {
            Float(corner[0] + x);
            Float(corner[1] + y);
            Float(corner[2]);
            Int(0);
        }
        Int(6);
        for (const auto& face : kFaces) {
            Int(4);
            for (int32_t index : face) Int(index);
            Field("", 64);
            Int(0);
            Float(1.0f);
            Float(1.0f);
            Float(0.0f);
            Float(0.0f);
            Float(0.0f);
        }
    }
};

// Cubes on a grid 128 units apart, so that none touches another.
float GridX(int32_t i) { return static_cast<float>((i % 256) * 128); }
// Rows hold 256 cubes. Cube 300 is column 44 of row 1, at x = 5632, y = 128. Cubes are 64 wide,
// which leaves gaps of 64.
float GridY(int32_t i) { return static_cast<float>((i / 256) * 128); }

// Brushes on a grid of 100 x 100 around the origin: every plane's starting
// square (8192 units each way) holds its face.
std::string CubeBrush(int32_t i, const char* const names[6]) {
    // i = 250 gives column 50 and row 2, so x = 0 and y = -7680. Both remainders wrap, so brush
    // 10000 lies exactly on brush 0.
    const long x = (i % 100) * 160 - 8000, y = (i / 100 % 100) * 160 - 8000;
    char text[1024];
    // In each line (first - second) x (third - second) points out of the cube. For the top that is
    // (-64, 0, 0) x (0, -64, 0), which is +4096 along z. Swapping two points would turn the plane
    // around. The whole brush has to fit the buffer, so names must be short.
    std::snprintf(text, sizeof text,
                  "{\n"
                  "( %ld %ld 32 ) ( %ld %ld 32 ) ( %ld %ld 32 ) %s 0 0 0 1 1\n"
                  "( %ld %ld -32 ) ( %ld %ld -32 ) ( %ld %ld -32 ) %s 0 0 0 1 1\n"
                  "( %ld %ld 32 ) ( %ld %ld -32 ) ( %ld %ld -32 ) %s 0 0 0 1 1\n"
                  "( %ld %ld 32 ) ( %ld %ld -32 ) ( %ld %ld -32 ) %s 0 0 0 1 1\n"
                  "( %ld %ld 32 ) ( %ld %ld -32 ) ( %ld %ld -32 ) %s 0 0 0 1 1\n"
                  "( %ld %ld 32 ) ( %ld %ld -32 ) ( %ld %ld -32 ) %s 0 0 0 1 1\n"
                  "}\n",
                  // top (+z) and bottom (-z)
                  x - 32, y + 32, x + 32, y + 32, x + 32, y - 32, names[0],  //
                  x - 32, y - 32, x + 32, y - 32, x + 32, y + 32, names[1],  //
                  // +x, -x, +y, -y
                  x + 32, y + 32, x + 32, y + 32, x + 32, y - 32, names[2],  //
                  x - 32, y - 32, x - 32, y - 32, x - 32, y + 32, names[3],  //
                  x - 32, y + 32, x - 32, y + 32, x + 32, y + 32, names[4],  //
                  x + 32, y - 32, x + 32, y - 32, x - 32, y - 32, names[5]);
    return text;
}

// For brushes whose textures do not matter. CubeBrush reads six names, so all six entries are
// needed.
const char* const kPlainNames[6] = {"t", "t", "t", "t", "t", "t"};

}  // namespace

// All maps are read before the output is opened, so an unreadable map leaves an existing file at
// `path` untouched.
bool WriteWorldMap(const std::string& mapsFolder, const std::string& path, int64_t targetBytes,
                   const std::string& wadPath, int32_t copyOffset) {
    std::vector<std::vector<Brush>> maps;
    for (const char* name : kWorldMaps) {
        maps.emplace_back();
        if (!ReadWorldBrushes(mapsFolder + "/" + name + ".map", maps.back())) return false;
    }
    std::string out = "{\n\"classname\" \"worldspawn\"\n\"wad\" \"" + wadPath + "\"\n";
    std::string copy;
    // The copies bring about as many bytes again, so the originals stop at half: a target of
    // 40000000 gives roughly 20000000 of each.
    const int64_t target = copyOffset ? targetBytes / 2 : targetBytes;
    // Ends because every map read has at least one brush, so a round always makes `out` longer.
    for (int32_t round = 0; static_cast<int64_t>(out.size()) < target; ++round) {
        const long shift = static_cast<long>(round) * kRoundShift;
        for (const auto& brushes : maps)
            for (const Brush& brush : brushes) {
                // Leaves only the inner loop. The remaining maps stop here at their first brush,
                // and then the round loop ends. The test comes before the write, so the target is
                // passed by one brush at most.
                if (static_cast<int64_t>(out.size()) >= target) break;
                WriteBrush(out, brush, shift, shift);
                if (copyOffset) WriteBrush(copy, brush, shift + copyOffset, shift + copyOffset);
            }
    }
    // Copies come after all originals, so a brush and its copy are far apart in the file. In round
    // 2 with an offset of 65536 they lie at +256 and +65792.
    out += copy;
    out += "}\n";
    return WriteText(path, out);
}

bool WriteBrushEntitiesVsp(const std::string& path, int32_t count) {
    VspWriter out;
    out.Header(count);
    for (int32_t i = 0; i < count; ++i) out.Entity("func_door");
    out.Int(count);
    // Entities are numbered in file order; solid i belongs to entity i.
    for (int32_t i = 0; i < count; ++i) out.Cube(i, GridX(i), GridY(i));
    return WriteText(path, out.bytes);
}

bool WriteOneOwnerVsp(const std::string& path, int32_t count, int32_t entities) {
    VspWriter out;
    out.Header(entities);
    for (int32_t i = 0; i < entities; ++i) out.Entity("func_wall");
    out.Int(count);
    // Owner 0 is the first entity record, so `entities` must be at least 1 when there are cubes.
    // The other records own nothing.
    for (int32_t i = 0; i < count; ++i) out.Cube(0, GridX(i), GridY(i));
    return WriteText(path, out.bytes);
}

bool WriteManyKeysMap(const std::string& path, int32_t count) {
    std::string out = "{\n\"classname\" \"worldspawn\"\n" + CubeBrush(0, kPlainNames) + "}\n";
    out += "{\n\"classname\" \"info_notnull\"\n\"origin\" \"0 0 64\"\n";
    char line[64];
    for (int32_t i = 0; i < count; ++i) {
        // The number is part of the key, so no key repeats and the entity ends up with count + 2
        // of them.
        std::snprintf(line, sizeof line, "\"key_%d\" \"%d\"\n", i, i);
        out += line;
    }
    out += "}\n";
    return WriteText(path, out);
}

bool WriteManyEntitiesMap(const std::string& path, int32_t count, int32_t classes) {
    std::string out = "{\n\"classname\" \"worldspawn\"\n" + CubeBrush(0, kPlainNames) + "}\n";
    char text[128];
    for (int32_t i = 0; i < count; ++i) {
        // classes must not be 0. With 100000 entities and 1000 classes each name occurs 100 times.
        // Entity 300 stands at "704 16 0".
        std::snprintf(text, sizeof text, "{\n\"classname\" \"class_%d\"\n\"origin\" \"%d %d 0\"\n}\n", i % classes,
                      (i % 256) * 16, (i / 256) * 16);
        out += text;
    }
    return WriteText(path, out);
}

bool WriteClassList(const std::string& path, int32_t lines, int32_t classes) {
    std::string out = std::to_string(lines) + "\n";
    char text[64];
    for (int32_t i = 0; i < lines; ++i) {
        // Uses the same names as WriteManyEntitiesMap for the same `classes`. With 1000000 lines
        // and 1000 classes each name is listed 1000 times.
        std::snprintf(text, sizeof text, "%d class_%d\n", i % 256, i % classes);
        out += text;
    }
    return WriteText(path, out);
}

bool WriteAliasedWad(const std::string& path, int32_t names, int32_t side) {
    VspWriter out;  // the same little-endian fields
    const int32_t image = side * side;
    // A 40-byte texture header and one image. For side 256 that is 65576 bytes, which puts the
    // directory at 65588. side * side has to fit in 32 bits.
    const int32_t lump = 40 + image;
    out.bytes = "WAD2";
    out.Int(names);
    out.Int(12 + lump);  // the directory follows the one lump
    out.Field("shared", 16);
    out.Int(side);
    out.Int(side);
    // All four mip levels start right behind the header, so they share the one image.
    for (int32_t level = 0; level < 4; ++level) out.Int(40);
    for (int32_t i = 0; i < image; ++i) out.bytes += static_cast<char>(i * 7 % 251);
    char name[32];
    for (int32_t i = 0; i < names; ++i) {
        // Every entry gives the same offset, 12, right behind the file header. 20000 names then
        // cost 32 bytes each instead of a lump each.
        out.Int(12);
        out.Int(lump);
        out.Int(lump);
        out.bytes += static_cast<char>(0x44);
        out.bytes += std::string(3, '\0');
        std::snprintf(name, sizeof name, "alias_%d", i);
        out.Field(name, 16);
    }
    return WriteText(path, out.bytes);
}

bool WriteAliasedTexturesMap(const std::string& path, int32_t brushes, int32_t names, const std::string& wadPath) {
    std::string out = "{\n\"classname\" \"worldspawn\"\n\"wad\" \"" + wadPath + "\"\n";
    std::vector<std::string> faceNames(6);
    const char* pointers[6];
    int32_t next = 0;
    for (int32_t i = 0; i < brushes; ++i) {
        for (int k = 0; k < 6; ++k) {
            faceNames[k] = "alias_" + std::to_string(next);
            // Runs on from brush to brush. 3334 brushes have 20004 faces, so 20000 names are all
            // used and the first four come twice.
            next = (next + 1) % names;
            // Taken after the assignment, which may move the characters. faceNames keeps them
            // alive until CubeBrush has copied them.
            pointers[k] = faceNames[k].c_str();
        }
        out += CubeBrush(i, pointers);
    }
    out += "}\n";
    return WriteText(path, out);
}

bool WriteManyPlanesMap(const std::string& path, int32_t planes) {
    // Tangent planes of a sphere at points spread evenly over it (a Fibonacci
    // lattice): every plane keeps a polygon of a few corners.
    const double radius = 4096.0;
    const double golden = M_PI * (3.0 - std::sqrt(5.0));
    std::string out = "{\n\"classname\" \"worldspawn\"\n{\n";
    char text[256];
    for (int32_t k = 0; k < planes; ++k) {
        // The half step keeps z off the poles, where ring would be 0: four planes get 0.75, 0.25,
        // -0.25 and -0.75.
        const double z = 1.0 - 2.0 * (k + 0.5) / planes;
        const double ring = std::sqrt(1.0 - z * z);
        const double u[3] = {ring * std::cos(golden * k), ring * std::sin(golden * k), z};
        // Tangents a and b with a x b = u, so that the plane faces outward.
        const double up[3] = {std::fabs(u[2]) < 0.9 ? 0.0 : 1.0, 0.0, std::fabs(u[2]) < 0.9 ? 1.0 : 0.0};
        double a[3] = {up[1] * u[2] - up[2] * u[1], up[2] * u[0] - up[0] * u[2], up[0] * u[1] - up[1] * u[0]};
        const double length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        for (double& c : a) c /= length;
        const double b[3] = {u[1] * a[2] - u[2] * a[1], u[2] * a[0] - u[0] * a[2], u[0] * a[1] - u[1] * a[0]};
        double c[3], p0[3], p2[3];
        for (int i = 0; i < 3; ++i) {
            c[i] = radius * u[i];
            p0[i] = c[i] + 64.0 * a[i];
            p2[i] = c[i] + 64.0 * b[i];
        }
        // Same point order as in CubeBrush: (p0 - c) x (p2 - c) is 4096 u, which points away from
        // the centre.
        std::snprintf(text, sizeof text, "( %f %f %f ) ( %f %f %f ) ( %f %f %f ) t 0 0 0 1 1\n", p0[0], p0[1], p0[2],
                      c[0], c[1], c[2], p2[0], p2[1], p2[2]);
        out += text;
    }
    out += "}\n}\n";
    return WriteText(path, out);
}

}  // namespace benchinputs
