// Lines in the scene (tool guides, outlines): vertex colours.
include "common.fxh"

vertex LineVS
out vec4 vColour;
void main() {
    gl_Position = WorldViewProj * inPosition;
    vColour = inColor;
}
end

fragment LinePS
in vec4 vColour;
void main() {
    FragColor = vColour;
}
end

technique Lines
    pass P0
        VertexShader = LineVS
        PixelShader = LinePS
        CullMode = None
        AlphaBlendEnable = true
        SrcBlend = SrcAlpha
        DestBlend = InvSrcAlpha
        // Every state it relies on: a pass keeps what the effect before it left on the device.
        ZEnable = true
        ZWriteEnable = true
        ZFunc = LessEqual
        AlphaTestEnable = false
end
