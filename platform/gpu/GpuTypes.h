/*
 * Supplies the vocabulary that render code, the device and its resources exchange. A caller
 * describes what it wants with format, pool and usage codes, and gets back an HRESULT with the
 * answer written to a record or reference. Flag enums hold single bits to be combined with |,
 * while state, format and operation enums hold one value at a time. Enums have a fixed underlying
 * type, and nearly all records start from defaults, so a partly filled one still has defined
 * contents.
 */
#pragma once

// The numbers and records of the device layer. The program was designed against a Direct3D 9
// style device; the codes it stores or compares (formats, pools, usages, states and their
// values, result codes) keep their values here, so render code reads as it was designed.
// Everything is ours: the names carry no platform prefix and live in namespace gpu.

#include <cstdint>

namespace gpu {

using HRESULT = std::int32_t;
using COLOR = std::uint32_t;  // 0xAARRGGBB

// The literals exceed the range of int32_t, so the cast wraps them to negative numbers: 0x80004005
// becomes -2147467259. Failed() relies on that sign.
constexpr HRESULT MakeError(std::uint32_t code) { return static_cast<HRESULT>(code); }

// Results ------------------------------------------------------------------------------------
constexpr HRESULT S_OK = 0;
// Positive, so Succeeded() accepts it; a comparison with S_OK would not.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = MakeError(0x80004005u);
constexpr HRESULT E_NOTIMPL = MakeError(0x80004001u);
constexpr HRESULT E_NOINTERFACE = MakeError(0x80004002u);
constexpr HRESULT E_OUTOFMEMORY = MakeError(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = MakeError(0x80070057u);
constexpr HRESULT ERR_WRONGTEXTUREFORMAT = MakeError(0x88760818u);
constexpr HRESULT ERR_DRIVERINTERNALERROR = MakeError(0x88760827u);
constexpr HRESULT ERR_NOTFOUND = MakeError(0x88760866u);
constexpr HRESULT ERR_DEVICELOST = MakeError(0x88760868u);
constexpr HRESULT ERR_DEVICENOTRESET = MakeError(0x88760869u);
constexpr HRESULT ERR_NOTAVAILABLE = MakeError(0x8876086Au);
constexpr HRESULT ERR_OUTOFVIDEOMEMORY = MakeError(0x8876017Cu);
constexpr HRESULT ERR_INVALIDDEVICE = MakeError(0x8876086Bu);
constexpr HRESULT ERR_INVALIDCALL = MakeError(0x8876086Cu);
constexpr HRESULT ERR_INVALIDDATA = MakeError(0x88760B59u);  // unreadable image or effect data

// Only the sign counts: 0 and 1 pass, and any code with the top bit set fails.
constexpr bool Failed(HRESULT hr) { return hr < 0; }
constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }

// The name ("D3DERR_DEVICELOST") and the sentence describing a result code; the program's log
// lines quote both. Unknown codes answer "Unknown error".
const char* ResultName(HRESULT hr);
const char* ResultDescription(HRESULT hr);

// Formats, pools, usages -----------------------------------------------------------------------
enum Format : std::uint32_t {
    FMT_UNKNOWN = 0,
    FMT_R8G8B8 = 20,
    // Channel names run from the high bits to the low ones. A texel is 0xAARRGGBB as a number,
    // hence B, G, R, A in memory on a little-endian machine.
    FMT_A8R8G8B8 = 21,
    FMT_X8R8G8B8 = 22,
    FMT_R5G6B5 = 23,
    FMT_X1R5G5B5 = 24,
    FMT_A1R5G5B5 = 25,
    FMT_A4R4G4B4 = 26,
    FMT_A8B8G8R8 = 32,
    FMT_X8B8G8R8 = 33,
    FMT_D24S8 = 75,
    FMT_D24X8 = 77,
    FMT_D16 = 80,
    // Index formats describe index buffers only; texture and surface creation refuses them because
    // IsColorFormat does not list them.
    FMT_INDEX16 = 101,
    FMT_INDEX32 = 102,
};
// Bytes per texel of a colour or depth format; 0 for formats the layer cannot store.
int FormatBytes(Format format);
bool IsColorFormat(Format format);  // A8R8G8B8, X8R8G8B8, A4R4G4B4, R5G6B5
bool IsDepthFormat(Format format);  // D16, D24X8, D24S8
const char* FormatName(Format format);

// The pool decides which copies a texture has. Default textures live on the graphics side and get
// memory when first locked, managed ones have both copies, and the other two stay in memory.
enum Pool : std::uint32_t { POOL_DEFAULT = 0, POOL_MANAGED = 1, POOL_SYSTEMMEM = 2, POOL_SCRATCH = 3 };

enum Usage : std::uint32_t {
    USAGE_RENDERTARGET = 0x1,
    USAGE_DEPTHSTENCIL = 0x2,
    USAGE_WRITEONLY = 0x8,
    // Makes a default-pool texture lockable, and selects GL_DYNAMIC_DRAW for buffers.
    USAGE_DYNAMIC = 0x200,
};

// LOCK_READONLY promises that nothing is written, so the unlock sends nothing to the graphics
// side.
enum LockFlags : std::uint32_t { LOCK_READONLY = 0x10, LOCK_NOOVERWRITE = 0x1000, LOCK_DISCARD = 0x2000 };
enum ClearFlags : std::uint32_t { CLEAR_TARGET = 1, CLEAR_ZBUFFER = 2, CLEAR_STENCIL = 4 };

enum PrimitiveType : std::uint32_t {
    PT_POINTLIST = 1,
    PT_LINELIST = 2,
    PT_LINESTRIP = 3,
    PT_TRIANGLELIST = 4,
    PT_TRIANGLESTRIP = 5,
    PT_TRIANGLEFAN = 6,
};

enum DeviceType : std::uint32_t { DEVTYPE_HAL = 1, DEVTYPE_REF = 2 };

enum CreateFlags : std::uint32_t {
    CREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
    CREATE_HARDWARE_VERTEXPROCESSING = 0x40,
};

enum SwapEffect : std::uint32_t { SWAPEFFECT_DISCARD = 1, SWAPEFFECT_FLIP = 2, SWAPEFFECT_COPY = 3 };
constexpr std::uint32_t PRESENT_INTERVAL_IMMEDIATE = 0x80000000u;
// Present flag: the back buffer may be locked (the software device writes its frame there).
constexpr std::uint32_t PRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;

// Each value is also the sample count: it is passed to OpenGL and compared with maxSamples as a
// plain number. 0 means an ordinary single-sample surface.
enum MultisampleType : std::uint32_t { MULTISAMPLE_NONE = 0, MULTISAMPLE_2_SAMPLES = 2, MULTISAMPLE_4_SAMPLES = 4 };

// Render states ------------------------------------------------------------------------------
enum RenderState : std::uint32_t {
    RS_ZENABLE = 7,
    RS_FILLMODE = 8,
    RS_ZWRITEENABLE = 14,
    RS_ALPHATESTENABLE = 15,
    RS_SRCBLEND = 19,
    RS_DESTBLEND = 20,
    RS_CULLMODE = 22,
    RS_ZFUNC = 23,
    RS_ALPHAREF = 24,
    RS_ALPHAFUNC = 25,
    RS_ALPHABLENDENABLE = 27,
    RS_SPECULARENABLE = 29,
    RS_STENCILENABLE = 52,
    RS_CLIPPING = 136,
    RS_LIGHTING = 137,
    RS_MULTISAMPLEANTIALIAS = 161,
    RS_COLORWRITEENABLE = 168,
    RS_BLENDOP = 171,
    RS_SCISSORTESTENABLE = 174,
    // Direct3D 9 passes both depth biases as the bit pattern of a float, not as an integer: 1.0f
    // travels as 0x3F800000.
    RS_SLOPESCALEDEPTHBIAS = 175,
    RS_DEPTHBIAS = 195,
};
// The codes are sparse, and the highest one listed is 195, so a table of this size has gaps.
constexpr std::uint32_t kRenderStateCount = 255;

enum SamplerState : std::uint32_t {
    SAMP_ADDRESSU = 1,
    SAMP_ADDRESSV = 2,
    SAMP_ADDRESSW = 3,
    SAMP_BORDERCOLOR = 4,
    SAMP_MAGFILTER = 5,
    SAMP_MINFILTER = 6,
    SAMP_MIPFILTER = 7,
    SAMP_MIPMAPLODBIAS = 8,
    SAMP_MAXMIPLEVEL = 9,
    SAMP_MAXANISOTROPY = 10,
};
constexpr std::uint32_t kSamplerStateCount = 14;
// Tied to Gpu_local.h: kWorkUnit is the unit just after these, and Device::Gl::samplersDirty
// spells out eight true values. A larger count would leave the added entries false.
constexpr int kMaxSamplers = 8;

// Fixed-function stage states: stored and answered, never drawn with (every draw runs an
// effect).
enum TextureStageState : std::uint32_t {
    TSS_COLOROP = 1,
    TSS_COLORARG1 = 2,
    TSS_COLORARG2 = 3,
    TSS_ALPHAOP = 4,
    TSS_ALPHAARG1 = 5,
    TSS_ALPHAARG2 = 6,
};
constexpr std::uint32_t kStageStateCount = 33;
enum TextureOp : std::uint32_t { TOP_DISABLE = 1, TOP_SELECTARG1 = 2, TOP_SELECTARG2 = 3, TOP_MODULATE = 4 };
enum TextureArg : std::uint32_t { TA_DIFFUSE = 0, TA_CURRENT = 1, TA_TEXTURE = 2 };

// Names the winding that is discarded, not the one that is kept.
enum Cull : std::uint32_t { CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3 };
// Each code is 1 plus a mask of less (1), equal (2) and greater (4): LESSEQUAL is 1 + 1 + 2 = 4.
// OpenGL's comparison constants follow the same order.
enum Cmp : std::uint32_t {
    CMP_NEVER = 1,
    CMP_LESS = 2,
    CMP_EQUAL = 3,
    CMP_LESSEQUAL = 4,
    CMP_GREATER = 5,
    CMP_NOTEQUAL = 6,
    CMP_GREATEREQUAL = 7,
    CMP_ALWAYS = 8,
};
enum Blend : std::uint32_t {
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRCCOLOR = 3,
    BLEND_INVSRCCOLOR = 4,
    BLEND_SRCALPHA = 5,
    BLEND_INVSRCALPHA = 6,
    BLEND_DESTALPHA = 7,
    BLEND_INVDESTALPHA = 8,
    BLEND_DESTCOLOR = 9,
    BLEND_INVDESTCOLOR = 10,
};
// SUBTRACT is source minus destination and REVSUBTRACT the opposite. MIN and MAX ignore the blend
// factors.
enum BlendOp : std::uint32_t { BLENDOP_ADD = 1, BLENDOP_SUBTRACT = 2, BLENDOP_REVSUBTRACT = 3, BLENDOP_MIN = 4, BLENDOP_MAX = 5 };
enum FillMode : std::uint32_t { FILL_POINT = 1, FILL_WIREFRAME = 2, FILL_SOLID = 3 };
enum TextureFilter : std::uint32_t { TEXF_NONE = 0, TEXF_POINT = 1, TEXF_LINEAR = 2, TEXF_ANISOTROPIC = 3 };
enum TextureAddress : std::uint32_t { TADDRESS_WRAP = 1, TADDRESS_MIRROR = 2, TADDRESS_CLAMP = 3, TADDRESS_BORDER = 4 };

enum TransformState : std::uint32_t { TS_VIEW = 2, TS_PROJECTION = 3, TS_WORLD = 256 };

// Vertex declarations ------------------------------------------------------------------------
enum DeclType : std::uint8_t { DECLTYPE_FLOAT2 = 1, DECLTYPE_FLOAT3 = 2, DECLTYPE_FLOAT4 = 3, DECLTYPE_COLOR = 4, DECLTYPE_UNUSED = 17 };
enum DeclUsage : std::uint8_t {
    DECLUSAGE_POSITION = 0,
    DECLUSAGE_NORMAL = 3,
    DECLUSAGE_TEXCOORD = 5,
    DECLUSAGE_POSITIONT = 9,
    DECLUSAGE_COLOR = 10,
};

struct VertexElement {
    std::uint16_t stream = 0;
    // Bytes from the start of the vertex: a FLOAT3 position at 0 puts a following colour at 12 and
    // a FLOAT2 after that at 16.
    std::uint16_t offset = 0;
    std::uint8_t type = DECLTYPE_UNUSED;
    std::uint8_t method = 0;
    std::uint8_t usage = 0;
    std::uint8_t usageIndex = 0;
};
// Ends an element list.
constexpr VertexElement DECL_END{0xFF, 0, DECLTYPE_UNUSED, 0, 0, 0};

// Records ------------------------------------------------------------------------------------
struct Rect {
    int left = 0;
    int top = 0;
    // Right and bottom are exclusive: {0, 0, 64, 64} covers a whole 64x64 level, and the lock
    // methods refuse left >= right.
    int right = 0;
    int bottom = 0;
};

struct Viewport {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

struct DisplayMode {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t refreshRate = 0;
    Format format = FMT_UNKNOWN;
};

struct AdapterIdentifier {
    char driver[512] = {};
    char description[512] = {};
    char deviceName[32] = {};
    std::uint32_t vendorId = 0;
    std::uint32_t deviceId = 0;
};

// Capability bits the program reads.
enum : std::uint32_t {
    // A restriction, not an ability: when set, sizes must be powers of two, which
    // NONPOW2CONDITIONAL relaxes under conditions.
    PTEXTURECAPS_POW2 = 0x2,
    PTEXTURECAPS_NONPOW2CONDITIONAL = 0x100,
    PTEXTURECAPS_CUBEMAP = 0x800,
    PTEXTURECAPS_MIPMAP = 0x4000,
    DEVCAPS_HWTRANSFORMANDLIGHT = 0x10000,
    DEVCAPS_PUREDEVICE = 0x100000,
    // Values repeat across prefixes (0x100 is also NONPOW2CONDITIONAL), so test each prefix only
    // against its own word in Caps.
    PTFILTERCAPS_MINFPOINT = 0x100,
    PTFILTERCAPS_MINFLINEAR = 0x200,
    PTFILTERCAPS_MIPFPOINT = 0x10000,
    PTFILTERCAPS_MIPFLINEAR = 0x20000,
    PTFILTERCAPS_MAGFPOINT = 0x1000000,
    PTFILTERCAPS_MAGFLINEAR = 0x2000000,
};
// The major version sits in bits 8 to 15 and the minor below: 2.0 gives 0xFFFE0200. Versions of
// one shader kind therefore compare correctly as plain numbers.
constexpr std::uint32_t VertexShaderVersion(int major, int minor) { return 0xFFFE0000u | (major << 8) | minor; }
constexpr std::uint32_t PixelShaderVersion(int major, int minor) { return 0xFFFF0000u | (major << 8) | minor; }

struct Caps {
    DeviceType deviceType = DEVTYPE_HAL;
    std::uint32_t caps = 0;
    std::uint32_t caps2 = 0;
    std::uint32_t caps3 = 0;
    std::uint32_t devCaps = 0;
    std::uint32_t rasterCaps = 0;
    std::uint32_t textureCaps = 0;
    std::uint32_t textureFilterCaps = 0;
    std::uint32_t maxTextureWidth = 0;
    std::uint32_t maxTextureHeight = 0;
    std::uint32_t maxTextureBlendStages = 0;
    std::uint32_t maxSimultaneousTextures = 0;
    std::uint32_t vertexShaderVersion = 0;
    std::uint32_t pixelShaderVersion = 0;
};

struct PresentParameters {
    std::uint32_t backBufferWidth = 0;  // 0: the device window's client size
    std::uint32_t backBufferHeight = 0;
    Format backBufferFormat = FMT_X8R8G8B8;
    std::uint32_t backBufferCount = 1;
    MultisampleType multiSampleType = MULTISAMPLE_NONE;
    std::uint32_t multiSampleQuality = 0;
    SwapEffect swapEffect = SWAPEFFECT_DISCARD;
    void* deviceWindow = nullptr;  // a wnd::HWND
    bool windowed = true;
    bool enableAutoDepthStencil = false;
    Format autoDepthStencilFormat = FMT_D24X8;
    std::uint32_t flags = 0;
    std::uint32_t refreshRate = 0;
    std::uint32_t presentationInterval = PRESENT_INTERVAL_IMMEDIATE;
};

struct SurfaceDesc {
    Format format = FMT_UNKNOWN;
    std::uint32_t usage = 0;
    Pool pool = POOL_DEFAULT;
    MultisampleType multiSampleType = MULTISAMPLE_NONE;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct LockedRect {
    // Bytes from one row to the next of the whole level, even when only a rectangle is locked:
    // 1024 for a 256-wide 32-bit level.
    int pitch = 0;
    void* bits = nullptr;
};

struct GammaRamp {
    // These arrays have no initialisers, so a local ramp must be filled before it is read.
    std::uint16_t red[256];
    std::uint16_t green[256];
    std::uint16_t blue[256];
};

// Cube faces in storage order.
enum CubeFace : std::uint32_t {
    // The order matches OpenGL's cube face targets; BaseTexture adds the face number to
    // GL_TEXTURE_CUBE_MAP_POSITIVE_X.
    CUBEMAP_FACE_POSITIVE_X = 0,
    CUBEMAP_FACE_NEGATIVE_X = 1,
    CUBEMAP_FACE_POSITIVE_Y = 2,
    CUBEMAP_FACE_NEGATIVE_Y = 3,
    CUBEMAP_FACE_POSITIVE_Z = 4,
    CUBEMAP_FACE_NEGATIVE_Z = 5,
};

}  // namespace gpu
