// Height-map preview (kept for the editor layer): vertex colours.
include "common.fxh"

vertex HeightVS
out vec4 vColour;
void main() {
    gl_Position = WorldViewProj * inPosition;
    vColour = inColor;
}
end

fragment HeightPS
in vec4 vColour;
void main() {
    FragColor = vColour;
}
end

technique Coloured
    pass P0
        VertexShader = HeightVS
        PixelShader = HeightPS
        // Every state it relies on: a pass keeps what the effect before it left on the device.
        ZEnable = true
        ZWriteEnable = true
        ZFunc = LessEqual
        CullMode = CCW
        AlphaBlendEnable = false
        AlphaTestEnable = false
end
