// Camera-facing sprites (particles): texel alpha times vertex alpha, depth-tested without
// writing depth.
include "common.fxh"

sampler2D SpriteMap = tex0
    MinFilter = Linear
    MagFilter = Linear
    MipFilter = Linear
    AddressU = Clamp
    AddressV = Clamp
end

vertex Sprite3DVS
out vec2 vUV;
out vec4 vColour;
void main() {
    gl_Position = WorldViewProj * inPosition;
    vUV = inTexCoord0;
    vColour = inColor;
}
end

fragment Sprite3DPS
in vec2 vUV;
in vec4 vColour;
void main() {
    FragColor = texture(SpriteMap, vUV) * vColour;
}
end

technique Billboard
    pass P0
        VertexShader = Sprite3DVS
        PixelShader = Sprite3DPS
        ZWriteEnable = false
        CullMode = None
        AlphaBlendEnable = true
        SrcBlend = SrcAlpha
        DestBlend = InvSrcAlpha
        // Every state it relies on: a pass keeps what the effect before it left on the device.
        ZEnable = true
        ZFunc = LessEqual
        AlphaTestEnable = false
end
