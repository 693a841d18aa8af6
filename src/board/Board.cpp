// The board's set-up, drawing state, textures and polygon queue.
#include "board/Board.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "board/Fog.h"
#include "board/PixelMath.h"

namespace board {

namespace {

// Keeps the drawing state as plain members and hands a snapshot of it to each polygon as it is
// prepared, so most setters only store a value. Setters that overwrite memory which queued
// polygons may still read, such as the palette, texels and fog tables, call Flush first. A session
// runs Init, SelectBoard, Open, drawing and Shutdown; Open builds the buffers and resets the
// state, and Shutdown undoes both so that the sequence can start again.
int64_t SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Takes an absolute time on the steady clock, the same time base as SteadyNanoseconds; a time
// already past returns at once.
void SleepUntilNanoseconds(int64_t when) {
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(when)));
}

}  // namespace

uint32_t ParseBoardFailures(const char* text) {
    uint32_t failures = kFailNone;
    if (!text) return failures;
    std::string word;
    // The loop also handles the terminating null as a separator, so the last word is compared
    // before the break. "boards,open" gives 1 | 4 = 5, and an empty word between two separators
    // matches nothing.
    for (const char* p = text;; ++p) {
        if (*p == '\0' || *p == ',' || *p == ' ') {
            if (word == "boards") failures |= kFailQueryBoards;
            if (word == "hardware") failures |= kFailQueryHardware;
            if (word == "open") failures |= kFailOpen;
            word.clear();
            if (*p == '\0') break;
        } else {
            word += *p;
        }
    }
    return failures;
}

// fogBlend_ gets its full size here and is later rewritten in place, so the pointer that
// CurrentState hands out stays valid.
Board::Board() : fogBlend_(kFogPositions, 0), clock_(SteadyNanoseconds), sleeper_(SleepUntilNanoseconds) {}

Board::~Board() = default;

bool Board::QueryBoards(HardwareConfig& config) {
    // Cleared before the failure test, so a failed query leaves a record of zeros and no stale
    // values.
    config = HardwareConfig();
    if (failures_ & kFailQueryBoards) return false;
    config.boardCount = 1;
    return true;
}

void Board::Init() { initialised_ = true; }

bool Board::QueryHardware(HardwareConfig& config) {
    config = HardwareConfig();
    if (failures_ & kFailQueryHardware) return false;
    config.boardCount = 1;
    config.textureMemoryBytes = static_cast<int32_t>(kTextureMemoryBytes);
    config.frameBufferCount = 2;
    return true;
}

void Board::SelectBoard(int32_t board) { selectedBoard_ = board; }

bool Board::Open(int32_t resolution, int32_t refresh, int32_t colorFormat, int32_t origin, int32_t smoothing,
                 int32_t bufferCount) {
    (void)refresh;    // the retrace is always 60 Hz
    (void)smoothing;  // nothing to smooth: the picture is 24-bit
    // All checks come before the first allocation, so a refused Open leaves the board as it was.
    if ((failures_ & kFailOpen) || !initialised_ || open_ || selectedBoard_ != 0) return false;
    if (resolution != kResolution640x480 || colorFormat != kColorFormatAbgr || origin != kOriginUpperLeft ||
        bufferCount != 2)
        return false;
    const size_t pixels = static_cast<size_t>(kScreenWidth) * kScreenHeight;
    // The trailing parentheses zero the arrays: the pictures start black and the depth starts at
    // 1/w = 0, infinitely far away.
    colour_[0].reset(new uint32_t[pixels]());
    colour_[1].reset(new uint32_t[pixels]());
    depth_.reset(new float[pixels]());
    const size_t lfbPixels = static_cast<size_t>(kLfbStridePixels) * kScreenHeight;
    lfb_.reset(new uint16_t[lfbPixels]);
    // Zero would count as a written black pixel and be merged over the picture, so the view is
    // filled with the untouched mark.
    std::fill_n(lfb_.get(), lfbPixels, kLfbUntouched);
    textures_.Allocate();
    front_ = 0;
    refusedTextures_ = undrawnPolygons_ = fragments_ = swaps_ = 0;
    ResetState();
    // back() depends on front_, so this follows its reset: with front_ = 0 the first frame is
    // drawn into colour_[1].
    queue_.SetTargets(Targets{back(), depth_.get(), lfb_.get()});
    queue_.SetThreadCount(threadCount_);
    passthru_ = true;
    open_ = true;
    return true;
}

