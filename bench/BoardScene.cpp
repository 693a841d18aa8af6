// The preview scene submitter: import, flat copies, texture slots, and one
// frame of transform, cull, clip, project and submit.
#include "BoardScene.h"

#include <unistd.h>

#include <strings.h>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "document/Map.h"
#include "quake/QuakeMap.h"
#include "texture/TextureLibrary.h"

namespace {

constexpr float kBrightness = 200.0f;
// Camera-space y is stretched by this, so one test, |value| <= z, serves both axes: the view
// reaches as high as 3/4 of the depth and as wide as the full depth.
constexpr float kAspect = 4.0f / 3.0f;

// The view volume is |x| <= z, |y| <= z, z >= 1, and a point exactly on a plane counts as inside.
// (30, 0, 10) gives 1. Below z = 0 a point can lie beyond both opposite sides, yet the else keeps
// only one of the two bits; DrawFace copes by clipping at z = 1 first.
uint8_t Outcode(const ProjectedVertex& v) {
    uint8_t code = 0;
    if (v.x > v.z) code |= 1;
    else if (v.x < -v.z) code |= 2;
    if (v.y > v.z) code |= 4;
    else if (v.y < -v.z) code |= 8;
    if (v.z < 1.0f) code |= 16;
    return code;
}

// Needs z of at least about 1, which outcode 0 or the near clip provides. x / z from -1 to 1 lands
// on 0.5 to 639.5, and y / z on 0.5 to 479.5, so the edges of the view volume stay on pixel
// centres inside the screen.
void Project(ProjectedVertex& v) {
    v.inverseDepth = 1.0f / v.z;
    v.screenX = RoundToSixteenth(v.x * v.inverseDepth * 319.5f + 320.0f);
    v.screenY = RoundToSixteenth(v.y * v.inverseDepth * 239.5f + 240.0f);
    v.needsProjection = 0;
}

// The crossing parameter of the edge from a to b with the plane of `bit`.
float Crossing(uint8_t bit, const ProjectedVertex& a, const ProjectedVertex& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    // Each case solves the plane's equation along the edge. For x = z, a = (0, 0, 10) and b = (20,
    // 0, 10) give 10 / (20 - 0) = 0.5, the point x = 10. The ends must lie on opposite sides of
    // the plane; otherwise the divisor can be zero.
    switch (bit) {
        case 1: return (a.z - a.x) / (dx - dz);
        case 2: return (a.z + a.x) / -(dz + dx);
        case 4: return (a.z - a.y) / (dy - dz);
        case 8: return (a.y + a.z) / -(dz + dy);
        default: return (1.0f - a.z) / dz;
    }
}

// Level of detail and aspect of a texture the board can take; false otherwise.
bool LodAndAspect(int32_t width, int32_t height, int32_t& lod, int32_t& aspect) {
    const int32_t larger = width > height ? width : height;
    const int32_t smaller = width > height ? height : width;
    lod = -1;
    // The larger side must be a power of two from 256 (level 0) down to 1 (level 8); any other
    // size leaves -1 and is refused.
    for (int32_t l = 0; l <= 8; ++l)
        if (larger == (256 >> l)) lod = l;
    if (lod < 0 || smaller <= 0) return false;
    const int32_t ratio = larger / smaller;
    const int32_t wide[4] = {board::kAspect1x1, board::kAspect2x1, board::kAspect4x1, board::kAspect8x1};
    const int32_t tall[4] = {board::kAspect1x1, board::kAspect1x2, board::kAspect1x4, board::kAspect1x8};
    // 128 x 32 has level 1 and ratio 4, so k = 2 picks 4x1; 32 x 128 picks 1x4. A square takes the
    // tall table, whose first entry is the same 1x1.
    for (int32_t k = 0; k < 4; ++k) {
        if (ratio == (1 << k)) {
            aspect = width > height ? wide[k] : tall[k];
            return true;
        }
    }
    return false;
}

}  // namespace

