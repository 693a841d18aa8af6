// The PNG writer: pictures read back by libpng, the chunk layout and the
// zlib stream, and how files are written.
#include "app/PngWriter.h"

#include "PngTestSupport.h"
#include "TestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace pngtest;

namespace {

class PngFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Noise, which the compressor cannot shrink below its own size.
        std::mt19937 random(7);
        pixels.resize(256 * 256);
        for (uint8_t& pixel : pixels) pixel = static_cast<uint8_t>(random());
        image.width = image.height = image.stride = 256;
        image.pixels = pixels.data();
    }
    std::string Path(const std::string& name) const { return scratch.File(name); }

    testsupport::TemporaryFolder scratch{"pngfile"};
    std::vector<uint8_t> pixels;
    PaletteImage image;
};

}  // namespace

// Pictures of every kind a frame can be (flat, striped, noise, one pixel,
// odd widths, strides wider than the picture, either row order) decode with
// libpng to the same indices and palette.
TEST(PngWriter, PicturesDecodeToTheirPixelsAndPalette) {
    std::mt19937 random(17);
    struct Case {
        int32_t width, height, stride;
        bool bottomUp;
        int pattern;  // 0 flat, 1 stripes, 2 noise
    };
    const Case cases[] = {
        {1, 1, 1, false, 0},     {5, 3, 8, true, 2},       {640, 480, 640, true, 1},
        {321, 7, 400, false, 2}, {256, 256, 256, true, 2}, {1920, 4, 1920, false, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels(static_cast<size_t>(c.stride) * c.height);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = c.pattern == 0   ? 7
                        : c.pattern == 1 ? static_cast<uint8_t>(i / 13)
                                         : static_cast<uint8_t>(random());
        PaletteImage image;
        image.width = c.width;
        image.height = c.height;
        image.stride = c.stride;
        image.bottomUp = c.bottomUp;
        image.pixels = pixels.data();
        for (int i = 0; i < 256; ++i) {
            image.palette[i][0] = static_cast<uint8_t>(random());
            image.palette[i][1] = static_cast<uint8_t>(random());
            image.palette[i][2] = static_cast<uint8_t>(random());
        }
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
        const DecodedPicture picture = DecodePalettePng(EncodePalettePng(image));
        ASSERT_EQ(picture.width, static_cast<uint32_t>(c.width)) << name;
        ASSERT_EQ(picture.height, static_cast<uint32_t>(c.height)) << name;
        EXPECT_EQ(picture.palette, std::vector<uint8_t>(&image.palette[0][0], &image.palette[0][0] + 768)) << name;
        std::vector<uint8_t> expected;
        for (int32_t y = 0; y < c.height; ++y) {
            const int32_t row = c.bottomUp ? c.height - 1 - y : y;
            expected.insert(expected.end(), pixels.begin() + static_cast<ptrdiff_t>(row) * c.stride,
                            pixels.begin() + static_cast<ptrdiff_t>(row) * c.stride + c.width);
        }
        EXPECT_EQ(picture.indices, expected) << name;
    }
}

TEST(PngWriter, PaletteImageHasHeaderPaletteAndFlippedRows) {
    // A 5 x 3 image stored bottom-up with a 8-byte stride, as a view's frame.
    const uint8_t frame[3][8] = {
        {20, 21, 22, 23, 24, 99, 99, 99},  // bottom row
        {10, 11, 12, 13, 14, 99, 99, 99},
        {0, 1, 2, 3, 255, 99, 99, 99},  // top row
    };
    PaletteImage image;
    image.width = 5;
    image.height = 3;
    image.pixels = &frame[0][0];
    image.stride = 8;
    image.bottomUp = true;
    for (int i = 0; i < 256; ++i) {
        image.palette[i][0] = static_cast<uint8_t>(i);
        image.palette[i][1] = static_cast<uint8_t>(255 - i);
        image.palette[i][2] = static_cast<uint8_t>(i * 7);
    }
    // The header, the palette, the image data (in one or more chunks) and
    // the end, with nothing else that a reader would have to understand.
    const std::vector<Chunk> chunks = ReadChunks(EncodePalettePng(image));
    ASSERT_GE(chunks.size(), 4u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "PLTE");
    std::vector<uint8_t> stream;
    for (size_t i = 2; i + 1 < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].type, "IDAT");
        stream.insert(stream.end(), chunks[i].data.begin(), chunks[i].data.end());
    }
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_TRUE(chunks.back().data.empty());

    const std::vector<uint8_t>& header = chunks[0].data;
    ASSERT_EQ(header.size(), 13u);
    EXPECT_EQ(BigEndian32(&header[0]), 5u);
    EXPECT_EQ(BigEndian32(&header[4]), 3u);
    EXPECT_EQ(std::vector<uint8_t>(header.begin() + 8, header.end()), (std::vector<uint8_t>{8, 3, 0, 0, 0}));

    ASSERT_EQ(chunks[1].data.size(), 768u);
    EXPECT_EQ(std::memcmp(chunks[1].data.data(), &image.palette[0][0], 768), 0);

    // Rows top first, each without a filter (palette indices gain nothing
    // from one).
    const std::vector<uint8_t> rows = Inflate(stream);
    const std::vector<uint8_t> expected = {0, 0, 1, 2, 3, 255, 0, 10, 11, 12, 13, 14, 0, 20, 21, 22, 23, 24};
    EXPECT_EQ(rows, expected);

    // Top-down input keeps its order.
    image.bottomUp = false;
    const DecodedPicture topDown = DecodePalettePng(EncodePalettePng(image));
    EXPECT_EQ(std::vector<uint8_t>(topDown.indices.begin(), topDown.indices.begin() + 5),
              (std::vector<uint8_t>{20, 21, 22, 23, 24}));
}