void Board::Shutdown() {
    // The queue holds raw pointers to the buffers, so it is released before they are freed.
    queue_.Release();
    // The result is dropped on purpose: this empties the queue's count so that it does not carry
    // over into the next session's total.
    queue_.TakeFragments();
    colour_[0].reset();
    colour_[1].reset();
    depth_.reset();
    lfb_.reset();
    textures_.Release();
    lfbOpen_ = false;
    lfbMergeQueued_ = false;
    passthru_ = false;
    open_ = false;
    initialised_ = false;
    selectedBoard_ = 0;
}

// Rewrites the fog tables without a Flush, so nothing may be queued when it is called.
void Board::ResetState() {
    colorCombine_ = kColorCombineTextureTimesIteratedRgb;
    bilinear_ = false;
    fog_ = false;
    depthBuffer_ = false;
    depthFunction_ = DepthTest::Less;
    depthMask_ = true;
    lfbOpen_ = false;
    lfbBypass_ = kLfbBypassDisable;
    lfbWriteMode_ = kLfbWriteMode555;
    fogColour_ = 0;
    std::memset(fogTable_, 0, sizeof fogTable_);
    ExpandFogTable(fogTable_, fogBlend_.data());
    fogShades_.Invalidate();
}

void Board::SetColorCombine(int32_t function) { colorCombine_ = function; }

void Board::SetTextureCombine(int32_t, int32_t, int32_t, int32_t, int32_t, bool, bool) {
    // The texture unit always passes its texel through.
}

void Board::SetDepthBufferMode(int32_t mode) { depthBuffer_ = mode != kDepthBufferDisable; }

// An unknown function matches neither test and leaves the previous one in force.
void Board::SetDepthFunction(int32_t function) {
    if (function == kCompareLess) depthFunction_ = DepthTest::Less;
    if (function == kCompareLessOrEqual) depthFunction_ = DepthTest::LessOrEqual;
}

void Board::SetDepthMask(bool enable) { depthMask_ = enable; }

void Board::SetFogMode(int32_t mode) { fog_ = mode == kFogWithTable; }

void Board::SetFogColor(uint32_t abgr) {
    Flush();
    // The colour is stored in the board's own 0x00RRGGBB order. Shades cached for the old colour
    // are then useless and must be invalidated.
    fogColour_ = ColourFromAbgr(abgr);
    fogShades_.Invalidate();
}

void Board::GenerateFogTableExp(uint8_t* table, float density) {
    if (table) board::GenerateFogTableExp(table, density);
}

void Board::SetFogTable(const uint8_t* table) {
    if (!table) return;
    Flush();
    std::memcpy(fogTable_, table, sizeof fogTable_);
    // fogBlend_ is derived from fogTable_ and the cached shades from fogBlend_, so the three are
    // updated in that order.
    ExpandFogTable(fogTable_, fogBlend_.data());
    fogShades_.Invalidate();
}

void Board::SetTextureFilter(int32_t tmu, int32_t minFilter, int32_t magFilter) {
    (void)minFilter;
    if (tmu == kTmu0) bilinear_ = magFilter == kTextureFilterBilinear;
}

void Board::SetTextureClamp(int32_t, int32_t, int32_t) {
    // Texture coordinates always wrap.
}

// A call that does not fit is ignored without being counted, unlike the texture calls, which add
// to refusedTextures_.
void Board::DownloadPalette(int32_t tmu, int32_t tableType, const uint32_t* entries) {
    if (!open_ || tmu != kTmu0 || tableType != kTextureTablePalette || !entries) return;
    Flush();
    textures_.SetPalette(entries);
}

