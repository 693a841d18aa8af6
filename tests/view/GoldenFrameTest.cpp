// Whole frames of a small fixture map in every render mode and scope,
// compared byte for byte with checked-in frames.
//
// The frames live in tests/view/golden/ as binary PGM files (palette indices
// as grey levels, top row first). Set VASP_UPDATE_GOLDEN=1 to rewrite them
// from the current renderer after a deliberate change, then look at them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ViewTestSupport.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "texture/TextureLibrary.h"
#include "view/MapView.h"
#include "view/SelectionColours.h"

namespace {

constexpr int32_t kFrameWidth = 128;
constexpr int32_t kFrameHeight = 96;

// A checker of two colours with a stripe, so that orientation shows.
struct CheckerTexture {
    Texture texture;
    CheckerTexture(uint8_t a, uint8_t b) {
        texture.width = texture.sourceWidth = 32;
        texture.height = texture.sourceHeight = 16;
        texture.pixels = new uint8_t[32 * 16];
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 32; ++x)
                texture.pixels[y * 32 + x] = static_cast<uint8_t>(((x / 8 + y / 8) % 2) ? a : b);
        // The first texel is the colour of a Solid fill.
        for (int32_t x = 1; x < 32; ++x) texture.pixels[x] = 250;
    }
};

// Three cubes (one selected, one straddling the 3D camera's position), a
// hidden cube, two point entities (one selected), a brush entity's origin
// that must never show, a selected face and a selected vertex.
class FixtureMap {
public:
    FixtureMap() : map("fixture.vsp") {
        const Vec3 offsets[4] = {{0, 0, 0}, {200, 150, -40}, {-90, -396, 0}, {0, 300, 0}};
        for (int i = 0; i < 4; ++i) {
            cubes[i] = new MapObject(kPrimitiveCube);
            cubes[i]->Move(offsets[i].x, offsets[i].y, offsets[i].z);
            for (int32_t f = 0; f < cubes[i]->faceCount; ++f)
                cubes[i]->faces[f].texture = (f % 2) ? &warm.texture : &cold.texture;
            cubes[i]->faces[1].alignment.rot = 30.0f;
            cubes[i]->Update();
            cubes[i]->map = &map;
        }
        cubes[3]->hidden = 1;
        // The object list runs newest first.
        for (int i = 0; i < 4; ++i) link(cubes[i], map.objects);
        map.objectCount = 4;

        cubes[1]->selected = 1;
        objectNode.object = cubes[1];
        map.objectSelection = &objectNode;
        map.objectSelectionCount = 1;

        cubes[0]->faces[0].selected = 1;  // the top
        cubes[0]->faces[4].selected = 1;  // -x, sharing an edge with the top
        faceNodes[0].face = &cubes[0]->faces[0];
        faceNodes[1].face = &cubes[0]->faces[4];
        faceNodes[0].next = &faceNodes[1];
        faceNodes[1].prev = &faceNodes[0];
        map.faceSelection = &faceNodes[0];

        cubes[0]->vertices[3].selected = 1;
        vertexNode.vertex = &cubes[0]->vertices[3];
        vertexNode.object = cubes[0];
        map.vertexSelection = &vertexNode;

        const Vec3 origins[3] = {{100, -100, 0}, {-60, 40, 100}, {0, 0, 0}};
        for (int i = 0; i < 3; ++i) {
            entities[i].origin = origins[i];
            entities[i].noOrigin = 0;
            entities[i].map = &map;
        }
        entities[1].selected = 1;
        entities[1].colour = 7;
        entities[2].brushEntity = 1;
        for (int i = 0; i < 3; ++i) link(&entities[i], map.entities);
        map.entityCount = 3;
        entityNode.entity = &entities[1];
        map.entitySelection = &entityNode;
        map.startPosition = {0, -400, 10};
    }

    // Nothing selected: the same solids, faces, vertices and entities as
    // plain map content.
    void Deselect() {
        for (MapObject* cube : cubes) {
            cube->selected = 0;
            for (int32_t f = 0; f < cube->faceCount; ++f) cube->faces[f].selected = 0;
            for (int32_t v = 0; v < cube->vertexCount; ++v) cube->vertices[v].selected = 0;
        }
        for (Entity& entity : entities) entity.selected = 0;
        map.objectSelection = nullptr;
        map.objectSelectionCount = 0;
        map.faceSelection = nullptr;
        map.vertexSelection = nullptr;
        map.entitySelection = nullptr;
    }

    ~FixtureMap() {
        // The fixture owns everything; the map lets go of it before it goes.
        map.objects = nullptr;
        map.objectCount = 0;
        map.objectSelection = nullptr;
        map.objectSelectionCount = 0;
        map.faceSelection = nullptr;
        map.vertexSelection = nullptr;
        map.entities = nullptr;
        map.entityCount = 0;
        map.entitySelection = nullptr;
        for (MapObject* cube : cubes) delete cube;
    }