TEST(PngWriter, RgbImageHasNoPaletteAndThreeBytesPerPixel) {
    // 2 x 2 pixels in rows of 3 words: the padding and the top byte never show.
    const uint32_t pixels[] = {0x00102030, 0xFF405060, 0xDEADBEEF, 0x00708090, 0x00A0B0C0, 0xDEADBEEF};
    RgbImage image;
    image.width = 2;
    image.height = 2;
    image.pixels = pixels;
    image.stride = 3;
    const std::vector<uint8_t> png = EncodeRgbPng(image);
    const std::vector<Chunk> chunks = ReadChunks(png);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(std::vector<uint8_t>(chunks[0].data.begin() + 8, chunks[0].data.end()),
              (std::vector<uint8_t>{8, 2, 0, 0, 0}));
    uint32_t width = 0, height = 0;
    EXPECT_EQ(DecodeRgb(png, width, height), (std::vector<uint32_t>{0x102030, 0x405060, 0x708090, 0xA0B0C0}));
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 2u);
    image.stride = 1;
    EXPECT_TRUE(EncodeRgbPng(image).empty()) << "rows that overlap";

    // A full preview frame of noise, compressed in several bands.
    std::vector<uint32_t> frame(640 * 480);
    std::mt19937 random(5);
    for (uint32_t& pixel : frame) pixel = random() & 0xFFFFFF;
    image.width = image.stride = 640;
    image.height = 480;
    image.pixels = frame.data();
    const std::vector<uint8_t> large = EncodeRgbPng(image);
    EXPECT_GT(ReadChunks(large).size(), 3u);  // more than one IDAT chunk
    EXPECT_EQ(DecodeRgb(large, width, height), frame);
}

TEST(PngWriter, RefusesImpossibleImagesAndUnwritablePaths) {
    const uint8_t pixel = 0;
    const struct {
        int32_t width, height, stride;
        const uint8_t* pixels;
    } cases[] = {
        {0, 1, 1, &pixel},  {1, 0, 1, &pixel}, {-1, 1, 1, &pixel},
        {1, 1, 1, nullptr}, {2, 1, 1, &pixel}, {100000, 1, 100000, &pixel},
    };
    for (const auto& c : cases) {
        PaletteImage image;
        image.width = c.width;
        image.height = c.height;
        image.stride = c.stride;
        image.pixels = c.pixels;
        EXPECT_TRUE(EncodePalettePng(image).empty()) << c.width << "x" << c.height;
        std::string error;
        EXPECT_FALSE(WritePalettePng("/tmp/vasp-never-written.png", image, error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_NE(::access("/tmp/vasp-never-written.png", F_OK), 0);

    PaletteImage image;
    image.width = image.height = image.stride = 1;
    image.pixels = &pixel;
    std::string error;
    EXPECT_FALSE(WritePalettePng("/nonexistent-directory/x.png", image, error));
    EXPECT_NE(error.find("/nonexistent-directory/x.png"), std::string::npos);

    char path[] = "/tmp/vasp-png-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_TRUE(WritePalettePng(path, image, error)) << error;
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, EncodePalettePng(image));
    ::unlink(path);
}

// A picture replaces the old file only once it is wholly written: a write
// that fails part way (here under a file-size limit) leaves the old file.
TEST_F(PngFileTest, WritesThatFailPartWayKeepTheOldFile) {
    const std::string path = Path("frame.png");
    { std::ofstream(path, std::ios::binary) << "old picture"; }
    ASSERT_GT(EncodePalettePng(image).size(), 65536u);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = 16384;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool written = WritePalettePng(path, image, error);
        ::_exit(written ? 2 : error.find(path) == std::string::npos ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(testsupport::ReadWholeFile(path), "old picture");
    EXPECT_EQ(testsupport::FolderEntries(scratch.path()).size(), 1u);  // no temporary file left beside it

    // Without the limit the new picture takes the old one's place, with its
    // permissions, and a link to it stays a link.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const std::string link = Path("link.png");
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    std::string error;
    ASSERT_TRUE(WritePalettePng(link, image, error)) << error;
    const std::vector<uint8_t> expected = EncodePalettePng(image);
    EXPECT_EQ(testsupport::ReadWholeFile(path), std::string(expected.begin(), expected.end()));
    struct stat info {};
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(testsupport::FolderEntries(scratch.path()).size(), 2u);
}

// A pipe or a directory where the picture should go is refused at once: it
// is neither written into (a pipe may never be read) nor replaced.
TEST_F(PngFileTest, RefusesATargetThatIsNotAPlainFile) {
    const std::string pipe = Path("pipe.png");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    // A reader that takes nothing, so that a writer of a picture smaller than
    // the pipe's buffer would not wait for one.
    image.width = image.height = image.stride = 8;
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const std::string folder = Path("folder.png");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    for (const std::string& target : {pipe, folder}) {
        std::string error;
        EXPECT_FALSE(WritePalettePng(target, image, error)) << target;
        EXPECT_NE(error.find(target), std::string::npos) << error;
    }
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0);  // nothing went into the pipe
    ::close(reader);
    struct stat info {};
    ASSERT_EQ(::lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(testsupport::FolderEntries(scratch.path()).size(), 2u);
}