std::unique_ptr<BoardScene> BoardScene::Load(const std::string& dataDir, const std::string& mapFile) {
    const std::string path = dataDir + "/" + mapFile;
    // Tested before the directory changes, so a relative dataDir is still resolved from the
    // caller's directory.
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) std::fclose(file);
    else return nullptr;
    char previous[4096];
    // The working directory belongs to the whole process, so the old one must be known before it
    // is left.
    if (!getcwd(previous, sizeof previous) || chdir(dataDir.c_str()) != 0) return nullptr;
    std::vector<std::string> diagnostics;
    Map* map = ImportQuakeMap(mapFile.c_str(), &diagnostics);
    // Goes back whether or not the import worked, so that both the failure return and the palette
    // path below see the caller's directory again.
    const bool back = chdir(previous) == 0;
    if (!map || !back) {
        delete map;
        return nullptr;
    }

    std::unique_ptr<BoardScene> scene(new BoardScene);
    // From here the scene owns the map and its destructor deletes it.
    scene->map_ = map;
    scene->vertices_.resize(static_cast<size_t>(map->CountVertices()));
    scene->faces_.reset(new Face[static_cast<size_t>(map->CountFaces())]);
    // Each object appends behind the previous one and advances both totals. The call gets no
    // capacities, so the buffers must already have room for the whole map.
    for (MapObject* object = map->objects; object; object = object->next)
        object->AppendToFlatList(scene->vertices_.data(), scene->faces_.get(), scene->vertexCount_, scene->faceCount_);
    // Parallel to vertices_: the same face indices address both arrays.
    scene->projected_.resize(static_cast<size_t>(scene->vertexCount_));
    scene->position = map->startPosition;
    scene->yaw = map->startYaw;

    // The Quake palette of the data folder, else the library's.
    uint8_t rgb[768];
    std::memcpy(rgb, GlobalTextureLibrary().palette, sizeof rgb);
    if (std::FILE* file = std::fopen((dataDir + "/palette.lmp").c_str(), "rb")) {
        // A short read may have overwritten part of the table, so the whole library palette is
        // copied again.
        if (std::fread(rgb, 1, sizeof rgb, file) != sizeof rgb)
            std::memcpy(rgb, GlobalTextureLibrary().palette, sizeof rgb);
        std::fclose(file);
    }
    // Packs each entry as 0x00RRGGBB: 255, 128, 0 becomes 0xFF8000.
    for (int i = 0; i < 256; ++i)
        scene->palette_[i] = (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
    return scene;
}

// The flat faces are freed before the map they were built from; left to the member destructors,
// they would go only after this body had deleted it.
BoardScene::~BoardScene() {
    faces_.reset();
    delete map_;
}

bool BoardScene::Open(board::Board& board) {
    using namespace board;
    HardwareConfig config;
    // Nothing is initialised yet, so this failure needs no Shutdown, unlike the two below. After
    // success the caller shuts the board down.
    if (!board.QueryBoards(config)) return false;
    board.Init();
    if (!board.QueryHardware(config)) {
        board.Shutdown();
        return false;
    }
    board.SelectBoard(0);
    if (!board.Open(kResolution640x480, kRefresh60Hz, kColorFormatAbgr, kOriginUpperLeft, kSmoothingEnable, 2)) {
        board.Shutdown();
        return false;
    }
    board.SetColorCombine(kColorCombineTextureTimesIteratedRgb);
    board.SetDepthBufferMode(kDepthBufferWBuffer);
    // Works together with the clear to 0xFFFF in Draw: that is the farthest depth, so the first
    // fragment of a pixel passes and later ones must be nearer.
    board.SetDepthFunction(kCompareLess);
    board.SetDepthMask(true);
    board.SetTextureFilter(kTmu0, kTextureFilterBilinear, kTextureFilterBilinear);
    board.SetFogMode(kFogWithTable);
    board.SetFogColor(0);
    uint8_t fogTable[kFogTableSize];
    Board::GenerateFogTableExp(fogTable, 0.001f);
    board.SetFogTable(fogTable);
    board.LfbWriteMode(kLfbWriteMode555);

    board.DownloadPalette(kTmu0, kTextureTablePalette, palette_);
    board.SetTextureCombine(kTmu0, kCombineFunctionLocal, kCombineFactorZero, kCombineFunctionLocal, kCombineFactorZero,
                            false, false);
    board.SetTextureClamp(kTmu0, kTextureClampWrap, kTextureClampWrap);
    // Slots describe texture memory of one opened board, so a second Open starts over. No slot
    // equals -1, which makes the first SelectSlot set its source.
    slots_.clear();
    boundSlot_ = -1;
    Texture* fallback = GlobalTextureLibrary().FindTexture(kDefaultTextureName);
    // Goes first to take slot 0, the number DownloadTexture returns for a texture it can't place;
    // such faces then show this one.
    DownloadTexture(board, fallback);
    for (int32_t i = 0; i < faceCount_; ++i) {
        Face& face = faces_[i];
        face.textureSlot = DownloadTexture(board, face.texture);
        ComputeGlideTexCoords(face);
    }
    return true;
}

