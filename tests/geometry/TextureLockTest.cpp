// The texture lock's alignment arithmetic on hand-worked faces: moves and
// turns about a face's projection axis exact, turns that change the axis and
// scales that shear fitted, and the faces it leaves alone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/MapObject.h"
#include "geometry/TextureLock.h"
#include "texture/TextureLibrary.h"

namespace {

// The texel a point shows on a face with the normal and alignment, written
// out here from the projection rules: the axis plane nearest the face,
// turned by the rotation, divided by the scales, shifted by the offsets.
void Texel(const TextureAlignment& a, const Vec3& normal, const Vec3& p, float& S, float& T) {
    const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    float u = p.x, v = p.y;  // floors and ceilings
    if (!(az >= ay && az >= ax)) {
        // Walls facing y keep x, walls facing x keep y; both keep z.
        if (ay < ax) u = p.y;
        v = p.z;
    }
    const float r = a.rot * kDegToRad;
    S = (u * std::cos(r) + v * std::sin(r)) / a.sscale + a.soffs;
    T = (v * std::cos(r) - u * std::sin(r)) / a.tscale - a.toffs;
}

// Distance of x from the nearest whole number of periods.
float OffPeriod(float x, float period) {
    if (period <= 0.0f) return std::fabs(x);
    const float r = std::fmod(std::fabs(x), period);
    return std::fmin(r, period - r);
}

// The largest distance, over the corners, between the texel shown before
// and the one shown after, counted within one repeat of a texture `period`
// texels square (0: not counted in repeats).
float LargestSlip(const TextureAlignment& before, const FacePlacement& was, const TextureAlignment& after,
                  const FacePlacement& is, float period = 64.0f) {
    float largest = 0.0f;
    for (size_t i = 0; i < was.corners.size(); ++i) {
        float S0, T0, S1, T1;
        Texel(before, was.normal, was.corners[i], S0, T0);
        Texel(after, is.normal, is.corners[i], S1, T1);
        largest = std::fmax(largest, std::fmax(OffPeriod(S1 - S0, period), OffPeriod(T1 - T0, period)));
    }
    return largest;
}

FacePlacement Floor() { return {{0, 0, 1}, {{0, 0, 0}, {0, 64, 0}, {64, 64, 0}, {64, 0, 0}}}; }
FacePlacement WallFacingX() { return {{1, 0, 0}, {{64, 0, 0}, {64, 0, 64}, {64, 64, 64}, {64, 64, 0}}}; }

// The face moved by the motion, its normal turned by the linear part.
FacePlacement Moved(const FacePlacement& face, const SolidMotion& motion) {
    FacePlacement moved;
    for (const Vec3& p : face.corners) moved.corners.push_back(ApplyMotion(motion, p));
    const float* n = &face.normal.x;
    float out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = motion.linear[i][0] * n[0] + motion.linear[i][1] * n[1] + motion.linear[i][2] * n[2];
    moved.normal = {out[0], out[1], out[2]};
    return moved;
}

// A right-handed turn about the z axis through `pivot`.
SolidMotion TurnAboutZ(float degrees, const Vec3& pivot) {
    SolidMotion motion;
    const float c = degrees == 90.0f ? 0.0f : std::cos(degrees * kDegToRad);
    const float s = degrees == 90.0f ? 1.0f : std::sin(degrees * kDegToRad);
    motion.linear[0][0] = c;
    motion.linear[0][1] = -s;
    motion.linear[1][0] = s;
    motion.linear[1][1] = c;
    motion.pivot = pivot;
    motion.turnDegrees = degrees;
    return motion;
}

struct LockCase {
    const char* name;
    FacePlacement face;
    TextureAlignment alignment;
    SolidMotion motion;
    TextureAlignment expected;
};

// Worked by hand: the offsets in texels of a 64 x 64 texture, brought into [0, 64).
std::vector<LockCase> HandWorkedCases() {
    const TextureAlignment plain = kIdentityAlignment;
    return {
        // S = x + soffs: the floor 10 further along x needs 10 less, -10 mod 64.
        {"floor moved along x", Floor(), plain, TranslationMotion({10, 0, 0}), {54, 0, 1, 1, 0}},
        // T = y - toffs: 10 further along y needs toffs 10 more; half scales double the texels.
        {"floor moved along y at half scale",
         Floor(),
         {0, 0, 0.5f, 0.5f, 0},
         TranslationMotion({0, 10, 0}),
         {0, 20, 0.5f, 0.5f, 0}},
        // Along the axis the floor is projected along: nothing changes.
        {"floor moved along its axis", Floor(), {5, 7, 2, 3, 0}, TranslationMotion({0, 0, 32}), {5, 7, 2, 3, 0}},
        // x and z: s along y, t along z of a wall facing x.
        {"wall moved", WallFacingX(), {3, 0, 1, 2, 0}, TranslationMotion({8, 16, 4}), {51, 2, 1, 2, 0}},
        // About the floor's own axis: the rotation follows the turn, the pivot
        // (32, 32) keeps its texel: S = 32, T = 32 with rot 90 needs soffs 0, toffs -64.
        {"floor turned 90 about z", Floor(), plain, TurnAboutZ(90, {32, 32, 0}), {0, 0, 1, 1, 90}},
        {"floor turned 15 about z", Floor(), {0, 0, 1, 1, 30}, TurnAboutZ(15, {0, 0, 0}), {0, 0, 1, 1, 45}},
        // The wall facing x comes to face y: u was y, is x = -y, so s runs the
        // other way along the new u: a mirrored scale, fitted exactly.
        {"wall turned 90 about z", WallFacingX(), plain, TurnAboutZ(90, {0, 0, 0}), {0, 0, -1, 1, 0}},
        // Both projected axes scaled by 2: the scales follow.
        {"floor scaled evenly", Floor(), {0, 0, 1, 0.5f, 0}, ScaleMotion({2, 2, 1}, {0, 0, 0}), {0, 0, 2, 1, 0}},
        // One axis of an unturned texture scaled: fitted, and exact.
        {"floor stretched along x", Floor(), plain, ScaleMotion({2, 1, 1}, {0, 0, 0}), {0, 0, 2, 1, 0}},
    };
}

TEST(TextureLock, HandWorkedAlignments) {
    for (const LockCase& c : HandWorkedCases()) {
        const FacePlacement after = Moved(c.face, c.motion);
        const TextureAlignment got = LockedAlignment(c.alignment, c.face, after, &c.motion, 64.0f, 64.0f);
        const std::string name = c.name;
        EXPECT_NEAR(got.soffs, c.expected.soffs, 1e-3f) << name;
        EXPECT_NEAR(got.toffs, c.expected.toffs, 1e-3f) << name;
        EXPECT_NEAR(got.sscale, c.expected.sscale, 1e-5f) << name;
        EXPECT_NEAR(got.tscale, c.expected.tscale, 1e-5f) << name;
        EXPECT_NEAR(got.rot, c.expected.rot, 1e-3f) << name;
        // And every corner shows the texel it showed before.
        EXPECT_LT(LargestSlip(c.alignment, c.face, got, after), 1e-3f) << name;
    }
}

TEST(TextureLock, MovesAndTurnsAboutTheAxisAreExact) {
    // Exact to the bit, not fitted: whole offsets stay whole, the rotation
    // gains exactly the angle given.
    const FacePlacement floor = Floor();
    const SolidMotion move = TranslationMotion({10, 0, 0});
    const TextureAlignment moved = LockedAlignment(kIdentityAlignment, floor, Moved(floor, move), &move, 64, 64);
    EXPECT_EQ(moved.soffs, 54.0f);
    EXPECT_EQ(moved.toffs, 0.0f);
    EXPECT_EQ(moved.rot, 0.0f);
    EXPECT_EQ(moved.sscale, 1.0f);

    for (const float degrees : {15.0f, 45.0f, -30.0f, 90.0f, 180.0f}) {
        const SolidMotion turn = TurnAboutZ(degrees, {100, -50, 0});
        const TextureAlignment turned =
            LockedAlignment({0, 0, 1, 1, 10}, floor, Moved(floor, turn), &turn, 64.0f, 64.0f);
        float expected = std::fmod(10.0f + degrees, 360.0f);
        if (expected < 0.0f) expected += 360.0f;
        EXPECT_EQ(turned.rot, expected) << degrees;
        EXPECT_EQ(turned.sscale, 1.0f) << degrees;
        EXPECT_LT(LargestSlip({0, 0, 1, 1, 10}, floor, turned, Moved(floor, turn)), 2e-3f) << degrees;
    }
}

TEST(TextureLock, ShearIsFittedNearest) {
    // A texture turned by 45 degrees on a floor stretched along x would need
    // a shear, which the projection cannot hold: the fit comes nearer than
    // leaving the alignment, and keeps the face's middle texel.
    const FacePlacement floor = Floor();
    const TextureAlignment turned{0, 0, 1, 1, 45};
    const SolidMotion stretch = ScaleMotion({2, 1, 1}, {0, 0, 0});
    const FacePlacement after = Moved(floor, stretch);
    const TextureAlignment fitted = LockedAlignment(turned, floor, after, &stretch, 0.0f, 0.0f);
    const float kept = LargestSlip(turned, floor, turned, after, 0.0f);
    const float slip = LargestSlip(turned, floor, fitted, after, 0.0f);
    EXPECT_LT(slip, kept / 2.0f);
    EXPECT_GT(fitted.sscale, 1.0f);
    EXPECT_GT(fitted.tscale, 1.0f);
}

TEST(TextureLock, CornersMovedOneByOneAreFitted) {
    // A triangle whose corner moves along x doubles its extent there: with
    // no motion given the fit over the corners finds the doubled s scale.
    const FacePlacement before{{0, 0, 1}, {{0, 0, 0}, {0, 64, 0}, {64, 0, 0}}};
    FacePlacement after = before;
    after.corners[2] = {128, 0, 0};
    const TextureAlignment fitted = LockedAlignment({4, 4, 1, 1, 0}, before, after, nullptr, 64.0f, 64.0f);
    EXPECT_NEAR(fitted.sscale, 2.0f, 1e-5f);
    EXPECT_NEAR(fitted.tscale, 1.0f, 1e-5f);
    EXPECT_NEAR(fitted.rot, 0.0f, 1e-3f);
    EXPECT_LT(LargestSlip({4, 4, 1, 1, 0}, before, fitted, after), 1e-3f);
}

TEST(TextureLock, FacesItCannotOrNeedNotRefitKeepTheirAlignment) {
    const TextureAlignment a{5, 7, 2, 3, 33};
    const FacePlacement floor = Floor();
    const auto same = [&](const TextureAlignment& b) {
        return b.soffs == a.soffs && b.toffs == a.toffs && b.sscale == a.sscale && b.tscale == a.tscale &&
               b.rot == a.rot;
    };
    // Nothing moved.
    EXPECT_TRUE(same(LockedAlignment(a, floor, floor, nullptr, 64, 64)));
    // Corners that came onto one line fix no map.
    FacePlacement flat = floor;
    for (Vec3& p : flat.corners) p.y = 0.0f;
    EXPECT_TRUE(same(LockedAlignment(a, floor, flat, nullptr, 64, 64)));
    // A normal that picks no axis, and corner lists that do not match.
    FacePlacement noNormal = floor;
    noNormal.normal = {0, 0, 0};
    EXPECT_TRUE(same(LockedAlignment(a, floor, noNormal, nullptr, 64, 64)));
    FacePlacement fewer = floor;
    fewer.corners.pop_back();
    EXPECT_TRUE(same(LockedAlignment(a, floor, fewer, nullptr, 64, 64)));
}

TEST(TextureLock, LockFaceTextureKeepsTexCoordsOfARealFace) {
    // The face-level call takes the texture's size as read for the periods
    // and recomputes the face's coordinates.
    Texture texture;
    texture.width = texture.sourceWidth = 64;
    texture.height = texture.sourceHeight = 32;
    MapObject cube(kPrimitiveCube);
    for (int j = 0; j < cube.faceCount; ++j) cube.faces[j].texture = &texture;
    cube.Update();
    Face& top = cube.faces[0];
    const FacePlacement before = PlacementOf(top);
    const TextureAlignment alignment = top.alignment;
    std::vector<float> st(top.texCoords, top.texCoords + 2 * top.vertexCount);
    cube.Move(40, 20, 0);
    const SolidMotion move = TranslationMotion({40, 20, 0});
    LockFaceTexture(top, alignment, before, &move);
    EXPECT_EQ(top.alignment.soffs, 24.0f);  // -40 mod 64
    EXPECT_EQ(top.alignment.toffs, 20.0f);  // +20 mod 32
    for (int k = 0; k < top.vertexCount; ++k) {
        EXPECT_LT(OffPeriod(top.texCoords[2 * k] - st[2 * k], 64.0f), 1e-4f) << k;
        EXPECT_LT(OffPeriod(top.texCoords[2 * k + 1] - st[2 * k + 1], 32.0f), 1e-4f) << k;
    }
}

}  // namespace

