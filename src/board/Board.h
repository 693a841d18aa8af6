// The 3D board: a software device with the operations the hardware preview
// drives (set-up, state, textures, polygons, buffers, linear frame buffer).
//
// One object holds everything, so tests can make several; SharedBoard() is
// the process-wide one the preview uses. Calls that need an open board do
// nothing before Open (texture calls then count as refused).
//
// Inside: two 640 x 480 colour buffers of 0x00RRGGBB pixels and a depth
// buffer holding, per pixel, the float 1/w of the nearest pixel drawn (the
// test passes a larger 1/w, that is a smaller w). Polygons are queued and
// drawn in submission order (FrameQueue); everything queued is drawn before
// a swap, a texture, palette or fog table change, or BackBuffer() returns.
// The picture is the same for every thread count. The linear frame buffer
// is a separate 16-bit view whose written pixels replace back-buffer pixels
// at LfbEnd (see kLfbUntouched), so the scene keeps its 24-bit colour; the
// replacement is queued in order with the polygons, so a bracket right
// after the scene does not wait for the scene to be drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "board/BoardTypes.h"
#include "board/FrameQueue.h"
#include "board/Raster.h"
#include "board/TextureMemory.h"

namespace board {

// Set-up steps that can be made to fail, for tests and for seeing the
// preview's messages (VASP_BOARD_FAIL=boards,hardware,open).
enum BoardFailure : uint32_t {
    kFailNone = 0,
    kFailQueryBoards = 1,
    kFailQueryHardware = 2,
    kFailOpen = 4,
};
// Words "boards", "hardware", "open" separated by commas or spaces; others ignored.
uint32_t ParseBoardFailures(const char* text);

class Board {
public:
    // Monotonic time in nanoseconds, and a wait until such a time.
    using Clock = std::function<int64_t()>;
    using Sleeper = std::function<void(int64_t)>;
    static constexpr int64_t kRetraceNanoseconds = 1000000000 / 60;

    Board();
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // Set-up. The queries report one board with kTextureMemoryBytes of
    // texture memory; Open takes only 640 x 480, upper-left origin, ABGR
    // colours and 2 buffers, on board 0, after Init, while not open.
    bool QueryBoards(HardwareConfig& config);
    void Init();
    bool QueryHardware(HardwareConfig& config);
    void SelectBoard(int32_t board);
    bool Open(int32_t resolution, int32_t refresh, int32_t colorFormat, int32_t origin, int32_t smoothing,
              int32_t bufferCount);
    // Releases the buffers, texture memory and threads; Init and Open work again.
    void Shutdown();

    // Colour path: always texel x iterated colour; the combine calls are accepted and kept.
    void SetColorCombine(int32_t function);
    void SetTextureCombine(int32_t tmu, int32_t rgbFunction, int32_t rgbFactor, int32_t alphaFunction,
                           int32_t alphaFactor, bool rgbInvert, bool alphaInvert);

    // Depth: mode kDepthBufferWBuffer (any mode but kDepthBufferDisable is
    // taken as it) tests 1/w with kCompareLess or kCompareLessOrEqual (other
    // functions are ignored); the mask turns depth writes on or off.
    void SetDepthBufferMode(int32_t mode);
    void SetDepthFunction(int32_t function);
    void SetDepthMask(bool enable);

    // Fog: kFogWithTable on, anything else off; colour as 0xAABBGGRR.
    void SetFogMode(int32_t mode);
    void SetFogColor(uint32_t abgr);
    static void GenerateFogTableExp(uint8_t* table, float density);  // 64 entries, see Fog.h
    void SetFogTable(const uint8_t* table);

    // Texturing. The magnification filter is used for every pixel (the
    // board selects no level of detail); addressing always wraps.
    void SetTextureFilter(int32_t tmu, int32_t minFilter, int32_t magFilter);
    void SetTextureClamp(int32_t tmu, int32_t sMode, int32_t tMode);
    void DownloadPalette(int32_t tmu, int32_t tableType, const uint32_t* entries);  // 256 x 0x00RRGGBB
    uint32_t TexMinAddress(int32_t tmu) const;
    uint32_t TexCalcMemRequired(int32_t smallLod, int32_t largeLod, int32_t aspect, int32_t format) const;
    // Refused and counted (refusedTextureCount) when the texture would reach
    // past the end of texture memory or is not a valid 8-bit texture; a
    // refused bind leaves no texture bound (kUnboundTextureColour).
    void TexDownloadMipMap(int32_t tmu, uint32_t startAddress, int32_t evenOdd, const TextureInfo& info);
    void TexSource(int32_t tmu, uint32_t startAddress, int32_t evenOdd, const TextureInfo& info);