    template <typename T>
    static void link(T* item, T*& head) {
        item->next = head;
        item->prev = nullptr;
        if (head) head->prev = item;
        head = item;
    }

    CheckerTexture cold{40, 41};
    CheckerTexture warm{90, 91};
    Map map;
    MapObject* cubes[4] = {};
    Entity entities[3];
    ObjectSelectionNode objectNode;
    FaceSelectionNode faceNodes[2];
    VertexSelectionNode vertexNode;
    EntitySelectionNode entityNode;
};

struct GoldenCase {
    const char* name;
    ViewKind kind;
    RenderMode mode;
    Scope scope;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

const GoldenCase kGoldenCases[] = {
    {"3d_wireframe_brushes", ViewKind::ThreeD, RenderMode::Wireframe, Scope::Brushes},
    {"3d_wireframe_entities", ViewKind::ThreeD, RenderMode::Wireframe, Scope::Entities},
    {"3d_wireframe_faces", ViewKind::ThreeD, RenderMode::Wireframe, Scope::Faces},
    {"3d_solid_brushes", ViewKind::ThreeD, RenderMode::Solid, Scope::Brushes},
    {"3d_solid_entities", ViewKind::ThreeD, RenderMode::Solid, Scope::Entities},
    {"3d_solid_faces", ViewKind::ThreeD, RenderMode::Solid, Scope::Faces},
    {"3d_textured_brushes", ViewKind::ThreeD, RenderMode::Textured, Scope::Brushes},
    {"3d_textured_faces", ViewKind::ThreeD, RenderMode::Textured, Scope::Faces},
    {"top_2d_brushes", ViewKind::Top, RenderMode::TwoD, Scope::Brushes},
    {"top_2d_entities", ViewKind::Top, RenderMode::TwoD, Scope::Entities},
    {"top_2d_faces", ViewKind::Top, RenderMode::TwoD, Scope::Faces},
    {"front_2d_brushes", ViewKind::Front, RenderMode::TwoD, Scope::Brushes},
    {"side_2d_entities", ViewKind::Side, RenderMode::TwoD, Scope::Entities},
};

// The view's frame, top row first.
std::vector<uint8_t> TopDownFrame(const MapView& view) {
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < view.height(); ++y)
        for (int32_t x = 0; x < view.width(); ++x) out.push_back(viewtest::Pixel(view, x, y));
    return out;
}

std::string GoldenPath(const char* name) { return std::string(VASP_TEST_DIR) + "/view/golden/" + name + ".pgm"; }

bool ReadPgm(const std::string& path, int32_t& width, int32_t& height, std::vector<uint8_t>& pixels) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    if (!(in >> magic >> width >> height >> maxValue) || magic != "P5" || maxValue != 255) return false;
    in.get();
    pixels.resize(static_cast<size_t>(width) * height);
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    return static_cast<size_t>(in.gcount()) == pixels.size();
}

void WritePgm(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& pixels) {
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
}

// A window whose client area is the frame size, as a map window would be.
platform::WindowHandle FrameWindow() {
    platform::WindowDesc desc;
    desc.className = "GoldenView";
    desc.outer = {0, 0, kFrameWidth + 2 * platform::headless::kBorderWidth,
                  kFrameHeight + 2 * platform::headless::kBorderWidth + platform::headless::kCaptionHeight};
    desc.proc = platform::DefaultWindowProc;
    return platform::CreateAppWindow(desc);
}

// Made the way a map window makes its view, then put into the case's mode.
std::unique_ptr<MapView> RenderCase(const FixtureMap& fixture, const GoldenCase& c) {
    auto view = std::make_unique<MapView>(FrameWindow());
    view->map = const_cast<Map*>(&fixture.map);
    view->position = fixture.map.startPosition;
    view->setKind(c.kind);
    if (c.kind == ViewKind::ThreeD) {
        view->turnCamera(8.0f, -12.0f, 0.0f);
    } else {
        view->position = {50, -120, 0};
        view->zoom = 0.4f;
    }
    view->setScope(c.scope);
    view->setRenderMode(c.mode);
    return view;
}

