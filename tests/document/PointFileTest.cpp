// Pointfiles: the lines compilers write, the damage that loads nothing, and
// the process-wide trail the views draw.
#include "document/PointFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

std::vector<float> Coordinates(const LeakTrail& trail) {
    std::vector<float> values;
    for (const Vec3& point : trail.points) values.insert(values.end(), {point.x, point.y, point.z});
    return values;
}

TEST(PointFile, LinesOfThreeNumbersAreTheTrailInOrder) {
    const struct {
        std::string text;
        std::vector<float> coordinates;
    } cases[] = {
        {"1 2 3\n4 5 6\n", {1, 2, 3, 4, 5, 6}},
        // as a compiler prints floats, with CR LF line ends and no last newline
        {"-224.000000 1088.500000 40.000000\r\n-216 1088 +40\r\n1e2 -2.5E1 0",
         {-224, 1088.5f, 40, -216, 1088, 40, 100, -25, 0}},
        {"\n  7\t8  9  \n\n", {7, 8, 9}},
        // several points on one line
        {"0 0 0 8 0 0 16 0 0\n24 0 0\n", {0, 0, 0, 8, 0, 0, 16, 0, 0, 24, 0, 0}},
    };
    for (const auto& c : cases) {
        LeakTrail trail;
        std::string error;
        ASSERT_TRUE(ParsePointFile(c.text, "e1m1.pts", trail, error)) << error;
        EXPECT_EQ(Coordinates(trail), c.coordinates) << c.text;
        EXPECT_EQ(trail.path, "e1m1.pts");
    }
}

TEST(PointFile, ADamagedFileGivesItsLineAndLoadsNothing) {
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"1 2\n", "e1m1.pts line 1: 2 numbers, not points of three (x y z)"},
        {"1 2 3\n1 2 3 4\n", "e1m1.pts line 2: 4 numbers, not points of three (x y z)"},
        {"1 2 3\n\n7\n", "e1m1.pts line 3: 1 number, not points of three (x y z)"},
        {"1 2 x\n", "e1m1.pts line 1: \"x\" is not a number"},
        {"1,5 2 3\n", "e1m1.pts line 1: \"1,5\" is not a number"},
        {"nan 0 0\n", "e1m1.pts line 1: \"nan\" is not a number"},
        {"1e39 0 0\n", "e1m1.pts line 1: \"1e39\" is not a number"},
        {"0 0 0\n\x89PNG\x01\x02 1 2\n", "e1m1.pts line 2: \"?PNG??\" is not a number"},
        {"", "e1m1.pts: holds no points"},
        {"\n \n", "e1m1.pts: holds no points"},
    };
    for (const auto& c : cases) {
        LeakTrail trail;
        trail.points.push_back(Vec3{9, 9, 9});
        std::string error;
        EXPECT_FALSE(ParsePointFile(c.text, "e1m1.pts", trail, error)) << c.text;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(Coordinates(trail), (std::vector<float>{9, 9, 9}));
    }
}

TEST(PointFile, FilesThatCannotBeReadAreNamed) {
    testsupport::TemporaryFolder folder("pts");
    LeakTrail trail;
    std::string error;
    EXPECT_FALSE(ReadPointFile(folder.File("absent.pts"), trail, error));
    EXPECT_EQ(error, folder.File("absent.pts") + ": No such file or directory");
    EXPECT_FALSE(ReadPointFile(folder.path(), trail, error));
    EXPECT_EQ(error, folder.path() + ": not a plain file");
    testsupport::WriteWholeFile(folder.File("leak.pts"), "0 0 0\n64 0 0\n");
    ASSERT_TRUE(ReadPointFile(folder.File("leak.pts"), trail, error)) << error;
    EXPECT_EQ(trail.points.size(), 2u);
    EXPECT_EQ(trail.path, folder.File("leak.pts"));
}

TEST(PointFile, TheCurrentTrailCountsItsChanges) {
    ClearCurrentLeakTrail();
    const uint32_t start = LeakTrailGeneration();
    EXPECT_TRUE(CurrentLeakTrail().points.empty());
    LeakTrail trail;
    trail.path = "x.pts";
    trail.points = {Vec3{0, 0, 0}, Vec3{1, 0, 0}};
    SetCurrentLeakTrail(trail);
    EXPECT_EQ(CurrentLeakTrail().points.size(), 2u);
    EXPECT_EQ(CurrentLeakTrail().path, "x.pts");
    EXPECT_EQ(LeakTrailGeneration(), start + 1);
    ClearCurrentLeakTrail();
    EXPECT_TRUE(CurrentLeakTrail().points.empty());
    EXPECT_EQ(LeakTrailGeneration(), start + 2);
}

}  // namespace