uint32_t Board::TexMinAddress(int32_t) const { return kTextureMinAddress; }

uint32_t Board::TexCalcMemRequired(int32_t smallLod, int32_t largeLod, int32_t aspect, int32_t format) const {
    return MemoryRequired(smallLod, largeLod, aspect, format);
}

void Board::TexDownloadMipMap(int32_t tmu, uint32_t startAddress, int32_t, const TextureInfo& info) {
    if (!open_ || tmu != kTmu0) {
        ++refusedTextures_;
        return;
    }
    // Queued polygons may sample what this overwrites.
    Flush();
    if (!textures_.Download(startAddress, info)) ++refusedTextures_;
}

void Board::TexSource(int32_t tmu, uint32_t startAddress, int32_t, const TextureInfo& info) {
    // The tests short-circuit: on a closed board or another texture unit Bind is not called, so
    // the present binding stays.
    if (!open_ || tmu != kTmu0 || !textures_.Bind(startAddress, info)) ++refusedTextures_;
}

RenderState Board::CurrentState() const {
    RenderState state;
    state.texture = textures_.bound();
    state.bilinear = bilinear_;
    state.fog = fog_;
    // Turning the depth buffer off disables only the test; depth writes still follow the mask on
    // their own.
    state.depthTest = depthBuffer_ ? depthFunction_ : DepthTest::Off;
    state.depthWrite = depthMask_;
    state.fogBlend = fogBlend_.data();
    state.fogColour = fogColour_;
    return state;
}

void Board::DrawPlanarPolygonVertexList(int32_t count, const Vertex* vertices) {
    if (!open_) return;
    PolygonRecord& record = queue_.NextRecord();
    // A polygon that cannot be prepared returns before Commit, so its record never enters the
    // queue.
    if (!PreparePolygon(count, vertices, CurrentState(), record, queue_.NextEdges())) {
        ++undrawnPolygons_;
        return;
    }
    // Channel 0 stands for all three channels of a grey polygon, so one set of shades, looked up
    // by that value, serves it.
    if (record.fog && IsGrey(record))
        record.fogShades = fogShades_.For(ColourFactor(ClampChannel(record.constantColour[0])), fogBlend_.data(),
                                          PaletteLanes(fogColour_));
    queue_.Commit();
}

void Board::Flush() {
    // Drain comes first: only then has a queued merge been drawn, and only then does the fragment
    // count cover the whole queue.
    queue_.Drain();
    lfbMergeQueued_ = false;
    fragments_ += queue_.TakeFragments();
}

void Board::SetThreadCount(int32_t count) {
    // The clamped count is kept even while the board is closed, and Open applies it. On an open
    // board the queue is drained before its threads change.
    threadCount_ = count < 1 ? 1 : (count > kMaxThreads ? kMaxThreads : count);
    if (open_) {
        Flush();
        queue_.SetThreadCount(threadCount_);
    }
}

// An empty function restores the default. Replace both together, since BufferSwap works out a time
// from the clock and passes it to the sleeper.
void Board::SetClock(Clock clock, Sleeper sleeper) {
    clock_ = clock ? std::move(clock) : Clock(SteadyNanoseconds);
    sleeper_ = sleeper ? std::move(sleeper) : Sleeper(SleepUntilNanoseconds);
}

int32_t EditorThreadCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    // The library reports 0 when it cannot tell the number of cores. Otherwise 4 cores give 4
    // threads and 16 give 8.
    if (cores == 0) return 1;
    return cores < static_cast<unsigned>(kMaxThreads) ? static_cast<int32_t>(cores) : kMaxThreads;
}

Board& SharedBoard() {
    static Board board;
    // A static initialiser runs once, even with several threads calling, so the variable is read
    // on the first call and later changes to it have no effect.
    static const bool configured = [] {
        board.SetInjectedFailures(ParseBoardFailures(std::getenv("VASP_BOARD_FAIL")));
        return true;
    }();
    (void)configured;
    return board;
}

}  // namespace board