// The case's frame against its golden (`suffix` names the frames of the
// variant), or the golden rewritten from it.
void ExpectGoldenFrame(const GoldenCase& c, bool selected, const char* suffix) {
    platform::headless::Reset();
    FixtureMap fixture;
    if (!selected) fixture.Deselect();
    const auto view = RenderCase(fixture, c);
    ASSERT_EQ(view->width(), kFrameWidth);
    ASSERT_EQ(view->height(), kFrameHeight);
    const std::vector<uint8_t> frame = TopDownFrame(*view);

    const std::string path = GoldenPath((std::string(c.name) + suffix).c_str());
    const char* update = std::getenv("VASP_UPDATE_GOLDEN");
    if (update && std::strcmp(update, "1") == 0) {
        WritePgm(path, kFrameWidth, kFrameHeight, frame);
        GTEST_SKIP() << "rewrote " << path;
    }
    int32_t width = 0, height = 0;
    std::vector<uint8_t> golden;
    ASSERT_TRUE(ReadPgm(path, width, height, golden)) << "missing golden frame " << path;
    ASSERT_EQ(width, kFrameWidth);
    ASSERT_EQ(height, kFrameHeight);
    int32_t differing = 0, firstX = -1, firstY = -1;
    for (size_t i = 0; i < frame.size(); ++i) {
        if (frame[i] == golden[i]) continue;
        if (differing++ == 0) {
            firstX = static_cast<int32_t>(i % kFrameWidth);
            firstY = static_cast<int32_t>(i / kFrameWidth);
        }
    }
    EXPECT_EQ(differing, 0) << "first difference at (" << firstX << ", " << firstY << ")";
}

class GoldenFrame : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenFrame, MatchesTheCheckedInFrame) { ExpectGoldenFrame(GetParam(), true, ""); }

// The same map with nothing selected: what the selection adds to a frame
// must leave every other frame as it was.
TEST_P(GoldenFrame, WithoutASelectionMatchesTheCheckedInFrame) { ExpectGoldenFrame(GetParam(), false, "_plain"); }

INSTANTIATE_TEST_SUITE_P(AllModes, GoldenFrame, ::testing::ValuesIn(kGoldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& test) { return std::string(test.param.name); });

// Facts the golden frames rest on, stated directly so that a wrong golden
// cannot hide them.
TEST(GoldenFixture, ColoursOfTheFrameFollowScopeAndMode) {
    // The colours a case's frame holds, and the view's selection colour.
    uint8_t selection = 0;
    const uint8_t* editorColours = nullptr;
    auto colours = [&](const GoldenCase& c) {
        platform::headless::Reset();
        FixtureMap fixture;
        const auto view = RenderCase(fixture, c);
        bool seen[256] = {};
        for (uint8_t p : TopDownFrame(*view)) seen[p] = true;
        selection = SelectionColour(*view);
        editorColours = EditorColoursIn(*view);
        return std::vector<bool>(seen, seen + 256);
    };
    const auto wireBrushes = colours(kGoldenCases[0]);
    EXPECT_EQ(selection, kSelectionColour);
    EXPECT_TRUE(wireBrushes[1]);                 // unselected objects
    EXPECT_TRUE(wireBrushes[kSelectionColour]);  // the selected object
    EXPECT_FALSE(wireBrushes[2]);                // no longer red, an entity colour
    EXPECT_TRUE(wireBrushes[6]);                 // object centres
    EXPECT_TRUE(wireBrushes[3]);                 // the selected vertex
    EXPECT_FALSE(wireBrushes[255]);              // no entities outside Entities scope

    const auto wireEntities = colours(kGoldenCases[1]);
    EXPECT_TRUE(wireEntities[255]);               // default entity colour
    EXPECT_TRUE(wireEntities[kSelectionColour]);  // the selected entity
    EXPECT_FALSE(wireEntities[7]);                // selected entities show the selection's colour, not their own
    EXPECT_FALSE(wireEntities[6]);                // no object centres

    const auto wireFaces = colours(kGoldenCases[2]);
    EXPECT_TRUE(wireFaces[3]);                 // face centres
    EXPECT_TRUE(wireFaces[kSelectionColour]);  // selected faces
    EXPECT_FALSE(wireFaces[6]);

    const auto solidBrushes = colours(kGoldenCases[3]);
    EXPECT_TRUE(solidBrushes[selection]);         // the selected solid's outline over the shading
    EXPECT_TRUE(solidBrushes[editorColours[3]]);  // the selected vertex, in the table's nearest green
    for (int i : {1, 2, 255}) {
        if (i == selection || i == editorColours[3]) continue;
        EXPECT_FALSE(solidBrushes[i]) << i;
    }
    EXPECT_TRUE(solidBrushes[41] && solidBrushes[91]);  // first texels of the two textures
    EXPECT_FALSE(solidBrushes[40] || solidBrushes[250]);

    const auto solidEntities = colours(kGoldenCases[4]);
    EXPECT_TRUE(solidEntities[selection]);           // the selected entity
    EXPECT_TRUE(solidEntities[editorColours[255]]);  // and the other, in the table's nearest red

    const auto solidFaces = colours(kGoldenCases[5]);
    EXPECT_TRUE(solidFaces[3]);          // the face centres
    EXPECT_TRUE(solidFaces[selection]);  // the selected faces' outlines
}

}  // namespace
