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
        // Drawn over the frame as the software device draws its lines: no depth test or
        // write and no blending. A selected object's frame lies by the far plane and an
        // outline runs along the ground; tested against the depth they would hide behind it.
        // Every state it relies on: a pass keeps what the effect before it left on the device.
        AlphaBlendEnable = false
        ZEnable = false
        ZWriteEnable = false
        AlphaTestEnable = false
end
