// 3-D text and other solid shapes: the material colour, drawn over everything.
include "common.fxh"

vertex TextVS
void main() {
    gl_Position = WorldViewProj * inPosition;
}
end

fragment TextPS
void main() {
    FragColor = DiffuseColor;
}
end

technique Solid
    pass P0
        VertexShader = TextVS
        PixelShader = TextPS
        ZEnable = false
        ZWriteEnable = false
        CullMode = None
        AlphaBlendEnable = true
        SrcBlend = SrcAlpha
        DestBlend = InvSrcAlpha
        // Every state it relies on: a pass keeps what the effect before it left on the device.
        ZFunc = LessEqual
        AlphaTestEnable = false
end