// Returns the slot of a texture, downloading it on first sight. Names are compared without regard
// to case, so faces sharing a texture share its slot. Slot numbers are bytes, hence the limit of
// 256.
uint8_t BoardScene::DownloadTexture(board::Board& board, const Texture* texture) {
    if (!texture || !texture->pixels) return 0;
    for (size_t i = 0; i < slots_.size(); ++i)
        if (strcasecmp(slots_[i].name.c_str(), texture->name) == 0) return static_cast<uint8_t>(i);
    int32_t lod = 0, aspect = 0;
    if (!LodAndAspect(texture->width, texture->height, lod, aspect) || slots_.size() >= 256) return 0;
    Slot slot;
    // Equal small and large levels mean a single level, without mipmaps.
    slot.info.smallLod = slot.info.largeLod = lod;
    slot.info.aspectRatio = aspect;
    slot.info.format = board::kTextureFormatP8;
    slot.info.data = texture->pixels;
    slot.size = board.TexCalcMemRequired(lod, lod, aspect, board::kTextureFormatP8);
    // Slots are packed end to end, so a new one starts where the last one added ends.
    slot.start = slots_.empty() ? board.TexMinAddress(board::kTmu0) : slots_.back().start + slots_.back().size;
    slot.name = texture->name;
    board.TexDownloadMipMap(board::kTmu0, slot.start, board::kMipMapLevelMaskBoth, slot.info);
    slots_.push_back(slot);
    return static_cast<uint8_t>(slots_.size() - 1);
}

void BoardScene::SelectSlot(board::Board& board, uint8_t slot) {
    // Faces in a row with the same texture set the source only once.
    if (slot >= slots_.size() || slot == boundSlot_) return;
    board.TexSource(board::kTmu0, slots_[slot].start, board::kMipMapLevelMaskBoth, slots_[slot].info);
    boundSlot_ = slot;
}

int32_t BoardScene::Draw(board::Board& board) {
    const float p = pitch * kDegToRad, y = yaw * kDegToRad, r = roll * kDegToRad;
    cosPitch_ = std::cos(p), sinPitch_ = std::sin(p);
    cosYaw_ = std::cos(y), sinYaw_ = std::sin(y);
    cosRoll_ = std::cos(r), sinRoll_ = std::sin(r);
    board.BufferClear(0, 0, 0xFFFF);

    for (int32_t i = 0; i < vertexCount_; ++i) {
        const Vertex& v = vertices_[i];
        ProjectedVertex& out = projected_[i];
        const float dx = v.x - position.x, dy = v.y - position.y, dz = v.z - position.z;
        const float a = dx * cosRoll_ + dz * sinRoll_;
        const float b = dx * sinRoll_ - dz * cosRoll_;
        // With all angles zero this reduces to x = dx, y = -dz * 4/3, z = dy: the camera looks
        // along +y and up is negative y, toward the top of the screen. A point 100 ahead and 50 up
        // gets y = -66.7 and lands near row 80, above the centre at 240.
        out.x = a * cosYaw_ + dy * sinYaw_;
        const float c = dy * cosYaw_ - a * sinYaw_;
        out.y = (b * cosPitch_ - c * sinPitch_) * kAspect;
        out.z = b * sinPitch_ + c * cosPitch_;
        out.outcode = Outcode(out);
        // Only vertices inside are divided by z here, so a zero or negative depth never reaches
        // the division.
        if (out.outcode == 0) Project(out);
        else out.needsProjection = 1;
    }

    int32_t drawn = 0;
    for (int32_t f = 0; f < faceCount_; ++f) {
        const Face& face = faces_[f];
        if (face.vertexCount < 3) continue;
        uint8_t andCode = 0xFF, orCode = 0;
        for (int32_t k = 0; k < face.vertexCount; ++k) {
            const uint8_t code = projected_[face.indices[k]].outcode;
            andCode &= code;
            orCode |= code;
        }
        // A bit common to all corners means the whole face lies beyond that one plane. Corners
        // beyond different planes leave 0 here, and the face may still cross the view.
        if (andCode != 0) continue;
        const Vertex& p0 = vertices_[face.indices[0]];
        const Vec3 toFace{p0.x - position.x, p0.y - position.y, p0.z - position.z};
        // Any corner serves, as the test asks on which side of the face's plane the camera is.
        // From 64 above a floor with normal +z the product is -64 and the floor is drawn; edge-on
        // faces give 0 and are dropped.
        if (!(Dot(face.normal, toFace) < 0.0f)) continue;
        DrawFace(board, face, orCode);
        ++drawn;
    }
    return drawn;
}

