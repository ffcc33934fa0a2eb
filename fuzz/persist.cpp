// The Persist reader (scene files, clipboard copies) against arbitrary text: the field readers
// in a scene object's usual order, with seeks between objects, until the text runs out.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/DataStream.h"
#include "app/ObjectHandle.h"
#include "app/Persist.h"
#include "app/math/Matrix.h"
#include "app/math/Vec3.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryStream stream;
    stream.SetData(data, size);
    Persist persist(&stream);
    persist.CheckFileVersion(102);
    char raw[64];
    for (int object = 0; object < 64 && persist.SeekKey("[Class]"); ++object) {
        std::string text;
        float f;
        int i, j;
        std::uint32_t u;
        bool b;
        Vec3 v;
        Matrix m;
        ObjectHandle handle;
        persist.ReadString("[Class]", text, "");
        handle.Read(persist);
        persist.RecordMapping(handle, nullptr);
        persist.MapHandle(handle);
        persist.ReadFloat("Height", f, 0);
        persist.ReadInt("Count", i, 0);
        persist.ReadUInt("Color", u, 0);
        persist.ReadBool("Visible", b, false);
        persist.ReadInt2("Res", i, j, 0, 0);
        persist.ReadFloat2("Scale", f, f, 0, 0);
        persist.ReadVec3("Pos", v, Vec3());
        persist.ReadMatrix("Xform", m, Matrix());
        persist.ReadText("Text", text, "");
        persist.ReadRaw("Raw", raw, sizeof raw);
        // Whatever was not asked for must be stepped over for the next object to be found.
        char line[16];
        stream.ReadLine(line, sizeof line);
    }
    return 0;
}