namespace {

// The texel a point shows on a face with axes of its own, written out:
// s = p . sAxis / sscale + soffs, t = p . tAxis / tscale + toffs.
void OwnAxesTexel(const TextureAlignment& a, const Vec3& p, float& S, float& T) {
    S = (p.x * a.sAxis.x + p.y * a.sAxis.y + p.z * a.sAxis.z) / a.sscale + a.soffs;
    T = (p.x * a.tAxis.x + p.y * a.tAxis.y + p.z * a.tAxis.z) / a.tscale + a.toffs;
}

float LargestOwnAxesSlip(const TextureAlignment& before, const FacePlacement& was, const TextureAlignment& after,
                         const FacePlacement& is) {
    float largest = 0.0f;
    for (size_t i = 0; i < was.corners.size(); ++i) {
        float S0, T0, S1, T1;
        OwnAxesTexel(before, was.corners[i], S0, T0);
        OwnAxesTexel(after, is.corners[i], S1, T1);
        largest = std::fmax(largest, std::fmax(OffPeriod(S1 - S0, 64.0f), OffPeriod(T1 - T0, 64.0f)));
    }
    return largest;
}

// A sheared, turned and scaled alignment of a wall facing x: no projection
// can give it.
TextureAlignment ShearedAxes() {
    TextureAlignment a = kIdentityAlignment;
    a.hasAxes = 1;
    a.sAxis = {0.0f, 0.9659258f, 0.25881904f};
    a.tAxis = {0.0f, 0.5f, -0.8660254f};
    a.soffs = 7.5f;
    a.toffs = -3.0f;
    a.sscale = 0.5f;
    a.tscale = 3.0f;
    a.rot = 15.0f;
    return a;
}

SolidMotion TurnAboutX(float degrees, const Vec3& pivot) {
    SolidMotion motion;
    const float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
    motion.linear[1][1] = c;
    motion.linear[1][2] = -s;
    motion.linear[2][1] = s;
    motion.linear[2][2] = c;
    motion.pivot = pivot;
    motion.turnDegrees = degrees;
    return motion;
}

}  // namespace

