// A texture copied to the screen as it is (kept for the editor layer).
include "common.fxh"

sampler2D SourceMap = tex0
    MinFilter = Point
    MagFilter = Point
    MipFilter = None
    AddressU = Clamp
    AddressV = Clamp
end

vertex CopyVS
out vec2 vUV;
void main() {
    gl_Position = PixelToClip(inPositionT);
    vUV = inTexCoord0;
}
end

fragment CopyPS
in vec2 vUV;
void main() {
    FragColor = texture(SourceMap, vUV);
}
end

technique Copy
    pass P0
        VertexShader = CopyVS
        PixelShader = CopyPS
        ZEnable = false
        ZWriteEnable = false
        CullMode = None
        // Every state it relies on: a pass keeps what the effect before it left on the device.
        ZFunc = LessEqual
        AlphaBlendEnable = false
        AlphaTestEnable = false
end