void BoardScene::DrawFace(board::Board& board, const Face& face, uint8_t outcodeOr) {
    int32_t count = face.vertexCount < board::kMaxPolygonVertices ? face.vertexCount : board::kMaxPolygonVertices;
    ProjectedVertex* in = clip_[0];
    ProjectedVertex* out = clip_[1];
    for (int32_t k = 0; k < count; ++k) {
        // Copied because vertices are shared between faces, while texture coordinates belong to a
        // face's corner.
        in[k] = projected_[face.indices[k]];
        if (face.texCoords) {
            in[k].s = face.texCoords[2 * k];
            in[k].t = face.texCoords[2 * k + 1];
        }
    }
    // Zero means every corner is inside and already projected by Draw.
    if (outcodeOr != 0) {
        // The near plane comes first: afterwards z is about 1 or more, and the side bits are
        // unambiguous.
        static const uint8_t kPlanes[5] = {16, 8, 4, 2, 1};
        uint8_t running = outcodeOr;
        for (uint8_t bit : kPlanes) {
            if (!(running & bit)) continue;
            int32_t produced = 0;
            for (int32_t k = 0; k < count && produced < board::kMaxPolygonVertices; ++k) {
                const ProjectedVertex& a = in[k];
                const ProjectedVertex& b = in[k + 1 < count ? k + 1 : 0];
                // Walks the edges, keeping inside corners and adding a point wherever an edge
                // crosses. A triangle with one corner outside becomes a quad: two corners kept,
                // two crossings added.
                if (!(a.outcode & bit)) out[produced++] = a;
                if (((a.outcode ^ b.outcode) & bit) && produced < board::kMaxPolygonVertices) {
                    const float t = Crossing(bit, a, b);
                    ProjectedVertex v;
                    v.x = a.x + (b.x - a.x) * t;
                    v.y = a.y + (b.y - a.y) * t;
                    v.z = a.z + (b.z - a.z) * t;
                    // Linear interpolation is right for s and t because this happens in camera
                    // space, before the division by z.
                    v.s = a.s + (b.s - a.s) * t;
                    v.t = a.t + (b.t - a.t) * t;
                    v.outcode = Outcode(v);
                    v.needsProjection = 1;
                    // A new point can lie beyond a side that neither end was marked for. From x =
                    // -4, z = -5 (side bit 1) to x = 0, z = 5 (no bits), the crossing at z = 1 has
                    // x = -1.6, which sets bit 2.
                    running |= v.outcode;
                    out[produced++] = v;
                }
            }
            if (produced == 0) return;
            count = produced;
            // The result becomes the input of the next plane, so after the loop `in` holds the
            // final polygon.
            ProjectedVertex* swap = in;
            in = out;
            out = swap;
        }
        for (int32_t k = 0; k < count; ++k)
            if (in[k].needsProjection) Project(in[k]);
    }
    Submit(board, in, count, face.textureSlot);
}

void BoardScene::Submit(board::Board& board, const ProjectedVertex* polygon, int32_t count, uint8_t slot) {
    SelectSlot(board, slot);
    for (int32_t k = 0; k < count; ++k) {
        board::Vertex& v = list_[k];
        v.x = polygon[k].screenX;
        v.y = polygon[k].screenY;
        v.oow = polygon[k].inverseDepth;
        v.r = v.g = v.b = kBrightness;
        // The board takes s / z and t / z beside 1 / z, as these vary linearly across the screen.
        // s = 64 at z = 4 is sent as 16 with 0.25, and 16 / 0.25 gives back 64.
        v.sow = polygon[k].s * polygon[k].inverseDepth;
        v.tow = polygon[k].t * polygon[k].inverseDepth;
    }
    board.DrawPlanarPolygonVertexList(count, list_);
}