// Axes of a face's own go with the solid exactly under every motion: the
// corners show the texels they showed, and the face keeps its own axes (no
// fit onto the projection, which would lose the shear).
TEST(TextureLockOwnAxes, EveryMotionCarriesTheAxesExactly) {
    const struct {
        const char* name;
        SolidMotion motion;
    } motions[] = {
        {"move", TranslationMotion({10, -6, 3})},
        {"move by a fraction", TranslationMotion({0.25f, 1000.5f, -7})},
        {"turn about z by 30", TurnAboutZ(30.0f, {32, 32, 0})},
        {"turn about z by 90", TurnAboutZ(90.0f, {0, 0, 0})},
        {"turn about x by 45", TurnAboutX(45.0f, {64, 32, 32})},
        {"uneven scale", ScaleMotion({2.0f, 0.5f, 3.0f}, {64, 0, 0})},
        {"mirror", ScaleMotion({1.0f, -1.0f, 1.0f}, {0, 32, 0})},
    };
    const TextureAlignment axes = ShearedAxes();
    const FacePlacement wall = WallFacingX();
    for (const auto& c : motions) {
        SolidMotion motion = c.motion;
        const FacePlacement after = Moved(wall, motion);
        const TextureAlignment locked = LockedAlignment(axes, wall, after, &motion, 64.0f, 64.0f);
        EXPECT_TRUE(locked.hasAxes) << c.name;
        EXPECT_LE(LargestOwnAxesSlip(axes, wall, locked, after), 2e-3f) << c.name;
        EXPECT_EQ(locked.rot, axes.rot) << c.name;
    }
    // A move keeps the axes and scales bit for bit.
    const SolidMotion move = TranslationMotion({10, -6, 3});
    const TextureAlignment moved = LockedAlignment(axes, wall, Moved(wall, move), &move, 64.0f, 64.0f);
    EXPECT_EQ(moved.sAxis.y, axes.sAxis.y);
    EXPECT_EQ(moved.tAxis.z, axes.tAxis.z);
    EXPECT_EQ(moved.sscale, axes.sscale);
    EXPECT_EQ(moved.tscale, axes.tscale);
}