    // A convex polygon of 3 to kMaxPolygonVertices vertices, either winding.
    void DrawPlanarPolygonVertexList(int32_t count, const Vertex* vertices);

    // Buffers. The depth value is a 16-bit w in 4.12 floating point:
    // w = (1 + m / 4096) 2^e for e = depth >> 12, m = depth & 0xFFF, so 0xFFFF
    // is about 65520. Swaps are done when BufferSwap returns, so nothing is
    // ever pending; an interval n > 0 waits for the n-th 60 Hz retrace. The
    // next frame is drawn for the least CPU time after a swap that waited,
    // and for the shortest time after one that did not (FrameQueue::SetEager).
    void BufferClear(uint32_t abgr, uint8_t alpha, uint16_t depth);
    int32_t BufferNumPending() const;
    void BufferSwap(int32_t interval);

    // Linear frame buffer: between LfbBegin and LfbEnd, 16-bit 5-5-5 pixels
    // written through the back buffer's pointer (kLfbStridePixels per row)
    // replace the pixels they land on, at LfbEnd (or a swap inside the bracket).
    void LfbBegin();
    void LfbEnd();
    void LfbBypassMode(int32_t mode);
    void LfbWriteMode(int32_t mode);
    uint16_t* LfbGetWritePtr(int32_t buffer);  // null but for kBufferBackBuffer on an open board

    // On: the display shows the board's front buffer; off: nothing of the board.
    void SetPassthruMode(int32_t on);
    bool passthru() const { return passthru_; }

    // Pictures as 0x00RRGGBB rows, null while closed. The front buffer is
    // what the last swap showed; BackBuffer first draws everything queued.
    const uint32_t* FrontBuffer() const;
    const uint32_t* BackBuffer();

    // Tuning, tests and measurements.
    void SetThreadCount(int32_t count);  // 1 to kMaxThreads
    int32_t threadCount() const { return threadCount_; }
    void SetClock(Clock clock, Sleeper sleeper);
    void SetInjectedFailures(uint32_t failures) { failures_ = failures; }
    void SetReferenceRasterizer(bool on) { queue_.SetReference(on); }
    bool isOpen() const { return open_; }
    int64_t refusedTextureCount() const { return refusedTextures_; }
    int64_t undrawnPolygonCount() const { return undrawnPolygons_; }  // refused or wholly off screen
    int64_t fragmentCount() const { return fragments_; }              // pixels rasterized, before depth
    int64_t swapCount() const { return swaps_; }

private:
    void ResetState();
    void Flush();
    void MergeLfb();
    RenderState CurrentState() const;
    uint32_t* back() { return colour_[1 - front_].get(); }

    uint32_t failures_ = kFailNone;
    bool initialised_ = false;
    bool open_ = false;
    int32_t selectedBoard_ = 0;
    bool passthru_ = false;

    std::unique_ptr<uint32_t[]> colour_[2];
    int32_t front_ = 0;
    std::unique_ptr<float[]> depth_;
    std::unique_ptr<uint16_t[]> lfb_;
    bool lfbOpen_ = false;
    bool lfbMergeQueued_ = false;  // a merge waits in the queue, not drawn yet
    int32_t lfbBypass_ = kLfbBypassDisable;
    int32_t lfbWriteMode_ = kLfbWriteMode555;
    TextureMemory textures_;

    // Drawing state.
    int32_t colorCombine_ = kColorCombineTextureTimesIteratedRgb;
    bool bilinear_ = false;
    bool fog_ = false;
    bool depthBuffer_ = false;
    DepthTest depthFunction_ = DepthTest::Less;
    bool depthMask_ = true;
    uint32_t fogColour_ = 0;
    uint8_t fogTable_[kFogTableSize] = {};
    std::vector<uint16_t> fogBlend_;
    FogShadeCache fogShades_;

    FrameQueue queue_;
    int32_t threadCount_ = 1;

    Clock clock_;
    Sleeper sleeper_;
    int64_t refusedTextures_ = 0;
    int64_t undrawnPolygons_ = 0;
    int64_t fragments_ = 0;
    int64_t swaps_ = 0;
};

// The board the preview draws on; its failures come from VASP_BOARD_FAIL.
Board& SharedBoard();
// The thread count for the editor: the machine's cores, at most kMaxThreads.
int32_t EditorThreadCount();

}  // namespace board
