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
end