// Corners moved one by one (no motion): the axes turn as the normal turned
// and the offsets keep the corners' texels where they can.
TEST(TextureLockOwnAxes, CornersMovedOneByOneKeepTheFacesOwnAxes) {
    const TextureAlignment axes = ShearedAxes();
    const FacePlacement wall = WallFacingX();
    // Every corner moved alike: exact.
    FacePlacement slid = wall;
    for (Vec3& p : slid.corners) p = {p.x + 8, p.y - 16, p.z + 4};
    TextureAlignment locked = LockedAlignment(axes, wall, slid, nullptr, 64.0f, 64.0f);
    EXPECT_TRUE(locked.hasAxes);
    EXPECT_LE(LargestOwnAxesSlip(axes, wall, locked, slid), 1e-3f);
    // The wall's top pushed out (a resize of a sloped side): stretched
    // along the slope, the texture stays on its corners, sheared as before.
    FacePlacement tilted = wall;
    tilted.corners[1] = {96, 0, 64};
    tilted.corners[2] = {96, 64, 64};
    tilted.normal = {0.8944272f, 0.0f, -0.4472136f};
    locked = LockedAlignment(axes, wall, tilted, nullptr, 64.0f, 64.0f);
    EXPECT_TRUE(locked.hasAxes);
    EXPECT_LE(LargestOwnAxesSlip(axes, wall, locked, tilted), 2e-3f);
    EXPECT_NEAR(Dot(locked.sAxis, tilted.normal), 0.0f, 1e-5f);
    EXPECT_GT(std::fabs(Dot(locked.sAxis, locked.tAxis)), 0.1f) << "the shear stays";
    // Corners that did not move leave the alignment as it is.
    const TextureAlignment same = LockedAlignment(axes, wall, wall, nullptr, 64.0f, 64.0f);
    EXPECT_TRUE(SameAlignmentBits(same, axes));
}
