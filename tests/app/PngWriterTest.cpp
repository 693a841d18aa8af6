// The PNG writer: checksums against their published check values, the zlib
// stream decoded by an independent inflater, and the PNG chunk layout.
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

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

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

TEST(PngWriter, ChecksumsMatchTheirCheckValues) {
    const std::vector<uint8_t> digits = Bytes("123456789");
    EXPECT_EQ(Crc32(digits.data(), digits.size()), 0xCBF43926u);
    EXPECT_EQ(Crc32(nullptr, 0), 0u);
    const std::vector<uint8_t> wikipedia = Bytes("Wikipedia");
    EXPECT_EQ(Adler32(wikipedia.data(), wikipedia.size()), 0x11E60398u);
    EXPECT_EQ(Adler32(nullptr, 0), 1u);
    // Running checksums continue where the last call stopped.
    EXPECT_EQ(Crc32(digits.data() + 4, 5, Crc32(digits.data(), 4)), 0xCBF43926u);
    EXPECT_EQ(Adler32(wikipedia.data() + 3, 6, Adler32(wikipedia.data(), 3)), 0x11E60398u);
    // Adler-32 of many 0xFF bytes exercises the deferred modulo.
    const std::vector<uint8_t> ones(100000, 0xFF);
    uint32_t a = 1, b = 0;
    for (uint8_t byte : ones) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(Adler32(ones.data(), ones.size()), (b << 16) | a);
}

TEST(PngWriter, ZlibStreamsDecodeToTheirInput) {
    std::mt19937 random(17);
    std::vector<std::vector<uint8_t>> inputs;
    inputs.push_back({});
    inputs.push_back({42});
    inputs.push_back(Bytes("abcabcabcabcabcabcabcabcabcabcabcabc"));
    inputs.push_back(std::vector<uint8_t>(200000, 0));  // long runs: 258-byte matches at distance 1
    std::vector<uint8_t> noise(70000);
    for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
    inputs.push_back(noise);  // incompressible: every literal length
    // A block repeated exactly 32768 bytes later (the farthest distance) and
    // once more just beyond it.
    std::vector<uint8_t> far(noise.begin(), noise.begin() + 32768);
    far.insert(far.end(), noise.begin(), noise.begin() + 300);
    far.insert(far.end(), noise.begin() + 1000, noise.begin() + 1300);
    inputs.push_back(far);
    // Short patterns of every length from 3 to 300 between noise.
    std::vector<uint8_t> mixed;
    for (int length = 3; length <= 300; length += 7) {
        mixed.insert(mixed.end(), noise.begin() + length, noise.begin() + 2 * length);
        mixed.insert(mixed.end(), noise.begin() + length, noise.begin() + 2 * length);
    }
    inputs.push_back(mixed);

    for (size_t i = 0; i < inputs.size(); ++i) {
        const std::vector<uint8_t>& input = inputs[i];
        const std::vector<uint8_t> stream = ZlibCompress(input.data(), input.size());
        std::vector<uint8_t> decoded;
        ASSERT_NO_THROW(decoded = Inflater(stream).zlib()) << "input " << i;
        EXPECT_EQ(decoded, input) << "input " << i;
    }
    // Runs really are compressed.
    EXPECT_LT(ZlibCompress(inputs[3].data(), inputs[3].size()).size(), 2000u);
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
    const std::vector<Chunk> chunks = ReadChunks(EncodePalettePng(image));
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "PLTE");
    EXPECT_EQ(chunks[2].type, "IDAT");
    EXPECT_EQ(chunks[3].type, "IEND");
    EXPECT_TRUE(chunks[3].data.empty());

    const std::vector<uint8_t>& header = chunks[0].data;
    ASSERT_EQ(header.size(), 13u);
    EXPECT_EQ(BigEndian32(&header[0]), 5u);
    EXPECT_EQ(BigEndian32(&header[4]), 3u);
    EXPECT_EQ(std::vector<uint8_t>(header.begin() + 8, header.end()), (std::vector<uint8_t>{8, 3, 0, 0, 0}));

    ASSERT_EQ(chunks[1].data.size(), 768u);
    EXPECT_EQ(std::memcmp(chunks[1].data.data(), &image.palette[0][0], 768), 0);

    const std::vector<uint8_t> rows = Inflater(chunks[2].data).zlib();
    const std::vector<uint8_t> expected = {0, 0,  1,  2,  3,  255, 0, 10, 11, 12,
                                           13, 14, 0, 20, 21, 22, 23, 24};
    EXPECT_EQ(rows, expected);

    // Top-down input keeps its order.
    image.bottomUp = false;
    const std::vector<Chunk> topDown = ReadChunks(EncodePalettePng(image));
    const std::vector<uint8_t> unflipped = Inflater(topDown[2].data).zlib();
    EXPECT_EQ(std::vector<uint8_t>(unflipped.begin(), unflipped.begin() + 6), (std::vector<uint8_t>{0, 20, 21, 22, 23, 24}));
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
}

TEST(PngWriter, RefusesImpossibleImagesAndUnwritablePaths) {
    const uint8_t pixel = 0;
    const struct {
        int32_t width, height, stride;
        const uint8_t* pixels;
    } cases[] = {
        {0, 1, 1, &pixel}, {1, 0, 1, &pixel}, {-1, 1, 1, &pixel}, {1, 1, 1, nullptr}, {2, 1, 1, &pixel},
        {100000, 1, 100000, &pixel},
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
