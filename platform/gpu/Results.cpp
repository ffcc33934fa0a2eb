// Result codes and format facts.

#include "platform/gpu/GpuTypes.h"

namespace gpu {

namespace {

// Answers questions about result codes and pixel formats from fixed data, keeping no state between
// calls. Both result lookups go through one linear search of a constant table and differ only in
// the field they hand back, while the format functions decide by switch or direct comparison. The
// text returned consists of string literals, so callers may keep the pointers and must not free
// them. An unmatched value gets a fallback answer instead of an error.
struct ResultText {
    HRESULT code;
    const char* name;
    const char* description;
};

// The search stops at the first equal code, so a second row with the same code would never be
// reached. Row order has no other effect on the answers.
constexpr ResultText kResults[] = {
    {S_OK, "D3D_OK", "No error occurred."},
    {S_FALSE, "S_FALSE", "The call succeeded with nothing to do."},
    {E_FAIL, "E_FAIL", "An undetermined error occurred."},
    {E_NOTIMPL, "E_NOTIMPL", "Not implemented."},
    {E_NOINTERFACE, "E_NOINTERFACE", "No such interface supported."},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "Ran out of memory."},
    {E_INVALIDARG, "E_INVALIDARG", "An invalid parameter was passed to the returning function."},
    {ERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT", "The pixel format of the texture surface is not valid."},
    {ERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR", "Internal driver error."},
    {ERR_NOTFOUND, "D3DERR_NOTFOUND", "The requested item was not found."},
    {ERR_DEVICELOST, "D3DERR_DEVICELOST", "The device has been lost but cannot be reset at this time."},
    {ERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET", "The device has been lost but can be reset at this time."},
    {ERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE", "This device does not support the queried technique."},
    {ERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY", "Out of video memory."},
    {ERR_INVALIDDEVICE, "D3DERR_INVALIDDEVICE", "The requested device type is not valid."},
    {ERR_INVALIDCALL, "D3DERR_INVALIDCALL", "Invalid call."},
    {ERR_INVALIDDATA, "D3DXERR_INVALIDDATA", "The data is invalid."},
};

// Returns a pointer into the static table, or null when no row matches; both callers test for null
// before reading a field.
const ResultText* Find(HRESULT hr) {
    for (const ResultText& r : kResults) {
        if (r.code == hr) return &r;
    }
    return nullptr;
}

}  // namespace

const char* ResultName(HRESULT hr) {
    const ResultText* r = Find(hr);
    return r ? r->name : "Unknown error";
}

const char* ResultDescription(HRESULT hr) {
    const ResultText* r = Find(hr);
    return r ? r->description : "Unknown error";
}

// Gives bytes per texel, so a tightly packed row of 256 FMT_R5G6B5 texels takes 512 bytes.
int FormatBytes(Format format) {
    switch (format) {
        case FMT_A8R8G8B8:
        case FMT_X8R8G8B8:
        case FMT_D24X8:
        case FMT_D24S8: return 4;
        case FMT_R5G6B5:
        case FMT_A4R4G4B4:
        case FMT_D16: return 2;
        // Zero means that no size is given here, which includes formats FormatName can name, such
        // as FMT_A8B8G8R8. Check for it before dividing by the result.
        default: return 0;
    }
}

// The colour and depth sets do not overlap, and together they are exactly the formats for which
// FormatBytes is not zero. Keep the three functions in step when adding a format.
bool IsColorFormat(Format format) {
    return format == FMT_A8R8G8B8 || format == FMT_X8R8G8B8 || format == FMT_R5G6B5 || format == FMT_A4R4G4B4;
}

bool IsDepthFormat(Format format) { return format == FMT_D16 || format == FMT_D24X8 || format == FMT_D24S8; }

const char* FormatName(Format format) {
    switch (format) {
        case FMT_R8G8B8: return "D3DFMT_R8G8B8";
        case FMT_A8R8G8B8: return "D3DFMT_A8R8G8B8";
        case FMT_X8R8G8B8: return "D3DFMT_X8R8G8B8";
        case FMT_R5G6B5: return "D3DFMT_R5G6B5";
        case FMT_X1R5G5B5: return "D3DFMT_X1R5G5B5";
        case FMT_A1R5G5B5: return "D3DFMT_A1R5G5B5";
        case FMT_A4R4G4B4: return "D3DFMT_A4R4G4B4";
        case FMT_A8B8G8R8: return "D3DFMT_A8B8G8R8";
        case FMT_X8B8G8R8: return "D3DFMT_X8B8G8R8";
        case FMT_D24S8: return "D3DFMT_D24S8";
        case FMT_D24X8: return "D3DFMT_D24X8";
        case FMT_D16: return "D3DFMT_D16";
        case FMT_INDEX16: return "D3DFMT_INDEX16";
        case FMT_INDEX32: return "D3DFMT_INDEX32";
        default: return "D3DFMT_UNKNOWN";
    }
}

}  // namespace gpu
